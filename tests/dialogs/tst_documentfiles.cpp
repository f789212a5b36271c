// The document file windows over a small store in a temporary folder and a
// real archive database: the filters of the file lists, the note files
// window ("Назначить" and "Отменить назначение" by role and answer, the view
// path without a note key, "Сохранить как" that never overwrites), the
// estimate files window (its start folder, the navigator, "Просмотр" and
// "Назначить"), the sheet and equipment drawing windows the document-file
// object opens, and the outgoing letter files window.

#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "app/ArchiveApplication.h"
#include "app/ArchiveCore.h"
#include "app/DocumentStore.h"
#include "data/DataMod.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "db/RTables.h"
#include "ui/dialogs/DocumentFiles.h"
#include "ui/dialogs/FolderFilesForms.h"
#include "ui/dialogs/LetterFls.h"
#include "ui/dialogs/NoteFilesForm.h"
#include "ui/dialogs/SmetFilesForm.h"
#include "widgets/DBWidgets.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace docstore;
using Kind = ScriptedInteraction::Kind;

// Each test queues the answers of a ScriptedInteraction (windows, confirmations, messages, opened
// paths, save choices), calls a window or its entry function, then checks the recorded calls in
// order, the rows left in the archive tables and the files on disk. initTestCase opens the
// temporary database once and gives the data module to the TArchiveCore singleton. init runs
// before each test: it empties the tables, makes a fresh store folder, sets the archive parameters
// and full rights, and fills m_root, which every path below depends on. cleanup closes the notes
// query and drops the rights again. The metatype declaration lets TUserRole be a column of
// noteMark_data.
Q_DECLARE_METATYPE(TUserRole)

namespace {

// Answers a window of the expected class: lets `act` play the user and
// returns the window's result.
template <class Form>
ScriptedInteraction::DialogHandler play(std::function<void(Form&)> act) {
    // A window of another class records a failure and answers Rejected, so the code under test
    // still gets a result and the test goes on. The form is shown before `act` runs so that its
    // visibility checks and clicks work on a shown window, and its result, set by whatever button
    // `act` clicked, becomes the answer.
    return [act](QDialog& dialog) {
        auto* form = qobject_cast<Form*>(&dialog);
        if (!form) {
            QTest::qFail("another window than expected", __FILE__, __LINE__);
            return int(QDialog::Rejected);
        }
        form->show();
        act(*form);
        return form->result();
    };
}

// Gives the title of the page a window is currently on, used to check which page each window opens
// with.
QString tabTitle(QTabWidget* tabs) {
    return tabs->tabText(tabs->currentIndex());
}

// Tabs hidden with setTabVisible are left out, so the result lists only the pages the user can
// reach, in tab order.
QStringList visibleTabs(QTabWidget* tabs) {
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i))
            titles << tabs->tabText(i);
    return titles;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

} // namespace

class TestDocumentFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void filters_data();
    void filters();

    void noteMark_data();
    void noteMark();
    void viewPathHasNoAssignPage();
    void noteFolderNotFoundShowsNoWindow();
    void saveAs_data();
    void saveAs();

    void estimateWindow();
    void estimateWindowStartsAtTheRoot();
    void estimateAssignNeedsFullRights();

    void multiFileSheetOpensTheSheetFilesWindow();
    void equipmentDrawingFolderWindow();

    void letterFiles();

private:
    // Creates entries under the store root; a name ending in "/" is a
    // folder, anything else a file holding its own name.
    void makeEntries(const QStringList& entries);
    // m_root is compared with WithSeparator(...) values elsewhere, so it is taken to end with a
    // separator and the relative part is appended directly, with its slashes made native.
    QString path(const QString& relative) const { return m_root + QDir::toNativeSeparators(relative); }
    void exec(const QString& sql) { m_db->exec(sql); }
    QString scalar(const QString& sql) { return m_db->scalar(sql); }

    // The data module's connection uses this database, so the module is destroyed first in
    // cleanupTestCase.
    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<TDM> m_dm;
    // Replaced in every init and reset in cleanup, which removes the folder, so each test starts
    // with an empty store.
    std::unique_ptr<QTemporaryDir> m_store;
    // The document root reported by the core after init has set the store parameters; the file
    // trees of the windows start here.
    QString m_root;
};

void TestDocumentFiles::initTestCase() {
    m_db = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
    m_db->runScriptFile(QStringLiteral("archive.sql"));
    m_dm = std::make_unique<TDM>();
    // Connects the data module to the temporary database file as user ARCHOP before any query is
    // opened.
    m_dm->Base()->setParams(
        {QStringLiteral("SERVER NAME=") + m_db->path(), QStringLiteral("USER NAME=ARCHOP")});
    m_dm->Base()->open();
    // The windows and entry functions reach the database through the core singleton, so the module
    // must be registered before any test runs.
    TArchiveCore::Instance().SetDataModule(m_dm.get());
    RegisterDocumentFileWindows();
}

void TestDocumentFiles::cleanupTestCase() {
    // The singleton is cleared before the module is destroyed, so it never holds a pointer to a
    // freed module.
    TArchiveCore::Instance().SetDataModule(nullptr);
    m_dm.reset();
    m_db.reset();
}

void TestDocumentFiles::init() {
    // Every table the tests insert into is emptied, so fixed keys such as NOTEID 3 or SMETID 8 can
    // be inserted again by each test and each data row.
    for (const char* table : {"BUILDS", "PROJECTS", "NOTES", "SMETS2", "DRAFTS", "LISTS", "LETTERISH"})
        exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    m_store = std::make_unique<QTemporaryDir>();
    QVERIFY(m_store->isValid());
    TArchiveCore& core = TArchiveCore::Instance();
    // The store parameters: 1 is the temporary folder; the others are folder names that appear in
    // the paths below, for example "ПЗ" in the note folder "…/3-Р_Корпус/ПЗ/005_Записка" and
    // "Исходящие" in the letter folder.
    core.SetArchiveParam(1, QDir::toNativeSeparators(m_store->path()));
    core.SetArchiveParam(2, QStringLiteral("store"));
    core.SetArchiveParam(3, QStringLiteral("ПЗ"));
    core.SetArchiveParam(4, QStringLiteral("Сметы"));
    core.SetArchiveParam(5, QStringLiteral("Чертежи"));
    core.SetArchiveParam(6, QStringLiteral("НО"));
    core.SetArchiveParam(13, QStringLiteral("Исходящие"));
    // Tests start with full rights; noteMark and estimateAssignNeedsFullRights lower them on
    // purpose.
    core.SetUserRole(urFull);
    m_root = core.GetDocumentRoot();
    // The root is created even when a test makes no entries, so the windows always start in an
    // existing folder.
    QVERIFY(QDir().mkpath(m_root));
}

void TestDocumentFiles::cleanup() {
    // noteMark opens the notes query with a parameter; closing it lets the next data row set the
    // parameter and open it again.
    m_dm->qNotes()->close();
    TArchiveCore::Instance().SetUserRole(urNoAccess);
    m_store.reset();
}

// A file's contents are its own relative path, for example "п/Раздел.doc", which is how saveAs
// tells a copy of that file from any other file.
void TestDocumentFiles::makeEntries(const QStringList& entries) {
    for (const QString& entry : entries) {
        const QString full = path(entry);
        if (entry.endsWith(u'/')) {
            QVERIFY(QDir().mkpath(full));
        } else {
            // Parent folders are made first, so one entry such as "007_Семь/…/Записка" builds the
            // whole path.
            QVERIFY(QDir().mkpath(QFileInfo(full).absolutePath()));
            QFile file(full);
            QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(full));
            file.write(entry.toUtf8());
        }
    }
}

// ------------------------------------------------------------------ filters

void TestDocumentFiles::filters_data() {
    // The filter is the index in the filter box: 0 lists every file, 1 .doc and .docx, 2 .xls and
    // .xlsx, with the extension matched regardless of case. The expected names are sorted
    // case-insensitively (a.doc, a.doc.bak, B.DOCX, …) even though filters creates them in the
    // reverse order.
    QTest::addColumn<int>("filter");
    QTest::addColumn<QStringList>("files");
    // Subfolders are listed whatever the filter.
    QTest::newRow("all, names without a dot too")
        << 0 << QStringList{QStringLiteral("a.doc"), QStringLiteral("a.doc.bak"), QStringLiteral("B.DOCX"),
                            QStringLiteral("c.xls"), QStringLiteral("D.XLSX"),    QStringLiteral("e.pdf"),
                            QStringLiteral("README")};
    // a.doc.bak ends in ".bak", so only the all-files filter lists it.
    QTest::newRow("documents") << 1 << QStringList{QStringLiteral("a.doc"), QStringLiteral("B.DOCX")};
    QTest::newRow("tables") << 2 << QStringList{QStringLiteral("c.xls"), QStringLiteral("D.XLSX")};
}

void TestDocumentFiles::filters() {
    QFETCH(int, filter);
    QFETCH(QStringList, files);
    // The entries are created in reverse order so the test shows that the list sorts them.
    // ".скрытый.doc" begins with a dot and is in no expected list, and the folder "Раздел.doc"
    // matches the document mask yet is listed as a folder in every row.
    makeEntries({QStringLiteral("п/README"), QStringLiteral("п/e.pdf"), QStringLiteral("п/D.XLSX"),
                 QStringLiteral("п/c.xls"), QStringLiteral("п/B.DOCX"), QStringLiteral("п/a.doc"),
                 QStringLiteral("п/a.doc.bak"), QStringLiteral("п/Раздел.doc/"),
                 QStringLiteral("п/.скрытый.doc")});
    const QStringList folders{QStringLiteral("Раздел.doc")};

    TNoteFilesForm notes;
    // Three filters; the first lists everything.
    QCOMPARE(notes.FilterComboBox1->count(), 3);
    QCOMPARE(notes.FilterComboBox1->itemText(0), QStringLiteral("Все (*.*)"));
    QVERIFY(notes.SetDirectory(path(QStringLiteral("п"))));
    notes.FilterComboBox1->setCurrentIndex(filter);
    // Entries lists the subfolders first, then the files that pass the filter.
    QCOMPARE(notes.FileListBox1->Entries(), folders + files);

    // The estimate window's filter box works the same way.
    TSmetFilesForm estimates;
    estimates.SetDirectory(path(QStringLiteral("п")));
    estimates.FilterComboBox1->setCurrentIndex(filter);
    // Files gives only the files, so the folder "Раздел.doc" is not in this list.
    QCOMPARE(estimates.FileListBox1->Files(), files);
}

// ----------------------------------------------------------- the note window

void TestDocumentFiles::noteMark_data() {
    // TUserRole can be a column only because of the metatype declaration. The rows show the rules
    // being tested: "Назначить" with Yes writes "+", "Отменить назначение" with Yes clears the
    // mark, No leaves "x", and without full rights no question is asked and nothing is written.
    // The window answers FileWindowYes for assign and FileWindowOk for cancel whatever the reply.
    QTest::addColumn<TUserRole>("role");
    QTest::addColumn<bool>("assign"); // "Назначить", else "Отменить назначение"
    QTest::addColumn<int>("answer");  // -1: no question asked, 0: No, 1: Yes
    QTest::addColumn<QString>("mark");
    QTest::addColumn<int>("result");

    QTest::newRow("assign, yes") << urFull << true << 1 << "+" << int(FileWindowYes);
    QTest::newRow("assign, no") << urFull << true << 0 << "x" << int(FileWindowYes);
    QTest::newRow("cancel, yes") << urFull << false << 1 << "" << int(FileWindowOk);
    QTest::newRow("cancel, no") << urFull << false << 0 << "x" << int(FileWindowOk);
    QTest::newRow("read-only assigns nothing") << urReadOnly << true << -1 << "x" << int(FileWindowYes);
    QTest::newRow("read-only cancels nothing") << urReadOnly << false << -1 << "x" << int(FileWindowOk);
    QTest::newRow("guest assigns nothing") << urGuest << true << -1 << "x" << int(FileWindowYes);
}

void TestDocumentFiles::noteMark() {
    QFETCH(TUserRole, role);
    QFETCH(bool, assign);
    QFETCH(int, answer);
    QFETCH(QString, mark);
    QFETCH(int, result);
    TArchiveCore::Instance().SetUserRole(role);
    makeEntries({QStringLiteral("007_Семь/")});
    // Two notes of the same project: 3 is the one the window is opened for, and 4 is the control
    // that every row expects to keep "x".
    exec(QStringLiteral("INSERT INTO NOTES (NOTEID, PROJID, INVNUM, W_FILE) VALUES (3, 1, 45, 'x')"));
    exec(QStringLiteral("INSERT INTO NOTES (NOTEID, PROJID, INVNUM, W_FILE) VALUES (4, 1, 46, 'x')"));
    TRQuery* notes = m_dm->qNotes();
    notes->paramByName(QStringLiteral("ID")).setAsInteger(1);
    notes->open();
    // The notes query, opened with ID 1, is wrapped as the data source the window reads; the key 3
    // passed to ShowNoteSections selects the row.
    platform::db::DataSource source(notes);

    ScriptedInteractionScope ui;
    // Starts at -1, so a window that is never shown fails the comparison with every expected
    // result.
    int shown = -1;
    ui->expectDialog(play<TNoteFilesForm>([&](TNoteFilesForm& form) {
        // Only users with full rights get the page.
        QCOMPARE(form.AssignPageVisible(), role == urFull);
        QCOMPARE(tabTitle(form.PageControl1), QStringLiteral("Файлы раздела"));
        // The tree starts at the store's root; the hidden field shows the note.
        QCOMPARE(WithSeparator(form.Directory()), m_root);
        QCOMPARE(form.FileListBox1->Entries(), QStringList{QStringLiteral("007_Семь")});
        QCOMPARE(form.InvNumEdit->text(), QStringLiteral("45"));
        // The hidden field holds 45, the INVNUM of note 3, which shows that the window is
        // positioned on the note whose key it was given.
        QVERIFY(form.InvNumEdit->isHidden());
        (assign ? form.AssignButton : form.UnassignButton)->click();
        shown = form.result();
    }));
    // Only full rights lead to a question, so a confirmation is queued only for rows that give an
    // answer; the count check then expects 2 calls for those rows and only the window for the
    // rest.
    if (answer >= 0)
        ui->expectConfirm(answer == 1);
    ShowNoteSections(nullptr, &source, 3);
    QCOMPARE(shown, result);
    if (answer >= 0) {
        QCOMPARE(ui->calls().at(1).kind, Kind::Confirm);
        QCOMPARE(ui->calls().at(1).text, assign ? QStringLiteral("Вы точно хотите назначить папку?")
                                                : QStringLiteral("Вы точно хотите отменить папку?"));
    }
    QCOMPARE(ui->calls().size(), answer >= 0 ? 2 : 1);
    // Note 3 carries the row's mark; note 4 keeps "x" in every row, so the window writes only the
    // note whose key it was given.
    QCOMPARE(scalar(QStringLiteral("SELECT TRIM(W_FILE) FROM NOTES WHERE NOTEID = 3")), mark);
    QCOMPARE(scalar(QStringLiteral("SELECT W_FILE FROM NOTES WHERE NOTEID = 4")), QStringLiteral("x"));
}

void TestDocumentFiles::viewPathHasNoAssignPage() {
    // The note's folder found by FindNoteFolder; the window has no note key:
    // no page "Назначить папку", and "Назначить" asks nothing and writes
    // nothing.
    makeEntries({QStringLiteral("007_Семь/3-Р_Корпус/ПЗ/005_Записка/Записка"),
                 QStringLiteral("007_Семь/3-Р_Корпус/ПЗ/005_Записка/Раздел 1.doc"),
                 QStringLiteral("007_Семь/3-Р_Корпус/ПЗ/005_Записка/Приложения/")});
    // NOTEID 0 equals the key the window reports, and the final check shows that even this row is
    // not written.
    exec(QStringLiteral("INSERT INTO NOTES (NOTEID, PROJID, INVNUM, W_FILE) VALUES (0, 1, 5, 'x')"));
    // ShowNoteFolder(…, 7, "Р", "3", 5) finds this folder: building key 7 matches "007_Семь", kind
    // Р and key 3 match "3-Р_Корпус", then the notes folder "ПЗ", and inventory number 5 matches
    // "005_Записка". The failing case below shows the last step as the pattern "005*".
    const QString folder = path(QStringLiteral("007_Семь/3-Р_Корпус/ПЗ/005_Записка/"));

    ScriptedInteractionScope ui;
    ui->expectDialog(play<TNoteFilesForm>([&](TNoteFilesForm& form) {
        QCOMPARE(form.NoteKey(), 0);
        QVERIFY(!form.AssignPageVisible());
        form.SetAssignPageVisible(true); // no key: it stays hidden
        QVERIFY(!form.AssignPageVisible());
        QCOMPARE(visibleTabs(form.PageControl1), QStringList{QStringLiteral("Файлы раздела")});
        // With the mask "*", the file "Записка", which has no extension, is listed too.
        QCOMPARE(form.FileListBox1->Mask(), QStringList{QStringLiteral("*")});
        QCOMPARE(form.Memo1->toPlainText(), folder);
        QCOMPARE(form.FileListBox1->Entries(),
                 (QStringList{QStringLiteral("Приложения"), QStringLiteral("Записка"),
                              QStringLiteral("Раздел 1.doc")}));
        // "Просмотр" and a double click open the selected file.
        QVERIFY(form.FileListBox1->Select(QStringLiteral("Раздел 1.doc")));
        form.ViewButton->click();
        QVERIFY(form.FileListBox1->Activate(QStringLiteral("Записка")));
        form.AssignClick();
    }));
    // One opened path for "Просмотр" and one for the double click; AssignClick queues nothing.
    ui->expectOpenPath(true).expectOpenPath(true);
    QVERIFY(ShowNoteFolder(nullptr, 7, QStringLiteral("Р"), QStringLiteral("3"), 5));
    // Call 0 is the window, call 1 the view of the selected file, call 2 the double-clicked file;
    // there is no third path and no question, which gives 3 calls.
    QCOMPARE(ui->calls().at(1).path, folder + QStringLiteral("Раздел 1.doc"));
    QCOMPARE(ui->calls().at(2).path, folder + QStringLiteral("Записка"));
    QCOMPARE(ui->calls().size(), 3);
    QCOMPARE(scalar(QStringLiteral("SELECT W_FILE FROM NOTES WHERE NOTEID = 0")), QStringLiteral("x"));
}

void TestDocumentFiles::noteFolderNotFoundShowsNoWindow() {
    // The notes folder exists but holds nothing matching "005*", so only a message is shown and no
    // window is opened.
    makeEntries({QStringLiteral("007_Семь/3-Р_Корпус/ПЗ/")});
    ScriptedInteractionScope ui;
    ui->expectMessage();
    // The function returns false when the folder is not found.
    QVERIFY(!ShowNoteFolder(nullptr, 7, QStringLiteral("Р"), QStringLiteral("3"), 5));
    QCOMPARE(ui->calls().size(), 1);
    QCOMPARE(ui->last().text,
             QStringLiteral("Путь \"") + path(QStringLiteral("007_Семь/3-Р_Корпус/ПЗ/005*\" не найден.")));
}

void TestDocumentFiles::saveAs_data() {
    QTest::addColumn<QString>("answer"); // name in the target folder; empty: cancelled
    QTest::addColumn<QString>("target"); // the file that must then hold the copy; empty: none
    QTest::addColumn<bool>("error");

    QTest::newRow("new name") << "копия.doc"
                              << "копия.doc" << false;
    QTest::newRow("name without an extension gets the file's") << "копия"
                                                               << "копия.doc" << false;
    QTest::newRow("existing file is left") << "старый.doc"
                                           << "" << true;
    QTest::newRow("cancelled") << ""
                               << "" << false;
}

// The source file stays in the store. The copies go to a separate temporary folder that already
// holds "старый.doc" with the text "old", so any overwrite would show.
void TestDocumentFiles::saveAs() {
    QFETCH(QString, answer);
    QFETCH(QString, target);
    QFETCH(bool, error);
    makeEntries({QStringLiteral("п/Раздел.doc")});
    QTemporaryDir away;
    QVERIFY(away.isValid());
    const QString folder = WithSeparator(QDir::toNativeSeparators(away.path()));
    {
        QFile old(folder + QStringLiteral("старый.doc"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }

    TNoteFilesForm form;
    QVERIFY(form.SetDirectory(path(QStringLiteral("п"))));
    ScriptedInteractionScope ui;
    // Nothing selected: nothing to save.
    ui->expectMessage();
    form.SaveAsButton->click();
    QCOMPARE(ui->last().text, QStringLiteral("Выберите файл!"));

    QVERIFY(form.FileListBox1->Select(QStringLiteral("Раздел.doc")));
    // The scripted chooser returns the full path in the target folder, or an empty path to stand
    // for a cancelled chooser.
    ui->expectSaveFile(answer.isEmpty() ? QString() : folder + answer);
    if (error)
        ui->expectError();
    form.SaveAsClick();
    // Call 1 is the chooser. It starts in the home folder with the selected file's name, and its
    // filter starts with the selected file's extension.
    const ScriptedInteraction::Call& chooser = ui->calls().at(1);
    QCOMPARE(chooser.kind, Kind::SaveFile);
    QCOMPARE(chooser.dir,
             WithSeparator(QDir::toNativeSeparators(QDir::homePath())) + QStringLiteral("Раздел.doc"));
    QVERIFY(chooser.filter.startsWith(QStringLiteral("*.doc")));
    if (error) {
        // An existing target is left alone and reported as an error with the caption "Archive".
        QCOMPARE(ui->last().caption, QStringLiteral("Archive"));
        QCOMPARE(ui->last().text, QStringLiteral("Ошибка копирования"));
    }
    QCOMPARE(ui->calls().size(), error ? 3 : 2);
    // In every row the old file keeps "old", whether it was chosen or not.
    QCOMPARE(contents(folder + QStringLiteral("старый.doc")), QByteArray("old"));
    if (!target.isEmpty())
        QCOMPARE(contents(folder + target), QByteArray("п/Раздел.doc"));
    // Exactly one new file in the target folder, or none when the chooser was cancelled or the
    // target already existed.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), target.isEmpty() ? 1 : 2);
    QCOMPARE(contents(path(QStringLiteral("п/Раздел.doc"))), QByteArray("п/Раздел.doc"));
}

// ------------------------------------------------------- the estimate window

void TestDocumentFiles::estimateWindow() {
    // The project's estimates folder is built from building key 7, project "3-Р", and the folder
    // name from parameter 4; the shared folder "Сметы/общие" lies directly under the root.
    const QString smets = QStringLiteral("007_Семь/3-Р_Корпус/Сметы/");
    makeEntries({smets + "Смета 5.xls", smets + "x(12).doc", smets + "старые/Смета 6.xls",
                 QStringLiteral("Сметы/общие/Смета 7.doc")});
    exec(QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY) VALUES (1, 7)"));
    exec(QStringLiteral("INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND) VALUES (2, 1, '3', 'Р')"));
    // Directory kept whole; under the root and the estimates folder name; none.
    const QString insert = QStringLiteral(
        "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, SNOMER, ABCNOMER, DIRECTORY) VALUES (?, 2, ?, ?, ?, ?)");
    m_dm->Base()->execute(insert,
                          {8, 10, QStringLiteral("5"), QVariant(), path(smets + "старые/Смета 6.xls")});
    m_dm->Base()->execute(insert, {9, 11, QStringLiteral("6"), QStringLiteral("12"),
                                   QDir::toNativeSeparators(QStringLiteral("/общие/Смета 7.doc"))});
    // Estimate 10 has no registered file, and its ABCNOMER is empty as well.
    m_dm->Base()->execute(insert, {10, 12, QStringLiteral("99"), QVariant(), QVariant()});

    platform::db::Query estimates(m_dm->Base());
    // Ordered by InvNum, so the navigator moves through estimates 8, 9 and 10 with inventory
    // numbers 10, 11 and 12.
    estimates.setSql(QStringLiteral(
        "select a.*, b.projid, b.buildid, b.pkey, b.pkind, c.buildid, c.bkey from smets2 a, projects b, "
        "builds c where (a.projid = b.projid) and (b.buildid = c.buildid) and (a.projid=:ID) order by "
        "a.InvNum"));
    estimates.paramByName(QStringLiteral("ID")).setAsInteger(2);
    estimates.open();

    ScriptedInteractionScope ui;
    ui->expectDialog(play<TSmetFilesForm>([&](TSmetFilesForm& form) {
        QCOMPARE(form.windowTitle(), QStringLiteral("Файлы сметы"));
        // The project's estimates folder first.
        QCOMPARE(WithSeparator(form.Directory()), path(smets));
        QCOMPARE(form.Memo1->toPlainText(), path(smets));
        QCOMPARE(form.FileListBox1->Entries(),
                 (QStringList{QStringLiteral("старые"), QStringLiteral("x(12).doc"),
                              QStringLiteral("Смета 5.xls")}));
        QCOMPARE(form.InvNumEdit->text(), QStringLiteral("10"));
        QVERIFY(form.AssignButton->isVisibleTo(&form));
        QVERIFY(!form.Navigator->PriorButton->isEnabled());

        // The navigator shows the folder of each estimate's registered file.
        form.Navigator->NextButton->click();
        QCOMPARE(form.InvNumEdit->text(), QStringLiteral("11"));
        // The directory "/общие/Смета 7.doc" is resolved under the root and the estimates folder
        // name, which gives "Сметы/общие".
        QCOMPARE(form.Directory(), path(QStringLiteral("Сметы/общие")));
        form.Navigator->PriorButton->click();
        QCOMPARE(form.InvNumEdit->text(), QStringLiteral("10"));
        QCOMPARE(form.Directory(), path(smets + "старые"));
        form.Navigator->NextButton->click();
        form.Navigator->NextButton->click();
        QCOMPARE(form.InvNumEdit->text(), QStringLiteral("12"));
        QCOMPARE(form.Directory(), path(QStringLiteral("Сметы/общие"))); // no Directory: the list stays
        QVERIFY(!form.Navigator->NextButton->isEnabled());

        // "Просмотр" looks up the current estimate, not the selected file.
        QVERIFY(form.FileListBox1->Select(QStringLiteral("Смета 7.doc")));
        // Call 1: estimate 10 has no file, so "Файл не найден!" is shown although a file is
        // selected in the list.
        form.ViewButton->click(); // estimate 99: no file
        form.Navigator->PriorButton->click();
        // Call 2 opens "x(12).doc" in the project's estimates folder, the file carrying this
        // estimate's ABCNOMER 12, and not the "Смета 7.doc" selected in the list.
        form.ViewButton->click(); // estimate (12): its file
        QVERIFY(form.FileListBox1->Select(QStringLiteral("Смета 7.doc")));
        // Assign writes "+" into W_FILE of the current estimate (SMETID 9), returns the selected
        // file's full path and closes the window.
        form.AssignButton->click();
    }));
    ui->expectMessage().expectOpenPath(true);
    QString chosen;
    QVERIFY(ChooseSmetFile(nullptr, &estimates, &chosen));
    QCOMPARE(chosen, path(QStringLiteral("Сметы/общие/Смета 7.doc")));
    QCOMPARE(ui->calls().at(1).text, QStringLiteral("Файл не найден!"));
    QCOMPARE(ui->calls().at(2).path, path(smets + "x(12).doc"));
    QCOMPARE(scalar(QStringLiteral("SELECT W_FILE FROM SMETS2 WHERE SMETID = 9")), QStringLiteral("+"));
    // Estimate 10, which the navigator also visited, is left with no mark.
    QCOMPARE(scalar(QStringLiteral("SELECT W_FILE FROM SMETS2 WHERE SMETID = 10")), QString());
    // The caller's query was only moved.
    QVERIFY(estimates.isActive());
    // The query stays on the estimate that was current when "Назначить" was clicked.
    QCOMPARE(estimates.fieldByName(QStringLiteral("SMETID"))->asInteger(), 9);
}

void TestDocumentFiles::estimateWindowStartsAtTheRoot() {
    // The project folder holds only the notes folder "ПЗ" and no estimates folder, so the window
    // starts at the root.
    makeEntries({QStringLiteral("007_Семь/3-Р_Корпус/ПЗ/")});
    exec(QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY) VALUES (1, 7)"));
    exec(QStringLiteral("INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND) VALUES (2, 1, '3', 'Р')"));
    exec(QStringLiteral("INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, SNOMER) VALUES (8, 2, 10, '5')"));
    platform::db::Query estimates(m_dm->Base());
    estimates.setSql(QStringLiteral("select a.*, b.pkey, b.pkind, c.bkey from smets2 a, projects b, builds c "
                                    "where (a.projid = b.projid) and (b.buildid = c.buildid)"));
    estimates.open();
    TSmetFilesForm form;
    form.SetEstimates(&estimates);
    QCOMPARE(WithSeparator(form.Directory()), m_root);
    QCOMPARE(form.FileListBox1->Entries(), QStringList{QStringLiteral("007_Семь")});
    // The list leads down and back up.
    QVERIFY(form.FileListBox1->Activate(QStringLiteral("007_Семь")));
    QCOMPARE(form.FileListBox1->Entries(), QStringList{QStringLiteral("3-Р_Корпус")});
    // ".." leads from "007_Семь" back to the root.
    QVERIFY(form.FileListBox1->Activate(QStringLiteral("..")));
    QCOMPARE(WithSeparator(form.Directory()), m_root);
}

void TestDocumentFiles::estimateAssignNeedsFullRights() {
    makeEntries({QStringLiteral("a.doc")});
    // With read-only rights the button is hidden, and calling AssignClick directly still neither
    // closes the window nor sets a result.
    TArchiveCore::Instance().SetUserRole(urReadOnly);
    {
        TSmetFilesForm form;
        QVERIFY(!form.AssignButton->isVisibleTo(&form));
        form.SetDirectory(m_root);
        QVERIFY(form.FileListBox1->Select(QStringLiteral("a.doc")));
        form.AssignClick();
        QCOMPARE(form.result(), 0);
    }
    TArchiveCore::Instance().SetUserRole(urFull);
    TSmetFilesForm form;
    QVERIFY(form.AssignButton->isVisibleTo(&form));
    form.SetDirectory(m_root);
    ScriptedInteractionScope ui;
    ui->expectMessage();
    // With full rights but no file selected, the window shows a message and stays open.
    form.AssignClick(); // nothing selected
    QCOMPARE(ui->last().text, QStringLiteral("Выберите файл!"));
    QCOMPARE(form.result(), 0);
}

// --------------------------------------------------- windows of found folders

void TestDocumentFiles::multiFileSheetOpensTheSheetFilesWindow() {
    // The folder of sheet 5 holds a file and a subfolder with a second file. Its LISTS row has
    // NUMLISTS 2, and OpenSheetDrawing is expected to open a window of the folder instead of a
    // single file.
    const QString sheet = QStringLiteral("007_Семь/3-Р_Корпус/Чертежи/АС_012/лист 5/");
    makeEntries({sheet + "1.dwg", sheet + "части/2.dwg"});
    exec(QStringLiteral("INSERT INTO BUILDS (BUILDID, BKEY) VALUES (1, 7)"));
    exec(QStringLiteral("INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND) VALUES (2, 1, '3', 'Р')"));
    exec(QStringLiteral("INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM) VALUES (4, 2, 12)"));
    exec(QStringLiteral("INSERT INTO LISTS (LISTID, DRAFTID, LKEY, NUMLISTS) VALUES (9, 4, 5, 2)"));

    ScriptedInteractionScope ui;
    ui->expectDialog(play<TListFlsFrm>([&](TListFlsFrm& form) {
        QCOMPARE(form.windowTitle(), QStringLiteral("Листы чертежа"));
        QCOMPARE(visibleTabs(form.PageControl1),
                 (QStringList{QStringLiteral("Папки"), QStringLiteral("Файлы раздела")}));
        // The window opens on the files page; the folder page is visible as well.
        QCOMPARE(tabTitle(form.PageControl1), QStringLiteral("Файлы раздела"));
        QCOMPARE(form.ViewButton->text(), QStringLiteral("  Просмотр"));
        QCOMPARE(WithSeparator(form.Directory()), path(sheet));
        QCOMPARE(form.DirectoryListBox1->Subfolders(), QStringList{QStringLiteral("части")});
        QCOMPARE(form.FileListBox1->Entries(),
                 (QStringList{QStringLiteral("части"), QStringLiteral("1.dwg")}));
        QVERIFY(form.FileListBox1->Select(QStringLiteral("1.dwg")));
        // Opens "1.dwg"; this is the only opened path, so the calls total 2 with the window.
        form.ViewButton->click();
        // A subfolder chosen in the list moves the tree, and the list follows.
        QVERIFY(form.FileListBox1->Activate(QStringLiteral("части")));
        QCOMPARE(WithSeparator(form.Directory()), path(sheet + "части/"));
        QCOMPARE(form.FileListBox1->Entries(), QStringList{QStringLiteral("2.dwg")});
        QVERIFY(form.DirectoryListBox1->Subfolders().isEmpty());
        // Choosing the sheet folder in the tree lists its subfolder and file again.
        QVERIFY(form.DirectoryListBox1->Choose(path(sheet)));
        QCOMPARE(form.FileListBox1->Entries(),
                 (QStringList{QStringLiteral("части"), QStringLiteral("1.dwg")}));
    }));
    ui->expectOpenPath(true);
    QVERIFY(TArchiveApplication::Instance().OpenSheetDrawing(9));
    QCOMPARE(ui->calls().size(), 2);
    QCOMPARE(ui->last().path, path(sheet + "1.dwg"));
}

void TestDocumentFiles::equipmentDrawingFolderWindow() {
    makeEntries({QStringLiteral("НО/АБВ/1.tif")});
    // The application's factory builds the windows for found folders; here it is called directly,
    // so the window is driven without ScriptedInteraction showing it.
    const TFolderWindowFactory make = TArchiveApplication::FolderWindowFactory();
    QVERIFY(make);
    const std::unique_ptr<QDialog> dialog =
        make(TFolderWindow::EquipmentDrawingFiles, path(QStringLiteral("НО/АБВ")));
    auto* form = qobject_cast<TFormDraftsNO*>(dialog.get());
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("Просмотр чертежей НО"));
    QCOMPARE(visibleTabs(form->PageControl1),
             (QStringList{QStringLiteral("Папки чертежей НО"), QStringLiteral("Файлы раздела")}));
    QCOMPARE(tabTitle(form->PageControl1), QStringLiteral("Файлы раздела"));
    QCOMPARE(form->FileListBox1->Entries(), QStringList{QStringLiteral("1.tif")});

    ScriptedInteractionScope ui;
    ui->expectMessage();
    // With no file selected, "Просмотр" shows a message and opens nothing.
    form->ViewClick(); // nothing selected
    QCOMPARE(ui->last().text, QStringLiteral("Выберите файл!"));
}

// ------------------------------------------------------------ outgoing letters

void TestDocumentFiles::letterFiles() {
    makeEntries({QStringLiteral("черновики/письмо.doc"), QStringLiteral("007_Семь/")});
    // The addressee holds double quotes and a slash, which the file name turns into single quotes
    // and a space: "ЗАО \"Север/Юг\"" becomes "ЗАО 'Север Юг'". SHIFRPODR 12, SHIFRNOM 7 and
    // INVNUM 34 give "Письмо_12-7-34_".
    m_dm->Base()->execute(
        QStringLiteral("INSERT INTO LETTERISH (LETID, SHIFRPODR, SHIFRNOM, INVNUM, WHOM, DATA) "
                       "VALUES (5, 12, 7, 34, ?, ?)"),
        {QStringLiteral("ЗАО \"Север/Юг\""), QDate(2023, 5, 4)});
    platform::db::Query letters(m_dm->Base());
    letters.setSql(QStringLiteral("SELECT * FROM LETTERISH"));
    letters.open();

    TLetterFls form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Исходящие"));
    // The letter window opens on the folder-assign page; both of its action buttons start hidden,
    // and only the attach button is shown again, by SetAttachVisible.
    QCOMPARE(tabTitle(form.PageControl1), QStringLiteral("Назначить папку"));
    QVERIFY(form.AssignButton->isHidden());
    QVERIFY(form.AttachButton->isHidden());
    form.SetAttachVisible(true);
    QVERIFY(!form.AttachButton->isHidden());
    QVERIFY(form.SetDirectory(path(QStringLiteral("черновики"))));
    // Building key 7 gives "007_Семь", parameter 13 gives "Исходящие", and the year of the date
    // gives the "Документы_" folder; 5 is the letter's LETID.
    form.PrepareLetter(&letters, 7, QDate(2023, 5, 4), 5);
    QCOMPARE(form.LetterFileName(), QStringLiteral("Письмо_12-7-34_ЗАО 'Север Юг'.doc"));
    QCOMPARE(form.LetterFolder(), path(QStringLiteral("007_Семь/Исходящие/Документы_2023")));
    QCOMPARE(form.LetterDate(), QDate(2023, 5, 4));
    QCOMPARE(form.LetterId(), 5);
    QCOMPARE(form.Letters(), &letters);

    ScriptedInteractionScope ui;
    ui->expectMessage();
    // Without a selection the window shows a message and keeps result 0, so it stays open.
    form.AttachButton->click(); // nothing selected: stays open
    QCOMPARE(ui->last().text, QStringLiteral("Выберите файл!"));
    QCOMPARE(form.result(), 0);
    QVERIFY(form.FileListBox1->Select(QStringLiteral("письмо.doc")));
    form.AttachButton->click();
    // With a file selected, attaching closes the window with FileWindowOk and keeps the file's
    // full path.
    QCOMPARE(form.result(), int(FileWindowOk));
    QCOMPARE(form.ChosenFile(), path(QStringLiteral("черновики/письмо.doc")));
}

ARCHIVE_TEST_MAIN(TestDocumentFiles)
#include "tst_documentfiles.moc"
