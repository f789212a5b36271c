// The main window on a real archive: its pages and what each sets up and
// reloads, the refusal of a page change while a record is edited, the
// cascades from build to project to the page's list, entering and leaving
// the editing of a record, the status bar, the column widths of the letters,
// the file marks, and the layout kept between runs.

#include "ArchiveFixture.h"
#include "ScriptedInteraction.h"
#include "TestMain.h"

#include "app/RegistrySettings.h"
#include "data/DataMod.h"
#include "db/RTables.h"
#include "ui/controls/RGrids.h"
#include "ui/main/Cascades.h"
#include "ui/main/DocumentPanels.h"
#include "ui/main/LetterPanels.h"
#include "ui/main/LogPage.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainForm.h"
#include "ui/main/MainLayout.h"
#include "ui/main/Notebook.h"
#include "ui/main/PageSetup.h"
#include "ui/main/PrikazPanel.h"
#include "ui/main/ProjectPanel.h"
#include "ui/main/StatusTexts.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTabBar>
#include <QTest>
#include <QToolBar>

using platform::db::DataSet;
using platform::db::DataSetState;
using platform::db::Query;

namespace {

// The window's "today" in these tests: letters of 2026 are this year's.
const QDate kToday(2026, 6, 15);

// Returns -1 for a null or closed dataset, so a test can tell "closed" from "open but empty" (0).
// recordCount is reached through a non-const pointer, hence the const_cast.
int countOf(const DataSet* ds) {
    return ds && ds->isActive() ? const_cast<DataSet*>(ds)->recordCount() : -1;
}

} // namespace

// Each slot runs on a fresh archive filled by fillArchive. Most of them log in through start,
// which fixes the window's date at kToday so that the year of the letter lists is known.
class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void pages_data();
    void pages();
    void pageChangeRefusedWhileInserting();

    void buildMoveReloadsOnce();
    void projectCascade();
    void drawingSetWithoutKeyLeavesSheetsClosed();
    void listsOfAllReturnOnProjectChange();
    void changedIncomingLetterKeepsItsNumber();

    void editModeEnablesCommands();
    void failedSaveKeepsTheRecordAndTheMode();
    void locateDocument_data();
    void locateDocument();
    void closingWhileAddingAsks();

    void statusBar();
    void letterColumnsFitThePage_data();
    void letterColumnsFitThePage();
    void letterMarkOnlyWithFile();

    void layoutRoundTrip();
    void gridLayoutComesBackOnFirstVisit();
    void unvisitedPageKeepsItsStoredLayout();
    void debugModeAddsLogAndOrders();

private:
    std::unique_ptr<TMainForm> start(bool debug = false);
    void fillArchive();

    // Recreated in init and dropped in cleanup, so no slot sees rows, constraints or layout
    // another slot wrote.
    ArchiveFixture m_fx;
    // Scripted dialogs, which lets buildMoveReloadsOnce assert that the login was the only dialog.
    std::unique_ptr<ScriptedInteractionScope> m_ui;
};

void TestMainWindow::init() {
    // The archive is filled before the scripted service exists. No dialog can appear while the
    // rows are inserted.
    QVERIFY(m_fx.create());
    fillArchive();
    m_ui = std::make_unique<ScriptedInteractionScope>();
}

void TestMainWindow::cleanup() {
    // Dropped in the reverse order of init.
    m_ui.reset();
    m_fx.reset();
}

// Two builds, the second without projects; two projects of the first (the
// second an old one); notes, an estimate, a drawing set with two sheets, a
// position with two drawings, letters of this year and the last, protocols.
void TestMainWindow::fillArchive() {
    // Two of the three outgoing letters and one of the two incoming letters fall in 2026, which
    // kToday makes the current year. Letter 1 is the only one with a file mark ('+'), and the
    // protocols are inserted with inventory 2 before 1.
    for (const char* sql :
         {"INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 12, 'Стройка 12')",
          "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (2, 20, 'Пустая стройка')",
          "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) VALUES (1, 1, '3', 'Р', "
          "'Корпус', 'F')",
          "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) VALUES (2, 1, '4', 'П', "
          "'Склад', 'T')",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE) VALUES (1, 1, 1, 'Записка 1')",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE) VALUES (2, 1, 2, 'Записка 2')",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NOTE) VALUES (3, 2, 3, 'Записка склада')",
          "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, SNOMER, SMETA) VALUES (1, 1, 1, '5', 'Смета')",
          "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, SNOMER, SMETA) VALUES (2, 2, 2, '6', 'Смета склада')",
          "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, DRAFT, MARKA) VALUES (1, 1, 1, 'Комплект', 'АР')",
          "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, DRAFT, MARKA) VALUES (2, 2, 2, 'Комплект склада', "
          "'КЖ')",
          "INSERT INTO LISTS (LISTID, DRAFTID, LKEY, NAME) VALUES (1, 1, '1', 'Лист 1')",
          "INSERT INTO LISTS (LISTID, DRAFTID, LKEY, NAME, MARK_TIF) VALUES (2, 1, '2', 'Лист 2', 'Ц')",
          "INSERT INTO D2POSIT (POSITID, PROJID, INVNUM, NAZNACH, POSIT, NAME) VALUES (1, 1, 1, 'ОВ', '1', "
          "'Бак')",
          "INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, NUM, OBOZN1, NAME) VALUES (1, 1, 1, 'А', 'Чертеж 1')",
          "INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, NUM, OBOZN1, NAME) VALUES (2, 1, 2, 'Б', 'Чертеж 2')",
          "INSERT INTO LETTERISH (LETID, BUILDID, INVNUM, DATA, NAME, W_FILE) VALUES (1, 1, 1, '2026-02-01', "
          "'С файлом', '+')",
          "INSERT INTO LETTERISH (LETID, BUILDID, INVNUM, DATA, NAME) VALUES (2, 1, 2, '2026-03-01', 'Без "
          "файла')",
          "INSERT INTO LETTERISH (LETID, BUILDID, INVNUM, DATA, NAME) VALUES (3, 1, 1, '2025-05-01', "
          "'Прошлый год')",
          "INSERT INTO LETTERVH (LETVHID, BUILDID, INVNUM, DATE_RECIVE, CONTENTS_VH) VALUES (1, 1, 7, "
          "'2026-04-01', 'Входящее')",
          "INSERT INTO LETTERVH (LETVHID, BUILDID, INVNUM, DATE_RECIVE, CONTENTS_VH) VALUES (2, 1, 3, "
          "'2025-04-01', 'Старое')",
          "INSERT INTO PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS, INVNUM) VALUES (1, 1, '2026-01-10', '1', "
          "'Второй', 2)",
          "INSERT INTO PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS, INVNUM) VALUES (2, 1, '2026-01-11', '2', "
          "'Первый', 1)",
          "INSERT INTO PRIKAZ (ID, NUM, DATE_CREATE, NAME) VALUES (1, 1, '2026-01-12', 'Приказ')"})
        m_fx.archive().exec(QString::fromUtf8(sql));
}

std::unique_ptr<TMainForm> TestMainWindow::start(bool debug) {
    // Debug runs get the -debug argument. The setup callback replaces the form's Today with
    // kToday, so the letter lists use 2026.
    return m_fx.startMainForm(m_ui->service(), debug ? QStringList{QStringLiteral("-debug")} : QStringList(),
                              [](TMainForm& f) {
                                  f.Today = [] {
                                      return kToday;
                                  };
                              });
}

// ---------------------------------------------------------------------- pages

void TestMainWindow::pages_data() {
    // Page index, expected document kind, the grid's object name, the object name of the dataset
    // shown by that grid, its row count, and the five enabled states listed below.
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("grid");
    QTest::addColumn<QString>("dataSet");
    QTest::addColumn<int>("rows");
    // Enabled: view source, view scan, the letter commands, the presence check,
    // "Список всех документов".
    QTest::addColumn<QList<bool>>("enabled");
    // Project 1 of build 1 is current at start. It has 2 notes, 1 estimate, 1 drawing set and 1
    // position, and build 1 has 2 of this year's outgoing letters, 1 incoming letter and 2
    // protocols.
    QTest::newRow("notes") << 0 << int(ekNote) << "NGrid"
                           << "qNotes" << 2 << QList<bool>{true, true, false, true, true};
    QTest::newRow("estimates") << 1 << int(ekSmeta) << "SGrid"
                               << "qSmets" << 1 << QList<bool>{true, false, false, false, true};
    QTest::newRow("drawings") << 2 << int(ekDraft) << "DGrid"
                              << "qDrafts" << 1 << QList<bool>{true, true, false, false, true};
    QTest::newRow("equipment") << 3 << int(ekPosition) << "PosGrid"
                               << "qPos" << 1 << QList<bool>{true, true, false, false, false};
    QTest::newRow("outgoing") << 4 << int(ekLetterOut) << "LetIshGrid"
                              << "qLetterOutByBuild" << 2 << QList<bool>{true, false, true, false, true};
    QTest::newRow("incoming") << 5 << int(ekLetterIn) << "LetVhGrid"
                              << "qLetterIn" << 1 << QList<bool>{false, true, false, false, true};
    QTest::newRow("protocols") << 6 << int(ekProtocol) << "GridProt"
                               << "QProtocols" << 2 << QList<bool>{false, true, false, false, true};
}

void TestMainWindow::pages() {
    QFETCH(int, page);
    QFETCH(int, kind);
    QFETCH(QString, grid);
    QFETCH(QString, dataSet);
    QFETCH(int, rows);
    QFETCH(QList<bool>, enabled);
    auto form = start();
    QVERIFY(form);
    QVERIFY(form->SelectPage(page));
    QCOMPARE(form->CurrentKind(), kind);
    // The grid is looked up by object name, so the row's string must match the widget's name
    // exactly.
    auto* g = form->findChild<TrDBGrid*>(grid);
    QVERIFY(g);
    DataSet* ds = g->dataModel()->dataSet();
    QVERIFY(ds);
    // The dataset behind the grid is identified by object name. For outgoing letters this is the
    // by-build list, not the all-builds one.
    QCOMPARE(ds->objectName(), dataSet);
    QCOMPARE(countOf(ds), rows);
    QCOMPARE(form->ToolButton(QStringLiteral("Просмотр исходного документа"))->isEnabled(), enabled[0]);
    QCOMPARE(form->ToolButton(QStringLiteral("Просмотр сканированного документа"))->isEnabled(), enabled[1]);
    // The letter commands have a menu item and a tool button. Both use flag index 2 and must
    // agree.
    QCOMPARE(form->MenuItem(QStringLiteral("Сформировать письмо\tCtrl+F"))->isEnabled(), enabled[2]);
    QCOMPARE(form->ToolButton(QStringLiteral("Прикрепить существующее письмо"))->isEnabled(), enabled[2]);
    QCOMPARE(form->ToolButton(QStringLiteral("Проверка наличия док-ов ПЗ"))->isEnabled(), enabled[3]);
    QCOMPARE(form->MenuItem(QStringLiteral("Список всех документов"))->isEnabled(), enabled[4]);
    // "Перейти к стройке" is enabled only while all documents are listed, so it is disabled on
    // every page here.
    QVERIFY(!form->MenuItem(QStringLiteral("Перейти к стройке"))->isEnabled());
    if (page == pgLettersOut || page == pgLettersIn) {
        // This year's letters of the current build, the year's bounds as dates.
        auto* letters = static_cast<Query*>(ds);
        // The letter lists are bound to build 1 and to the first and last day of kToday's year.
        QCOMPARE(letters->paramByName(QStringLiteral("ID")).asInteger(), 1);
        QCOMPARE(letters->paramByName(QStringLiteral("Data1")).value(), QVariant(QDate(2026, 1, 1)));
        QCOMPARE(letters->paramByName(QStringLiteral("Data2")).value(), QVariant(QDate(2026, 12, 31)));
    }
    if (page == pgProtocols) {
        // In their order, whatever order the statement had before.
        ds->first();
        QCOMPARE(ds->fieldByName(QStringLiteral("invnum"))->asInteger(), 1);
    }
    // Back on page 0 the notes are those of the current project again.
    QVERIFY(form->SelectPage(pgNotes));
    QCOMPARE(form->CurrentKind(), int(ekNote));
    QCOMPARE(countOf(form->DM()->qNotes()), 2);
}

void TestMainWindow::pageChangeRefusedWhileInserting() {
    auto form = start();
    QVERIFY(form);
    form->show();
    // The window must be exposed because the page change is tried with real mouse and key events
    // on the tab bar.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    TMainView& v = form->View();
    form->SetEditMode(emAdd);
    // Inserts a new note and starts editing it in the notes panel, so that the window holds an
    // unsaved record.
    QVERIFY(form->BeginInsert(form->DM()->qNotes(), v.PanelNotes, v.PanelNotes->FirstEditor()));
    form->DM()->qNotes()->fieldByName(QStringLiteral("NOTE"))->setValue(QStringLiteral("Новая записка"));

    QTabBar* tabs = v.Notebook->tabBar();
    // Three ways of changing page are tried: a click on the estimates tab, Ctrl+Tab, and
    // SelectPage. Each of them must be refused.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(pgSmets).center());
    QTest::keyClick(v.Notebook, Qt::Key_Tab, Qt::ControlModifier);
    QVERIFY(!form->SelectPage(pgDrafts));
    QCOMPARE(v.Notebook->currentIndex(), int(pgNotes));
    // The refusal keeps the insert going, together with its typed value, rather than cancelling
    // it.
    QCOMPARE(form->DM()->qNotes()->state(), DataSetState::Insert);
    QCOMPARE(form->DM()->qNotes()->fieldByName(QStringLiteral("NOTE"))->asString(),
             QStringLiteral("Новая записка"));
    QCOMPARE(form->CurrentKind(), int(ekNote));

    // Browsing again, the page changes.
    form->LeaveEdit(form->DM()->qNotes(), v.PanelNotes, v.NGrid);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(pgSmets).center());
    QCOMPARE(v.Notebook->currentIndex(), int(pgSmets));
    QCOMPARE(form->CurrentKind(), int(ekSmeta));
}

// ------------------------------------------------------------------- cascades

void TestMainWindow::buildMoveReloadsOnce() {
    auto form = start();
    QVERIFY(form);
    TDM* dm = form->DM();
    int projectOpens = 0;
    int noteOpens = 0;
    // The open counters show that one build move reloads each dependent list exactly once, not
    // once per cascade step.
    dm->qProjects()->afterOpen = [&](DataSet&) {
        ++projectOpens;
    };
    dm->qNotes()->afterOpen = [&](DataSet&) {
        ++noteOpens;
    };
    // Counted from here, so that the runs made during startup are excluded.
    const int projectRuns = form->Cascades().ProjectRuns();

    // To the build without projects: empty lists, no error.
    QVERIFY(dm->qBuilds()->locate(QStringLiteral("BUILDID"), 2));
    QCOMPARE(projectOpens, 1);
    QCOMPARE(noteOpens, 1);
    QCOMPARE(form->Cascades().ProjectRuns(), projectRuns + 1);
    QCOMPARE(countOf(dm->qProjects()), 0);
    QCOMPARE(countOf(dm->qNotes()), 0);
    // With no current project the notes are opened with ID 0 instead of keeping the previous
    // project's ID.
    QCOMPARE(dm->qNotes()->paramByName(QStringLiteral("ID")).asInteger(), 0);
    QVERIFY(form->MenuItem(QStringLiteral("Список всех документов"))->isEnabled());

    QCoreApplication::processEvents();
    QVERIFY(dm->qBuilds()->locate(QStringLiteral("BUILDID"), 1));
    QCOMPARE(projectOpens, 2);
    QCOMPARE(noteOpens, 2);
    QCOMPARE(countOf(dm->qNotes()), 2);
    // Only the login dialog was used, so the move to an empty build raised no error report.
    QVERIFY((*m_ui)->calls().size() == 1); // the login only
}

void TestMainWindow::projectCascade() {
    auto form = start();
    QVERIFY(form);
    TDM* dm = form->DM();
    // The old-project box follows ISOLD of the current project: 'T' for project 2, 'F' for project
    // 1.
    QCheckBox* old = form->View().DetPanProj->OldProject;
    QVERIFY(!old->isChecked());
    QVERIFY(dm->qProjects()->locate(QStringLiteral("PROJID"), 2));
    QVERIFY(old->isChecked());
    // Project 2 has only note 3.
    QCOMPARE(countOf(dm->qNotes()), 1);

    // A field edited in the project is no record change.
    int noteOpens = 0;
    dm->qNotes()->afterOpen = [&](DataSet&) {
        ++noteOpens;
    };
    QVERIFY(SafeEditWithDetails(dm->qProjects()));
    dm->qProjects()->fieldByName(QStringLiteral("PNAME"))->setValue(QStringLiteral("Склад 2"));
    QCOMPARE(noteOpens, 0);
    QVERIFY(SafeCancelWithDetails(dm->qProjects()));

    // On the positions page, project 1 shows its single position, and the position's 2 drawings
    // are loaded as well.
    QVERIFY(form->SelectPage(pgPositions));
    QVERIFY(dm->qProjects()->locate(QStringLiteral("PROJID"), 1));
    QCOMPARE(countOf(dm->qPos()), 1);
    QCOMPARE(countOf(dm->qDraft2()), 2);
    QVERIFY(!old->isChecked());
}

void TestMainWindow::drawingSetWithoutKeyLeavesSheetsClosed() {
    auto form = start();
    QVERIFY(form);
    QVERIFY(form->SelectPage(pgDrafts));
    // The sheets of the current drawing set. Set 1 has 2.
    Query* sheets = form->View().qListsOfDraft.get();
    QCOMPARE(countOf(sheets), 2);
    // A new drawing set has no key yet, so its sheets are closed rather than left showing set 1.
    QVERIFY(SafeInsert(form->DM()->qDrafts()));
    QVERIFY(!sheets->isActive());
    // Cancelling the insert returns to set 1, and its 2 sheets open again.
    QVERIFY(SafeCancelWithDetails(form->DM()->qDrafts()));
    QCOMPARE(countOf(sheets), 2);
}

void TestMainWindow::listsOfAllReturnOnProjectChange() {
    auto form = start();
    QVERIFY(form);
    TDM* dm = form->DM();
    TMainView& v = form->View();
    // The notes grid shows the notes of all projects (as "Список всех документов" sets it).
    v.DSNote->setDataSet(dm->qNotesAll());
    dm->qNotesAll()->open();
    form->UpdateAllDocsCommands(true);
    // A project change drops the all-notes list: the grid goes back to qNotes, qNotesAll is
    // closed, and project 2's single note is shown.
    QVERIFY(dm->qProjects()->locate(QStringLiteral("PROJID"), 2));
    QCOMPARE(v.NGrid->dataModel()->dataSet(), dm->qNotes());
    QVERIFY(!dm->qNotesAll()->isActive());
    QCOMPARE(countOf(dm->qNotes()), 1);
    QVERIFY(form->MenuItem(QStringLiteral("Список всех документов"))->isEnabled());

    // An outgoing letters' list of all builds goes back to the build's at the next project change.
    QVERIFY(form->SelectPage(pgLettersOut));
    Query* all = dm->qLetterOutAll();
    // A date range from 2020 to 2030 takes in all three outgoing letters, including the 2025 one,
    // so the all-builds list has 3 rows.
    all->paramByName(QStringLiteral("Data1")).setValue(QDate(2020, 1, 1));
    all->paramByName(QStringLiteral("Data2")).setValue(QDate(2030, 1, 1));
    v.DSLetIsh->setDataSet(all);
    all->open();
    QCOMPARE(countOf(all), 3);
    // The next project change puts the by-build list back with its 2 letters of 2026 and clears
    // the state flag for returning to the build list.
    QVERIFY(dm->qProjects()->locate(QStringLiteral("PROJID"), 1));
    QCOMPARE(v.LetIshGrid->dataModel()->dataSet(), v.qLetterOutByBuild.get());
    QCOMPARE(countOf(v.qLetterOutByBuild.get()), 2);
    QVERIFY(!form->State().BackToBuildList);
}

// A letter being changed moves to the build chosen for it and keeps the
// number it was registered with.
void TestMainWindow::changedIncomingLetterKeepsItsNumber() {
    auto form = start();
    QVERIFY(form);
    TDM* dm = form->DM();
    TMainView& v = form->View();
    QVERIFY(form->SelectPage(pgLettersIn));
    Query* letters = dm->qLetterIn();
    // Opens letter 1 (inventory 7) for changing, which sets the window's mode to emChange.
    QVERIFY(form->BeginEdit(letters, v.PanelVH, v.LetVhGrid));
    QCOMPARE(form->EditMode(), emChange);
    // Moving to build 2 while the letter is edited does not leave the edit. It copies build 2's ID
    // and its BKEY 20 into the letter and keeps inventory 7.
    QVERIFY(dm->qBuilds()->locate(QStringLiteral("BUILDID"), 2));
    QCOMPARE(letters->state(), DataSetState::Edit);
    QCOMPARE(letters->fieldByName(QStringLiteral("INVNUM"))->asInteger(), 7);
    QCOMPARE(letters->fieldByName(QStringLiteral("BUILDID"))->asInteger(), 2);
    QCOMPARE(letters->fieldByName(QStringLiteral("SHIFRNOM_VH"))->asInteger(), 20);
    // Posting stores the record, and the archive then holds inventory 7 under build 2.
    QVERIFY(form->PostAndLeave(letters, v.PanelVH, QStringLiteral("LETVHID"), v.LetVhGrid));
    QCOMPARE(m_fx.archive().scalar("SELECT INVNUM || '/' || BUILDID FROM LETTERVH WHERE LETVHID = 1"),
             QStringLiteral("7/2"));
}

// -------------------------------------------------------------------- editing

void TestMainWindow::editModeEnablesCommands() {
    auto form = start();
    QVERIFY(form);
    TMainView& v = form->View();
    // In add mode the record commands and three menus are disabled, and only saving and cancelling
    // remain.
    form->SetEditMode(emAdd);
    for (const char* item : {"Добавить", "Изменить", "Удалить"})
        QVERIFY2(!form->MenuItem(QString::fromUtf8(item))->isEnabled(), item);
    QVERIFY(form->MenuItem(QStringLiteral("Сохранить изменения"))->isEnabled());
    QVERIFY(form->MenuItem(QStringLiteral("Отменить изменения"))->isEnabled());
    for (const char* menu : {"Отчеты", "Справочники", "Сервис"})
        QVERIFY2(!form->Menu(QString::fromUtf8(menu))->isEnabled(), menu);
    // The panel's save button is shown only while editing.
    QVERIFY(!v.PanelNotes->SaveButton()->isHidden());

    form->SetEditMode(emBrowse);
    QVERIFY(form->MenuItem(QStringLiteral("Добавить"))->isEnabled());
    QVERIFY(!form->MenuItem(QStringLiteral("Сохранить изменения"))->isEnabled());
    QVERIFY(form->Menu(QStringLiteral("Сервис"))->isEnabled());
    QVERIFY(v.PanelNotes->SaveButton()->isHidden());
    // Status field 1 reads "Просмотр" when browsing.
    QCOMPARE(form->Status(1), QStringLiteral("Просмотр"));

    // Changing locks the masters and the list; leaving gives them back.
    QVERIFY(form->BeginEdit(form->DM()->qNotes(), v.PanelNotes, v.NGrid));
    QVERIFY(!v.PanelBuild->isEnabled());
    QVERIFY(!v.PanelProjMain->isEnabled());
    QVERIFY(!v.NGrid->isEnabled());
    QVERIFY(v.PanelNotes->isEnabled());
    QCOMPARE(form->DM()->qNotes()->state(), DataSetState::Edit);
    // LeaveEdit returns each of these, puts the dataset back to browsing and the window back to
    // emBrowse.
    form->LeaveEdit(form->DM()->qNotes(), v.PanelNotes, v.NGrid);
    QVERIFY(v.PanelBuild->isEnabled() && v.PanelProjMain->isEnabled() && v.NGrid->isEnabled());
    QVERIFY(!v.PanelNotes->isEnabled());
    QCOMPARE(form->DM()->qNotes()->state(), DataSetState::Browse);
    QCOMPARE(form->EditMode(), emBrowse);
}

void TestMainWindow::failedSaveKeepsTheRecordAndTheMode() {
    // The CHECK constraint makes the database reject a negative page count when the note is
    // posted.
    m_fx.archive().exec(QStringLiteral("ALTER TABLE NOTES ADD CONSTRAINT CHK_PAGES CHECK (PAGESCOUNT >= 0)"));
    auto form = start();
    QVERIFY(form);
    TMainView& v = form->View();
    TRQuery* notes = form->DM()->qNotes();
    form->SetEditMode(emAdd);
    QVERIFY(form->BeginInsert(notes, v.PanelNotes, v.PanelNotes->FirstEditor()));
    notes->fieldByName(QStringLiteral("NOTE"))->setValue(QStringLiteral("Не потерять"));
    notes->fieldByName(QStringLiteral("PAGESCOUNT"))->setValue(-1);

    (*m_ui)->expectError();
    // PostAndLeave returns false, and the scripted error report carries the caption, the text and
    // the database's message naming the constraint.
    QVERIFY(!form->PostAndLeave(notes, v.PanelNotes, QStringLiteral("NOTEID"), v.NGrid));
    QCOMPARE((*m_ui)->last().caption, QStringLiteral("Archive"));
    QCOMPARE((*m_ui)->last().text, QStringLiteral("Ошибка при сохранении"));
    QVERIFY2((*m_ui)->last().details.contains(QStringLiteral("CHK_PAGES")),
             qPrintable((*m_ui)->last().details));
    // Nothing is lost on failure: the record is still being inserted with its values, the mode
    // stays emAdd and the panel stays enabled.
    QCOMPARE(notes->state(), DataSetState::Insert);
    QCOMPARE(notes->fieldByName(QStringLiteral("NOTE"))->asString(), QStringLiteral("Не потерять"));
    QCOMPARE(form->EditMode(), emAdd);
    QVERIFY(v.PanelNotes->isEnabled());

    // Corrected, it saves and the window browses again on the new note.
    notes->fieldByName(QStringLiteral("PAGESCOUNT"))->setValue(12);
    QVERIFY(form->PostAndLeave(notes, v.PanelNotes, QStringLiteral("NOTEID"), v.NGrid));
    QCOMPARE(form->EditMode(), emBrowse);
    QCOMPARE(notes->fieldByName(QStringLiteral("NOTE"))->asString(), QStringLiteral("Не потерять"));
    QCOMPARE(m_fx.archive().scalar("SELECT COUNT(*) FROM NOTES"), QStringLiteral("4"));
}

void TestMainWindow::locateDocument_data() {
    // Each row gives a page, a query returning one document's ID and project, the key field, and
    // the ID expected as current.
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("id");
    // Every chosen document belongs to project 2 of build 1, away from the starting project 1.
    QTest::newRow("note") << int(pgNotes) << "SELECT NOTEID, PROJID FROM NOTES WHERE NOTEID = 3"
                          << "NOTEID" << 3;
    QTest::newRow("estimate") << int(pgSmets) << "SELECT SMETID, PROJID FROM SMETS2 WHERE SMETID = 2"
                              << "SMETID" << 2;
    QTest::newRow("drawing set") << int(pgDrafts) << "SELECT DRAFTID, PROJID FROM DRAFTS WHERE DRAFTID = 2"
                                 << "DRAFTID" << 2;
}

void TestMainWindow::locateDocument() {
    QFETCH(int, page);
    QFETCH(QString, list);
    QFETCH(QString, key);
    QFETCH(int, id);
    auto form = start();
    QVERIFY(form);
    TDM* dm = form->DM();
    QVERIFY(form->SelectPage(page));
    // Starting from build 2, which has no projects, LocateDocument has to move both the build and
    // the project to reach the document.
    QVERIFY(dm->qBuilds()->locate(QStringLiteral("BUILDID"), 2));
    // Opens the row's query on the archive. Its current row is the document to locate.
    auto chosen = dm->NewArchiveQuery(list);
    chosen->open();
    form->LocateDocument(chosen.get());
    // The window ends on build 1 and project 2, with the page's grid on the chosen document.
    QCOMPARE(dm->qBuilds()->fieldByName(QStringLiteral("BUILDID"))->asInteger(), 1);
    QCOMPARE(dm->qProjects()->fieldByName(QStringLiteral("PROJID"))->asInteger(), 2);
    DataSet* documents = form->GridOfKind(form->CurrentKind())->dataModel()->dataSet();
    QCOMPARE(documents->fieldByName(key)->asInteger(), id);
}

void TestMainWindow::closingWhileAddingAsks() {
    auto form = start();
    QVERIFY(form);
    form->show();
    TMainView& v = form->View();
    form->SetEditMode(emAdd);
    // Leaves an unsaved insert with a value typed in, so closing has something to lose.
    QVERIFY(form->BeginInsert(form->DM()->qNotes(), v.PanelNotes, v.PanelNotes->FirstEditor()));
    form->DM()->qNotes()->fieldByName(QStringLiteral("NOTE"))->setValue(QStringLiteral("Черновик"));
    (*m_ui)->expectConfirm(false);
    // Declining the confirmation keeps the window open and the insert untouched.
    QVERIFY(!form->close());
    QCOMPARE((*m_ui)->last().text, QStringLiteral("Изменения не сохранены. Выйти из программы?"));
    QCOMPARE(form->DM()->qNotes()->state(), DataSetState::Insert);
    (*m_ui)->expectConfirm(true);
    // Accepting closes the window and drops the insert. The archive keeps its 3 notes.
    QVERIFY(form->close());
    QCOMPARE(form->DM()->qNotes()->state(), DataSetState::Browse);
    QCOMPARE(m_fx.archive().scalar("SELECT COUNT(*) FROM NOTES"), QStringLiteral("3"));
}

// ----------------------------------------------------------------- status bar

void TestMainWindow::statusBar() {
    // Seven days from a Sunday: the names, each 12 characters.
    const QDate sunday(2026, 6, 14);
    QCOMPARE(sunday.dayOfWeek(), 7);
    const QStringList expected = {QStringLiteral(" воскресенье"), QStringLiteral(" понедельник"),
                                  QStringLiteral(" вторник    "), QStringLiteral(" среда      "),
                                  QStringLiteral(" четверг    "), QStringLiteral(" пятница    "),
                                  QStringLiteral(" суббота    ")};
    // Each of the seven days from Sunday is mapped to its name padded to 12 characters.
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(WeekdayText(sunday.addDays(i)), expected[i]);
        QCOMPARE(WeekdayText(sunday.addDays(i)).size(), 12);
    }
    auto form = start();
    QVERIFY(form);
    // Replaced after start, so the status bar shows the Sunday rather than kToday.
    form->Today = [sunday] {
        return sunday;
    };
    form->show();
    // Status field 4 is the short local date, seven spaces, then the weekday text.
    QCOMPARE(form->Status(4),
             QLocale().toString(sunday, QLocale::ShortFormat) + QString(7, u' ') + expected[0]);
    QCOMPARE(form->Status(1), QStringLiteral("Просмотр"));
    QCOMPARE(form->Status(2), QStringLiteral("Кратко"));
    // The focused area names itself.
    form->View().PrjGrid->setFocus();
    QTRY_COMPARE(form->Status(0), QStringLiteral("Проекты"));
    QCOMPARE(form->CurrentKind(), int(ekProject));
}

void TestMainWindow::letterColumnsFitThePage_data() {
    QTest::addColumn<int>("width");
    // A narrow and a wide window, so the column widths are checked under both conditions.
    QTest::newRow("narrow") << 530;
    QTest::newRow("wide") << 1600;
}

void TestMainWindow::letterColumnsFitThePage() {
    QFETCH(int, width);
    auto form = start();
    QVERIFY(form);
    // Sized before it is shown, so the grid is laid out at this width.
    form->resize(width, 700);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->SelectPage(pgLettersIn));
    QCoreApplication::processEvents();
    TrDBGrid* grid = form->View().LetVhGrid;
    // The widths are derived from the width of the grid's parent, not from the window's.
    const int available = grid->parentWidget()->width();
    // Makes sure the parent really received at least half of the window's width before the widths
    // are compared.
    QVERIFY(available > width / 2);
    // Columns 0, 2, 6 and 9 must each equal FitColumnWidth of that width with the values given for
    // that column, at both window widths.
    QCOMPARE(grid->columnWidth(0), FitColumnWidth(available, 20, 50, 0.03));
    QCOMPARE(grid->columnWidth(2), FitColumnWidth(available, 10, 30, 0.02));
    QCOMPARE(grid->columnWidth(6), FitColumnWidth(available, 150, 500, 0.3));
    QCOMPARE(grid->columnWidth(9), FitColumnWidth(available, 50, 200, 0.1));
}

void TestMainWindow::letterMarkOnlyWithFile() {
    auto form = start();
    QVERIFY(form);
    form->resize(1200, 800);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QVERIFY(form->SelectPage(pgLettersOut));
    TrDBGrid* grid = form->View().LetIshGrid;
    QCoreApplication::processEvents();
    const int markColumn = 2;
    // Column 2, titled "#", shows the file mark.
    QCOMPARE(grid->column(markColumn).title, QStringLiteral("#"));
    const QImage image = grid->viewport()->grab().toImage();
    // Counts the pixels inside the cell's border that differ from the cell's bottom-right pixel,
    // which is taken as its background.
    auto inked = [&](int row) {
        const QRect cell = grid->visualRect(grid->dataModel()->index(row, markColumn));
        const QColor background = image.pixelColor(cell.right() - 1, cell.bottom() - 1);
        int count = 0;
        for (int y = cell.top() + 1; y < cell.bottom(); ++y)
            for (int x = cell.left() + 1; x < cell.right(); ++x)
                count += image.pixelColor(x, y) != background;
        return count;
    };
    // Letter 1 has its file; letter 2 has none. Compare with the current row out of the way.
    QVERIFY(inked(0) > 0);
    QCOMPARE(inked(1), 0);
}

// --------------------------------------------------------------------- layout

void TestMainWindow::layoutRoundTrip() {
    {
        auto form = start();
        QVERIFY(form);
        form->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        TMainView& v = form->View();
        QVERIFY(form->SelectPage(pgDrafts));
        QCoreApplication::processEvents();
        // The sizes and the tool bar are changed in the first run, and closing the window writes
        // them out.
        v.Splitter->setSizes({150, 600});
        v.DraftSplitter->setSizes({600, 210});
        // Column 0 of the notes grid is resized while another page is shown, so the notes grid's
        // stored width must still come back.
        form->View().NGrid->horizontalHeader()->resizeSection(0, 77);
        form->Commands().ToolBarItem()->setChecked(false);
        QVERIFY(form->close());
        TRegistrySettings registry;
        // What is stored is the real height of the project panel and the real width of the sheets
        // grid after the splitters were set, not the numbers passed to setSizes.
        QCOMPARE(registry.ReadInteger(TMainLayout::Key(), QStringLiteral("Splitter"), 0),
                 v.PanelProjMain->height());
        QCOMPARE(registry.ReadInteger(TMainLayout::Key(), QStringLiteral("DraftLists"), 0),
                 v.GridLists->width());
        // The page shown at close (drawings) and the last user are stored along with the sizes.
        QCOMPARE(registry.ReadInteger(TMainLayout::Key(), QStringLiteral("BookMark"), -1), int(pgDrafts));
        QVERIFY(!registry.ReadBool(TMainLayout::Key(), QStringLiteral("ToolBar"), true));
        QCOMPARE(registry.ReadString(TMainLayout::Key(), QStringLiteral("LastUser"), QString()),
                 QStringLiteral("ARCHOP"));
    }
    // The values the first run wrote are read back to be compared in the second run.
    TRegistrySettings registry;
    const int splitter = registry.ReadInteger(TMainLayout::Key(), QStringLiteral("Splitter"), 0);
    const int lists = registry.ReadInteger(TMainLayout::Key(), QStringLiteral("DraftLists"), 0);
    auto form = start();
    QVERIFY(form);
    form->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QCoreApplication::processEvents();
    TMainView& v = form->View();
    // The stored sizes survive the maximised show; the page starts at 0 all the same.
    QCOMPARE(v.Notebook->currentIndex(), int(pgNotes));
    QCOMPARE(v.PanelProjMain->height(), splitter);
    QVERIFY(form->SelectPage(pgDrafts));
    QCoreApplication::processEvents();
    // The sheets width comes back when the drawings page is first shown.
    QCOMPARE(v.GridLists->width(), lists);
    QCOMPARE(v.NGrid->columnWidth(0), 77);
    // A hidden tool bar stays hidden.
    QVERIFY(!form->Commands().ToolBarItem()->isChecked());
    QVERIFY(form->Commands().ToolBar()->isHidden());
}

void TestMainWindow::gridLayoutComesBackOnFirstVisit() {
    // The estimates grid stored as SNOMER, kod, INVNUM in front.
    {
        TRegistrySettings registry;
        // Each column of a grid has its own key under the layout key: the grid's name, then the
        // field name.
        const QString grid = TMainLayout::Key() + QStringLiteral("\\SGrid\\");
        registry.WriteInteger(grid + QStringLiteral("SNOMER"), QStringLiteral("Index"), 0);
        registry.WriteInteger(grid + QStringLiteral("kod"), QStringLiteral("Index"), 1);
        registry.WriteInteger(grid + QStringLiteral("INVNUM"), QStringLiteral("Index"), 2);
    }
    auto form = start();
    QVERIFY(form);
    TrDBGrid* grid = form->View().SGrid;
    // The stored order is applied when the page is first visited. columnOrder maps each visual
    // position to a column index.
    QVERIFY(form->SelectPage(pgSmets));
    const QVector<int> order = grid->columnOrder();
    QCOMPARE(grid->column(order[0]).fieldName, QStringLiteral("SNOMER"));
    QCOMPARE(grid->column(order[1]).fieldName, QStringLiteral("kod"));
    QCOMPARE(grid->column(order[2]).fieldName, QStringLiteral("INVNUM"));
}

void TestMainWindow::unvisitedPageKeepsItsStoredLayout() {
    const QString grid = TMainLayout::Key() + QStringLiteral("\\D2Grid\\NAME");
    {
        TRegistrySettings registry;
        // Layout values for the positions page, which this run never shows.
        registry.WriteInteger(TMainLayout::Key(), QStringLiteral("PosSplit"), 321);
        registry.WriteInteger(grid, QStringLiteral("Index"), 0);
        registry.WriteInteger(grid, QStringLiteral("Width"), 199);
    }
    {
        auto form = start();
        QVERIFY(form);
        form->showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // Closing writes the layout, but the positions page was never visited, so its stored
        // values must not be overwritten.
        QVERIFY(form->close());
    }
    TRegistrySettings registry;
    QCOMPARE(registry.ReadInteger(TMainLayout::Key(), QStringLiteral("PosSplit"), 0), 321);
    QCOMPARE(registry.ReadInteger(grid, QStringLiteral("Index"), -1), 0);
    QCOMPARE(registry.ReadInteger(grid, QStringLiteral("Width"), -1), 199);
}

void TestMainWindow::debugModeAddsLogAndOrders() {
    auto form = start(true);
    QVERIFY(form);
    TMainView& v = form->View();
    // Debug mode adds two tabs: the orders at index 7 and the log at index 8.
    QCOMPARE(v.Notebook->count(), 9);
    QCOMPARE(v.Notebook->tabText(7), QStringLiteral("Приказы"));
    QCOMPARE(v.Notebook->tabText(8), QStringLiteral("Log"));
    QVERIFY(form->LogPage());
    // AddLine returns the index of the new line, 0 for the first one.
    QCOMPARE(form->LogPage()->AddLine(QStringLiteral("первая")), 0);
    QCOMPARE(form->LogPage()->AddLine(QStringLiteral("вторая")), 1);
    // Diagnostic writes to the same log page, where it ends up as the memo's last text.
    form->Diagnostic(QStringLiteral("третья"));
    QVERIFY(form->LogPage()->Memo()->toPlainText().endsWith(QStringLiteral("третья")));
    // The orders grid has three columns, and its query holds the one order in the archive.
    QCOMPARE(v.PrikazGrid->columnCount(), 3);
    QCOMPARE(v.PrikazGrid->column(2).title, QStringLiteral("Название"));
    QCOMPARE(countOf(v.qPrikaz.get()), 1);
    QVERIFY(form->SelectPage(pgOrders));
    QCOMPARE(form->CurrentKind(), int(ekOrder));

    // Without the debug mode: no query, an empty grid, the panel disabled.
    form.reset();
    auto plain = start();
    QVERIFY(plain);
    // Without debug mode there are 8 tabs, the orders grid has no columns and its panel is
    // disabled.
    QCOMPARE(plain->View().Notebook->count(), 8);
    QCOMPARE(plain->View().PrikazGrid->columnCount(), 0);
    QVERIFY(!plain->View().PrikazPanel->isEnabled());
}

ARCHIVE_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
