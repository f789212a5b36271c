// The folder maintenance commands in the main window on a real archive: the
// hidden ones offered only in debug mode, clearing a document's file mark,
// the transfer through the build and project chooser with its questions,
// the folder of the current document, the presence check's refusal and the
// check report's window.

#include "ArchiveFixture.h"
#include "ScriptedInteraction.h"
#include "TestMain.h"

#include "app/ArchiveCore.h"
#include "app/DocumentStore.h"
#include "data/DataMod.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/ReportForm.h"
#include "ui/main/FolderCommands.h"
#include "ui/main/MainForm.h"
#include "ui/main/Notebook.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using platform::db::DataSet;
using Kind = ScriptedInteraction::Kind;

// Each test gets a fresh archive from m_fx and the scripted interaction scope m_ui, both built in
// init. m_store is the temporary folder that start points the archive's document storage at, and
// cleanup empties it between tests.
class TestFolderCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void hiddenCommandsInDebugModeOnly_data();
    void hiddenCommandsInDebugModeOnly();
    void removeLink_data();
    void removeLink();
    void moveThroughTheChooser_data();
    void moveThroughTheChooser();
    void createFolderOfTheCurrentNote();
    void presenceCheckNeedsANote();
    void checkReportWindow();

private:
    // Opens the main window with the given arguments and a clock fixed at 2026-06-15. It clears
    // the interactions recorded during startup, so calls() and last() only see the test's own. It
    // then sets archive parameters 1 to 3 to the store's native path, "store" and "ПЗ", and
    // creates the folder GetDocumentRoot now returns. It returns null when the window fails to
    // start, so callers check the result with QVERIFY.
    std::unique_ptr<TMainForm> start(bool debug = false);
    // QVERIFY inside this void helper only leaves the helper on failure, but the failure is still
    // recorded for the test.
    void select(TMainForm& form, int page, int kind);
    QString scalar(const QString& sql) { return m_fx.archive().scalar(sql); }

    ArchiveFixture m_fx;
    // Created once for the whole class; cleanup removes and recreates its path rather than
    // replacing the object.
    QTemporaryDir m_store;
    std::unique_ptr<ScriptedInteractionScope> m_ui;
};

void TestFolderCommands::initTestCase() {
    // Every later test writes folders under this path, so nothing runs if the temporary folder
    // could not be made.
    QVERIFY(m_store.isValid());
}

// Build 7 with the project 12-Р and a marked document of each kind; build 45
// with the project 3-П.
void TestFolderCommands::init() {
    // Note 1 has inventory number 57, the number that appears in the folder paths the tests below
    // create and check. The drawing set row sets no W_FILE.
    QVERIFY(m_fx.create(
        {"INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 7, 'Завод')",
         "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (2, 45, 'Склад')",
         "INSERT INTO PROJECTS (PROJID, BUILDID, BKEY, PKEY, PKIND, PNAME, ISOLD) VALUES (1, 1, 7, '12', "
         "'Р', "
         "'Корпус', 'F')",
         "INSERT INTO PROJECTS (PROJID, BUILDID, BKEY, PKEY, PKIND, PNAME, ISOLD) VALUES (3, 2, 45, '3', "
         "'П', "
         "'Склад', 'F')",
         "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE, W_FILE) VALUES (1, 1, 57, 'ПЗ', 'Записка', "
         "'+')",
         "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, SNOMER, SMETA, W_FILE) VALUES (1, 1, 3, '5', 'Смета', "
         "'+')",
         "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, DRAFT, NOMENCLATURA, MARKA) VALUES (1, 1, 45, "
         "'Комплект', "
         "'АР', 'АР')",
         "INSERT INTO LETTERISH (LETID, BUILDID, SHIFRNOM, INVNUM, DATA, NAME, W_FILE) VALUES (1, 1, 7, 1, "
         "'2026-02-01', 'Письмо', '+')",
         "INSERT INTO LETTERVH (LETVHID, BUILDID, SHIFRNOM_VH, INVNUM, DATE_RECIVE, CONTENTS_VH, W_FILE) "
         "VALUES (1, 1, 7, 1, '2026-04-01', 'Входящее', '+')",
         "INSERT INTO PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS, INVNUM, W_FILE) VALUES (1, 1, "
         "'2026-01-10', "
         "'1', 'Протокол', 2, '+')"}));
    m_ui = std::make_unique<ScriptedInteractionScope>();
}

void TestFolderCommands::cleanup() {
    // The chooser installed by moveThroughTheChooser captures that test's locals by reference, so
    // it must be removed before they go out of scope.
    SetProjectChooser(nullptr);
    m_ui.reset();
    m_fx.reset();
    // Removing and recreating the path leaves an empty store for the next test while QTemporaryDir
    // keeps ownership of it.
    QDir(m_store.path()).removeRecursively();
    QDir().mkpath(m_store.path());
}

std::unique_ptr<TMainForm> TestFolderCommands::start(bool debug) {
    TArchiveCore& core = TArchiveCore::Instance();
    auto form = m_fx.startMainForm(
        m_ui->service(), debug ? QStringList{QStringLiteral("-debug")} : QStringList(), [](TMainForm& f) {
            f.Today = [] {
                return QDate(2026, 6, 15);
            };
        });
    if (!form)
        return nullptr;
    (*m_ui)->clear();
    core.SetArchiveParam(1, QDir::toNativeSeparators(m_store.path()));
    core.SetArchiveParam(2, QStringLiteral("store"));
    core.SetArchiveParam(3, QStringLiteral("ПЗ"));
    QDir().mkpath(core.GetDocumentRoot());
    return form;
}

void TestFolderCommands::select(TMainForm& form, int page, int kind) {
    // The page is only switched when it differs from the one shown, so a failing SelectPage always
    // means a real page change failed.
    if (page != form.View().Notebook->currentIndex())
        QVERIFY(form.SelectPage(page));
    form.SetCurrentKind(kind);
}

void TestFolderCommands::hiddenCommandsInDebugModeOnly_data() {
    QTest::addColumn<bool>("debug");
    QTest::newRow("normal") << false;
    QTest::newRow("debug") << true;
}

void TestFolderCommands::hiddenCommandsInDebugModeOnly() {
    QFETCH(bool, debug);
    auto form = start(debug);
    QVERIFY(form);
    QCOMPARE(form->MenuItem(QStringLiteral("Сократить имена папок до 50 символов"))->isVisible(), debug);
    QCOMPARE(form->MenuItem(QStringLiteral("Корректировка данных СМЕТ и ПЗ"))->isVisible(), debug);
    QCOMPARE(form->ToolButton(QStringLiteral("ToolButton26"))->isVisible(), debug);
    // The shown commands work: the correction changes what it should.
    m_fx.archive().exec(QStringLiteral("UPDATE SMETS2 SET ABCNOMER = '1+' WHERE SMETID = 1"));
    if (debug) {
        form->MenuItem(QStringLiteral("Корректировка данных СМЕТ и ПЗ"))->trigger();
        QCOMPARE(scalar(QStringLiteral("SELECT ABCNOMER FROM SMETS2 WHERE SMETID = 1")), QStringLiteral("1"));
    }
}

void TestFolderCommands::removeLink_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("mark"); // the statement reading the mark afterwards
    QTest::addColumn<QString>("expected");
    // Rows that expect "" read the mark through COALESCE, so a mark that is cleared to NULL passes
    // as well as one cleared to an empty string. The drawing set row reads note 1's mark instead,
    // to show that a kind without a mark leaves the other tables alone.
    QTest::newRow("note") << int(pgNotes) << int(ekNote) << true
                          << "SELECT COALESCE(TRIM(W_FILE), '') FROM NOTES WHERE NOTEID = 1"
                          << "";
    QTest::newRow("note, answered No")
        << int(pgNotes) << int(ekNote) << false << "SELECT W_FILE FROM NOTES WHERE NOTEID = 1"
        << "+";
    QTest::newRow("estimate") << int(pgSmets) << int(ekSmeta) << true
                              << "SELECT COALESCE(W_FILE, '') FROM SMETS2 WHERE SMETID = 1"
                              << "";
    QTest::newRow("outgoing letter") << int(pgLettersOut) << int(ekLetterOut) << true
                                     << "SELECT COALESCE(TRIM(W_FILE), '') FROM LETTERISH WHERE LETID = 1"
                                     << "";
    QTest::newRow("incoming letter") << int(pgLettersIn) << int(ekLetterIn) << true
                                     << "SELECT COALESCE(TRIM(W_FILE), '') FROM LETTERVH WHERE LETVHID = 1"
                                     << "";
    QTest::newRow("protocol") << int(pgProtocols) << int(ekProtocol) << true
                              << "SELECT COALESCE(W_FILE, '') FROM PROTOCOLS WHERE ID = 1"
                              << "";
    QTest::newRow("drawing set has no mark")
        << int(pgDrafts) << int(ekDraft) << true << "SELECT W_FILE FROM NOTES WHERE NOTEID = 1"
        << "+";
}

void TestFolderCommands::removeLink() {
    QFETCH(int, page);
    QFETCH(int, kind);
    QFETCH(bool, yes);
    QFETCH(QString, mark);
    QFETCH(QString, expected);
    auto form = start();
    QVERIFY(form);
    select(*form, page, kind);
    (*m_ui)->expectConfirm(yes);
    if (kind == ekDraft)
        (*m_ui)->expectMessage();
    form->MenuItem(QStringLiteral("Удалить ссылку"))->trigger();
    // The confirmation is asked first whatever the answer, so the "No" row checks it too.
    QCOMPARE((*m_ui)->calls().first().caption, QStringLiteral("ПОДТВЕРЖДЕНИЕ!"));
    QCOMPARE((*m_ui)->calls().first().text, QStringLiteral("Убрать ссылку на документ?"));
    // Drawing sets carry no mark, so even after "Yes" the command only asks for an object to be
    // chosen.
    if (kind == ekDraft)
        QCOMPARE((*m_ui)->last().text, QStringLiteral("Выберите объект"));
    QCOMPARE(scalar(mark), expected);
    // The command must not leave the window in edit mode, whichever branch it took.
    QVERIFY(!form->IsEditing());
}

void TestFolderCommands::moveThroughTheChooser_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("chosen");         // OK in the chooser
    QTest::addColumn<QList<bool>>("answers"); // the questions' answers, in order
    QTest::addColumn<QString>("check");       // a statement giving "1" afterwards
    // In "note, record only" the single "No" answers the question about the files, so only the
    // note's PROJID changes. "chooser cancelled" queues no answers because nothing is asked. In
    // "project, not confirmed" the "No" answers the move question itself, so BUILDID stays 1. The
    // last row answers "Yes" to both questions.
    QTest::newRow("note, record only") << int(ekNote) << true << QList<bool>{false}
                                       << "SELECT COUNT(*) FROM NOTES WHERE NOTEID = 1 AND PROJID = 3";
    QTest::newRow("chooser cancelled") << int(ekNote) << false << QList<bool>{}
                                       << "SELECT COUNT(*) FROM NOTES WHERE NOTEID = 1 AND PROJID = 1";
    QTest::newRow("project, not confirmed")
        << int(ekProject) << true << QList<bool>{false}
        << "SELECT COUNT(*) FROM PROJECTS WHERE PROJID = 1 AND BUILDID = 1";
    QTest::newRow("project with its folder")
        << int(ekProject) << true << QList<bool>{true, true}
        << "SELECT COUNT(*) FROM PROJECTS WHERE PROJID = 1 AND BUILDID = 2 AND BKEY = 45";
}

void TestFolderCommands::moveThroughTheChooser() {
    QFETCH(int, kind);
    QFETCH(bool, chosen);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, check);
    auto form = start();
    QVERIFY(form);
    const QString root = TArchiveCore::Instance().GetDocumentRoot();
    // The same path that createFolderOfTheCurrentNote builds for note 1 under build 7 and project
    // 12-Р, so the file question has a real folder to move or leave.
    QVERIFY(QDir().mkpath(root + QStringLiteral("007_Завод/12-Р_Корпус/ПЗ/57")));
    select(*form, pgNotes, kind);
    QStringList asked;
    // The stub records what the command passes in and always chooses build 2 and project 3. The
    // row's chosen flag decides whether that counts as OK.
    SetProjectChooser([&](QWidget*, const QString& caption, int buildId, int projectId, int* b, int* p) {
        asked << caption << QString::number(buildId) << QString::number(projectId);
        *b = 2;
        *p = 3;
        return chosen;
    });
    // One scripted answer is queued for each question, in the order they are asked.
    for (bool answer : answers)
        (*m_ui)->expectConfirm(answer);
    form->MenuItem(QStringLiteral("Перенести док-т в другой проект/стройку"))->trigger();
    // The chooser is opened on the window's current build 1 and project 1; the caption ends with a
    // space.
    QCOMPARE(asked, (QStringList{QStringLiteral("Перенос док-та в другой проект/стройку "),
                                 QStringLiteral("1"), QStringLiteral("1")}));
    QCOMPARE(scalar(check), QStringLiteral("1"));
    // Only the row that answers two questions moves the files. The whole project folder goes under
    // 045_Склад, and the old 12-Р_Корпус folder under build 7 is gone.
    if (answers.size() == 2) {
        QCOMPARE((*m_ui)->calls().at(0).text, QStringLiteral("Вы точно хотите переместить проект?"));
        QCOMPARE((*m_ui)->calls().at(1).text,
                 QStringLiteral("Перенести также файлы документа в новое место?"));
        QVERIFY(docstore::FolderExists(root + QStringLiteral("045_Склад/12-Р_Корпус/ПЗ/57")));
        QVERIFY(!docstore::FolderExists(root + QStringLiteral("007_Завод/12-Р_Корпус")));
    } else {
        // In every other row the folder stays where it was, including the note row whose record
        // did move.
        QVERIFY(docstore::FolderExists(root + QStringLiteral("007_Завод/12-Р_Корпус/ПЗ/57")));
    }
    // The list is read again: a moved note is no longer in it.
    if (kind == ekNote && chosen)
        QVERIFY(form->GridOfKind(ekNote)->dataModel()->dataSet()->isEmpty());
}

void TestFolderCommands::createFolderOfTheCurrentNote() {
    auto form = start();
    QVERIFY(form);
    select(*form, pgNotes, ekNote);
    (*m_ui)->expectMessage();
    form->MenuItem(QStringLiteral("Создать папку на сервере"))->trigger();
    QCOMPARE((*m_ui)->last().text, QStringLiteral("Папка успешно создана!"));
    QVERIFY(docstore::FolderExists(TArchiveCore::Instance().GetDocumentRoot() +
                                   QStringLiteral("007_Завод/12-Р_Корпус/ПЗ/57")));
}

void TestFolderCommands::presenceCheckNeedsANote() {
    auto form = start();
    QVERIFY(form);
    // With the project kind current on the notes page there is no current note, so the check must
    // refuse. Note 1's mark stays "+".
    select(*form, pgNotes, ekProject);
    (*m_ui)->expectMessage();
    form->MenuItem(QStringLiteral("Проверка наличия док-ов ПЗ"))->trigger();
    QCOMPARE((*m_ui)->last().text, QStringLiteral("Выберите документ!"));
    QCOMPARE(scalar(QStringLiteral("SELECT W_FILE FROM NOTES WHERE NOTEID = 1")), QStringLiteral("+"));
}

void TestFolderCommands::checkReportWindow() {
    // A second note with the same inventory number 57 in project 1 gives the integrity check a
    // duplicate to report.
    m_fx.archive().exec(QStringLiteral("INSERT INTO NOTES (NOTEID, PROJID, INVNUM) VALUES (2, 1, 57)"));
    auto form = start();
    QVERIFY(form);
    form->MenuItem(QStringLiteral("Проверка целостности"))->trigger();
    // The report is looked up as a child of the main window, not taken from a return value.
    TReportForm* report = form->findChild<TReportForm*>();
    QVERIFY(report);
    QVERIFY(report->isVisible());
    // Being non-modal, the report stays open after trigger returns, which is why it can be
    // inspected here.
    QVERIFY(!report->isModal());
    QCOMPARE(report->width(), 600);
    QCOMPARE(report->Memo1->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(report->Memo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    const QStringList lines = report->Lines();
    // The duplicate is expected on exactly two report lines that contain this text.
    QCOMPARE(lines.filter(QStringLiteral("Одинаковые инвентарные номера 57 у записок 1,2,")).size(), 2);
    QCOMPARE(lines.last(), QStringLiteral("Проверка БД архива завершена"));
    report->close();
    // Processing pending deferred deletions shows that closing the report destroys it rather than
    // only hiding it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form->findChild<TReportForm*>());
}

ARCHIVE_TEST_MAIN(TestFolderCommands)
#include "tst_foldercommands.moc"
