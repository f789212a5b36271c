// The journals of "Отчеты" by menu path: each statement, with its values
// bound, gives the expected rows of a fixture archive (date bounds inclusive,
// an empty date an open end, "Все" ignoring the dates; a mark with quotes
// finds its set and nothing else); a cancelled dialog does nothing; a chosen
// journal is written and opened.

#include "ReportFixture.h"
#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"
#include "XlsxReader.h"

#include "app/Clock.h"
#include "data/DataMod.h"
#include "db/Query.h"
#include "reports/ArchiveReports.h"
#include "reports/JournalCommands.h"
#include "ui/controls/MyEdit.h"
#include "ui/dialogs/MarkaForm.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Registers DateFilterChoice with Qt's meta-type system so that it can serve as a QTest data
// column in statement_data and be read back with QFETCH.
Q_DECLARE_METATYPE(DateFilterChoice)

namespace {

// Builds an accepted filter with the given bounds. A null QDate leaves that end open, and the "no
// start" and "no end" rows rely on this.
DateFilterChoice period(const QDate& from, const QDate& to) {
    DateFilterChoice choice;
    choice.accepted = true;
    choice.from = from;
    choice.to = to;
    return choice;
}

// Sets the "all" flag on a filter whose dates are one day, 10.01.2005. The rows expecting 101 and
// 103 show that these dates are ignored, because 103 has no date.
DateFilterChoice all() {
    DateFilterChoice choice = period(QDate(2005, 1, 10), QDate(2005, 1, 10));
    choice.all = true;
    return choice;
}

// Shorthand that keeps the date arguments in the data table short.
QDate d(int year, int month, int day) {
    return QDate(year, month, day);
}

} // namespace

// Runs the menu's journal commands against two throwaway databases opened through one TDM. The
// databases and the data module live for the whole run, while each test function gets a fresh
// output folder.
class TestJournalCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void statement_data();
    void statement();
    void everyPathIsServed();
    void cancelledDialogDoesNothing_data();
    void cancelledDialogDoesNothing();
    void chosenJournalIsWritten();
    void equipmentByProjectIsWritten();
    void markLongerThanTheColumnIsRefused();

private:
    QStringList filesLeft() const;

    // cleanupTestCase resets m_dm before these, so the data module is closed before the database
    // files it opened go away.
    std::unique_ptr<TempDatabase> m_archive;
    std::unique_ptr<TempDatabase> m_sprav;
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<QTemporaryDir> m_folder;
    // The context that every test starts from. statement() copies it and changes only buildId.
    TJournalContext m_project1;
};

void TestJournalCommands::initTestCase() {
    // The default locale is set before anything else, so all locale-dependent formatting later in
    // the run uses the Russian one.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    m_archive = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    QVERIFY2(m_archive->isValid(), qPrintable(m_archive->errorString()));
    // The schema scripts run before fillJournalFixture, which inserts the rows whose INVNUM values
    // statement_data expects.
    m_archive->runScriptFile(QStringLiteral("archive.sql"));
    m_sprav = std::make_unique<TempDatabase>(QStringLiteral("sprav.fdb"));
    QVERIFY2(m_sprav->isValid(), qPrintable(m_sprav->errorString()));
    m_sprav->runScriptFile(QStringLiteral("sprav.sql"));
    fillJournalFixture(*m_archive);
    m_dm = std::make_unique<TDM>();
    // Opens both databases by path. The run stops here unless the result is exactly TDM::OpenOk.
    QCOMPARE(m_dm->OpenDatabases(m_archive->path(), m_sprav->path(), QStringLiteral("ARCHOP"), QString()),
             TDM::OpenOk);
    // Project 1 of build 1. The two string fields are passed as "Р" and "1".
    m_project1 = {1, 1, QStringLiteral("Р"), QStringLiteral("1")};
    // The first argument is 24*3600*1000 = 86 400 000, one day in milliseconds.
    SetJournalProgressTiming(24 * 3600 * 1000, 100);
}

void TestJournalCommands::cleanupTestCase() {
    m_dm.reset();
    m_archive.reset();
    m_sprav.reset();
}

void TestJournalCommands::init() {
    // A new empty folder per test function, so filesLeft() sees only what that function wrote.
    m_folder = std::make_unique<QTemporaryDir>();
    SetJournalFolder(m_folder->path());
}

void TestJournalCommands::cleanup() {
    // The folder setting is cleared before the directory is deleted, so nothing stays pointed at a
    // removed path.
    SetJournalFolder(QString());
    m_folder.reset();
}

QStringList TestJournalCommands::filesLeft() const {
    // Hidden files are counted too, so a leftover temporary file would still fail the "nothing
    // written" checks.
    return QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

void TestJournalCommands::statement_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("build");
    QTest::addColumn<DateFilterChoice>("filter");
    QTest::addColumn<QString>("mark");
    // INVNUM values in query order. A repeated value, such as 301 three times with sheets but once
    // without, means the statement yields that many rows for it.
    QTest::addColumn<QStringList>("invnums");

    const QString notesProject = QStringLiteral("Записки по .../проекту");
    QTest::newRow("notes of a project, all")
        << notesProject << 1 << all() << QString() << QStringList{"101", "103"};
    // A one-day period of 10.01 to 10.01 still finds 101, which shows that both bounds are
    // inclusive.
    QTest::newRow("notes of a project, one day, bounds included")
        << notesProject << 1 << period(d(2005, 1, 10), d(2005, 1, 10)) << QString() << QStringList{"101"};
    QTest::newRow("notes of a project, no start")
        << notesProject << 1 << period(QDate(), d(2005, 1, 10)) << QString() << QStringList{"101"};
    // A start of 11.01.2005 with an open end finds nothing, because no dated row of this project
    // comes later.
    QTest::newRow("notes of a project, no end: none after")
        << notesProject << 1 << period(d(2005, 1, 11), QDate()) << QString() << QStringList();
    QTest::newRow("notes of a build")
        << QStringLiteral("Записки по .../стройке") << 2 << period(d(2005, 1, 1), d(2005, 12, 31))
        << QString() << QStringList{"102"};
    // With "all", build 1 gives the same rows as the project journal, since the dates do not
    // restrict anything.
    QTest::newRow("notes of a build, all")
        << QStringLiteral("Записки по .../стройке") << 1 << all() << QString() << QStringList{"101", "103"};
    // A default DateFilterChoice is not accepted and carries no dates. These paths take no date
    // filter.
    QTest::newRow("estimates in force: status 0 or none")
        << QStringLiteral("Сметы по .../проекту/действующие") << 1 << DateFilterChoice() << QString()
        << QStringList{"201", "203"};
    QTest::newRow("all estimates") << QStringLiteral("Сметы по .../проекту/все") << 1 << DateFilterChoice()
                                   << QString() << QStringList{"201", "202", "203"};
    const QString withSheets = QStringLiteral("Чертежи по .../проекту/с листами");
    QTest::newRow("sets with sheets, all") << withSheets << 1 << all() << QString()
                                           << QStringList{"301", "301", "301", "302", "303", "303", "304"};
    QTest::newRow("sets with sheets, a period") << withSheets << 1 << period(d(2005, 2, 10), d(2005, 3, 10))
                                                << QString() << QStringList{"302", "304"};
    const QString withoutSheets = QStringLiteral("Чертежи по .../проекту/без листов");
    QTest::newRow("sets without sheets, all")
        << withoutSheets << 1 << all() << QString() << QStringList{"301", "302", "303", "303", "304"};
    QTest::newRow("sets without sheets, a period")
        << withoutSheets << 1 << period(d(2005, 1, 1), d(2005, 2, 10)) << QString()
        << QStringList{"301", "302"};
    const QString byMark = QStringLiteral("Чертежи по .../проекту/по марке объекта");
    // The mark holds both a single and a double quote. Finding exactly 304 shows that the value
    // reaches the query intact.
    QTest::newRow("mark with quotes")
        << byMark << 1 << DateFilterChoice() << QStringLiteral("А'\"Б") << QStringList{"304"};
    // "А" matches both 301 and 304, so the mark is matched as a prefix rather than as the whole
    // value.
    QTest::newRow("mark as a start") << byMark << 1 << DateFilterChoice() << QStringLiteral("А")
                                     << QStringList{"301", "304"};
    // Text shaped like an SQL condition finds no rows, so it is compared as a plain mark.
    QTest::newRow("mark that injects")
        << byMark << 1 << DateFilterChoice() << QStringLiteral("' OR ''='") << QStringList();
    QTest::newRow("equipment positions of a project")
        << QStringLiteral("Чертежи НО/по проекту/без листов") << 1 << DateFilterChoice() << QString()
        << QStringList{"401", "402"};
}

void TestJournalCommands::statement() {
    QFETCH(QString, path);
    QFETCH(int, build);
    QFETCH(DateFilterChoice, filter);
    QFETCH(QString, mark);
    QFETCH(QStringList, invnums);

    TJournalContext context = m_project1;
    context.buildId = build;
    // Builds the SQL and its values without running anything. An empty Sql would mean that the
    // path has no statement of its own.
    const TPrintStatement statement = JournalStatement(path, context, filter, mark);
    QVERIFY(!statement.Sql.isEmpty());
    auto query = m_dm->NewArchiveQuery(QString());
    // The statement is put onto the query before it is opened, so the SQL and its values arrive
    // together.
    statement.ApplyTo(*query);
    query->open();
    QStringList found;
    // Walks from first to eof and collects INVNUM in order, so the comparison checks order as well
    // as contents.
    for (query->first(); !query->eof(); query->next())
        found << query->fieldByName(QStringLiteral("INVNUM"))->asString();
    QCOMPARE(found, invnums);
}

void TestJournalCommands::everyPathIsServed() {
    // Each path with a statement of its own gives one; the rest ask the print setup dialog.
    for (const QString& path : JournalMenuPaths()) {
        // Only the paths ending in "Инв №/Дате поступления" have an empty Sql. Every other menu
        // path must give a statement of its own.
        const bool printed = path.endsWith(QStringLiteral("Инв №/Дате поступления"));
        QVERIFY2(JournalStatement(path, m_project1, all()).Sql.isEmpty() == printed, qPrintable(path));
    }
    // A path the command does not handle returns false. The true results in the tests below
    // therefore mean "handled", even when the user cancelled.
    QVERIFY(!RunJournalCommand(*m_dm, QStringLiteral("Входящие"), m_project1, nullptr));
}

void TestJournalCommands::cancelledDialogDoesNothing_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("date filter") << QStringLiteral("Записки по .../проекту");
    QTest::newRow("mark prompt") << QStringLiteral("Чертежи по .../проекту/по марке объекта");
    QTest::newRow("print setup") << QStringLiteral("Сметы по .../Инв №/Дате поступления");
}

void TestJournalCommands::cancelledDialogDoesNothing() {
    QFETCH(QString, path);
    ScriptedInteractionScope ui;
    // The single scripted dialog is rejected, whichever one the path opens: the date filter, the
    // mark prompt or the print setup.
    ui->expectDialog([](QDialog&) { return int(QDialog::Rejected); });
    QVERIFY(RunJournalCommand(*m_dm, path, m_project1, nullptr));
    // Exactly one interaction means nothing else was shown after the cancel.
    QCOMPARE(ui->calls().size(), 1);
    QCOMPARE(filesLeft(), QStringList());
}

void TestJournalCommands::chosenJournalIsWritten() {
    ScriptedInteractionScope ui;
    ui->expectDialog([](QDialog& dialog) {
          // The dynamic_cast throws std::bad_cast if the first dialog is not the date filter form,
          // which fails the test.
          auto& form = dynamic_cast<TDateFltFrm&>(dialog);
          // Unchecking CBAll and setting 01.01.2005 to 31.01.2005 selects January 2005.
          form.CBAll->setChecked(false);
          form.D11->setValue(TDEdit::toValue(QDate(2005, 1, 1)));
          form.D12->setValue(TDEdit::toValue(QDate(2005, 1, 31)));
          form.done(QDialog::Accepted);
          return int(QDialog::Accepted);
      }).expectOpenPath(true);
    QVERIFY(RunJournalCommand(*m_dm, QStringLiteral("Записки по .../проекту"), m_project1, nullptr));
    XlsxReader book;
    QVERIFY2(book.load(ui->last().path), qPrintable(book.error()));
    // The first data row is row 5. Since lastRow is 5, 101 is the only row written, because 103
    // falls outside the period.
    QCOMPARE(book.value(QStringLiteral("A5")), QStringLiteral("101"));
    QCOMPARE(book.lastRow(), 5); // 103 has no date
}

void TestJournalCommands::equipmentByProjectIsWritten() {
    // The positions' table has no DRAFT: the journal takes its NAME.
    ScriptedInteractionScope ui;
    // No dialog is scripted, so this path must go straight to writing and opening the book.
    ui->expectOpenPath(true);
    QVERIFY(
        RunJournalCommand(*m_dm, QStringLiteral("Чертежи НО/по проекту/без листов"), m_project1, nullptr));
    XlsxReader book;
    QVERIFY2(book.load(ui->last().path), qPrintable(book.error()));
    // Positions 401 and 402 appear in that order, with their NAME values in D4 and D5. The
    // guillemets must survive into the cell.
    QCOMPARE(book.value(QStringLiteral("D4")), QStringLiteral("Насос"));
    QCOMPARE(book.value(QStringLiteral("D5")), QStringLiteral("Бак «2»"));
}

void TestJournalCommands::markLongerThanTheColumnIsRefused() {
    const QString mark = QStringLiteral("АБВГДЕЖЗИКЛМНОПРСТУФ1"); // 21 characters, MARKA holds 20
    ScriptedInteractionScope ui;
    ui->expectDialog([&](QDialog& dialog) {
          // The mark form is accepted with the over-long text. The command must then show a
          // message instead of running a query.
          dynamic_cast<TMarkaForm&>(dialog).MarkaEdit->setText(mark);
          return int(QDialog::Accepted);
      }).expectMessage();
    QVERIFY(RunJournalCommand(*m_dm, QStringLiteral("Чертежи по .../проекту/по марке объекта"), m_project1,
                              nullptr));
    // The message quotes the refused mark in full.
    QVERIFY2(ui->last().text.contains(mark), qPrintable(ui->last().text));
    QCOMPARE(filesLeft(), QStringList());
}

// ARCHIVE_TEST_MAIN provides main for the class. The moc include is needed because a Q_OBJECT
// class is declared in this .cpp.
ARCHIVE_TEST_MAIN(TestJournalCommands)
#include "tst_journalcommands.moc"
