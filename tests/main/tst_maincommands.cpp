// The main window's commands: which keys run their command for which role
// and mode, the detail toggles, the all-documents button, the builds button,
// sorting by a column title and the dispatch of the view commands.

#include "ArchiveFixture.h"
#include "ScriptedInteraction.h"
#include "TestMain.h"

#include "app/ArchiveCore.h"
#include "data/DataMod.h"
#include "db/RTables.h"
#include "ui/controls/RGrids.h"
#include "ui/controls/ScrnFrm.h"
#include "ui/main/CommandHandlers.h"
#include "ui/main/GridSorting.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainForm.h"
#include "ui/main/Notebook.h"
#include "ui/main/ProjectPanel.h"
#include "widgets/DBWidgets.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using platform::db::DataSet;
using platform::db::Query;

// Registers QKeySequence with the meta-type system so that keys_data can declare it as a column
// and keys can fetch it with QFETCH.
Q_DECLARE_METATYPE(QKeySequence)

class TestMainCommands : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void keys_data();
    void keys();
    void keysBeforeLogin();
    void editorsKeepTheirKeys();
    void noScreenSaverInDebugMode();
    void detailToggles();
    void allDocumentsButton();
    void buildsButton_data();
    void buildsButton();
    void sorting_data();
    void sorting();
    void sortingLongStatementAndFailure();
    void viewDispatch_data();
    void viewDispatch();
    void helpFile();

private:
    std::unique_ptr<TMainForm> start(const QString& user = QStringLiteral("ARCHOP"),
                                     const QString& password = QStringLiteral("fadqeo"));
    // Records every hook of the window by name.
    void recordHooks(TMainForm& form);

    // A fresh archive for each test, built in init and dropped in cleanup.
    ArchiveFixture m_fx;
    // Scripts each dialog the window opens. It is created after the archive and destroyed before
    // it.
    std::unique_ptr<ScriptedInteractionScope> m_ui;
    // Names of the hooks the window ran since the test started, in call order. keys, viewDispatch
    // and allDocumentsButton compare it with the one entry they expect.
    QStringList m_ran;
};

void TestMainCommands::init() {
    // Cleared first, because every test slot reuses this object and m_ran would otherwise carry
    // entries from the previous slot.
    m_ran.clear();
    // Build 1 (BKEY 12) owns project 1 (kind Р, key 3), which has notes 1 ('Вторая', inventory 5)
    // and 2 ('Первая', inventory 4) and the drawing set 1 with no sheets. Build 2 (BKEY 20) owns
    // project 2 (kind П, key 7) with note 3 (inventory 9). viewDispatch and sorting depend on
    // these exact keys and names.
    QVERIFY(m_fx.create(
        {"INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 12, 'Стройка 12')",
         "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (2, 20, 'Стройка 20')",
         "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) VALUES (1, 1, '3', 'Р', "
         "'Корпус', 'F')",
         "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) VALUES (2, 2, '7', 'П', "
         "'Склад', 'F')",
         "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE, NKEY) VALUES (1, 1, 5, 'Вторая', 'ПЗ')",
         "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE, NKEY) VALUES (2, 1, 4, 'Первая', 'ОВ')",
         "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE, NKEY) VALUES (3, 2, 9, 'Склада', 'ПЗ')",
         "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, DRAFT) VALUES (1, 1, 1, 'Комплект без листов')"}));
    // Created after the archive, so the login and every later dialog of the test go through the
    // scripted service.
    m_ui = std::make_unique<ScriptedInteractionScope>();
}

void TestMainCommands::cleanup() {
    // The reverse of init: the scripted dialogs end before the archive they were driving is
    // dropped.
    m_ui.reset();
    m_fx.reset();
}

// Logs in through the fixture with the given user and password. It returns null when no window
// comes up, and callers check for that with QVERIFY.
std::unique_ptr<TMainForm> TestMainCommands::start(const QString& user, const QString& password) {
    auto form = m_fx.startMainForm(m_ui->service(), {}, {}, user, password);
    if (!form)
        return nullptr;
    // The hooks are replaced only after a successful start. m_ran then holds just the commands the
    // test itself fires, not anything run during startup.
    recordHooks(*form);
    return form;
}

void TestMainCommands::recordHooks(TMainForm& form) {
    // Every hook of the window is overwritten, so no real dialog, file or viewer opens. The test
    // sees only a name and, for three of the hooks, the arguments the window passed.
    TCommandHooks& h = form.Hooks();
    // Builds one recording closure per hook name. The captured name points to a string literal, so
    // it outlives the closure.
    auto record = [this](const char* name) {
        return [this, name] {
            m_ran << QLatin1String(name);
        };
    };
    h.Add = record("Add");
    h.Delete = record("Delete");
    h.SaveChanges = record("SaveChanges");
    h.Search = record("Search");
    h.MoveDocument = record("MoveDocument");
    h.RemoveLink = record("RemoveLink");
    h.AttachLetter = record("AttachLetter");
    h.Employees = record("Employees");
    h.AllDocuments = record("AllDocuments");
    h.ViewSmetFile = record("ViewSmetFile");
    // arg(bkey) fills %1, arg(pkind, pkey) fills %2 and %3, and arg(invnum) fills %4. Note 1 thus
    // records "ShowNoteFolder 12 Р 3 5".
    h.ShowNoteFolder = [this](int bkey, const QString& pkind, const QString& pkey, int invnum) {
        m_ran << QStringLiteral("ShowNoteFolder %1 %2 %3 %4").arg(bkey).arg(pkind, pkey).arg(invnum);
    };
    // The page number is recorded as received, so viewDispatch can tell outgoing letters from
    // protocols by it.
    h.ViewLetterSource = [this](int page) {
        m_ran << QStringLiteral("ViewLetterSource %1").arg(page);
    };
    h.ViewLetterScan = [this](int kind) {
        m_ran << QStringLiteral("ViewLetterScan %1").arg(kind);
    };
}

// ----------------------------------------------------------------------- keys

void TestMainCommands::keys_data() {
    // Each row gives a user, whether the window is put into add mode first, one key sequence, and
    // the expected outcome.
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QKeySequence>("key");
    // Besides a hook name or empty, the outcome may be "details", "saver" or "page". keys checks
    // each of these three through its own visible effect, because none of them goes through a
    // recorded hook.
    QTest::addColumn<QString>("runs"); // the hook or effect expected, empty: nothing
    const QString archop = QStringLiteral("ARCHOP");
    const QString guest = QStringLiteral("GUEST");
    // ARCHOP is the full-rights user and GUEST the restricted one. Rows are paired so that one key
    // is shown working for ARCHOP and doing nothing for GUEST, or working when browsing and doing
    // nothing in add mode.
    QTest::newRow("full: Ins adds") << archop << false << QKeySequence(Qt::Key_Insert) << "Add";
    QTest::newRow("full: Ctrl+F searches")
        << archop << false << QKeySequence(Qt::CTRL | Qt::Key_F) << "Search";
    QTest::newRow("full: F3 shows the details") << archop << false << QKeySequence(Qt::Key_F3) << "details";
    // In add mode only saving answers. The Ctrl plus keypad Enter row expects SaveChanges, while
    // F4 and Ctrl+F, which work when browsing, must leave m_ran empty.
    QTest::newRow("full, editing: keypad Ctrl+Enter saves")
        << archop << true << QKeySequence(Qt::CTRL | Qt::Key_Enter) << "SaveChanges";
    QTest::newRow("full, editing: F4 opens nothing") << archop << true << QKeySequence(Qt::Key_F4) << "";
    QTest::newRow("full, editing: Ctrl+F searches nothing")
        << archop << true << QKeySequence(Qt::CTRL | Qt::Key_F) << "";
    QTest::newRow("full: F4 opens the employees")
        << archop << false << QKeySequence(Qt::Key_F4) << "Employees";
    QTest::newRow("guest: Ins adds nothing") << guest << false << QKeySequence(Qt::Key_Insert) << "";
    QTest::newRow("guest: Ctrl+Del deletes nothing")
        << guest << false << QKeySequence(Qt::CTRL | Qt::Key_Delete) << "";
    QTest::newRow("guest: Ctrl+C moves nothing")
        << guest << false << QKeySequence(Qt::CTRL | Qt::Key_C) << "";
    QTest::newRow("guest: Ctrl+F12 removes no link")
        << guest << false << QKeySequence(Qt::CTRL | Qt::Key_F12) << "";
    QTest::newRow("full: Ctrl+F12 removes the link")
        << archop << false << QKeySequence(Qt::CTRL | Qt::Key_F12) << "RemoveLink";
    QTest::newRow("full: Ctrl+C moves the document")
        << archop << false << QKeySequence(Qt::CTRL | Qt::Key_C) << "MoveDocument";
    // A guest still reaches the screen saver and the page keys, so these two commands do not
    // depend on rights.
    QTest::newRow("guest: F12 starts the screen saver")
        << guest << false << QKeySequence(Qt::Key_F12) << "saver";
    QTest::newRow("guest: Alt+2 changes the page")
        << guest << false << QKeySequence(Qt::ALT | Qt::Key_2) << "page";
}

void TestMainCommands::keys() {
    QFETCH(QString, user);
    QFETCH(bool, editing);
    QFETCH(QKeySequence, key);
    QFETCH(QString, runs);
    // A guest logs in with the core's own guest password, and every other user with the default
    // one.
    auto form = start(user, user == u"GUEST" ? TArchiveCore::GuestPassword : QStringLiteral("fadqeo"));
    QVERIFY(form);
    form->show();
    // Key events go to the active window's focused widget, so the window must be active before any
    // key is sent.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // Add mode is set before the key, so the row shows which shortcuts survive it.
    if (editing)
        form->SetEditMode(emAdd);
    // Focus is put on the notes grid rather than an editor, so the key reaches the window's
    // shortcuts. editorsKeepTheirKeys shows that an editor keeps some keys for itself.
    form->View().NGrid->setFocus();
    // Remembered so the "page" row can prove that Alt+2 moved the notebook and did not just find
    // it on page 1 already.
    const int pageBefore = form->View().Notebook->currentIndex();
    QTest::keySequence(form.get(), key);
    if (runs == u"details") {
        // F3 checks the element details item and writes "Подробно" into status field 2.
        QVERIFY(form->MenuItem(QStringLiteral("Показать детали элементов"))->isChecked());
        QCOMPARE(form->Status(2), QStringLiteral("Подробно"));
    } else if (runs == u"saver") {
        QVERIFY(form->ScreenSaver()->IsRunning());
        // Stopped here so that the running saver does not outlast the test.
        form->ScreenSaver()->Stop();
    } else if (runs == u"page") {
        // Alt+2 selects the notebook's index 1, the second page.
        QCOMPARE(form->View().Notebook->currentIndex(), 1);
        QVERIFY(form->View().Notebook->currentIndex() != pageBefore);
    } else {
        // Any other row needs exactly one recorded hook, or none for an empty expectation. A key
        // that ran two hooks, or ran one it should not, fails here.
        QCOMPARE(m_ran, runs.isEmpty() ? QStringList() : QStringList{runs});
    }
}

void TestMainCommands::noScreenSaverInDebugMode() {
    // The login is prepared with the /DEBUG argument, and the window is then started directly
    // rather than through start.
    m_fx.prepareLogin(m_ui->service(), {QStringLiteral("/DEBUG")});
    TMainForm form;
    // -1 is the value this test expects from Startup after the prepared debug login.
    QCOMPARE(form.Startup(), -1);
    // "Запустить" is the command that starts the saver. In debug mode triggering it must leave the
    // saver stopped.
    form.MenuItem(QStringLiteral("Запустить"))->trigger();
    QVERIFY(!form.ScreenSaver()->IsRunning());
}

// A text editor keeps copy, paste and select-all for itself.
void TestMainCommands::editorsKeepTheirKeys() {
    auto form = start();
    QVERIFY(form);
    form->show();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    // The outgoing letters page is selected so that BnameEdit, the field used here, is on the
    // shown page.
    QVERIFY(form->SelectPage(pgLettersOut));
    QLineEdit* edit = form->View().BnameEdit;
    edit->setFocus();
    // QTRY is used because the focus change may only take effect after pending events are
    // processed.
    QTRY_VERIFY(edit->hasFocus());
    // Ctrl+C is MoveDocument for the window, as keys shows, and Ctrl+A selects all in a line edit.
    for (const QKeySequence& key : {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_A)})
        QTest::keySequence(edit, key);
    // No hook may run: both keys have to stay with the editor.
    QVERIFY2(m_ran.isEmpty(), qPrintable(m_ran.join(u',')));
    // The selection covering the whole text proves that Ctrl+A reached the editor rather than
    // being swallowed.
    QCOMPARE(edit->selectedText(), edit->text());
}

void TestMainCommands::keysBeforeLogin() {
    // Only the core is initialised on the fixture's archive. No login is prepared, so Startup
    // shows the real login dialog to the scripted service.
    TArchiveCore::Instance().Initialize(m_fx.filePath(QStringLiteral("archive")), {});
    TMainForm form;
    // Starts as true, so if the dialog callback never ran, the final check fails.
    bool available = true;
    (*m_ui)->expectDialog([&](QDialog&) {
        // This runs while the login dialog is open, before any user is known, and asks whether the
        // notes command is available yet.
        available = form.Commands().IsAvailable(form.MenuItem(QStringLiteral("Пояснительные записки")));
        // Rejecting the login makes Startup return ExitLoginCancelled.
        return int(QDialog::Rejected);
    });
    QCOMPARE(form.Startup(), int(TMainForm::ExitLoginCancelled));
    QVERIFY(!available);
}

// -------------------------------------------------------------------- toggles

void TestMainCommands::detailToggles() {
    auto form = start();
    QVERIFY(form);
    TMainView& v = form->View();
    // The project details item is a toggle: each trigger flips both its check and the visibility
    // of the project details panel.
    QAction* project = form->MenuItem(QStringLiteral("Показать детали проекта"));
    project->trigger();
    QVERIFY(project->isChecked());
    QVERIFY(!v.DetPanProj->isHidden());
    project->trigger();
    QVERIFY(v.DetPanProj->isHidden());

    // The tool button stays pressed while the details are shown.
    QAction* tool = form->ToolButton(QStringLiteral("Подробно/кратко"));
    // The tool button and the element details menu item share one checked state, and either of
    // them writes status field 2.
    tool->trigger();
    QVERIFY(form->MenuItem(QStringLiteral("Показать детали элементов"))->isChecked());
    QVERIFY(tool->isChecked());
    QCOMPARE(form->Status(2), QStringLiteral("Подробно"));
    // Unchecking through the menu item releases the tool button as well, and status field 2 goes
    // back to "Кратко".
    form->MenuItem(QStringLiteral("Показать детали элементов"))->trigger();
    QVERIFY(!tool->isChecked());
    QCOMPARE(form->Status(2), QStringLiteral("Кратко"));
}

void TestMainCommands::allDocumentsButton() {
    auto form = start();
    QVERIFY(form);
    // The two buttons are opposite each other. While all documents are listed, only the way back
    // to the build is enabled, and after a project change it is the other way round.
    QAction* all = form->ToolButton(QStringLiteral("Весь список док-ов"));
    QAction* back = form->ToolButton(QStringLiteral("Перейти к стройке"));
    QVERIFY(all->isEnabled() && !back->isEnabled());
    // Triggering runs the AllDocuments hook once. It also disables both the button and the
    // matching menu item, so the command cannot be repeated while it is in effect.
    all->trigger();
    QCOMPARE(m_ran, QStringList{"AllDocuments"});
    QVERIFY(!all->isEnabled());
    QVERIFY(!form->MenuItem(QStringLiteral("Список всех документов"))->isEnabled());
    QVERIFY(back->isEnabled());
    // A project change gives the opposite state back.
    QVERIFY(form->DM()->qBuilds()->locate(QStringLiteral("BUILDID"), 2));
    QVERIFY(all->isEnabled() && !back->isEnabled());
}

void TestMainCommands::buildsButton_data() {
    // The page whose all-projects list is shown, and whether the build chooser returns the chosen
    // build or 0.
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("ok");
    QTest::newRow("notes of all projects, OK") << int(pgNotes) << true;
    // The "Enter" row: the chooser still moves the current build but returns 0, so nothing is
    // remembered.
    QTest::newRow("notes of all projects, Enter") << int(pgNotes) << false;
    QTest::newRow("drawings of all projects, OK") << int(pgDrafts) << true;
}

// The builds dialog moves the current build either way; OK also leaves the
// page's list of all documents and remembers the build.
void TestMainCommands::buildsButton() {
    QFETCH(int, page);
    QFETCH(bool, ok);
    auto form = start();
    QVERIFY(form);
    TDM* dm = form->DM();
    TMainView& v = form->View();
    QVERIFY(form->SelectPage(page));
    // The page's all-projects dataset is put under its data source and opened, the way the
    // all-documents command shows it.
    DataSet* all = page == pgNotes ? static_cast<DataSet*>(dm->qNotesAll()) : dm->qDraftsAll();
    (page == pgNotes ? v.DSNote : v.DSDraft)->setDataSet(all);
    all->open();
    // Reset so that a LastBuild of 2 can only come from this click.
    TArchiveCore::Instance().UserSettings().LastBuild = 0;
    // Stands in for the builds dialog. It moves the builds dataset to build 2 itself, which the
    // window sees as a build change, and reports 2 only when ok is set.
    form->Hooks().ChooseBuild = [dm, ok] {
        dm->qBuilds()->locate(QStringLiteral("BUILDID"), 2);
        return ok ? 2 : 0;
    };
    QCoreApplication::processEvents();
    v.BldBtn->click();
    // Build 2 is current in both cases, because the chooser moved it before returning.
    QCOMPARE(dm->qBuilds()->fieldByName(QStringLiteral("BUILDID"))->asInteger(), 2);
    // LastBuild is stored only when the chooser returns a build. After Enter it stays 0.
    QCOMPARE(TArchiveCore::Instance().UserSettings().LastBuild, ok ? 2 : 0);
    // The build's project cascade has put the list back already; OK closes the other for good.
    TrDBGrid* grid = page == pgNotes ? v.NGrid : v.DGrid;
    // In every row the grid is off the all-projects dataset and that dataset is closed, whether or
    // not the chooser returned a build.
    QVERIFY(grid->dataModel()->dataSet() != all);
    QVERIFY(!all->isActive());
}

// -------------------------------------------------------------------- sorting

void TestMainCommands::sorting_data() {
    // A column's field name, and whether clicking its title should re-sort the notes.
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("sorts");
    QTest::newRow("data field") << "NOTE" << true;
    // kod is a calculated field and MARK2 a mark column. Neither comes from the statement, so
    // SortByColumn refuses both.
    QTest::newRow("calculated") << "kod" << false;
    QTest::newRow("mark") << "MARK2" << false;
}

void TestMainCommands::sorting() {
    QFETCH(QString, field);
    QFETCH(bool, sorts);
    auto form = start();
    QVERIFY(form);
    TrDBGrid* grid = form->View().NGrid;
    TRQuery* notes = form->DM()->qNotes();
    // The current note is set to 1 so the check after sorting shows that the current record is
    // kept.
    QVERIFY(notes->locate(QStringLiteral("NOTEID"), 1));
    // Saved so a refused sort can be shown to leave the statement as it was.
    const QString before = notes->sql();
    // SortByColumn reports whether it re-sorted. It must match the row's expectation.
    QVERIFY(SortByColumn(grid, grid->columnOfField(field)) == sorts);
    if (!sorts) {
        QCOMPARE(notes->sql(), before);
        return;
    }
    // The sort is written into the statement's SQL as ORDER BY on the field.
    QVERIFY2(notes->sql().endsWith(QStringLiteral("ORDER BY NOTE")), qPrintable(notes->sql()));
    // After the reopen the dataset is still on note 1, not on the first row.
    QCOMPARE(notes->fieldByName(QStringLiteral("NOTEID"))->asInteger(), 1);
    notes->first();
    // Ascending by NOTE, 'Вторая' comes before 'Первая' because В precedes П in the Cyrillic
    // alphabet.
    QCOMPARE(notes->fieldByName(QStringLiteral("NOTE"))->asString(), QStringLiteral("Вторая"));
    // A second click sorts descending.
    QVERIFY(SortByColumn(grid, grid->columnOfField(field)));
    notes->first();
    // With the order reversed, 'Первая' is now the first row.
    QCOMPARE(notes->fieldByName(QStringLiteral("NOTE"))->asString(), QStringLiteral("Первая"));
    // A dataset being edited is not sorted.
    QVERIFY(SafeEditWithDetails(notes));
    const QString editing = notes->sql();
    // A dataset being edited is refused, and its statement is left untouched.
    QVERIFY(!SortByColumn(grid, grid->columnOfField(field)));
    QCOMPARE(notes->sql(), editing);
    // Cancelled so the dataset is back to browsing when the form closes.
    QVERIFY(SafeCancelWithDetails(notes));
}

void TestMainCommands::sortingLongStatementAndFailure() {
    auto form = start();
    QVERIFY(form);
    TrDBGrid* grid = form->View().NGrid;
    TRQuery* notes = form->DM()->qNotes();
    // Over 255 characters: the whole statement is sorted.
    const QString padding(300, u' ');
    notes->close();
    // The statement already ends in ORDER BY INVNUM. The sort must replace that clause and keep
    // "AND 1 = 1" in front of it.
    notes->setSql(QStringLiteral("SELECT * FROM NOTES WHERE PROJID=:ID") + padding +
                  QStringLiteral("AND 1 = 1 ORDER BY INVNUM"));
    // Project 1 has notes 1 and 2, so every reopen below must give 2 rows.
    notes->paramByName(QStringLiteral("ID")).setValue(1);
    notes->open();
    QVERIFY(SortByColumn(grid, grid->columnOfField(QStringLiteral("NKEY"))));
    // The text after the padding survives and the old ORDER BY is replaced by NKEY, which shows
    // the whole statement was rewritten, not just its first 255 characters.
    QVERIFY(notes->sql().contains(QStringLiteral("AND 1 = 1 ORDER BY NKEY")));
    QCOMPARE(notes->recordCount(), 2);

    // A sorted statement that does not open: the list comes back as it was, with its rows.
    const QString before = notes->sql();
    bool failOnce = true;
    // Throws on the first open after the NOTE sort only. The reopen that restores the previous
    // statement then succeeds.
    notes->beforeOpen = [&failOnce](DataSet&) {
        if (failOnce) {
            failOnce = false;
            throw platform::db::DatabaseError(QStringLiteral("сбой чтения"));
        }
    };
    (*m_ui)->expectError();
    QVERIFY(!SortByColumn(grid, grid->columnOfField(QStringLiteral("NOTE"))));
    // Removed at once, because the hook captures a local variable.
    notes->beforeOpen = nullptr;
    // The error report carries the exception's message as its details.
    QCOMPARE((*m_ui)->last().details, QStringLiteral("сбой чтения"));
    // After the failure the statement is back to the NKEY one and the dataset is open again with
    // both notes.
    QCOMPARE(notes->sql(), before);
    QVERIFY(notes->isActive());
    QCOMPARE(notes->recordCount(), 2);
}

// ------------------------------------------------------------------- viewing

void TestMainCommands::viewDispatch_data() {
    // The page to select, which of the two view commands to trigger, whether the notes grid shows
    // all projects, and the outcome.
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("scan");
    QTest::addColumn<bool>("allNotes");
    QTest::addColumn<QString>("expected"); // a recorded hook, or "message" for "Выберите документ!"
    // Note 1 belongs to project 1 (kind Р, key 3) in build 1 (BKEY 12) and has inventory 5. These
    // give the recorded "12 Р 3 5".
    QTest::newRow("note's folder") << int(pgNotes) << false << false << "ShowNoteFolder 12 Р 3 5";
    // Note 3 of the all-notes list belongs to project 2 (П, 7) of build 2 (BKEY 20), inventory 9.
    // The folder is therefore found from the note's own project, not from the current one.
    QTest::newRow("folder of a note of all notes")
        << int(pgNotes) << false << true << "ShowNoteFolder 20 П 7 9";
    QTest::newRow("estimate's file") << int(pgSmets) << false << false << "ViewSmetFile";
    // Drawing set 1 has no sheets, so there is nothing to view and the window answers with a
    // message instead of a hook.
    QTest::newRow("sheet of a set without sheets") << int(pgDrafts) << false << false << "message";
    // 4, 6 and 7 are the arguments the window passes to these hooks for the rows' pages. They are
    // recorded and compared as received.
    QTest::newRow("outgoing letter") << int(pgLettersOut) << false << false << "ViewLetterSource 4";
    QTest::newRow("protocol") << int(pgProtocols) << false << false << "ViewLetterSource 6";
    QTest::newRow("scan of an incoming letter") << int(pgLettersIn) << true << false << "ViewLetterScan 7";
}

void TestMainCommands::viewDispatch() {
    QFETCH(int, page);
    QFETCH(bool, scan);
    QFETCH(bool, allNotes);
    QFETCH(QString, expected);
    auto form = start();
    QVERIFY(form);
    TDM* dm = form->DM();
    QVERIFY(form->SelectPage(page));
    // Puts the all-notes list under the notes data source as the all-documents command does, and
    // moves to note 3 of the other project.
    if (allNotes) {
        form->View().DSNote->setDataSet(dm->qNotesAll());
        dm->qNotesAll()->open();
        QVERIFY(dm->qNotesAll()->locate(QStringLiteral("NOTEID"), 3));
    } else if (page == pgNotes) {
        // The other notes rows view note 1 of the current project.
        QVERIFY(dm->qNotes()->locate(QStringLiteral("NOTEID"), 1));
    }
    if (expected == u"message")
        (*m_ui)->expectMessage();
    // One of two menu items is chosen by the scan flag. The source item's title is passed with its
    // trailing space.
    form->MenuItem(scan ? QStringLiteral("Просмотр сканированного документа")
                        : QStringLiteral("Просмотр исходного документа "))
        ->trigger();
    if (expected == u"message") {
        QCOMPARE((*m_ui)->last().text, QStringLiteral("Выберите документ!"));
        // When the message is shown, no viewing hook may have run.
        QVERIFY(m_ran.isEmpty());
    } else {
        QCOMPARE(m_ran, QStringList{expected});
    }
}

void TestMainCommands::helpFile() {
    auto form = start();
    QVERIFY(form);
    (*m_ui)->expectOpenPath(false).expectMessage();
    form->MenuItem(QStringLiteral("Помощь"))->trigger();
    const auto& calls = (*m_ui)->calls();
    // The second-to-last call is the attempt to open the help file next to the executable. The
    // last is the message that names the file.
    QCOMPARE(calls.at(calls.size() - 2).path,
             TArchiveCore::Instance().ExePath() + QStringLiteral("ArchiveHelp.hlp"));
    QVERIFY(calls.last().text.contains(QStringLiteral("ArchiveHelp.hlp")));
}

ARCHIVE_TEST_MAIN(TestMainCommands)
#include "tst_maincommands.moc"
