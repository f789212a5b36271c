// Letters in the main window on a real archive and a small document store:
// the per-year numbers of both books (among clerks too), the checks of a
// save, the letter made from a template, an attached letter file, the file
// views with their marks, the letters of a year and the orders page.

#include "ArchiveFixture.h"
#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "data/DataMod.h"
#include "db/RTables.h"
#include "office/DocxTemplate.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/LetterFls.h"
#include "ui/main/LetterCommands.h"
#include "ui/main/LetterPanels.h"
#include "ui/main/MainForm.h"
#include "ui/main/Notebook.h"
#include "ui/main/PrikazPanel.h"
#include "widgets/DBWidgets.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using platform::MessageIcon;
using platform::db::DataSet;
using platform::db::DataSetState;
using Kind = ScriptedInteraction::Kind;

namespace {

// The fixed "today" that start() gives every form, so the year that letter numbers are counted in
// is always 2008, whatever the machine's clock says. Rows dated 2008 compete for numbers; rows of
// 2007 or 2000 do not.
const QDate kToday(2008, 6, 15);
// Folder of the letter templates, taken from the ARCHIVE_TEMPLATE_DIR build macro; initTestCase
// copies its files beside the program.
const QString kTemplateDir = QStringLiteral(ARCHIVE_TEMPLATE_DIR);

// Makes any missing parent folders, then creates or truncates the file and writes the content. If
// the open fails, QVERIFY records the failure and returns from touch only, so the calling test
// keeps running.
void touch(const QString& path, const QByteArray& content = "x") {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

} // namespace

// Each test slot gets a fresh archive from init(). The scripted interaction scope stands in for
// message boxes, dialogs and file openings: tests declare what they expect next, then read back
// the recorded calls.
class TestLetters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls initTestCase once before all slots, and init/cleanup around each slot, including
    // each data row of a data-driven slot.
    void initTestCase();
    void init();
    void cleanup();

    void numbers_data();
    void numbers();
    void letterYearOverNewYear();
    void anotherClerkTookTheNumber();
    void changeOntoATakenNumber();
    void objectCode_data();
    void objectCode();
    void letterFromTemplate_data();
    void letterFromTemplate();
    void letterFromTemplateFailures_data();
    void letterFromTemplateFailures();
    void attachLetter_data();
    void attachLetter();
    void fileViews_data();
    void fileViews();
    void lettersOfAYear();
    void orders();
    void twoClerksOnAServer();

private:
    // Opens the main form on the fixture's archive, with the clock fixed and build 702 current;
    // debug adds the "-debug" argument.
    std::unique_ptr<TMainForm> start(bool debug = false);
    void trigger(TMainForm& form, const char* item);
    void page(TMainForm& form, int page, int kind);
    DataSet* letters(TMainForm& form, bool outgoing);
    // The store's root, with a trailing slash, so messages and paths can glue it to relative
    // paths: "%1702_Завод" becomes ".../store/702_Завод".
    QString root() const { return m_store.filePath(QStringLiteral("store")) + u'/'; }

    ArchiveFixture m_fx;
    // Lives for the whole run, unlike the archive; init() wipes its "store" folder before each
    // test.
    QTemporaryDir m_store;
    std::unique_ptr<ScriptedInteractionScope> m_ui;
};

// Copies every file of the template folder into the fixture's "templates" folder. The count check
// below expects exactly three templates.
void TestLetters::initTestCase() {
    // The templates beside the program, as the build puts them.
    QDir().mkpath(m_fx.filePath(QStringLiteral("templates")));
    for (const QString& name : QDir(kTemplateDir).entryList(QDir::Files))
        QVERIFY(QFile::copy(QDir(kTemplateDir).filePath(name),
                            m_fx.filePath(QStringLiteral("templates/") + name)));
    QCOMPARE(QDir(m_fx.filePath(QStringLiteral("templates"))).entryList(QDir::Files).size(), 3);
}

// Builds 702 (BUILDID 1), 703 (2) and 12 (3); the store's folders of 702
// and 12.
void TestLetters::init() {
    // A new archive for each test; the store folder is then emptied of whatever an earlier test
    // left.
    QVERIFY(m_fx.create());
    QDir(root()).removeRecursively();
    // Only build 702 has an outgoing folder for 2007 and only 12 for 2008; 703 has just its build
    // folder. Several tests depend on these folders being absent, e.g. the 2008 outgoing folder of
    // 702.
    QDir().mkpath(root() + QStringLiteral("702_Завод/Исходящие/Документы_2007"));
    QDir().mkpath(root() + QStringLiteral("012_Школа/Исходящие/Документы_2008"));
    QDir().mkpath(root() + QStringLiteral("703_Склад"));
    // Parameters 1 and 2 are the temporary directory and "store", matching root(). Parameters 13
    // to 15 name the outgoing, incoming and protocol subfolders, and parameter 16 is the drafts
    // folder used by attachLetter.
    const QString sql[] = {
        QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 702, 'Завод')"),
        QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (2, 703, 'Склад')"),
        QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (3, 12, 'Школа')"),
        QStringLiteral("UPDATE OR INSERT INTO DBPARAMS (PARAM, NAME) VALUES (1, '%1') MATCHING (PARAM)")
            .arg(m_store.path()),
        QStringLiteral("UPDATE OR INSERT INTO DBPARAMS (PARAM, NAME) VALUES (2, 'store') MATCHING (PARAM)"),
        QStringLiteral(
            "UPDATE OR INSERT INTO DBPARAMS (PARAM, NAME) VALUES (13, 'Исходящие') MATCHING (PARAM)"),
        QStringLiteral(
            "UPDATE OR INSERT INTO DBPARAMS (PARAM, NAME) VALUES (14, 'Входящие') MATCHING (PARAM)"),
        QStringLiteral(
            "UPDATE OR INSERT INTO DBPARAMS (PARAM, NAME) VALUES (15, 'Протоколы') MATCHING (PARAM)"),
        QStringLiteral("UPDATE OR INSERT INTO DBPARAMS (PARAM, NAME) VALUES (16, '%1') MATCHING (PARAM)")
            .arg(m_store.filePath("drafts"))};
    for (const QString& s : sql)
        m_fx.archive().exec(s);
    // A new scripted interaction scope per test, so expectations and recorded calls never leak
    // between tests.
    m_ui = std::make_unique<ScriptedInteractionScope>();
}

// The year prompt is reset first because some tests install lambdas that capture their locals by
// reference; it is reset before the UI scope and the fixture are torn down.
void TestLetters::cleanup() {
    TLetterCommands::SetYearPrompt(nullptr);
    m_ui.reset();
    m_fx.reset();
}

std::unique_ptr<TMainForm> TestLetters::start(bool debug) {
    // The callback replaces the form's Today with kToday; tests may replace it again later, as
    // letterYearOverNewYear does.
    auto form = m_fx.startMainForm(
        m_ui->service(), debug ? QStringList{QStringLiteral("-debug")} : QStringList(), [](TMainForm& f) {
            f.Today = [] {
                return kToday;
            };
        });
    if (!form)
        return nullptr;
    // The build 702 is the current one.
    form->DM()->qBuilds()->locate(QStringLiteral("BUILDID"), 1);
    (*m_ui)->clear();
    return form;
}

// Finds the menu action by its visible caption, trailing tab or space included. A missing caption
// fails with the caption as text and returns from this helper only.
void TestLetters::trigger(TMainForm& form, const char* item) {
    QAction* action = form.MenuItem(QString::fromUtf8(item));
    QVERIFY2(action, item);
    action->trigger();
}

// Switches the notebook page only when it is not already current, then sets the entity kind the
// menu commands act on.
void TestLetters::page(TMainForm& form, int pageIndex, int kind) {
    if (pageIndex != form.View().Notebook->currentIndex())
        QVERIFY(form.SelectPage(pageIndex));
    form.SetCurrentKind(kind);
}

// Returns whatever dataset the book's grid shows at the moment; showing a year's list swaps it, as
// lettersOfAYear checks.
DataSet* TestLetters::letters(TMainForm& form, bool outgoing) {
    return (outgoing ? form.View().LetIshGrid : form.View().LetVhGrid)->dataModel()->dataSet();
}

// ------------------------------------------------------------------ numbers

void TestLetters::numbers_data() {
    // Each row is run for both books; the last one is outgoing only.
    QTest::addColumn<bool>("outgoing");
    QTest::addColumn<QStringList>("present"); // "yyyy-MM-dd number" of build 702
    QTest::addColumn<QDate>("date");          // the letter's date at saving; null: as added
    QTest::addColumn<int>("added");           // the number shown once added
    QTest::addColumn<int>("saved");

    // A null date means the letter keeps the date it got when added, i.e. kToday.
    const QDate asAdded;
    for (bool outgoing : {true, false}) {
        const QByteArray book = outgoing ? "outgoing: " : "incoming: ";
        // Prefixes the row name with the book so the two loops' rows stay unique.
        auto row = [&book](const char* name) -> QTestData& {
            return QTest::newRow(QByteArray(book + name).constData());
        };
        // The only letter is of 2007, so 2008 starts over at 1.
        row("first of 2008") << outgoing << QStringList{"2007-11-02 7"} << asAdded << 1 << 1;
        // The 2008 maximum is 1, so the next number is 2.
        row("next of 2008") << outgoing << QStringList{"2008-02-01 1", "2007-11-02 7"} << asAdded << 2 << 2;
        // Added on 15.06.2008 it shows 2, the 2008 sequence. Redated to 31.12.2007 before saving,
        // it is renumbered from 2007's maximum 7 to 8.
        row("dated 31.12.2007, saved in 2008: counted in 2007")
            << outgoing << QStringList{"2008-02-01 1", "2007-11-02 7"} << QDate(2007, 12, 31) << 2 << 8;
        // Shown as 10 from 2008's maximum 9. Redated into 2000 it becomes 5, after that year's 4;
        // the 30 of 1900 does not count.
        row("the year 2000") << outgoing << QStringList{"2000-03-03 4", "2008-01-01 9", "1900-05-05 30"}
                             << QDate(2000, 6, 1) << 10 << 5;
        // Numbers repeated within a year do not disturb the count: maximum 3 gives 4.
        row("repeated numbers of an old archive")
            << outgoing << QStringList{"2008-03-03 3", "2008-04-04 3"} << asAdded << 4 << 4;
    }
    // With 3 deleted the maximum is 2, so 3 is handed out again.
    QTest::newRow("outgoing: a deleted last number is given again")
        << true << QStringList{"2008-01-01 1", "2008-01-02 2", "2008-01-03 3", "delete 3"} << asAdded << 3
        << 3;
}

void TestLetters::numbers() {
    QFETCH(bool, outgoing);
    QFETCH(QStringList, present);
    QFETCH(QDate, date);
    QFETCH(int, added);
    QFETCH(int, saved);
    // The two books use different tables, and the incoming book counts its year by the receive
    // date.
    const QString table = outgoing ? QStringLiteral("LETTERISH") : QStringLiteral("LETTERVH");
    const QString dateColumn = outgoing ? QStringLiteral("DATA") : QStringLiteral("DATE_RECIVE");
    // Each entry is either "date number", inserted for build 1, or "delete number".
    for (const QString& row : present) {
        const QStringList parts = row.split(u' ');
        if (parts[0] == u"delete")
            m_fx.archive().exec(QStringLiteral("DELETE FROM %1 WHERE INVNUM = %2").arg(table, parts[1]));
        else
            m_fx.archive().exec(QStringLiteral("INSERT INTO %1 (BUILDID, INVNUM, %2) VALUES (1, %3, '%4')")
                                    .arg(table, dateColumn, parts[1], parts[0]));
    }
    auto form = start();
    QVERIFY(form);
    // Selects the book's page and kind so that "Добавить" acts on this book.
    page(*form, outgoing ? pgLettersOut : pgLettersIn, outgoing ? ekLetterOut : ekLetterIn);
    trigger(*form, "Добавить");
    DataSet* ds = letters(*form, outgoing);
    // Adding must leave the dataset inserting, with the next number, today's date and the current
    // build already filled in.
    QCOMPARE(ds->state(), DataSetState::Insert);
    QCOMPARE(form->EditMode(), emAdd);
    QCOMPARE(int(ds->fieldByName(QStringLiteral("INVNUM"))->asInteger()), added);
    QCOMPARE(ds->fieldByName(dateColumn)->value().toDate(), kToday);
    QCOMPARE(int(ds->fieldByName(QStringLiteral("BUILDID"))->asInteger()), 1);
    // The date is changed before saving, so the save recounts the number in the letter's own year.
    if (date.isValid())
        ds->fieldByName(dateColumn)->setValue(date);
    if (!outgoing)
        (*m_ui)->expectMessage(); // the scan is looked for: the build has no letters folder
    trigger(*form, "Сохранить изменения");
    QCOMPARE(form->EditMode(), emBrowse);
    // The row with the largest id is taken as the one just saved, and its stored number is
    // compared.
    const QString newest = m_fx.archive().scalar(
        QStringLiteral("SELECT INVNUM FROM %1 WHERE %2 = (SELECT MAX(%2) FROM %1)")
            .arg(table, outgoing ? QStringLiteral("LETID") : QStringLiteral("LETVHID")));
    QCOMPARE(newest.toInt(), saved);
    // After a redated save the cursor is not checked.
    if (!date.isValid()) {
        // The cursor stays on the saved letter.
        QCOMPARE(int(ds->fieldByName(QStringLiteral("INVNUM"))->asInteger()), saved);
    }
}

// A program left running over New Year adds the new year's letters.
void TestLetters::letterYearOverNewYear() {
    // The last letter of 2008 is number 9.
    m_fx.archive().exec(
        QStringLiteral("INSERT INTO LETTERISH (BUILDID, INVNUM, DATA) VALUES (1, 9, '2008-12-01')"));
    auto form = start();
    QVERIFY(form);
    // The form reads this local through the lambda on each call, so changing it later moves the
    // running program into the new year without a restart.
    QDate today(2008, 12, 31);
    form->Today = [&today] {
        return today;
    };
    page(*form, pgLettersOut, ekLetterOut);
    DataSet* ds = letters(*form, true);
    trigger(*form, "Добавить");
    QCOMPARE(ds->fieldByName(QStringLiteral("DATA"))->value().toDate(), today);
    // Still 2008: 9 + 1.
    QCOMPARE(int(ds->fieldByName(QStringLiteral("INVNUM"))->asInteger()), 10);
    trigger(*form, "Отменить изменения");
    QCOMPARE(form->EditMode(), emBrowse);
    // In 2009 no letters exist, so the count restarts at 1 while the same form keeps running.
    today = QDate(2009, 1, 2);
    trigger(*form, "Добавить");
    QCOMPARE(ds->fieldByName(QStringLiteral("DATA"))->value().toDate(), today);
    QCOMPARE(int(ds->fieldByName(QStringLiteral("INVNUM"))->asInteger()), 1);
    trigger(*form, "Отменить изменения");
}

void TestLetters::anotherClerkTookTheNumber() {
    // Number 1 of 2008 is taken, so the new letter is offered 2.
    m_fx.archive().exec(QStringLiteral(
        "INSERT INTO LETTERISH (LETID, BUILDID, INVNUM, DATA) VALUES (1, 1, 1, '2008-02-01')"));
    auto form = start();
    QVERIFY(form);
    page(*form, pgLettersOut, ekLetterOut);
    trigger(*form, "Добавить");
    DataSet* ds = letters(*form, true);
    ds->fieldByName(QStringLiteral("WHOM"))->setValue(QStringLiteral("Заказчику"));
    // Another clerk posts the same number while this one saves.
    ds->beforePost = [this](DataSet& d) {
        m_fx.archive().exec(
            QStringLiteral(
                "INSERT INTO LETTERISH (BUILDID, INVNUM, DATA, WHOM) VALUES (3, %1, '2008-05-05', 'Другой')")
                .arg(d.fieldByName(QStringLiteral("INVNUM"))->asInteger()));
    };
    (*m_ui)->expectMessage();
    // Saved with the panel's own button rather than the menu item.
    form->View().PanelISH->SaveBtn->click();
    // Unhooked so that the retried post does not insert yet another clashing row.
    ds->beforePost = nullptr;
    // The save takes the next free number, 3, and says so.
    QCOMPARE((*m_ui)->calls().last().text, QStringLiteral("Номер 2 уже занят, присвоен номер 3"));
    QCOMPARE(form->EditMode(), emBrowse);
    QCOMPARE(m_fx.archive().scalar("SELECT INVNUM FROM LETTERISH WHERE TRIM(WHOM) = 'Заказчику'"),
             QStringLiteral("3"));
    // Numbers 1, 2 and 3 each appear once, so no duplicate was stored.
    QCOMPARE(m_fx.archive().scalar("SELECT COUNT(DISTINCT INVNUM) FROM LETTERISH"), QStringLiteral("3"));
    // The addressee typed before the clash survives the renumbered save; it is compared without
    // trailing blanks.
    QCOMPARE(TrimTrailingBlanks(ds->fieldByName(QStringLiteral("WHOM"))->asString()),
             QStringLiteral("Заказчику"));
}

void TestLetters::changeOntoATakenNumber() {
    // Letter 1 is number 1 of 2008 for build 1, letter 2 is number 2 of 2008 for build 3, and
    // letter 3 is number 2 of 2007 for build 1.
    for (const char* sql :
         {"INSERT INTO LETTERVH (LETVHID, BUILDID, SHIFRNOM_VH, INVNUM, DATE_RECIVE) VALUES (1, 1, 702, 1, "
          "'2008-02-01')",
          "INSERT INTO LETTERVH (LETVHID, BUILDID, INVNUM, DATE_RECIVE) VALUES (2, 3, 2, '2008-03-01')",
          "INSERT INTO LETTERVH (LETVHID, BUILDID, INVNUM, DATE_RECIVE) VALUES (3, 1, 2, '2007-03-01')"})
        m_fx.archive().exec(QString::fromUtf8(sql));
    auto form = start();
    QVERIFY(form);
    page(*form, pgLettersIn, ekLetterIn);
    DataSet* ds = letters(*form, false);
    QVERIFY(ds->locate(QStringLiteral("LETVHID"), 1));
    trigger(*form, "Изменить");
    // Number 2 in 2008 is held by letter 2 of another build, so the change must be refused; letter
    // 3's number 2 is of 2007.
    ds->fieldByName(QStringLiteral("INVNUM"))->setValue(2);
    (*m_ui)->expectMessage();
    trigger(*form, "Сохранить изменения");
    QCOMPARE((*m_ui)->calls().last().text, QStringLiteral("Номер письма 2 за 2008 год уже занят!"));
    // A refused save keeps the form editing and leaves the stored row untouched.
    QCOMPARE(ds->state(), DataSetState::Edit);
    QCOMPARE(form->EditMode(), emChange);
    QCOMPARE(m_fx.archive().scalar("SELECT INVNUM FROM LETTERVH WHERE LETVHID = 1"), QStringLiteral("1"));
    // A number of another year is free.
    ds->fieldByName(QStringLiteral("INVNUM"))->setValue(5);
    (*m_ui)->expectMessage(); // the scan lookup
    // Number 5 is free in 2008, so the save goes through; the scan lookup message of the incoming
    // book is expected first.
    trigger(*form, "Сохранить изменения");
    QCOMPARE(form->EditMode(), emBrowse);
    QCOMPARE(m_fx.archive().scalar("SELECT INVNUM FROM LETTERVH WHERE LETVHID = 1"), QStringLiteral("5"));
}

void TestLetters::objectCode_data() {
    QTest::addColumn<bool>("outgoing");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    const QString notNumber = QStringLiteral("Код объекта должен быть целым числом!");
    const QString noBuild = QStringLiteral("Объекта с таким кодом не существует!");
    // "7o2" has a letter in it and "12.5" is not whole. 999 and 704 are numbers, but no build has
    // those keys (only 702, 703 and 12 exist).
    QTest::newRow("outgoing, not a number") << true << QStringLiteral("7o2") << notNumber;
    QTest::newRow("outgoing, no such build") << true << QStringLiteral("999") << noBuild;
    QTest::newRow("incoming, not a number") << false << QStringLiteral("12.5") << notNumber;
    QTest::newRow("incoming, no such build") << false << QStringLiteral("704") << noBuild;
}

void TestLetters::objectCode() {
    QFETCH(bool, outgoing);
    QFETCH(QString, code);
    QFETCH(QString, message);
    auto form = start();
    QVERIFY(form);
    const TMainView& v = form->View();
    page(*form, outgoing ? pgLettersOut : pgLettersIn, outgoing ? ekLetterOut : ekLetterIn);
    trigger(*form, "Добавить");
    // The object code field of the book's panel.
    QLineEdit* object = outgoing ? static_cast<QLineEdit*>(v.PanelISH->ShifrNom) : v.PanelVH->ShifrNom;
    object->setText(code);
    (*m_ui)->expectMessage();
    trigger(*form, "Сохранить изменения");
    QCOMPARE((*m_ui)->calls().last().text, message);
    QCOMPARE((*m_ui)->calls().last().icon, MessageIcon::Critical);
    // A bad code keeps the insert open with the typed text and saves nothing.
    QCOMPARE(letters(*form, outgoing)->state(), DataSetState::Insert);
    QCOMPARE(object->text(), code);
    QCOMPARE(
        m_fx.archive().scalar(outgoing ? "SELECT COUNT(*) FROM LETTERISH" : "SELECT COUNT(*) FROM LETTERVH"),
        QStringLiteral("0"));
    // With a good code it saves.
    object->setText(QStringLiteral("12"));
    if (!outgoing)
        (*m_ui)->expectMessage();
    trigger(*form, "Сохранить изменения");
    QCOMPARE(form->EditMode(), emBrowse);
    QCOMPARE(
        m_fx.archive().scalar(outgoing ? "SELECT BUILDID FROM LETTERISH" : "SELECT BUILDID FROM LETTERVH"),
        QStringLiteral("3"));
}

// -------------------------------------------------------- letter from template

void TestLetters::letterFromTemplate_data() {
    QTest::addColumn<int>("buildId");
    QTest::addColumn<QString>("whom");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("heading");
    // The file name is built as "Письмо_" + SHIFRPODR-key-number + "_" + addressee, here 12-702-5.
    // It goes to the outgoing folder of the letter's year, 2007; the heading text comes from the
    // build's template.
    QTest::newRow("702") << 1 << QStringLiteral("Заказчику")
                         << QStringLiteral("702_Завод/Исходящие/Документы_2007")
                         << QStringLiteral("Письмо_12-702-5_Заказчику.docx") << QStringLiteral("Кварцелит");
    // In the file name the double quotes become apostrophes, the slash becomes a space and the
    // star is dropped. Build 3 uses another template, so its heading differs.
    QTest::newRow("other, quotes and slash in the addressee")
        << 3 << QStringLiteral("ООО \"Ромашка\"/отдел*1")
        << QStringLiteral("012_Школа/Исходящие/Документы_2007")
        << QStringLiteral("Письмо_12-12-5_ООО 'Ромашка' отдел 1.docx")
        << QStringLiteral("Проектный институт");
    // 200 characters of U+0416, two bytes each in UTF-8.
    const QString longWhom(200, QChar(0x0416)); // 400 bytes in UTF-8
    const QString head = QStringLiteral("Письмо_12-702-5_");
    // The head is 22 bytes (six Cyrillic letters at 2 bytes plus "_12-702-5_") and ".docx" adds 5,
    // leaving 255 - 27 = 228 bytes. That holds 114 two-byte characters, so the name is exactly 255
    // bytes.
    const int room = 255 - int((head + QStringLiteral(".docx")).toUtf8().size());
    QTest::newRow("a long Cyrillic addressee is cut to fit")
        << 1 << longWhom << QStringLiteral("702_Завод/Исходящие/Документы_2007")
        << head + longWhom.left(room / 2) + QStringLiteral(".docx") << QStringLiteral("Кварцелит");
}

void TestLetters::letterFromTemplate() {
    QFETCH(int, buildId);
    QFETCH(QString, whom);
    QFETCH(QString, folder);
    QFETCH(QString, fileName);
    QFETCH(QString, heading);
    // init() makes the 2008 folder of 12 only; this row's letter of 2007 needs the 2007 one.
    QDir().mkpath(root() + QStringLiteral("012_Школа/Исходящие/Документы_2007"));
    // Department code 12, the build's key, number 5 and date 05.03.2007. Apostrophes in the
    // addressee are doubled for the SQL literal.
    m_fx.archive().exec(
        QStringLiteral(
            "INSERT INTO LETTERISH (LETID, BUILDID, SHIFRPODR, SHIFRNOM, INVNUM, DATA, WHOM) "
            "VALUES (1, %1, 12, (SELECT BKEY FROM BUILDS WHERE BUILDID = %1), 5, '2007-03-05', '%2')")
            .arg(buildId)
            .arg(QString(whom).replace(u'\'', QStringLiteral("''"))));
    auto form = start();
    QVERIFY(form);
    page(*form, pgLettersOut, ekLetterOut);
    // The letter of 2007 is shown by the year's list.
    TLetterCommands::SetYearPrompt([](QWidget*) { return std::optional<int>(2007); });
    trigger(*form, "Показать док-ты за год...");
    DataSet* ds = letters(*form, true);
    QVERIFY(ds->locate(QStringLiteral("LETID"), 1));
    (*m_ui)->expectOpenPath();
    trigger(*form, "Сформировать письмо\tCtrl+F");
    const QString file = root() + folder + u'/' + fileName;
    QCOMPARE((*m_ui)->calls().last().kind, Kind::OpenPath);
    QCOMPARE((*m_ui)->calls().last().path, file);
    QVERIFY(QFileInfo(file).isFile());
    // The docx is a zip package; its body XML is read to check the filled-in fields.
    const QString document =
        QString::fromUtf8(platform::office::ReadPackageEntry(file, QStringLiteral("word/document.xml")));
    QVERIFY(document.contains(heading));
    // The date is written as dd.MM.yyyy inside a text run, and the number as
    // department-key-number.
    QVERIFY(document.contains(QStringLiteral(">05.03.2007</w:t>")));
    QVERIFY(document.contains(QStringLiteral(">12-%1-5</w:t>").arg(buildId == 1 ? 702 : 12)));
    // The letter is marked as having a file, and the cursor stays on it.
    QCOMPARE(m_fx.archive().scalar("SELECT TRIM(W_FILE) FROM LETTERISH WHERE LETID = 1"),
             QStringLiteral("+"));
    QCOMPARE(int(ds->fieldByName(QStringLiteral("LETID"))->asInteger()), 1);
    // Once more: the file is there.
    (*m_ui)->expectMessage();
    // A second run does not overwrite the file; it only reports that the file exists.
    trigger(*form, "Сформировать письмо\tCtrl+F");
    QCOMPARE((*m_ui)->calls().last().text, QStringLiteral("Файл уже существует"));
}

void TestLetters::letterFromTemplateFailures_data() {
    QTest::addColumn<int>("buildId");
    QTest::addColumn<QString>("missing"); // what is taken away
    QTest::addColumn<QString>("text");    // part of the error window's text
    // Nothing is removed here; init() never makes the outgoing 2009 folder of 702. The expected
    // texts are matched as given against the error's text or details.
    QTest::newRow("no year folder") << 1 << QString()
                                    << QStringLiteral("702_Завод/Исходящие/Документы_2009\" не найден.");
    QTest::newRow("no build folder") << 3 << QStringLiteral("012_Школа")
                                     << QStringLiteral("012_/Исходящие/Документы_2009\" не найден.");
    QTest::newRow("no template") << 1 << QStringLiteral("template")
                                 << QStringLiteral("Бланк письма-Кварцелит-1.docx");
}

void TestLetters::letterFromTemplateFailures() {
    QFETCH(int, buildId);
    QFETCH(QString, missing);
    QFETCH(QString, text);
    // The 702 template; the "template" row moves it aside to a ".kept" name.
    const QString templ = m_fx.filePath(QStringLiteral("templates/Бланк письма-Кварцелит-1.docx"));
    const QString kept = templ + QStringLiteral(".kept");
    // Here the year folder is made so that only the template is missing.
    if (missing == u"template") {
        QDir().mkpath(root() + QStringLiteral("702_Завод/Исходящие/Документы_2009"));
        QVERIFY(QFile::rename(templ, kept));
    } else if (!missing.isEmpty()) {
        QVERIFY(QDir(root() + missing).removeRecursively());
    }
    // A letter of 2009, a year for which init() makes no folders.
    m_fx.archive().exec(
        QStringLiteral(
            "INSERT INTO LETTERISH (LETID, BUILDID, SHIFRPODR, SHIFRNOM, INVNUM, DATA, WHOM) "
            "VALUES (1, %1, 1, (SELECT BKEY FROM BUILDS WHERE BUILDID = %1), 2, '2009-01-05', 'Кому')")
            .arg(buildId));
    auto form = start();
    TLetterCommands::SetYearPrompt([](QWidget*) { return std::optional<int>(2009); });
    QVERIFY(form);
    page(*form, pgLettersOut, ekLetterOut);
    trigger(*form, "Показать док-ты за год...");
    (*m_ui)->expectError();
    trigger(*form, "Сформировать письмо\tCtrl+F");
    // The template is put back before any comparison, because a failing QCOMPARE returns at once
    // and would leave it missing for later tests.
    if (missing == u"template")
        QVERIFY(QFile::rename(kept, templ));
    QCOMPARE((*m_ui)->calls().last().kind, Kind::Error);
    QVERIFY2((*m_ui)->calls().last().text.contains(text) || (*m_ui)->calls().last().details.contains(text),
             qPrintable((*m_ui)->calls().last().text));
    // A failed letter leaves no file mark.
    QCOMPARE(m_fx.archive().scalar("SELECT COALESCE(TRIM(W_FILE), '') FROM LETTERISH WHERE LETID = 1"),
             QString());
    // No folder was made for the year.
    if (missing != u"template")
        QVERIFY(!QDir(root() + QStringLiteral("702_Завод/Исходящие/Документы_2009")).exists());
    else
        QVERIFY(QDir(root() + QStringLiteral("702_Завод/Исходящие/Документы_2009")).isEmpty());
}

// ----------------------------------------------------------------- attach

void TestLetters::attachLetter_data() {
    // "" accepts the suggested name, "itself" picks the source file as target, and any other
    // answer is a new name in the year folder.
    QTest::addColumn<QString>("answer"); // the name the clerk confirms: "" as suggested, "itself"
    QTest::addColumn<QString>("stored");
    const QString folder = QStringLiteral("702_Завод/Исходящие/Документы_2007/");
    // The suggested name follows the template naming (3-702-4 and the addressee) but keeps the
    // source's ".pdf".
    QTest::newRow("as suggested, the extension kept")
        << QString() << folder + QStringLiteral("Письмо_3-702-4_Кому.pdf");
    QTest::newRow("renamed") << QStringLiteral("Другое имя.pdf") << folder + QStringLiteral("Другое имя.pdf");
    // Relative to root() this names the draft itself; the body builds that path directly for this
    // row.
    QTest::newRow("onto itself") << QStringLiteral("itself") << QStringLiteral("../drafts/скан письма.pdf");
}

void TestLetters::attachLetter() {
    QFETCH(QString, answer);
    QFETCH(QString, stored);
    // The drafts folder is the one set as parameter 16 in init().
    const QString drafts = m_store.filePath(QStringLiteral("drafts"));
    touch(drafts + QStringLiteral("/скан письма.pdf"), "%PDF-1.4 letter");
    // Department 3, number 4, 10.10.2007, so the file belongs in the 702 folder for 2007.
    m_fx.archive().exec(
        QStringLiteral("INSERT INTO LETTERISH (LETID, BUILDID, SHIFRPODR, SHIFRNOM, INVNUM, DATA, WHOM) "
                       "VALUES (1, 1, 3, 702, 4, '2007-10-10', 'Кому')"));
    auto form = start();
    QVERIFY(form);
    page(*form, pgLettersOut, ekLetterOut);
    TLetterCommands::SetYearPrompt([](QWidget*) { return std::optional<int>(2007); });
    trigger(*form, "Показать док-ты за год...");
    (*m_ui)->expectDialog([drafts](QDialog& dialog) {
        auto& window = dynamic_cast<TLetterFls&>(dialog);
        window.FileListBox1->SetDirectory(drafts);
        if (!window.FileListBox1->Select(QStringLiteral("скан письма.pdf")))
            return int(QDialog::Rejected);
        window.AttachClick();
        return window.result();
    });
    // The path the save dialog will answer with: the suggested or renamed file in the year folder,
    // or the draft itself.
    const QString target = answer.isEmpty()      ? root() + stored
                           : answer == u"itself" ? drafts + QStringLiteral("/скан письма.pdf")
                                                 : root() + stored;
    (*m_ui)->expectSaveFile(target);
    trigger(*form, "Прикрепить существующее письмо");
    const auto& calls = (*m_ui)->calls();
    // Exactly the attach dialog and then the save dialog were shown.
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(1).kind, Kind::SaveFile);
    // Whatever the answer, the save dialog proposes the generated name in the 2007 folder.
    QCOMPARE(calls.at(1).dir,
             root() + QStringLiteral("702_Завод/Исходящие/Документы_2007/Письмо_3-702-4_Кому.pdf"));
    // The target holds the draft's bytes.
    QFile copy(target);
    QVERIFY(copy.open(QIODevice::ReadOnly));
    QCOMPARE(copy.readAll(), QByteArray("%PDF-1.4 letter"));
    // The stored path uses native separators, and the letter gets its file mark.
    QCOMPARE(m_fx.archive().scalar("SELECT TRIM(DIRECTORY) FROM LETTERISH WHERE LETID = 1"),
             QDir::toNativeSeparators(target));
    QCOMPARE(m_fx.archive().scalar("SELECT TRIM(W_FILE) FROM LETTERISH WHERE LETID = 1"),
             QStringLiteral("+"));
    // The draft stays where it was, even when it was copied elsewhere.
    QVERIFY(QFile::exists(drafts + QStringLiteral("/скан письма.pdf")));
}

// -------------------------------------------------------------- file views

void TestLetters::fileViews_data() {
    QTest::addColumn<int>("pageIndex");
    QTest::addColumn<bool>("scan");
    QTest::addColumn<QStringList>("files"); // made in the store
    QTest::addColumn<QString>("message");   // empty: the file is opened
    QTest::addColumn<QString>("opened");
    QTest::addColumn<QString>("mark"); // W_FILE afterwards

    const QString out = QStringLiteral("702_Завод/Исходящие/Документы_2008/");
    const QString in = QStringLiteral("702_Завод/Входящие/Документы_2008/");
    // The pattern for number 5 is "*-5_*". "-15_" does not match, since the character before 5 is
    // 1, so only the second file is opened.
    QTest::newRow("outgoing, found") << int(pgLettersOut) << false
                                     << QStringList{out + "Письмо_1-702-15_x.doc",
                                                    out + "Письмо_1-702-5_Кому.doc"}
                                     << QString() << out + "Письмо_1-702-5_Кому.doc"
                                     << "+";
    // init() never makes the 2008 outgoing folder of 702, and the message names it; "%1" stands
    // for root().
    QTest::newRow("outgoing, no year folder")
        << int(pgLettersOut) << false << QStringList{}
        << QStringLiteral("Путь \"%1702_Завод/Исходящие/Документы_2008\" не найден.") << QString() << "";
    QTest::newRow("outgoing, no file")
        << int(pgLettersOut) << false << QStringList{out + "Письмо_1-702-15_x.doc"}
        << QStringLiteral("Файл \"%1702_Завод/Исходящие/Документы_2008/*-5_*\" не найден.") << QString()
        << "";
    // Only a folder matches the pattern, which is not accepted as the letter's file.
    QTest::newRow("outgoing, a folder of that name")
        << int(pgLettersOut) << false << QStringList{out + "Письмо_1-702-5_папка/a"}
        << QStringLiteral("Файл не найден!!!") << QString() << "";
    QTest::newRow("incoming source, found") << int(pgLettersIn) << false << QStringList{in + "702-5_скан.pdf"}
                                            << QString() << in + "702-5_скан.pdf"
                                            << "+";
    // The scan of number 6 does not match "*-5_*".
    QTest::newRow("incoming scan, no file")
        << int(pgLettersIn) << true << QStringList{in + "702-6_скан.pdf"}
        << QStringLiteral("Файл %1702_Завод/Входящие/Документы_2008/*-5_* не найден") << QString() << "";
    // Protocol number 5 is found as "05.pdf" in the build's protocol folder, and its scan as
    // "702-05.pdf".
    QTest::newRow("protocol, found") << int(pgProtocols) << false << QStringList{"702_Завод/Протоколы/05.pdf"}
                                     << QString() << "702_Завод/Протоколы/05.pdf"
                                     << "+";
    QTest::newRow("protocol scan, found")
        << int(pgProtocols) << true << QStringList{"702_Завод/Протоколы/702-05.pdf"} << QString()
        << "702_Завод/Протоколы/702-05.pdf"
        << "+";
    // "05.pdf" lies in the store root and the 702 folder is then removed; the lookup must not fall
    // back to the root.
    QTest::newRow("protocol, no build folder: never the root")
        << int(pgProtocols) << false << QStringList{"05.pdf", "!nobuild"} << QStringLiteral("Файл не найден!")
        << QString() << "";
}

void TestLetters::fileViews() {
    QFETCH(int, pageIndex);
    QFETCH(bool, scan);
    QFETCH(QStringList, files);
    QFETCH(QString, message);
    QFETCH(QString, opened);
    QFETCH(QString, mark);
    // "!nobuild" is a marker, not a file: it deletes the whole 702 folder after the files are
    // made.
    bool noBuild = false;
    for (const QString& f : files) {
        if (f == u"!nobuild")
            noBuild = true;
        else
            touch(root() + f);
    }
    if (noBuild)
        QDir(root() + QStringLiteral("702_Завод")).removeRecursively();
    // Each starts marked: a failed lookup clears the mark.
    m_fx.archive().exec(
        QStringLiteral("INSERT INTO LETTERISH (LETID, BUILDID, SHIFRPODR, SHIFRNOM, INVNUM, DATA, W_FILE) "
                       "VALUES (1, 1, 1, 702, 5, '2008-03-03', '+')"));
    m_fx.archive().exec(
        QStringLiteral("INSERT INTO LETTERVH (LETVHID, BUILDID, SHIFRNOM_VH, INVNUM, DATE_RECIVE, W_FILE) "
                       "VALUES (1, 1, 702, 5, '2008-03-03', '+')"));
    // One marked row in each table, so the scalar below reads the one row of the viewed book.
    m_fx.archive().exec(
        QStringLiteral("INSERT INTO PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS, INVNUM, W_FILE) "
                       "VALUES (1, 1, '2008-01-10', '1', 'Протокол', 5, '+')"));
    auto form = start();
    QVERIFY(form);
    const int kind = pageIndex == pgLettersOut  ? ekLetterOut
                     : pageIndex == pgLettersIn ? ekLetterIn
                                                : ekProtocol;
    page(*form, pageIndex, kind);
    // A found file is opened; otherwise exactly one message is expected.
    if (message.isEmpty())
        (*m_ui)->expectOpenPath();
    else
        (*m_ui)->expectMessage();
    // The trailing space belongs to the source view's menu caption.
    trigger(*form, scan ? "Просмотр сканированного документа" : "Просмотр исходного документа ");
    const auto& calls = (*m_ui)->calls();
    QCOMPARE(calls.size(), 1);
    if (message.isEmpty())
        QCOMPARE(calls.at(0).path, root() + opened);
    else
        QCOMPARE(calls.at(0).text, QString(message).replace(QStringLiteral("%1"), root()));
    const char* table = pageIndex == pgLettersOut  ? "LETTERISH"
                        : pageIndex == pgLettersIn ? "LETTERVH"
                                                   : "PROTOCOLS";
    // A found file keeps the mark "+"; any failure clears it to empty.
    QCOMPARE(m_fx.archive().scalar(
                 QStringLiteral("SELECT COALESCE(TRIM(W_FILE), '') FROM %1").arg(QLatin1String(table))),
             mark);
}

// ------------------------------------------------------------ year, orders

void TestLetters::lettersOfAYear() {
    // Two letters of 2007 in builds 1 and 3, and one of 2008.
    for (const char* sql :
         {"INSERT INTO LETTERISH (LETID, BUILDID, INVNUM, DATA) VALUES (1, 1, 1, '2007-02-01')",
          "INSERT INTO LETTERISH (LETID, BUILDID, INVNUM, DATA) VALUES (2, 3, 2, '2007-12-31')",
          "INSERT INTO LETTERISH (LETID, BUILDID, INVNUM, DATA) VALUES (3, 1, 1, '2008-01-01')"})
        m_fx.archive().exec(QString::fromUtf8(sql));
    auto form = start();
    QVERIFY(form);
    page(*form, pgLettersOut, ekLetterOut);
    DataSet* ds = letters(*form, true);
    // The default list shows only the 2008 letter.
    QCOMPARE(ds->rowCount(), 1);
    // 1800 is refused with a message, and the grid keeps its dataset.
    std::optional<int> answer = 1800;
    TLetterCommands::SetYearPrompt([&answer](QWidget*) { return answer; });
    (*m_ui)->expectMessage();
    trigger(*form, "Показать док-ты за год...");
    QCOMPARE(letters(*form, true), ds);
    // A cancelled prompt leaves the grid as it was, with no message.
    answer = std::nullopt;
    trigger(*form, "Показать док-ты за год...");
    QCOMPARE(letters(*form, true), ds);
    // With 2007 the grid switches to the all-letters query, which holds both 2007 letters across
    // builds.
    answer = 2007;
    trigger(*form, "Показать док-ты за год...");
    DataSet* year = letters(*form, true);
    QCOMPARE(year, static_cast<DataSet*>(form->DM()->qLetterOutAll()));
    int rows = 0;
    for (year->first(); !year->eof(); year->next())
        ++rows;
    QCOMPARE(rows, 2);
}

void TestLetters::orders() {
    // The orders panel is tested on a form started with "-debug".
    auto form = start(true);
    QVERIFY(form);
    TPrikazPanel* panel = form->View().PrikazPanel;
    QVERIFY(panel->OkBtn->isEnabled());
    panel->AddBtn->click();
    // "1a" is not a number, so OK saves nothing.
    panel->Num->setText(QStringLiteral("1a"));
    panel->Name->setText(QStringLiteral("О порядке"));
    panel->OkBtn->click();
    QCOMPARE(m_fx.archive().scalar("SELECT COUNT(*) FROM PRIKAZ"), QStringLiteral("0"));
    // After both OK presses with number 7, exactly one order exists and it holds the content, so
    // the second press did not add a new row.
    panel->Num->setText(QStringLiteral("7"));
    panel->OkBtn->click();
    panel->Content->setPlainText(QStringLiteral("Текст"));
    panel->OkBtn->click();
    QCOMPARE(m_fx.archive().scalar("SELECT COUNT(*) FROM PRIKAZ"), QStringLiteral("1"));
    QCOMPARE(m_fx.archive().scalar("SELECT TRIM(CAST(CONTENT AS VARCHAR(100))) FROM PRIKAZ"),
             QStringLiteral("Текст"));
    // The panel shows the id the database gave the order.
    QCOMPARE(panel->Id->text(), m_fx.archive().scalar("SELECT ID FROM PRIKAZ"));
    // "Добавить" again starts another order.
    panel->AddBtn->click();
    // Adding again clears the number field, and the next OK makes a second order.
    QVERIFY(panel->Num->text().isEmpty());
    panel->Num->setText(QStringLiteral("8"));
    panel->OkBtn->click();
    QCOMPARE(m_fx.archive().scalar("SELECT COUNT(*) FROM PRIKAZ"), QStringLiteral("2"));
}

// Two programs register 200 outgoing letters each at once in one archive on
// a server: 400 letters with 400 distinct numbers of the year.
void TestLetters::twoClerksOnAServer() {
    // Runs only against a database server named in the environment; otherwise the test is skipped.
    const QString server = TempDatabase::testServer();
    if (server.isEmpty())
        QSKIP("ARCHIVE_TEST_SERVER is not set");
    TempDatabase archive(QStringLiteral("letters.fdb"), server);
    TempDatabase sprav(QStringLiteral("sprav.fdb"), server);
    QVERIFY2(archive.isValid(), qPrintable(archive.errorString()));
    QVERIFY2(sprav.isValid(), qPrintable(sprav.errorString()));
    // Both databases get their schemas, and the archive gets one build for the clerks to write to.
    archive.runScriptFile(QStringLiteral("archive.sql"));
    sprav.runScriptFile(QStringLiteral("sprav.sql"));
    archive.exec(QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 702, 'Завод')"));
    // The clerks find both databases through archive.ini's [Main] section in this folder.
    QTemporaryDir config;
    QFile ini(config.filePath(QStringLiteral("archive.ini")));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Main]\ndatabasename_archive=%1\ndatabasename_sprav=%2\n")
                  .arg(archive.path(), sprav.path())
                  .toUtf8());
    ini.close();
    constexpr int perClerk = 200;
    // Two copies of the clerk program start at once, each given the config folder and its letter
    // count.
    QProcess clerks[2];
    for (QProcess& clerk : clerks) {
        // Their stderr passes straight through; stdout is kept for the failure text.
        clerk.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        clerk.start(QStringLiteral(LETTERS_CLERK), {config.path(), QString::number(perClerk)});
    }
    for (QProcess& clerk : clerks) {
        // Each clerk gets up to ten minutes, and its output is shown if it ends abnormally or with
        // a nonzero code.
        QVERIFY(clerk.waitForFinished(600000));
        const QByteArray output = clerk.readAllStandardOutput();
        QVERIFY2(clerk.exitStatus() == QProcess::NormalExit && clerk.exitCode() == 0, output.constData());
    }
    // 400 rows, 400 distinct numbers and a maximum of 400. With numbering starting at 1, that
    // means every number from 1 to 400 was used exactly once.
    QCOMPARE(archive.scalar(QStringLiteral("SELECT COUNT(*) FROM LETTERISH")).toInt(), 2 * perClerk);
    QCOMPARE(archive.scalar(QStringLiteral("SELECT COUNT(DISTINCT INVNUM) FROM LETTERISH")).toInt(),
             2 * perClerk);
    QCOMPARE(archive.scalar(QStringLiteral("SELECT MAX(INVNUM) FROM LETTERISH")).toInt(), 2 * perClerk);
}

ARCHIVE_TEST_MAIN(TestLetters)

#include "tst_letters.moc"
