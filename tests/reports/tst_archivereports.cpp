// The journals as .xlsx: the frame (page setup, widths, title, header), the
// lines each journal writes from a fixture archive (grouping by build,
// sheets, repeated inventory numbers, the page count), the cell formats and
// value types, and what a failure, a cancel and a file the desktop cannot
// open leave behind.

#include "ReportFixture.h"
#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"
#include "XlsxReader.h"

#include "app/Clock.h"
#include "data/DataMod.h"
#include "db/Query.h"
#include "reports/ArchiveReports.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Each value picks one journal routine together with the flag or option that `run` passes to it.
// `journal_data` carries it as a data column, which is why it is registered with
// `Q_DECLARE_METATYPE` below.
enum class Routine {
    Notes,
    NotesNoPages,
    Smets,
    SmetsNoDate,
    DraftsLists,
    Drafts,
    DraftsNoDate,
    ByProject,
    Drafts2
};

// Gives the width that should come back from the file for a width written in characters. The width
// becomes whole pixels at 7 per character plus 5, then goes back to characters cut down to a
// multiple of 1/256. For example, 5.57 gives 38.99 + 0.5, truncated to 39, plus 5 is 44 pixels; 44
// / 7 * 256 = 1609.14, floored to 1609, so the result is 1609 / 256 = 6.28515625.
double storedWidth(double width) {
    const int pixels = static_cast<int>(width * 7 + 0.5) + 5;
    return std::floor(pixels / 7.0 * 256.0) / 256.0;
}

// Rows from `first` to the last, each as "row:value|value|...".
QStringList dump(const XlsxReader& book, int first) {
    // The expected lists in `journal_data` are in this form. When the book ends at the header row,
    // the loop never runs and the list is empty, as the empty-query case expects.
    QStringList rows;
    for (int row = first; row <= book.lastRow(); ++row)
        rows << QString::number(row) + u':' + book.rowValues(row).join(u'|');
    return rows;
}

// Ordering by INVNUM yields notes 101, 102 and 103. Their builds then go 1, 2, 1, so the notes
// journal has to start a new build group three times.
const QString kNotesView = QStringLiteral("SELECT * FROM VIEWNOTES ORDER BY INVNUM");

} // namespace

// `QTest::addColumn<Routine>` and `QFETCH` both need the enum to be a known metatype.
Q_DECLARE_METATYPE(Routine)

class TestArchiveReports : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The `initTestCase` and `cleanupTestCase` pair runs once around the whole class, while `init`
    // and `cleanup` run around every test function and each data row.
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void frame();
    void journal_data();
    void journal();
    void formatsAndTypes();
    void failureLeavesNoFile_data();
    void failureLeavesNoFile();
    void cancelStopsAndLeavesNoFile();
    void unopenedFileIsNamed();
    void libreOfficeReadsTheJournal();

private:
    // Makes an archive query through the data module and opens it. The caller owns the returned
    // query.
    std::unique_ptr<platform::db::Query> open(const QString& sql);
    TJournalResult run(Routine routine, platform::db::Query& query);
    // Runs a journal that is expected to be written and opened, and reads it.
    bool written(Routine routine, const QString& sql, XlsxReader* book, QString* path = nullptr);
    // Lists the files in the journals' folder of the current test, hidden ones included.
    QStringList filesLeft() const;

    // Created and filled once for all tests, together with `m_sprav`. The tests only read from it.
    std::unique_ptr<TempDatabase> m_archive;
    std::unique_ptr<TempDatabase> m_sprav;
    // Opened on both databases in `initTestCase`. It must be released before them.
    std::unique_ptr<TDM> m_dm;
    // A fresh directory for each test, so `filesLeft` sees only what that test wrote.
    std::unique_ptr<QTemporaryDir> m_folder;
    // Pins the clock to 01.01.2026 10:20:30. File names and titles depend on this moment.
    std::unique_ptr<TClockScope> m_clock;
};

void TestArchiveReports::initTestCase() {
    // With the Russian locale, dates appear as dd.MM.yyyy, as in the title's "01.01.2026".
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    m_archive = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    QVERIFY2(m_archive->isValid(), qPrintable(m_archive->errorString()));
    m_archive->runScriptFile(QStringLiteral("archive.sql"));
    m_sprav = std::make_unique<TempDatabase>(QStringLiteral("sprav.fdb"));
    QVERIFY2(m_sprav->isValid(), qPrintable(m_sprav->errorString()));
    m_sprav->runScriptFile(QStringLiteral("sprav.sql"));
    // The fixture rows go in before the data module opens the archive, so every query later sees
    // them.
    fillJournalFixture(*m_archive);
    m_dm = std::make_unique<TDM>();
    QCOMPARE(m_dm->OpenDatabases(m_archive->path(), m_sprav->path(), QStringLiteral("ARCHOP"), QString()),
             TDM::OpenOk);
    m_clock = std::make_unique<TClockScope>(QDateTime(QDate(2026, 1, 1), QTime(10, 20, 30)));
    // No progress window unless a test asks for one.
    SetJournalProgressTiming(24 * 3600 * 1000, 100);
}

// The clock is dropped first, and the data module is released before the two databases it opened.
void TestArchiveReports::cleanupTestCase() {
    m_clock.reset();
    m_dm.reset();
    m_archive.reset();
    m_sprav.reset();
}

void TestArchiveReports::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    // This subfolder does not exist inside the new temporary directory, so a routine that writes a
    // journal has to create it. The blocked-folder case relies on that step.
    SetJournalFolder(m_folder->filePath(QStringLiteral("Журналы")));
}

void TestArchiveReports::cleanup() {
    // Undoes what single tests change: the folder set by the blocked-folder case and the zero
    // timing set by the cancel test. The temporary directory is deleted only after the folder
    // setting is cleared.
    SetJournalFolder(QString());
    SetJournalProgressTiming(24 * 3600 * 1000, 100);
    m_folder.reset();
}

std::unique_ptr<platform::db::Query> TestArchiveReports::open(const QString& sql) {
    auto query = m_dm->NewArchiveQuery(sql);
    query->open();
    return query;
}

// 255 sets every flag bit. `NotesNoPages` clears only `JournalPageCountBit`, which drops the page
// column, so the notes journal goes from 8 columns to 7. The final `return {}` is reached only for
// a value outside the enum.
TJournalResult TestArchiveReports::run(Routine routine, platform::db::Query& query) {
    switch (routine) {
    case Routine::Notes:
        return ExcelJournalNotes(query, 255);
    case Routine::NotesNoPages:
        return ExcelJournalNotes(query, 255 & ~JournalPageCountBit);
    case Routine::Smets:
        return ExcelJournalSmets(query, true);
    case Routine::SmetsNoDate:
        return ExcelJournalSmets(query, false);
    case Routine::DraftsLists:
        return ExcelJournalDraftsLists(query, true);
    case Routine::Drafts:
        return ExcelJournalDrafts(query, true);
    case Routine::DraftsNoDate:
        return ExcelJournalDrafts(query, false);
    case Routine::ByProject:
        return ExcelJournalDraftsByProject(query, QStringLiteral("Р"), QStringLiteral("1"), true);
    case Routine::Drafts2:
        return ExcelJournalDrafts2(query);
    }
    return {};
}

// Scripts the interaction so that one request to open a path is answered with success. A `false`
// return comes with a warning rather than a failed check, and the caller wraps the call in
// `QVERIFY`. Checking that the last interaction opened exactly `result.path` shows the written
// file is the one offered to the desktop.
bool TestArchiveReports::written(Routine routine, const QString& sql, XlsxReader* book, QString* path) {
    ScriptedInteractionScope ui;
    ui->expectOpenPath(true);
    auto query = open(sql);
    const TJournalResult result = run(routine, *query);
    if (result.outcome != TJournalOutcome::Written) {
        qWarning("journal not written");
        return false;
    }
    if (ui->last().kind != ScriptedInteraction::Kind::OpenPath || ui->last().path != result.path) {
        qWarning("the journal was not opened");
        return false;
    }
    // The path is handed out before the book is loaded, so a caller still gets it when loading
    // fails.
    if (path)
        *path = result.path;
    if (!book->load(result.path)) {
        qWarning("%s", qPrintable(book->error()));
        return false;
    }
    return true;
}

QStringList TestArchiveReports::filesLeft() const {
    // Hidden files count too, so a temporary or partial file left by a failed or cancelled write
    // would show up. If the folder was never made, the list is empty.
    return QDir(m_folder->filePath(QStringLiteral("Журналы")))
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The filter `PROJID = -1` matches nothing, so only the frame is written: the title, the header
// row, column widths, font sizes, margins, orientation, gridlines and print titles.
void TestArchiveReports::frame() {
    XlsxReader book;
    QString path;
    QVERIFY(
        written(Routine::Notes, QStringLiteral("SELECT * FROM VIEWNOTES WHERE PROJID = -1"), &book, &path));

    // Named by journal and time, in the journals' folder, nothing else left there.
    QCOMPARE(QFileInfo(path).fileName(),
             QStringLiteral("Журнал пояснительных записок 2026-01-01 10-20-30.xlsx"));
    // Exactly one file: the journal itself, with nothing temporary left beside it.
    QCOMPARE(filesLeft(), QStringList{QFileInfo(path).fileName()});

    QCOMPARE(book.sheetNames(), QStringList{QStringLiteral("Лист1")});
    const XlsxCell title = book.cell(QStringLiteral("C1"));
    QCOMPARE(title.text,
             QStringLiteral(" Журнал пояснительных записок института КВАРЦЕЛИТ за 01.01.2026 г."));
    QVERIFY(title.bold && title.italic);
    QCOMPARE(title.fontSize, 12.0);
    // The title sits only in C1. The other cells of row 1 stay empty.
    for (const char* ref : {"A1", "B1", "D1", "E1"})
        QVERIFY2(!book.cell(QString::fromLatin1(ref)).hasValue, ref);

    QCOMPARE(book.rowValues(2), (QStringList{QStringLiteral("Инв.№"), QStringLiteral("Обозначение"),
                                             QStringLiteral("Проект"), QStringLiteral("Вид докум-та"),
                                             QStringLiteral("Дата"), QStringLiteral("Дата отпраки"),
                                             QStringLiteral("Накладная"), QStringLiteral("Кол-во страниц")}));
    for (int col = 1; col <= 8; ++col) {
        const XlsxCell header = book.cell(2, col);
        QVERIFY(header.bold);
        QCOMPARE(header.hAlign, QStringLiteral("center"));
        QCOMPARE(header.fontSize, 10.0);
    }
    // No data rows, because the query returned nothing.
    QCOMPARE(book.lastRow(), 2);

    // Widths in characters as the journal sets them. They are compared through `storedWidth`
    // because the file keeps pixel-rounded values.
    const double widths[] = {5.57, 18, 71, 11.86, 10, 10, 10, 10};
    for (int col = 1; col <= 8; ++col) {
        QCOMPARE(book.columnWidth(col), storedWidth(widths[col - 1]));
        QCOMPARE(book.column(col).fontSize, 10.0);
    }
    // Only the eight journal columns get a width.
    QVERIFY(!book.hasColumnWidth(9));

    // Margins are kept in inches, so 30 points is 30/72.
    QCOMPARE(book.leftMargin, 30 / 72.0);
    QCOMPARE(book.rightMargin, 30 / 72.0);
    QCOMPARE(book.topMargin, 40 / 72.0);
    QCOMPARE(book.bottomMargin, 30 / 72.0);
    QVERIFY(book.landscape);
    QVERIFY(book.printGridlines);
    // Header row 2 repeats at the top of each printed page.
    QCOMPARE(book.printTitles, QStringLiteral("'Лист1'!$2:$2"));

    // A second journal in the same second gets a name of its own.
    XlsxReader again;
    // A second journal in the same clock second must not overwrite the first. Both files stay.
    QString second;
    QVERIFY(written(Routine::Notes, QStringLiteral("SELECT * FROM VIEWNOTES WHERE PROJID = -1"), &again,
                    &second));
    QVERIFY(second != path);
    QCOMPARE(filesLeft().size(), 2);
}

void TestArchiveReports::journal_data() {
    QTest::addColumn<Routine>("routine");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("titleRef");
    QTest::addColumn<int>("columns");
    // Row numbers in the expected strings begin at 3, the first row after title and header.
    QTest::addColumn<QStringList>("rows"); // from row 3

    // Each note line gets its build and project lines again whenever the build changes from the
    // line before. The designation joins PKIND, BKEY, PKEY and NKEY; for example Р, 10, 1 and ПЗ
    // give "Р10.1-ПЗ". A null PAGESCOUNT (note 102) is written as 0. Note 103 has no dates, so its
    // date and waybill cells are empty.
    const QStringList notes{QStringLiteral("3:|Стройка «Север»"),
                            QStringLiteral("4:|Проект А"),
                            QStringLiteral("5:101|Р10.1-ПЗ|Записка 1|Р|10.01.2005|01.02.2005|12.3-1|15"),
                            QStringLiteral("6:|Стройка \"Юг\" <&>"),
                            QStringLiteral("7:|Проект Б"),
                            QStringLiteral("8:102|П20.2-ПЗ1|Записка \"2\" <&>|П|10.02.2005|||0"),
                            QStringLiteral("9:|Стройка «Север»"),
                            QStringLiteral("10:|Проект А"),
                            QStringLiteral("11:103|Р10.1-ПЗ2|Записка 3|Р||||3")};
    QTest::newRow("notes: builds alternate, PAGESCOUNT of the row")
        << Routine::Notes << kNotesView << "C1" << 8 << notes;
    // The statement has no PAGESCOUNT field, yet the expected lines are the same, page counts
    // included. The routine therefore gets the count some other way when the field is absent.
    QTest::newRow("notes: page count looked up by NOTEID")
        << Routine::Notes
        << QStringLiteral("SELECT b.BKEY, b.BNAME, p.PKEY, p.PKIND, p.PNAME, n.NOTEID, n.INVNUM, n.NKEY, "
                          "n.NOTE, n.DATA, n.DATE_OTPR, n.NACLAD FROM NOTES n "
                          "JOIN PROJECTS p ON p.PROJID = n.PROJID JOIN BUILDS b ON b.BUILDID = p.BUILDID "
                          "ORDER BY n.INVNUM")
        << "C1" << 8 << notes;
    QTest::newRow("notes: without the page column")
        << Routine::NotesNoPages << kNotesView << "C1" << 7
        << QStringList{QStringLiteral("3:|Стройка «Север»"),
                       QStringLiteral("4:|Проект А"),
                       QStringLiteral("5:101|Р10.1-ПЗ|Записка 1|Р|10.01.2005|01.02.2005|12.3-1"),
                       QStringLiteral("6:|Стройка \"Юг\" <&>"),
                       QStringLiteral("7:|Проект Б"),
                       QStringLiteral("8:102|П20.2-ПЗ1|Записка \"2\" <&>|П|10.02.2005"),
                       QStringLiteral("9:|Стройка «Север»"),
                       QStringLiteral("10:|Проект А"),
                       QStringLiteral("11:103|Р10.1-ПЗ2|Записка 3|Р")};

    // Estimates get no build or project lines, and every status (0, 1, null, 2) is written. The
    // designation joins the project key and SNOMER, so 204 of project 2 gives "2-8". With the date
    // option, the receipt date comes last, after the sending date and the waybill.
    const QString smets = QStringLiteral("SELECT * FROM VIEWSMETS ORDER BY INVNUM");
    QTest::newRow("estimates with the date")
        << Routine::Smets << smets << "C1" << 7
        << QStringList{QStringLiteral("3:201|1-5|A1|Смета «1»|20.01.2005|Н-1|10.01.2005"),
                       QStringLiteral("4:202|1-6||Смета 2"), QStringLiteral("5:203|1-7||Смета 3"),
                       QStringLiteral("6:204|2-8||Смета 4")};
    QTest::newRow("estimates without the date")
        << Routine::SmetsNoDate << smets << "C1" << 6
        << QStringList{QStringLiteral("3:201|1-5|A1|Смета «1»|20.01.2005|Н-1"),
                       QStringLiteral("4:202|1-6||Смета 2"), QStringLiteral("5:203|1-7||Смета 3"),
                       QStringLiteral("6:204|2-8||Смета 4")};

    // The sheet view gives one row per sheet. Sorting by LKEY puts sheets inserted as 2, 1, 3 in
    // the order 1, 2, 3.
    const QString sheets =
        QStringLiteral("SELECT * FROM VIEWDRAFTS WHERE PROJID = 1 ORDER BY INVNUM, LKEY, DRAFTID");
    // Set 301 gets a line for the set and one for each sheet. Set 302 has no sheets and gets its
    // set line only. The two sets numbered 303 come out as one line, because a repeated inventory
    // number is written once. An empty SPEC leaves a trailing space after the mark, as in "КЖ ".
    QTest::newRow("drawing sets with sheets: three sheets four lines, none one")
        << Routine::DraftsLists << sheets << "C1" << 6
        << QStringList{QStringLiteral("3:|Стройка «Север»"),
                       QStringLiteral("4:|Проект А"),
                       QStringLiteral("5:301|P10.1-N1-АС С|Чертёж «1»|15.01.2005|Н-7|10.01.2005"),
                       QStringLiteral("6:|Лист 1|Лист-1"),
                       QStringLiteral("7:|Лист 2|Лист-2"),
                       QStringLiteral("8:|Лист 3|Лист \"3\" <&>"),
                       QStringLiteral("9:302|P10.1-N2-КЖ |Без листов|||10.02.2005"),
                       QStringLiteral("10:303|P10.1-N3-ОВ |Один номер"),
                       QStringLiteral("11:304|P10.1-N4-А'\"Б |Марка с кавычками|||10.03.2005")};
    const QStringList oneLineEach{QStringLiteral("3:|Стройка «Север»"),
                                  QStringLiteral("4:|Проект А"),
                                  QStringLiteral("5:301|P10.1-N1-АС С|Чертёж «1»|15.01.2005|Н-7|10.01.2005"),
                                  QStringLiteral("6:302|P10.1-N2-КЖ |Без листов|||10.02.2005"),
                                  QStringLiteral("7:303|P10.1-N3-ОВ |Один номер"),
                                  QStringLiteral("8:304|P10.1-N4-А'\"Б |Марка с кавычками|||10.03.2005")};
    QTest::newRow("drawing sets without sheets: one line a number")
        << Routine::Drafts
        << QStringLiteral("SELECT * FROM VIEWDRAFTS_WL WHERE PROJID = 1 ORDER BY INVNUM, DRAFTID") << "C1"
        << 6 << oneLineEach;
    // The routine without sheets, given the sheet view, keeps one line per number. The sheet rows
    // of 301 collapse into its set line.
    QTest::newRow("drawing sets without sheets over the sheet rows, no date")
        << Routine::DraftsNoDate << sheets << "C1" << 5
        << QStringList{QStringLiteral("3:|Стройка «Север»"),
                       QStringLiteral("4:|Проект А"),
                       QStringLiteral("5:301|P10.1-N1-АС С|Чертёж «1»|15.01.2005|Н-7"),
                       QStringLiteral("6:302|P10.1-N2-КЖ |Без листов"),
                       QStringLiteral("7:303|P10.1-N3-ОВ |Один номер"),
                       QStringLiteral("8:304|P10.1-N4-А'\"Б |Марка с кавычками")};
    // Reading DRAFTS directly, the routine writes no build or project lines. Both rows numbered
    // 303 appear. Their designation is built from the kind "Р" and key "1" passed in the call.
    QTest::newRow("drawing sets of a project: no grouping, every row")
        << Routine::ByProject
        << QStringLiteral("SELECT * FROM DRAFTS WHERE PROJID = 1 ORDER BY INVNUM, DRAFTID") << "C1" << 6
        << QStringList{QStringLiteral("3:301|Р1-N1-АС С|Чертёж «1»|15.01.2005|Н-7|10.01.2005"),
                       QStringLiteral("4:302|Р1-N2-КЖ |Без листов|||10.02.2005"),
                       QStringLiteral("5:303|Р1-N3-ОВ |Один номер"),
                       QStringLiteral("6:303|Р1-N3-ОВ |Один номер"),
                       QStringLiteral("7:304|Р1-N4-А'\"Б |Марка с кавычками|||10.03.2005")};
    // Positions are sorted by POSIT, so "П-1" (401) comes before "П-2" (402). Row 3 is left empty,
    // and the dates follow the waybill as in the estimates.
    QTest::newRow("equipment: title B1, row 3 empty, NAME of the positions")
        << Routine::Drafts2 << QStringLiteral("SELECT * FROM D2POSIT WHERE PROJID = 1 ORDER BY POSIT") << "B1"
        << 7
        << QStringList{QStringLiteral("3:"), QStringLiteral("4:401|ТХ|П-1|Насос"),
                       QStringLiteral("5:402|ТХ|П-2|Бак «2»|12.01.2005|Н-9|10.01.2005")};
    // With no rows, the book ends at the header and the dump is empty.
    QTest::newRow("empty query: title and header only")
        << Routine::DraftsLists << QStringLiteral("SELECT * FROM VIEWDRAFTS WHERE PROJID = -1") << "C1" << 6
        << QStringList();
}

void TestArchiveReports::journal() {
    QFETCH(Routine, routine);
    QFETCH(QString, sql);
    QFETCH(QString, titleRef);
    QFETCH(int, columns);
    QFETCH(QStringList, rows);

    XlsxReader book;
    QVERIFY(written(routine, sql, &book));
    const XlsxCell title = book.cell(titleRef);
    QVERIFY2(title.text.startsWith(QStringLiteral(" Журнал ")), qPrintable(title.text));
    QVERIFY(title.text.endsWith(QStringLiteral(" за 01.01.2026 г.")));
    QVERIFY(title.bold && title.italic);
    // Whichever of B1 and C1 does not hold the title must be empty.
    QCOMPARE(book.value(titleRef == u"B1" ? QStringLiteral("C1") : QStringLiteral("B1")), QString());

    // The flag or option decides the last column: header and width.
    QCOMPARE(book.lastColumn(2), columns);
    QVERIFY(book.hasColumnWidth(columns));
    QVERIFY(!book.hasColumnWidth(columns + 1));

    QCOMPARE(dump(book, 3), rows);
}

void TestArchiveReports::formatsAndTypes() {
    XlsxReader notes;
    QVERIFY(written(Routine::Notes, kNotesView, &notes));
    // Group lines bold; numbers, dates and text as their fields are.
    QVERIFY(notes.cell(QStringLiteral("B3")).bold);
    // Both group lines, build and project, are bold, while the data lines below them are not.
    QVERIFY(notes.cell(QStringLiteral("B4")).bold);
    const XlsxCell invnum = notes.cell(QStringLiteral("A5"));
    QVERIFY(invnum.isNumber);
    QVERIFY(!invnum.bold);
    QVERIFY(!notes.cell(QStringLiteral("B5")).isNumber);
    const XlsxCell note = notes.cell(QStringLiteral("C5"));
    QVERIFY(note.wrap);
    // The note text wraps and is justified vertically, so long names grow the row instead of
    // spilling over.
    QCOMPARE(note.vAlign, QStringLiteral("justify"));
    QCOMPARE(notes.cell(QStringLiteral("D5")).hAlign, QStringLiteral("center"));
    const XlsxCell received = notes.cell(QStringLiteral("E5"));
    QVERIFY(received.isDate());
    // A real date value with the built-in short date format 14, not the text of a date.
    QCOMPARE(received.numFmtId, 14);
    QCOMPARE(received.date(), QDate(2005, 1, 10));
    // "12.3-1" looks partly numeric but must stay text.
    const XlsxCell waybill = notes.cell(QStringLiteral("G5"));
    QVERIFY(!waybill.isNumber);
    QCOMPARE(waybill.text, QStringLiteral("12.3-1"));
    QVERIFY(notes.cell(QStringLiteral("H5")).isNumber);
    // A null writes nothing.
    QVERIFY(!notes.cell(QStringLiteral("F8")).exists);
    // Every cell but the title is in size 10.
    for (int row = 2; row <= notes.lastRow(); ++row)
        for (int col = 1; col <= notes.lastColumn(row); ++col)
            if (notes.cell(row, col).exists)
                QCOMPARE(notes.cell(row, col).fontSize, 10.0);

    XlsxReader smets;
    QVERIFY(written(Routine::Smets, QStringLiteral("SELECT * FROM VIEWSMETS ORDER BY INVNUM"), &smets));
    // The first header cell is bold but has no alignment of its own. The headers after it are
    // centred and the estimate name header wraps.
    QVERIFY(smets.cell(QStringLiteral("A2")).bold);
    QCOMPARE(smets.cell(QStringLiteral("A2")).hAlign, QString());
    QCOMPARE(smets.cell(QStringLiteral("B2")).hAlign, QStringLiteral("center"));
    QVERIFY(smets.cell(QStringLiteral("C2")).wrap);
    QCOMPARE(smets.cell(QStringLiteral("B3")).hAlign, QStringLiteral("center"));
    QCOMPARE(smets.cell(QStringLiteral("C3")).hAlign, QStringLiteral("left"));
    QVERIFY(smets.cell(QStringLiteral("D3")).wrap);

    XlsxReader sheets;
    QVERIFY(written(Routine::DraftsLists,
                    QStringLiteral("SELECT * FROM VIEWDRAFTS WHERE PROJID = 1 ORDER BY INVNUM, LKEY"),
                    &sheets));
    // The set line and its sheet lines are both centred in column B.
    QCOMPARE(sheets.cell(QStringLiteral("B5")).hAlign, QStringLiteral("center"));
    QCOMPARE(sheets.cell(QStringLiteral("B6")).hAlign, QStringLiteral("center"));
    QVERIFY(sheets.cell(QStringLiteral("C6")).wrap);
}

// Each case makes the notes journal fail for a different reason. `detail` is a piece of text the
// error details must contain: the field the statement lacks, or the folder name.
void TestArchiveReports::failureLeavesNoFile_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("badFolder");
    QTest::addColumn<QString>("detail");
    QTest::newRow("a field the statement lacks")
        << QStringLiteral("SELECT NOTEID, INVNUM FROM NOTES") << false << QStringLiteral("BKEY");
    QTest::newRow("a folder that cannot be made") << kNotesView << true << QStringLiteral("Журналы");
}

// A plain file named "file" blocks the path, so the journals' folder cannot be created beneath it.
// Either way, the run must report an error and leave no journal behind.
void TestArchiveReports::failureLeavesNoFile() {
    QFETCH(QString, sql);
    QFETCH(bool, badFolder);
    QFETCH(QString, detail);
    if (badFolder) {
        // A file where the folder should be.
        QFile blocker(m_folder->filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        SetJournalFolder(m_folder->filePath(QStringLiteral("file/Журналы")));
    }
    ScriptedInteractionScope ui;
    ui->expectError();
    auto query = open(sql);
    const TJournalResult result = ExcelJournalNotes(*query, 255);
    QCOMPARE(result.outcome, TJournalOutcome::Failed);
    QCOMPARE(ui->last().caption, QStringLiteral("Archive"));
    QCOMPARE(ui->last().text, QStringLiteral("Ошибка формирования журнала"));
    QVERIFY2(ui->last().details.contains(detail), qPrintable(ui->last().details));
    QCOMPARE(filesLeft(), QStringList());
}

void TestArchiveReports::cancelStopsAndLeavesNoFile() {
    // With zero timing, the progress window is used at once. The scripted side takes two updates,
    // and after them the run ends as cancelled.
    SetJournalProgressTiming(0, 0);
    ScriptedInteractionScope ui;
    ui->expectProgress(2);
    auto query = open(kNotesView);
    const TJournalResult result = ExcelJournalNotes(*query, 255);
    QCOMPARE(result.outcome, TJournalOutcome::Cancelled);
    // Only the progress call took place. A cancelled journal is never offered for opening.
    QCOMPARE(ui->calls().size(), 1); // no openPath
    QCOMPARE(ui->last().kind, ScriptedInteraction::Kind::Progress);
    // One update per written line, counted from 1.
    QCOMPARE(ui->last().updates,
             (QStringList{QStringLiteral("Записано строк: 1"), QStringLiteral("Записано строк: 2")}));
    QCOMPARE(filesLeft(), QStringList());
}

// When the desktop does not open the journal, the file still stays, the outcome is still Written,
// and a message names the full path so the file can be found.
void TestArchiveReports::unopenedFileIsNamed() {
    ScriptedInteractionScope ui;
    ui->expectOpenPath(false).expectMessage();
    auto query = open(kNotesView);
    const TJournalResult result = ExcelJournalNotes(*query, 255);
    QCOMPARE(result.outcome, TJournalOutcome::Written);
    QVERIFY(QFileInfo::exists(result.path));
    QVERIFY2(ui->last().text.contains(result.path), qPrintable(ui->last().text));
}

// Checks that an outside reader, LibreOffice converting to CSV, accepts the file. The test is
// skipped when neither program name is found.
void TestArchiveReports::libreOfficeReadsTheJournal() {
    QString office = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (office.isEmpty())
        office = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    if (office.isEmpty())
        QSKIP("LibreOffice is not installed");

    XlsxReader book;
    QString path;
    QVERIFY(written(Routine::Notes, kNotesView, &book, &path));
    QTemporaryDir out;
    QProcess convert;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), out.path()); // a profile of its own
    convert.setProcessEnvironment(environment);
    // In the filter options, 44 and 34 are the character codes of the comma and the double quote,
    // and 76 selects UTF-8. That matches the `fromUtf8` read below.
    convert.start(office, {QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                           QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                           QStringLiteral("--outdir"), out.path(), path});
    QVERIFY(convert.waitForFinished(120000));
    // The converter names its output after the input's base name with ".csv".
    QFile csv(QDir(out.path()).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".csv")));
    QVERIFY2(csv.open(QIODevice::ReadOnly), qPrintable(csv.fileName()));
    const QStringList lines = QString::fromUtf8(csv.readAll()).split(u'\n');
    // The notes journal has eleven rows. Line index 4 is sheet row 5, the line of note 101, and
    // index 7 is row 8, note 102. Inside the quoted name, CSV doubles each inner quote.
    QVERIFY(lines.size() >= 11);
    QVERIFY(lines.at(0).contains(QStringLiteral("Журнал пояснительных записок")));
    QVERIFY2(lines.at(4).startsWith(QStringLiteral("101,Р10.1-ПЗ,Записка 1,Р,")), qPrintable(lines.at(4)));
    QVERIFY2(lines.at(4).trimmed().endsWith(QStringLiteral(",12.3-1,15")), qPrintable(lines.at(4)));
    QVERIFY2(lines.at(7).contains(QStringLiteral("\"Записка \"\"2\"\" <&>\"")), qPrintable(lines.at(7)));
}

ARCHIVE_TEST_MAIN(TestArchiveReports)
#include "tst_archivereports.moc"
