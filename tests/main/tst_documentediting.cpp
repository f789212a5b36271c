// Document editing in the main window, through the window's own commands on
// a real archive: the defaults of a new record of each kind, the refusals of
// "Добавить", "Изменить" and "Удалить", the checks of a save (duplicates,
// a sheet without its drawing set, a project the server refuses), the delete
// questions, clearing a note's issue, issuing a note while it is typed, the
// chief engineer of a project, the assignment of a file to an estimate, and
// the letters while their own part is missing.

#include "ArchiveFixture.h"
#include "ScriptedInteraction.h"
#include "TestMain.h"

#include "app/ArchiveCore.h"
#include "data/DataMod.h"
#include "db/RTables.h"
#include "ui/controls/RGrids.h"
#include "ui/main/DocumentCommands.h"
#include "ui/main/DocumentEditing.h"
#include "ui/main/DocumentPanels.h"
#include "ui/main/LetterPanels.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainForm.h"
#include "ui/main/Notebook.h"
#include "ui/main/ProjectPanel.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QToolButton>

using platform::MessageIcon;
using platform::db::DataSet;
using platform::db::DataSetState;

namespace {

// The window's "today" in these tests.
const QDate kToday(2026, 6, 15);

// The refusal text for a note whose kind and name already exist in its project. It is shared by
// the save check in saveChecks and by the issue check in noteIssueWhileAddingRunsTheChecks, so
// both compare against exactly the same wording.
const QString kDuplicateNote =
    QStringLiteral("Пояснительная записка с таким видом уже существует в данном проекте");

} // namespace

// Qt Test class whose private slots are the test functions. Each `_data` slot supplies the rows
// for the slot of the same name without the suffix. Every test opens its own main window through
// start() on the archive built by init(), drives it through menu commands or panel buttons, and
// checks the window state, the record state and the database.
class TestDocumentEditing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before every test function, and before each row of a data-driven one, so
    // every row starts from the same freshly built archive.
    void init();
    // Runs after each test or row. It drops the scripted interaction before resetting the archive
    // fixture.
    void cleanup();

    void addDefaults_data();
    void addDefaults();
    void refusals_data();
    void refusals();
    void saveChecks_data();
    void saveChecks();
    void changedRecordIsNotItsOwnDuplicate();
    void changingASetStartsItsSendDateToday();
    void orphanSheetRefused();
    void failedProjectSaveShown();
    void projectWithChiefEngineerAndOldFlag();
    void deleteAsks_data();
    void deleteAsks();
    void projectWithDocumentsNotDeleted();
    void clearDebtTwice();
    void noteIssueWhileAddingRunsTheChecks();
    void assignSmetFile_data();
    void assignSmetFile();
    void lettersWithoutTheirPart();

private:
    // Opens the main window with its clock fixed to kToday. It then clears the recorded
    // interaction calls, so that a test counts only the messages and dialogs its own steps cause.
    std::unique_ptr<TMainForm> start();
    // Finds a menu command by its visible Russian text and triggers it. A missing item records a
    // failure that names the item.
    void trigger(TMainForm& form, const char* item);
    // Selects the page and then the kind (a grid of the page taking the focus).
    void select(TMainForm& form, int page, int kind);
    // Gives the data set behind the grid of a document kind. Sheets (ekList) use the view's own
    // sheet grid rather than GridOfKind. The result is null when the kind has no grid.
    DataSet* dataSetOfKind(TMainForm& form, int kind);
    // Number of rows now in an archive table, read straight from the database rather than through
    // the window.
    int count(const QString& table);

    // Builds the archive and the reference database, starts the main window and resets everything
    // between tests.
    ArchiveFixture m_fx;
    // Answers messages and dialogs from a script and records every call. It is recreated in init()
    // for each test.
    std::unique_ptr<ScriptedInteractionScope> m_ui;
};

// Build 12 with three projects: "Корпус" with documents of every kind,
// "Склад" with one note and one estimate, "Пустой" with none; build 20
// without projects. Inventory numbers are highest in the other projects, so
// that a new number is seen to come from the whole table.
void TestDocumentEditing::init() {
    // The highest inventory numbers per table are 9 for notes, 8 for estimates, 6 for drawing
    // sets, 4 for positions and 2 for protocols. A new record's number is that maximum plus one: a
    // note in "Корпус" gets 10, not 6. Project 1 holds seven documents: two notes, two estimates
    // (SMETID 1 and 3), two drawing sets and one position. Estimate 3 has no INVNUM, and project 2
    // has no drawing sets and no positions.
    QVERIFY(m_fx.create(
        {"INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 12, 'Стройка 12')",
         "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (2, 20, 'Стройка без проектов')",
         "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) VALUES (1, 1, '3', 'Р', "
         "'Корпус', 'F')",
         "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) VALUES (2, 1, '4', 'П', "
         "'Склад', 'F')",
         "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME, ISOLD) VALUES (3, 1, '5', 'Р', "
         "'Пустой', 'F')",
         "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE, LOCATION, LOC_FIO, DATE_VYD) "
         "VALUES (1, 1, 5, 'ПЗ', 'Вторая', 7, 'Иванов И.И.', '2026-05-01')",
         "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE) VALUES (2, 1, 4, 'ОВ', 'Первая')",
         "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE) VALUES (3, 2, 9, 'ПЗ', 'Склада')",
         "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, SNOMER, SMETA) VALUES (1, 1, 3, '5', 'Смета')",
         "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, SNOMER, SMETA) VALUES (2, 2, 8, '6', 'Смета склада')",
         "INSERT INTO SMETS2 (SMETID, PROJID, SNOMER, SMETA) VALUES (3, 1, '7', 'Без номера')",
         "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, DRAFT, NOMENCLATURA, MARKA, NOMER) "
         "VALUES (1, 1, 2, 'Комплект', 'АР', 'АР', 1)",
         "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, DRAFT, NOMENCLATURA, MARKA) "
         "VALUES (2, 1, 6, 'Второй', 'КЖ', 'КЖ')",
         "INSERT INTO LISTS (LISTID, DRAFTID, LKEY, NAME) VALUES (1, 1, 1, 'Лист 1')",
         "INSERT INTO D2POSIT (POSITID, PROJID, INVNUM, NAZNACH, POSIT, NAME) VALUES (1, 1, 4, 'ОВ', '1', "
         "'Бак')",
         "INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, NUM, OBOZN1, NAME) VALUES (1, 1, 3, 'А', 'Чертеж')",
         "INSERT INTO LETTERISH (LETID, BUILDID, INVNUM, DATA, NAME) VALUES (1, 1, 1, '2026-02-01', "
         "'Письмо')",
         "INSERT INTO LETTERVH (LETVHID, BUILDID, INVNUM, DATE_RECIVE, CONTENTS_VH) "
         "VALUES (1, 1, 1, '2026-04-01', 'Входящее')",
         "INSERT INTO PROTOCOLS (ID, OBJECT, DATA, TYPE, CONTENTS, INVNUM) "
         "VALUES (1, 1, '2026-01-10', '1', 'Протокол', 2)"}));
    // The employee that an accepted recipient dialog fills in. noteIssueWhileAddingRunsTheChecks
    // expects LOC_FIO "Иванов И.И." and LOCATION 7 from it.
    m_fx.sprav().exec(
        QStringLiteral("INSERT INTO SOTRUD (SOTRID, TABNOM, FIO) VALUES (7, 70, 'Иванов И.И.')"));
    // The chief engineer the accepted dialog puts into a project. The GIP field receives the short
    // NAME "Петров", not the FULLNAME.
    m_fx.sprav().exec(
        QStringLiteral("INSERT INTO GIP (GIPID, NAME, FULLNAME) VALUES (4, 'Петров', 'Петров П.П.')"));
    // A fresh scope per test, so no expectation or recorded call carries over from the previous
    // test.
    m_ui = std::make_unique<ScriptedInteractionScope>();
}

void TestDocumentEditing::cleanup() {
    // The interaction goes first, then the archive.
    m_ui.reset();
    m_fx.reset();
}

std::unique_ptr<TMainForm> TestDocumentEditing::start() {
    // The Today hook is installed while the window is being started, so the defaults of new
    // records and of send dates use 2026-06-15 instead of the real clock.
    auto form = m_fx.startMainForm(m_ui->service(), {}, [](TMainForm& f) {
        f.Today = [] {
            return kToday;
        };
    });
    (*m_ui)->clear();
    return form;
}

void TestDocumentEditing::trigger(TMainForm& form, const char* item) {
    // A null action means no menu item has this text; QVERIFY2 then reports the item's text.
    QAction* action = form.MenuItem(QString::fromUtf8(item));
    QVERIFY2(action, item);
    action->trigger();
}

void TestDocumentEditing::select(TMainForm& form, int page, int kind) {
    // The page is switched only when it differs from the current one, and the result of SelectPage
    // is checked.
    if (page != form.View().Notebook->currentIndex())
        QVERIFY(form.SelectPage(page));
    form.SetCurrentKind(kind);
}

DataSet* TestDocumentEditing::dataSetOfKind(TMainForm& form, int kind) {
    // Sheets live in the view's GridLists. Every other kind is looked up by its kind.
    TrDBGrid* grid = kind == ekList ? form.View().GridLists : form.GridOfKind(kind);
    return grid ? grid->dataModel()->dataSet() : nullptr;
}

int TestDocumentEditing::count(const QString& table) {
    // COUNT(*) comes back as a QVariant and is turned into an int.
    return m_fx.archive().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
}

// ------------------------------------------------------------------------ add

void TestDocumentEditing::addDefaults_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    // Each entry maps a field to its expected default. A QDate value is compared as a date;
    // anything else is compared as an integer.
    QTest::addColumn<QVariantMap>("expected"); // integers, or dates
    // Holding kToday as a QVariant gives its type id QDate, which sends these entries down the
    // date branch of the comparison loop.
    const QVariant today(kToday);
    // A new project only takes the current build, BUILDID 1.
    QTest::newRow("project") << int(pgNotes) << int(ekProject) << "PROJECTS" << QVariantMap{{"BUILDID", 1}};
    // INVNUM 10 is one past the table-wide maximum of 9, which belongs to the note of "Склад". It
    // is not one past the 5 of the current project.
    QTest::newRow("note") << int(pgNotes) << int(ekNote) << "NOTES"
                          << QVariantMap{{"PROJID", 1}, {"INVNUM", 10}, {"DATA", today}, {"STAT", 0}};
    // INVNUM 9 is one past the 8 of the estimate of "Склад".
    QTest::newRow("estimate") << int(pgSmets) << int(ekSmeta) << "SMETS2"
                              << QVariantMap{{"PROJID", 1}, {"INVNUM", 9}, {"DATA", today}, {"STAT", 0}};
    // INVNUM 7 is one past the 6 of the set "Второй".
    QTest::newRow("drawing set") << int(pgDrafts) << int(ekDraft) << "DRAFTS"
                                 << QVariantMap{{"PROJID", 1}, {"INVNUM", 7}, {"DATA", today}};
    // The new sheet belongs to the set the list stands on, DRAFTID 1. It has no inventory number
    // of its own.
    QTest::newRow("sheet") << int(pgDrafts) << int(ekList) << "LISTS"
                           << QVariantMap{{"DRAFTID", 1}, {"STAT", 0}};
    // INVNUM 5 is one past the 4 of the only position.
    QTest::newRow("position") << int(pgPositions) << int(ekPosition) << "D2POSIT"
                              << QVariantMap{{"PROJID", 1}, {"INVNUM", 5}, {"DATA", today}};
    // NUM 4 is one past the 3 of the drawing already under position 1.
    QTest::newRow("equipment drawing") << int(pgPositions) << int(ekDraft2) << "DRAFTS2"
                                       << QVariantMap{{"POSITID", 1}, {"NUM", 4}, {"STAT", 0}};
    // INVNUM 3 is one past the protocol's 2. The date field is looked up as "data" in lower case.
    QTest::newRow("protocol") << int(pgProtocols) << int(ekProtocol) << "PROTOCOLS"
                              << QVariantMap{{"INVNUM", 3}, {"data", today}};
}

// Adds a record of each kind with the menu's "Добавить" and checks its defaults before anything is
// typed. It then cancels and checks that the window is left browsing with nothing written.
void TestDocumentEditing::addDefaults() {
    QFETCH(int, page);
    QFETCH(int, kind);
    QFETCH(QString, table);
    QFETCH(QVariantMap, expected);
    auto form = start();
    QVERIFY(form);
    select(*form, page, kind);
    const int rows = count(table);

    trigger(*form, "Добавить");
    // Adding with a project chosen asks nothing.
    QCOMPARE((*m_ui)->calls().size(), 0);
    QCOMPARE(form->EditMode(), emAdd);
    QCOMPARE(form->Status(1), QStringLiteral("Добавление"));
    DataSet* ds = dataSetOfKind(*form, kind);
    QCOMPARE(ds->state(), DataSetState::Insert);
    // QVariantMap walks its keys in sorted order. Every expected field is checked, and a missing
    // one fails on fieldByName.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QVariant value = ds->fieldByName(it.key())->value();
        // A date read back as text would fail here, because the expected side is a QDate.
        if (it.value().typeId() == QMetaType::QDate)
            QCOMPARE(value.toDate(), it.value().toDate()); // a date, not a text
        else
            QCOMPARE(value.toLongLong(), it.value().toLongLong());
    }

    // Cancelled, nothing is written and the window browses again.
    trigger(*form, "Отменить изменения");
    QCOMPARE(form->EditMode(), emBrowse);
    QCOMPARE(form->Status(1), QStringLiteral("Просмотр"));
    QVERIFY(!form->IsEditing());
    // The row count taken before "Добавить" is unchanged, so the cancelled insert never reached
    // the table.
    QCOMPARE(count(table), rows);
    // The page tabs and the build panel must be usable again once editing ends.
    QVERIFY(form->View().Notebook->isEnabled());
    QVERIFY(form->View().PanelBuild->isEnabled());
}

// ------------------------------------------------------------------ refusals

void TestDocumentEditing::refusals_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("kind");
    // "" nothing, "no builds", "build without projects", "project without
    // positions", "all notes", "all estimates", "all drawings".
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("message");
    // True when the refusal is shown with the Critical icon; false for the plain message.
    QTest::addColumn<bool>("error"); // the error dialog rather than the plain message
    const QString add = QStringLiteral("Добавить");
    const QString change = QStringLiteral("Изменить");
    const QString remove = QStringLiteral("Удалить");
    const QString noProjects = QStringLiteral("Проекты пусты");
    const QString chooseProject = QStringLiteral("Выберите стройку и проект!");
    const QString noRow = QStringLiteral("Выберите документ!");
    // The one refusal shared by all three commands on the orders page, and the only one shown as
    // an error.
    const QString noObject = QStringLiteral("Выберите объект");
    // Every build is deleted before the window opens, so there is no project to add to.
    QTest::newRow("project without builds")
        << add << int(pgNotes) << int(ekProject) << "no builds" << noProjects << false;
    // The notes panel shows the list of all notes, where no single project is chosen.
    QTest::newRow("note on the list of all notes")
        << add << int(pgNotes) << int(ekNote) << "all notes" << chooseProject << false;
    // Build 2 has no projects, so a note has nowhere to go.
    QTest::newRow("note without projects")
        << add << int(pgNotes) << int(ekNote) << "build without projects" << noProjects << false;
    QTest::newRow("estimate on the list of all estimates")
        << add << int(pgSmets) << int(ekSmeta) << "all estimates" << chooseProject << false;
    QTest::newRow("estimate without projects")
        << add << int(pgSmets) << int(ekSmeta) << "build without projects" << noProjects << false;
    QTest::newRow("drawing set on the list of all drawings")
        << add << int(pgDrafts) << int(ekDraft) << "all drawings" << chooseProject << false;
    QTest::newRow("sheet without projects")
        << add << int(pgDrafts) << int(ekList) << "build without projects" << noProjects << false;
    QTest::newRow("position without projects")
        << add << int(pgPositions) << int(ekPosition) << "build without projects" << noProjects << false;
    // Project 2 ("Склад") has no positions, so an equipment drawing has no position to belong to.
    QTest::newRow("equipment drawing without positions")
        << add << int(pgPositions) << int(ekDraft2) << "project without positions"
        << QStringLiteral("Позиции пусты") << false;
    QTest::newRow("add an order") << add << int(pgOrders) << int(ekOrder) << "" << noObject << true;
    QTest::newRow("change an order") << change << int(pgOrders) << int(ekOrder) << "" << noObject << true;
    QTest::newRow("delete an order") << remove << int(pgOrders) << int(ekOrder) << "" << noObject << true;
    // Build 2 has no projects, so the notes list is empty and there is no row to change.
    QTest::newRow("change on an empty list")
        << change << int(pgNotes) << int(ekNote) << "build without projects" << noRow << false;
    // The same empty state on the estimates page refuses deleting.
    QTest::newRow("delete on an empty list")
        << remove << int(pgSmets) << int(ekSmeta) << "build without projects" << noRow << false;
    // Project 2 has no drawing sets, so the sheet list is empty.
    QTest::newRow("change a sheet of no set")
        << change << int(pgDrafts) << int(ekList) << "project without positions" << noRow << false;
}

void TestDocumentEditing::refusals() {
    QFETCH(QString, command);
    QFETCH(int, page);
    QFETCH(int, kind);
    QFETCH(QString, setup);
    QFETCH(QString, message);
    QFETCH(bool, error);
    // This must run before start(), so that the window loads without any build.
    if (setup == u"no builds")
        m_fx.archive().exec(QStringLiteral("DELETE FROM BUILDS"));
    auto form = start();
    QVERIFY(form);
    TDM* dm = form->DM();
    TMainView& v = form->View();
    // Same as select(): switch only on a change of page.
    if (page != v.Notebook->currentIndex())
        QVERIFY(form->SelectPage(page));
    if (setup == u"build without projects") {
        // Standing on build 2 empties the project list.
        QVERIFY(dm->qBuilds()->locate(QStringLiteral("BUILDID"), 2));
    } else if (setup == u"project without positions") {
        // Standing on project 2 leaves notes and estimates, but no drawing sets or positions.
        QVERIFY(dm->qProjects()->locate(QStringLiteral("PROJID"), 2));
    } else if (setup == u"all notes") {
        // The all-notes query is opened and given to the notes panel's source. This is how the
        // window shows the list of all notes.
        dm->qNotesAll()->open();
        v.DSNote->setDataSet(dm->qNotesAll());
    } else if (setup == u"all estimates") {
        // The all-estimates list is a flag in the window state rather than another data source.
        form->State().AllSmetsMode = true;
    } else if (setup == u"all drawings") {
        dm->qDraftsAll()->open();
        v.DSDraft->setDataSet(dm->qDraftsAll());
    }
    // The kind is chosen only after the setup, so the command sees the setup's lists.
    form->SetCurrentKind(kind);
    // Only NOTES is counted for every row: no refusal may write a note.
    const int notes = count(QStringLiteral("NOTES"));

    (*m_ui)->expectMessage();
    trigger(*form, command.toUtf8().constData());
    QCOMPARE((*m_ui)->calls().size(), 1);
    QCOMPARE((*m_ui)->last().text, message);
    // The icon tells the error dialog from the plain message.
    QCOMPARE((*m_ui)->last().icon == MessageIcon::Critical, error);
    QCOMPARE(form->EditMode(), emBrowse);
    // The status is not checked after a refused delete.
    if (command != u"Удалить")
        QCOMPARE(form->Status(1), QStringLiteral("Просмотр"));
    QVERIFY(!form->IsEditing());
    // After a refusal the window is still fully usable: "Добавить" is enabled and both top panels
    // are enabled.
    QVERIFY(form->MenuItem(QStringLiteral("Добавить"))->isEnabled());
    QVERIFY(v.PanelBuild->isEnabled());
    QVERIFY(v.PanelProjMain->isEnabled());
    QCOMPARE(count(QStringLiteral("NOTES")), notes);
}

// --------------------------------------------------------------- save checks

void TestDocumentEditing::saveChecks_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QVariantMap>("values");
    // True saves with the panel's own "Сохранить" button. Only note and drawing-set rows set it.
    QTest::addColumn<bool>("panelButton"); // the panel's "Сохранить" instead of the menu
    // When this is empty, the save must show nothing at all.
    QTest::addColumn<QString>("message");  // empty: none
    QTest::addColumn<bool>("saved");
    // An apostrophe in the name must not break the save.
    QTest::newRow("note with an apostrophe")
        << int(pgNotes) << int(ekNote) << "NOTES"
        << QVariantMap{{"NKEY", "ПЗ"}, {"NOTE", "Записка д'Артаньяна"}} << true << "" << true;
    // Kind "ПЗ" with name "Вторая" already exists in "Корпус", so the save is refused.
    QTest::newRow("note of the same kind and name")
        << int(pgNotes) << int(ekNote) << "NOTES" << QVariantMap{{"NKEY", "ПЗ"}, {"NOTE", "Вторая"}} << false
        << kDuplicateNote << false;
    // "Склада" with kind "ПЗ" exists only in project 2. The duplicate check is limited to the
    // current project, so this save goes through.
    QTest::newRow("note like one of another project")
        << int(pgNotes) << int(ekNote) << "NOTES" << QVariantMap{{"NKEY", "ПЗ"}, {"NOTE", "Склада"}} << false
        << "" << true;
    // Set 1 already has nomenclature and mark АР/АР. Another NOMER does not lift the refusal.
    QTest::newRow("drawing set of the same kind and mark, another number")
        << int(pgDrafts) << int(ekDraft) << "DRAFTS"
        << QVariantMap{{"NOMENCLATURA", "АР"}, {"MARKA", "АР"}, {"NOMER", 2}, {"DRAFT", "Ещё"}} << true
        << QStringLiteral("Такой комплект уже существует") << false;
    // Mark АС differs from every set in the project, so it saves.
    QTest::newRow("drawing set of another mark")
        << int(pgDrafts) << int(ekDraft) << "DRAFTS"
        << QVariantMap{{"NOMENCLATURA", "АР"}, {"MARKA", "АС"}, {"DRAFT", "Ещё"}} << false << "" << true;
    // Estimate number 5 exists in "Корпус". The message is shown, yet the row is still written
    // (saved is true), so this check warns without stopping the save.
    QTest::newRow("estimate with a number the project has")
        << int(pgSmets) << int(ekSmeta) << "SMETS2" << QVariantMap{{"SNOMER", "5"}, {"SMETA", "Повтор"}}
        << false << QStringLiteral("Такой номер сметы уже существует") << true;
    // Number 6 belongs to the estimate of "Склад", so nothing is shown.
    QTest::newRow("estimate with a number of another project")
        << int(pgSmets) << int(ekSmeta) << "SMETS2" << QVariantMap{{"SNOMER", "6"}, {"SMETA", "Своя"}}
        << false << "" << true;
    // Purpose ОВ with position 1 exists. The refusal text for positions reads as the drawing-set
    // one.
    QTest::newRow("position the project has")
        << int(pgPositions) << int(ekPosition) << "D2POSIT"
        << QVariantMap{{"NAZNACH", "ОВ"}, {"POSIT", "1"}, {"NAME", "Второй бак"}} << false
        << QStringLiteral("Такой комплект чертежей уже существует") << false;
    // A second sheet of set 1, LKEY 2, saves silently.
    QTest::newRow("sheet of a drawing set")
        << int(pgDrafts) << int(ekList) << "LISTS" << QVariantMap{{"LKEY", 2}, {"NAME", "Лист 2"}} << false
        << "" << true;
}

// Adds a record, types the row's values into the inserting data set and saves it by menu or panel
// button. It then checks the message, the row count and the state, either saved and browsing or
// refused and still adding.
void TestDocumentEditing::saveChecks() {
    QFETCH(int, page);
    QFETCH(int, kind);
    QFETCH(QString, table);
    QFETCH(QVariantMap, values);
    QFETCH(bool, panelButton);
    QFETCH(QString, message);
    QFETCH(bool, saved);
    auto form = start();
    QVERIFY(form);
    select(*form, page, kind);
    const int rows = count(table);
    trigger(*form, "Добавить");
    DataSet* ds = dataSetOfKind(*form, kind);
    QCOMPARE(ds->state(), DataSetState::Insert);
    // The values go straight into the fields of the data set, as an edit would leave them.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ds->fieldByName(it.key())->setValue(it.value());

    // The message is expected only when the row names one, so an unexpected message breaks the
    // call count below.
    if (!message.isEmpty())
        (*m_ui)->expectMessage();
    if (panelButton)
        (kind == ekNote ? form->View().PanelNotes->SaveBtn : form->View().PanelDrafts1->SaveBtn)->click();
    else
        trigger(*form, "Сохранить изменения");
    QCOMPARE((*m_ui)->calls().size(), message.isEmpty() ? 0 : 1);
    if (!message.isEmpty())
        QCOMPARE((*m_ui)->last().text, message);
    // A refused save leaves the table's count unchanged; an accepted one adds exactly one row.
    QCOMPARE(count(table), saved ? rows + 1 : rows);
    if (saved) {
        QCOMPARE(form->EditMode(), emBrowse);
        QCOMPARE(ds->state(), DataSetState::Browse);
        // The list stands on the saved record.
        const auto first = values.cbegin();
        // The "first" entry is the smallest key in sorted order. It is NKEY before NOTE for notes,
        // and SMETA before SNOMER for estimates. The comparison is trimmed so that padded text
        // still matches.
        QCOMPARE(ds->fieldByName(first.key())->asString().trimmed(), first.value().toString());
    } else {
        // Refused: still editing, with what was typed.
        QCOMPARE(form->EditMode(), emAdd);
        QCOMPARE(ds->state(), DataSetState::Insert);
        // Every typed value is still in the fields after the refusal.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            QCOMPARE(ds->fieldByName(it.key())->asString().trimmed(), it.value().toString());
        // Cancel so the data set is back in Browse when the test ends.
        trigger(*form, "Отменить изменения");
        QCOMPARE(ds->state(), DataSetState::Browse);
    }
}

// Saving a change to an existing note or drawing set must not find that record itself as a
// duplicate. Only NACLAD is changed, so kind, name and mark still match the record's own.
void TestDocumentEditing::changedRecordIsNotItsOwnDuplicate() {
    auto form = start();
    QVERIFY(form);
    TDM* dm = form->DM();
    // Note 1 is the one with an issue, which the check of DateVyd below relies on.
    QVERIFY(dm->qNotes()->locate(QStringLiteral("NOTEID"), 1));
    trigger(*form, "Изменить");
    QCOMPARE(form->EditMode(), emChange);
    QCOMPARE(form->Status(1), QStringLiteral("Изменение"));
    QCOMPARE(dm->qNotes()->state(), DataSetState::Edit);
    // The issue date shows in its plain edit.
    QVERIFY(!form->View().PanelNotes->DateVyd->text().isEmpty());
    dm->qNotes()->fieldByName(QStringLiteral("NACLAD"))->setValue(QStringLiteral("Н-1"));
    trigger(*form, "Сохранить изменения");
    QCOMPARE((*m_ui)->calls().size(), 0);
    QCOMPARE(form->EditMode(), emBrowse);
    // The saved value is read back trimmed.
    QCOMPARE(m_fx.archive().scalar("SELECT TRIM(NACLAD) FROM NOTES WHERE NOTEID = 1"), QStringLiteral("Н-1"));

    // The same for a drawing set: its own kind and mark are no duplicate.
    QVERIFY(form->SelectPage(pgDrafts));
    QVERIFY(dm->qDrafts()->locate(QStringLiteral("DRAFTID"), 1));
    trigger(*form, "Изменить");
    dm->qDrafts()->fieldByName(QStringLiteral("NACLAD"))->setValue(QStringLiteral("Н-2"));
    trigger(*form, "Сохранить изменения");
    QCOMPARE((*m_ui)->calls().size(), 0);
    // Set 1 has the same nomenclature and mark as itself, and saving it still shows nothing.
    QCOMPARE(m_fx.archive().scalar("SELECT NACLAD FROM DRAFTS WHERE DRAFTID = 1"), QStringLiteral("Н-2"));
}

// Starting a change of a drawing set with the send-date column current puts today into DATE_OTPR.
// Cancelling leaves the stored date null.
void TestDocumentEditing::changingASetStartsItsSendDateToday() {
    auto form = start();
    QVERIFY(form);
    TMainView& v = form->View();
    QVERIFY(form->SelectPage(pgDrafts));
    // Fails if the grid has no DATE_OTPR column, since the test needs that column to be current.
    const int column = v.DGrid->columnOfField(QStringLiteral("DATE_OTPR"));
    QVERIFY(column >= 0);
    // Makes the send-date cell of the first row current before "Изменить".
    v.DGrid->setCurrentIndex(v.DGrid->dataModel()->index(0, column));
    trigger(*form, "Изменить");
    DataSet* drafts = form->DM()->qDrafts();
    QCOMPARE(drafts->state(), DataSetState::Edit);
    QCOMPARE(drafts->fieldByName(QStringLiteral("DATE_OTPR"))->value().toDate(), kToday);
    trigger(*form, "Отменить изменения");
    // The date filled in on entering the change was never written.
    QVERIFY(m_fx.archive().scalar("SELECT DATE_OTPR FROM DRAFTS WHERE DRAFTID = 1").isNull());
}

// Adding a sheet while no drawing set is there to own it. The window warns on "Добавить" and still
// opens an insert. The save warns again and keeps the insert, and only the seeded sheet stays in
// LISTS.
void TestDocumentEditing::orphanSheetRefused() {
    auto form = start();
    QVERIFY(form);
    TDM* dm = form->DM();
    QVERIFY(form->SelectPage(pgDrafts));
    // A project without drawing sets: a new sheet has no set to belong to.
    QVERIFY(dm->qProjects()->locate(QStringLiteral("PROJID"), 2));
    form->SetCurrentKind(ekList);
    const QString noLink = QStringLiteral("Неверно установлена связь!");
    (*m_ui)->expectMessage();
    trigger(*form, "Добавить");
    QCOMPARE((*m_ui)->last().text, noLink);
    // The sheet list of the current set is a data set held by the view.
    DataSet* sheets = form->View().qListsOfDraft.get();
    QCOMPARE(sheets->state(), DataSetState::Insert);
    sheets->fieldByName(QStringLiteral("NAME"))->setValue(QStringLiteral("Сирота"));

    (*m_ui)->expectMessage();
    trigger(*form, "Сохранить изменения");
    QCOMPARE((*m_ui)->last().text, noLink);
    // The refused sheet stays in Insert with its typed name, and the window stays adding.
    QCOMPARE(sheets->state(), DataSetState::Insert);
    QCOMPARE(form->EditMode(), emAdd);
    // Only the sheet from init() is in the table.
    QCOMPARE(count(QStringLiteral("LISTS")), 1);
    trigger(*form, "Отменить изменения");
    QCOMPARE(form->EditMode(), emBrowse);
    QVERIFY(!form->IsEditing());
}

// Saving a project the database refuses. A CHECK constraint rejects PKEY 'X', so the first save
// fails on the server. The error dialog is shown and what was typed is kept. After the key is
// corrected, the same insert saves.
void TestDocumentEditing::failedProjectSaveShown() {
    m_fx.archive().exec(QStringLiteral("ALTER TABLE PROJECTS ADD CONSTRAINT CHK_PKEY CHECK (PKEY <> 'X')"));
    auto form = start();
    QVERIFY(form);
    TMainView& v = form->View();
    TRQuery* projects = form->DM()->qProjects();
    form->SetCurrentKind(ekProject);
    trigger(*form, "Добавить");
    QCOMPARE(projects->state(), DataSetState::Insert);
    // While a project is being added, its detail panel is shown and usable, and the page tabs and
    // project grid are locked.
    QVERIFY(!v.DetPanProj->isHidden() && v.DetPanProj->isEnabled());
    QVERIFY(!v.Notebook->isEnabled() && !v.PrjGrid->isEnabled());
    projects->fieldByName(QStringLiteral("PKEY"))->setValue(QStringLiteral("X"));
    projects->fieldByName(QStringLiteral("PNAME"))->setValue(QStringLiteral("Новый корпус"));

    (*m_ui)->expectError();
    trigger(*form, "Сохранить изменения");
    QCOMPARE((*m_ui)->last().caption, QStringLiteral("Archive"));
    QCOMPARE((*m_ui)->last().text, QStringLiteral("Ошибка при сохранении"));
    // The server's refusal reaches the dialog's details, where the constraint's name shows. On a
    // failure the details are printed.
    QVERIFY2((*m_ui)->last().details.contains(QStringLiteral("CHK_PKEY")),
             qPrintable((*m_ui)->last().details));
    // The failed save leaves the insert open with the typed name kept.
    QCOMPARE(projects->state(), DataSetState::Insert);
    QCOMPARE(projects->fieldByName(QStringLiteral("PNAME"))->asString(), QStringLiteral("Новый корпус"));
    QCOMPARE(form->EditMode(), emAdd);
    QVERIFY(v.DetPanProj->isEnabled());

    // Only the key changes; the name typed before is still in place.
    projects->fieldByName(QStringLiteral("PKEY"))->setValue(QStringLiteral("9"));
    trigger(*form, "Сохранить изменения");
    QCOMPARE(form->EditMode(), emBrowse);
    QCOMPARE(projects->fieldByName(QStringLiteral("PNAME"))->asString(), QStringLiteral("Новый корпус"));
    // The new project was written under the current build, BUILDID 1.
    QCOMPARE(m_fx.archive().scalar("SELECT BUILDID FROM PROJECTS WHERE PKEY = '9'"), QStringLiteral("1"));
    QVERIFY(v.DetPanProj->isHidden());
    // Once the save succeeds, the detail panel hides and the rest of the window is unlocked.
    QVERIFY(v.Notebook->isEnabled() && v.PrjGrid->isEnabled() && v.PanelBuild->isEnabled());
}

// Changing project 3 with the chief-engineer dialog and the old-project check box, then saving
// both. A second change with the dialog rejected must leave the saved engineer in place.
void TestDocumentEditing::projectWithChiefEngineerAndOldFlag() {
    auto form = start();
    QVERIFY(form);
    TMainView& v = form->View();
    TRQuery* projects = form->DM()->qProjects();
    QVERIFY(projects->locate(QStringLiteral("PROJID"), 3));
    form->SetCurrentKind(ekProject);
    trigger(*form, "Изменить");
    QCOMPARE(projects->state(), DataSetState::Edit);
    (*m_ui)->expectDialog([](QDialog&) { return int(QDialog::Accepted); });
    // The dialog is accepted, and its choice writes GIP as "Петров".
    v.DetPanProj->GipBtn->click();
    QCOMPARE(projects->fieldByName(QStringLiteral("GIP"))->asString(), QStringLiteral("Петров"));
    // Clicking the check box turns ISOLD from 'F' to 'T' in the record.
    v.DetPanProj->OldProject->click();
    QCOMPARE(projects->fieldByName(QStringLiteral("ISOLD"))->asString(), QStringLiteral("T"));
    trigger(*form, "Сохранить изменения");
    QCOMPARE(form->EditMode(), emBrowse);
    // Both fields are read in one string: the saved GIP followed by ISOLD.
    QCOMPARE(m_fx.archive().scalar("SELECT GIP || ISOLD FROM PROJECTS WHERE PROJID = 3"),
             QStringLiteral("ПетровT"));

    // Cancelled, the dialog leaves the project as it was.
    trigger(*form, "Изменить");
    (*m_ui)->expectDialog([](QDialog&) { return int(QDialog::Rejected); });
    // A rejected dialog must neither clear GIP nor make it null.
    v.DetPanProj->GipBtn->click();
    QCOMPARE(projects->fieldByName(QStringLiteral("GIP"))->asString(), QStringLiteral("Петров"));
    QVERIFY(!projects->fieldByName(QStringLiteral("GIP"))->isNull());
    trigger(*form, "Отменить изменения");
    QCOMPARE(projects->state(), DataSetState::Browse);
}

// -------------------------------------------------------------------- delete

void TestDocumentEditing::deleteAsks_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("question");
    // Each question names the record the list stands on after start(): "Первая" among the notes,
    // "Без номера" among the estimates.
    QTest::newRow("note") << int(pgNotes) << int(ekNote) << "NOTES"
                          << "Вы хотите удалить записку Первая?";
    QTest::newRow("estimate") << int(pgSmets) << int(ekSmeta) << "SMETS2"
                              << "Вы хотите удалить смету Без номера?";
    QTest::newRow("drawing set") << int(pgDrafts) << int(ekDraft) << "DRAFTS"
                                 << "Вы хотите удалить чертеж Комплект?";
    // Sheets are asked about in the plural, under the current sheet's name.
    QTest::newRow("sheets") << int(pgDrafts) << int(ekList) << "LISTS"
                            << "Вы хотите удалить листы чертежа Лист 1?";
    QTest::newRow("position") << int(pgPositions) << int(ekPosition) << "D2POSIT"
                              << "Вы хотите удалить позицию Бак?";
    QTest::newRow("equipment drawing") << int(pgPositions) << int(ekDraft2) << "DRAFTS2"
                                       << "Вы хотите удалить чертеж Чертеж?";
    QTest::newRow("outgoing letter") << int(pgLettersOut) << int(ekLetterOut) << "LETTERISH"
                                     << "Вы хотите удалить письмо Письмо?";
    QTest::newRow("incoming letter") << int(pgLettersIn) << int(ekLetterIn) << "LETTERVH"
                                     << "Вы хотите удалить письмо Входящее?";
    QTest::newRow("protocol") << int(pgProtocols) << int(ekProtocol) << "PROTOCOLS"
                              << "Вы хотите удалить протокол Протокол?";
    // This project is located in the test, because it is the one without documents.
    QTest::newRow("project without documents") << int(pgNotes) << int(ekProject) << "PROJECTS"
                                               << "Вы хотите удалить проект Пустой?";
}

// Each kind is deleted twice over. The first question is answered no and nothing changes. The
// second is answered yes and exactly one row goes.
void TestDocumentEditing::deleteAsks() {
    QFETCH(int, page);
    QFETCH(int, kind);
    QFETCH(QString, table);
    QFETCH(QString, question);
    auto form = start();
    QVERIFY(form);
    select(*form, page, kind);
    if (kind == ekProject)
        QVERIFY(form->DM()->qProjects()->locate(QStringLiteral("PROJID"), 3));
    const int rows = count(table);

    (*m_ui)->expectConfirm(false);
    trigger(*form, "Удалить");
    QCOMPARE((*m_ui)->last().text, question);
    // A declined question deletes nothing and leaves the window browsing with "Удалить" still
    // enabled.
    QCOMPARE(count(table), rows);
    QCOMPARE(form->EditMode(), emBrowse);
    QVERIFY(form->MenuItem(QStringLiteral("Удалить"))->isEnabled());

    (*m_ui)->expectConfirm(true);
    trigger(*form, "Удалить");
    // One question for each attempt, and nothing else was shown.
    QCOMPARE((*m_ui)->calls().size(), 2);
    QCOMPARE(count(table), rows - 1);
}

// A project with documents is refused before any question is asked. The message counts its
// documents, 2+2+2+1 = 7, and the project stays, with the list still on it.
void TestDocumentEditing::projectWithDocumentsNotDeleted() {
    auto form = start();
    QVERIFY(form);
    form->SetCurrentKind(ekProject);
    QVERIFY(form->DM()->qProjects()->locate(QStringLiteral("PROJID"), 1));
    // Two notes, two estimates, two drawing sets, one position: no question.
    (*m_ui)->expectMessage();
    trigger(*form, "Удалить");
    QCOMPARE((*m_ui)->calls().size(), 1);
    QCOMPARE((*m_ui)->last().text,
             QStringLiteral("Проект содержит документы (7). Сначала перенесите или удалите их."));
    QCOMPARE(count(QStringLiteral("PROJECTS")), 3);
    // The list still stands on project 1 after the refusal.
    QCOMPARE(form->DM()->qProjects()->fieldByName(QStringLiteral("PROJID"))->asInteger(), 1);
}

// --------------------------------------------------------------- note issue

void TestDocumentEditing::clearDebtTwice() {
    // The command that clears a note's issue empties LOCATION, LOC_FIO and DATE_VYD at once. It is
    // run twice to show that a second run on an already cleared note also asks nothing and stays
    // on the note.
    auto form = start();
    QVERIFY(form);
    QVERIFY(form->DM()->qNotes()->locate(QStringLiteral("NOTEID"), 1));
    QAction* clear = form->Commands().RemoveDebtItem();
    // COALESCE turns each null into 0 or '-', so one string shows all three fields. Before the
    // clear it reads "7/Иванов И.И./2026-05-01"; after it, "0/-/-".
    const QString issue =
        QStringLiteral("SELECT COALESCE(LOCATION, 0) || '/' || COALESCE(TRIM(LOC_FIO), '-') || '/' || "
                       "COALESCE(CAST(DATE_VYD AS VARCHAR(10)), '-') FROM NOTES WHERE NOTEID = 1");
    QCOMPARE(m_fx.archive().scalar(issue), QStringLiteral("7/Иванов И.И./2026-05-01"));
    for (int time = 0; time < 2; ++time) {
        clear->trigger();
        QCOMPARE((*m_ui)->calls().size(), 0);
        QCOMPARE(m_fx.archive().scalar(issue), QStringLiteral("0/-/-"));
        // The clear leaves no edit open and keeps the list on note 1.
        QCOMPARE(form->DM()->qNotes()->state(), DataSetState::Browse);
        QCOMPARE(form->DM()->qNotes()->fieldByName(QStringLiteral("NOTEID"))->asInteger(), 1);
    }
}

// Issuing a note while it is still being added runs the checks of its save. A duplicate name is
// refused but keeps the chosen recipient. A new name is written as soon as it is issued, and the
// later save adds no second row.
void TestDocumentEditing::noteIssueWhileAddingRunsTheChecks() {
    auto form = start();
    QVERIFY(form);
    TRQuery* notes = form->DM()->qNotes();
    trigger(*form, "Добавить");
    notes->fieldByName(QStringLiteral("NKEY"))->setValue(QStringLiteral("ПЗ"));
    notes->fieldByName(QStringLiteral("NOTE"))->setValue(QStringLiteral("Вторая"));
    const int rows = count(QStringLiteral("NOTES"));

    // Refused like its save: the note stays typed, with its recipient.
    (*m_ui)->expectDialog([](QDialog&) { return int(QDialog::Accepted); }).expectMessage();
    form->View().PanelNotes->LocFioBtn->click();
    QCOMPARE((*m_ui)->last().text, kDuplicateNote);
    QCOMPARE(notes->state(), DataSetState::Insert);
    QCOMPARE(notes->fieldByName(QStringLiteral("LOC_FIO"))->asString().trimmed(),
             QStringLiteral("Иванов И.И."));
    // The refused issue wrote nothing.
    QCOMPARE(count(QStringLiteral("NOTES")), rows);

    notes->fieldByName(QStringLiteral("NOTE"))->setValue(QStringLiteral("Третья"));
    (*m_ui)->expectDialog([](QDialog&) { return int(QDialog::Accepted); });
    form->View().PanelNotes->LocFioBtn->click();
    // The accepted issue has already written the note, before "Сохранить изменения".
    QCOMPARE(count(QStringLiteral("NOTES")), rows + 1);
    // LOCATION 7 comes from the employee added to SOTRUD in init().
    QCOMPARE(m_fx.archive().scalar("SELECT LOCATION FROM NOTES WHERE NOTE = 'Третья'"), QStringLiteral("7"));
    trigger(*form, "Сохранить изменения");
    QCOMPARE(form->EditMode(), emBrowse);
    // The save ends the editing without a second row.
    QCOMPARE(count(QStringLiteral("NOTES")), rows + 1);
}

// ----------------------------------------------------------- estimate files

void TestDocumentEditing::assignSmetFile_data() {
    QTest::addColumn<int>("smetId");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("saved");
    // Each field is separated by '/', and a null DIRECTORY shows as '-'.
    QTest::addColumn<QString>("stored"); // INVNUM/PROJID/DIRECTORY afterwards
    const QString folder = QStringLiteral("/store/Архив/Сметы");
    // The folder prefix is cut off and the rest is stored. "3/1/" plus "/012_Стройка/5.doc" gives
    // "3/1//012_Стройка/5.doc", and INVNUM 3 stays.
    QTest::newRow("registered estimate keeps its number")
        << 1 << folder + "/012_Стройка/5.doc" << true << "3/1//012_Стройка/5.doc";
    // Estimate 3 has no INVNUM and gets 9, one past the table's maximum of 8.
    QTest::newRow("estimate without a number takes the next")
        << 3 << folder + "/012_Стройка/7.doc" << true << "9/1//012_Стройка/7.doc";
    // "Сметы2" begins with the same letters as the folder but lies outside it, so the whole path
    // is stored.
    QTest::newRow("file outside the estimates folder keeps its path")
        << 1 << QStringLiteral("/store/Архив/Сметы2/5.doc") << true << "3/1//store/Архив/Сметы2/5.doc";
    // Folder plus 300 characters is longer than the column. The call returns false, the message
    // names 255, and DIRECTORY stays null.
    QTest::newRow("path longer than the column")
        << 1 << folder + u'/' + QString(300, u'я') << false << "3/1/-";
}

void TestDocumentEditing::assignSmetFile() {
    QFETCH(int, smetId);
    QFETCH(QString, file);
    QFETCH(bool, saved);
    QFETCH(QString, stored);
    auto form = start();
    QVERIFY(form);
    // The three archive parameters set here join to the folder used in the data rows,
    // "/store/Архив/Сметы".
    TArchiveCore& core = TArchiveCore::Instance();
    core.SetArchiveParam(1, QStringLiteral("/store"));
    core.SetArchiveParam(2, QStringLiteral("Архив"));
    core.SetArchiveParam(4, QStringLiteral("Сметы"));
    QVERIFY(form->SelectPage(pgSmets));
    TRQuery* smets = form->DM()->qSmets();
    QVERIFY(smets->locate(QStringLiteral("SMETID"), smetId));

    if (!saved)
        (*m_ui)->expectMessage();
    // The call returns whether the file was stored. A refusal comes with one message.
    QCOMPARE(form->DocumentEditing().Commands().AssignSmetFile(smets, 2, file), saved);
    if (!saved)
        QVERIFY2((*m_ui)->last().text.contains(QStringLiteral("255")), qPrintable((*m_ui)->last().text));
    // Stored or refused, the estimate list ends in Browse.
    QCOMPARE(smets->state(), DataSetState::Browse);
    QCOMPARE(m_fx.archive().scalar(
                 QStringLiteral("SELECT INVNUM || '/' || PROJID || '/' || COALESCE(DIRECTORY, '-') "
                                "FROM SMETS2 WHERE SMETID = %1")
                     .arg(smetId)),
             stored);
    // The list still stands on the same estimate.
    QCOMPARE(smets->fieldByName(QStringLiteral("SMETID"))->asInteger(), smetId);
}

// ------------------------------------------------------------------- letters

void TestDocumentEditing::lettersWithoutTheirPart() {
    // Letter commands with the hooks of the letters' part set to null, then with two recording
    // hooks put back. Without hooks, adding does nothing, and a change is saved by the panel's own
    // button. With hooks, the menu's save and the panel's cancel go to them.
    auto form = start();
    QVERIFY(form);
    TMainView& v = form->View();
    // As the window is without its letters' part.
    for (TCommandHooks::Action* hook :
         {&form->Hooks().AddLetterOut, &form->Hooks().AddLetterIn, &form->Hooks().SaveLetterOut,
          &form->Hooks().SaveLetterIn, &form->Hooks().CancelLetterOut})
        *hook = nullptr;
    QVERIFY(form->SelectPage(pgLettersOut));
    // Adding is the letters' own: without it the window only browses again.
    trigger(*form, "Добавить");
    // No message, no edit: adding just leaves the window browsing.
    QCOMPARE(form->EditMode(), emBrowse);
    QVERIFY(!form->IsEditing());
    QCOMPARE((*m_ui)->calls().size(), 0);

    // A change is saved by the panel's own button as it stands.
    trigger(*form, "Изменить");
    // A change without hooks still opens the panel's save and cancel buttons.
    QVERIFY(!v.PanelISH->SaveBtn->isHidden() && !v.PanelISH->CancelBtn->isHidden());
    DataSet* letters = v.LetIshGrid->dataModel()->dataSet();
    QCOMPARE(letters->state(), DataSetState::Edit);
    letters->fieldByName(QStringLiteral("WHOM"))->setValue(QStringLiteral("Заказчику"));
    // The panel's button writes the change, ends editing and hides itself again.
    v.PanelISH->SaveBtn->click();
    QCOMPARE(form->EditMode(), emBrowse);
    QVERIFY(v.PanelISH->SaveBtn->isHidden());
    QCOMPARE(m_fx.archive().scalar("SELECT TRIM(WHOM) FROM LETTERISH WHERE LETID = 1"),
             QStringLiteral("Заказчику"));

    // And once the letters' part is there, the commands go to it.
    QStringList ran;
    form->Hooks().SaveLetterOut = [&ran] {
        ran << QStringLiteral("save");
    };
    form->Hooks().CancelLetterOut = [&ran] {
        ran << QStringLiteral("cancel");
    };
    trigger(*form, "Изменить");
    // The menu's save calls SaveLetterOut, and the panel's cancel calls CancelLetterOut.
    trigger(*form, "Сохранить изменения");
    v.PanelISH->CancelBtn->click();
    QCOMPARE(ran, (QStringList{QStringLiteral("save"), QStringLiteral("cancel")}));
    // The recording hooks touch no data, so the letter is still in Edit. LeaveEdit on the form is
    // then called with the letters, their panel and their grid.
    QCOMPARE(letters->state(), DataSetState::Edit);
    form->LeaveEdit(letters, v.PanelISH, v.LetIshGrid);
}

// The test entry point, from TestMain.h.
ARCHIVE_TEST_MAIN(TestDocumentEditing)

#include "tst_documentediting.moc"
