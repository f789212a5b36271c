// The editable-table window on a real database: the browse and editing
// modes with their menu rules, the keys of the menu while the grid has the
// focus, closing, saving (and a save the server refuses), the placement in
// the per-user store, the rights and the status panel's colours.

#include "DialogTests.h"
#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "app/ArchiveCore.h"
#include "app/RegistrySettings.h"
#include "app/Settings.h"
#include "db/DataSource.h"
#include "db/Database.h"
#include "db/RTables.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/BlankFrm.h"
#include "widgets/DBWidgets.h"

#include <QAction>
#include <QFrame>
#include <QMenu>
#include <QSettings>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace platform::db;
using platform::widgets::DBEdit;

// Drives a derived editable-table window on a real Firebird table of three items, one connection
// shared by the whole run. A fresh window is made per test by showForm; it records each overridden
// virtual operation in its calls list, so tests can check both the order of operations and the
// resulting modes. checkBrowsing and checkEditing hold the rules each mode must keep for the
// panels, grid, focus and menu actions. Before every test the rows and sequence are reset, the
// per-user store is cleared and the role is set to full; after it the role drops to no access.
// Questions, messages and the search dialog are answered through a scripted interaction scope.
Q_DECLARE_METATYPE(TUserRole)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

namespace {

// The per-user store path of this window's placement; tests write keys under it before showing and
// read them after closing.
const QString kPath = QStringLiteral("\\Software\\Archive\\ItemsFrm");

// An editable-table window as a derived form makes one: the items of the
// test table, with edits for NAME and QTY; records the virtual operations.
class TItemsFrm : public TBlankFrm {
public:
    // Builds a live query over ITEMS ordered by NAME, with ID as its unique field, and puts name
    // and quantity edits in the detail panel; the save tests depend on this setup to land on the
    // saved row.
    explicit TItemsFrm(Database* db) {
        setObjectName(QStringLiteral("ItemsFrm"));
        query = std::make_unique<TRQuery>(db);
        query->setSql(QStringLiteral("SELECT * FROM ITEMS ORDER BY NAME"));
        query->setRequestLive(true);
        query->UniqueField = QStringLiteral("ID");
        query->UniqueFieldTable = QStringLiteral("ITEMS");
        query->AfterPostMetod = apmMaxUniqueValue;
        DS->setDataSet(query.get());
        nameEdit = new DBEdit(DetailPanel);
        nameEdit->setDataSource(DS);
        nameEdit->setDataField(QStringLiteral("NAME"));
        qtyEdit = new DBEdit(DetailPanel);
        qtyEdit->setDataSource(DS);
        qtyEdit->setDataField(QStringLiteral("QTY"));
        auto* layout = new QVBoxLayout(DetailPanel);
        layout->addWidget(nameEdit);
        layout->addWidget(qtyEdit);
    }
    // The query member is destroyed before the base-class destructor runs, so its binding is
    // cleared here first.
    ~TItemsFrm() override { DS->setDataSet(nullptr); }

    // Each override appends its name to calls and then calls the base, so a test sees which
    // operations ran, and in what order, without changing the window's behaviour.
    void DataChanged(Field* field) override {
        calls << QStringLiteral("DataChanged");
        TBlankFrm::DataChanged(field);
    }
    void LoadPlacement() override {
        calls << QStringLiteral("LoadPlacement");
        TBlankFrm::LoadPlacement();
    }
    void SavePlacementTo(ISettings& settings, const QString& path) override {
        calls << QStringLiteral("SavePlacementTo");
        TBlankFrm::SavePlacementTo(settings, path);
    }
    void SavePlacement() override {
        calls << QStringLiteral("SavePlacement");
        TBlankFrm::SavePlacement();
    }
    void EnterBrowseMode() override {
        calls << QStringLiteral("EnterBrowseMode");
        TBlankFrm::EnterBrowseMode();
    }
    void LoadPlacementFrom(ISettings& settings, const QString& path) override {
        calls << QStringLiteral("LoadPlacementFrom");
        TBlankFrm::LoadPlacementFrom(settings, path);
    }
    void NAddClick() override {
        calls << QStringLiteral("NAddClick");
        TBlankFrm::NAddClick();
    }

    // Owned by the window; it is opened by the window itself except in shownOnAnEditedDataSet,
    // which opens it before showing.
    std::unique_ptr<TRQuery> query;
    // Created with the detail panel as parent, so Qt deletes them with it.
    DBEdit* nameEdit;
    DBEdit* qtyEdit;
    QStringList calls;
};

QString currentName(const DataSet* ds) {
    return ds->fieldByName(QStringLiteral("NAME"))->asString();
}

} // namespace

// Each test builds its own window; the database and connection live for the whole run.
class TestBlankFrm : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void modes_data();
    void modes();
    void detailTickShowsThePanelWhileBrowsing();
    void closeIsRefusedWhileAdding();
    void saveReturnsToTheSavedRecord();
    void refusedSaveKeepsTheRecordEditing();
    void refusedValueKeepsTheRecordEditing();

    void menuKeysReachTheMenuFromTheGrid_data();
    void menuKeysReachTheMenuFromTheGrid();
    void saveKeysWorkFromTheDetailEdits_data();
    void saveKeysWorkFromTheDetailEdits();

    void virtualOperationsOnShowAndClose();
    void missingKeyKeepsTheDesignedPlacement();
    void onlyWidthChangesOnlyTheWidth();
    void savedPlacementComesBackUnchanged();
    void placementGoesThroughTheGivenSettings();

    void rights_data();
    void rights();
    void withoutDataSetBothMenusAreDisabled();
    void shownOnAnEditedDataSet();

    void statusPanelColour_data();
    void statusPanelColour();

private:
    std::unique_ptr<TItemsFrm> showForm();
    void checkBrowsing(TItemsFrm& form, bool detailTicked);
    void checkEditing(TItemsFrm& form);

    std::unique_ptr<TempDatabase> m_db;
    std::unique_ptr<Database> m_conn;
};

// The CHECK constraint is what the refused-save test trips, and the trigger takes an ID from
// GEN_ITEMS when none is given, so new rows get server keys.
void TestBlankFrm::initTestCase() {
    m_db = std::make_unique<TempDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
    m_db->runScript(
        QStringLiteral("CREATE TABLE ITEMS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), QTY INTEGER,\n"
                       "  CONSTRAINT QTY_NOT_NEGATIVE CHECK (QTY IS NULL OR QTY >= 0));\n"
                       "CREATE SEQUENCE GEN_ITEMS;\n"
                       "SET TERM ^ ;\n"
                       "CREATE TRIGGER ITEMS_BI FOR ITEMS BEFORE INSERT AS BEGIN\n"
                       "  IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(GEN_ITEMS, 1); END^\n"
                       "SET TERM ; ^\n"
                       "COMMIT;\n"));
    // A separate connection for the windows, while the temporary database's own helpers do seeding
    // and checking.
    m_conn = std::make_unique<Database>();
    m_conn->setParams({QStringLiteral("SERVER NAME=") + m_db->path(), QStringLiteral("USER NAME=SYSDBA")});
    m_conn->open();
}

void TestBlankFrm::cleanupTestCase() {
    m_conn.reset();
    m_db.reset();
}

// Restarting the sequence keeps keys of new rows clear of the seeded 1 to 3; clearing the store
// ensures no placement leaks between tests.
void TestBlankFrm::init() {
    m_db->exec(QStringLiteral("DELETE FROM ITEMS"));
    m_db->exec(QStringLiteral("INSERT INTO ITEMS (ID, NAME, QTY) VALUES (1, 'Альфа', 1)"));
    m_db->exec(QStringLiteral("INSERT INTO ITEMS (ID, NAME, QTY) VALUES (2, 'Бета', 2)"));
    m_db->exec(QStringLiteral("INSERT INTO ITEMS (ID, NAME, QTY) VALUES (3, 'Гамма', 3)"));
    m_db->exec(QStringLiteral("ALTER SEQUENCE GEN_ITEMS RESTART WITH 10"));
    auto store = TRegistrySettings::OpenStore();
    store->clear();
    store->sync();
    TArchiveCore::Instance().SetUserRole(urFull);
}

// Drops the role so a test that forgets to set it cannot inherit full rights.
void TestBlankFrm::cleanup() {
    TArchiveCore::Instance().SetUserRole(urNoAccess);
}

// Only warns when the window is not active: QVERIFY returns nothing and cannot be used in a
// function returning a value, and the focus check in checkBrowsing will fail anyway.
std::unique_ptr<TItemsFrm> TestBlankFrm::showForm() {
    auto form = std::make_unique<TItemsFrm>(m_conn.get());
    form->show();
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("the window did not become active");
    return form;
}

// Browsing: detail panel disabled and shown only when ticked, the edit actions on, save and cancel
// off, and the grid holding the focus. A failed check returns only from this helper, so the caller
// goes on.
void TestBlankFrm::checkBrowsing(TItemsFrm& form, bool detailTicked) {
    QVERIFY(!form.IsEditing());
    QVERIFY(!form.DetailPanel->isEnabled());
    QCOMPARE(form.DetailPanel->isVisible(), detailTicked);
    QVERIFY(form.MasterPanel->isEnabled());
    for (QAction* on : {form.NAdd, form.NEdit, form.NDel, form.NDetail})
        QVERIFY2(on->isEnabled(), qPrintable(on->text()));
    for (QAction* off : {form.NPost, form.NCancel})
        QVERIFY2(!off->isEnabled(), qPrintable(off->text()));
    QVERIFY(form.Grid->hasFocus());
}

// Editing reverses the browsing rules and disables the grid too; focus is not checked here.
void TestBlankFrm::checkEditing(TItemsFrm& form) {
    QVERIFY(form.IsEditing());
    QVERIFY(form.DetailPanel->isEnabled());
    QVERIFY(form.DetailPanel->isVisible());
    QVERIFY(!form.MasterPanel->isEnabled());
    QVERIFY(!form.Grid->isEnabled());
    for (QAction* off : {form.NAdd, form.NEdit, form.NDel, form.NDetail})
        QVERIFY2(!off->isEnabled(), qPrintable(off->text()));
    for (QAction* on : {form.NPost, form.NCancel})
        QVERIFY2(on->isEnabled(), qPrintable(on->text()));
}

// ------------------------------------------------------------------- modes

void TestBlankFrm::modes_data() {
    // steps is a space-separated script run in order; names is the sorted list of stored names,
    // checked only for rows that end in browsing.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<int>("state");
    QTest::addColumn<QStringList>("names");

    const QStringList all{QStringLiteral("Альфа"), QStringLiteral("Бета"), QStringLiteral("Гамма")};
    QTest::newRow("add") << "add" << true << int(DataSetState::Insert) << all;
    QTest::newRow("edit") << "edit" << true << int(DataSetState::Edit) << all;
    QTest::newRow("add, save") << "add save" << false << int(DataSetState::Browse)
                               << (all + QStringList{QStringLiteral("Дельта")});
    QTest::newRow("edit, cancel") << "edit cancel" << false << int(DataSetState::Browse) << all;
    QTest::newRow("add, cancel") << "add cancel" << false << int(DataSetState::Browse) << all;
    // The window stands on id 2, so a confirmed delete removes that row and leaves the other two.
    QTest::newRow("delete, yes") << "delete-yes" << false << int(DataSetState::Browse)
                                 << QStringList{QStringLiteral("Альфа"), QStringLiteral("Гамма")};
    QTest::newRow("delete, no") << "delete-no" << false << int(DataSetState::Browse) << all;
}

void TestBlankFrm::modes() {
    QFETCH(QString, steps);
    QFETCH(bool, editing);
    QFETCH(int, state);
    QFETCH(QStringList, names);

    // Every script starts on id 2, so edit and delete act on that row.
    auto form = showForm();
    DataSet* ds = form->query.get();
    QVERIFY(ds->locate(QStringLiteral("ID"), 2));
    ScriptedInteractionScope ui;
    for (const QString& step : steps.split(u' ')) {
        if (step == QLatin1String("add")) {
            form->NAddClick();
            form->nameEdit->setFocus();
            typeText(form->nameEdit, QStringLiteral("Дельта"));
        } else if (step == QLatin1String("edit")) {
            form->NEditClick();
            form->nameEdit->setFocus();
            form->nameEdit->selectAll();
            typeText(form->nameEdit, QStringLiteral("Бета-2"));
        } else if (step == QLatin1String("save")) {
            form->NPostClick();
        } else if (step == QLatin1String("cancel")) {
            form->NCancelClick();
        } else {
            // Any other step is a delete; the scripted answer is yes only for delete-yes.
            ui->expectConfirm(step == QLatin1String("delete-yes"));
            form->NDelClick();
            QCOMPARE(ui->last().text, QStringLiteral("Вы хотите удалить ?"));
        }
    }
    if (editing)
        checkEditing(*form);
    else
        checkBrowsing(*form, false);
    QCOMPARE(int(ds->state()), state);
    // A row still being edited is unposted, so the table is compared only after a save, cancel or
    // delete.
    if (!editing) {
        const QVector<QStringList> rows =
            m_db->select(QStringLiteral("SELECT NAME FROM ITEMS ORDER BY NAME"));
        QStringList stored;
        for (const QStringList& row : rows)
            stored << row.value(0);
        QCOMPARE(stored, names);
    }
}

// Ticking shows the panel while browsing but keeps it disabled; an edit and cancel round must keep
// it shown, and unticking hides it again.
void TestBlankFrm::detailTickShowsThePanelWhileBrowsing() {
    auto form = showForm();
    QVERIFY(!form->DetailPanel->isVisible());
    form->NDetail->trigger();
    QVERIFY(form->NDetail->isChecked());
    QVERIFY(form->DetailPanel->isVisible());
    QVERIFY(!form->DetailPanel->isEnabled());
    form->NEditClick();
    form->NCancelClick();
    checkBrowsing(*form, true);
    form->NDetailClick();
    QVERIFY(!form->NDetail->isChecked());
    QVERIFY(!form->DetailPanel->isVisible());
}

// Both close and Esc are refused while a new record is pending; after cancel the window closes.
void TestBlankFrm::closeIsRefusedWhileAdding() {
    auto form = showForm();
    form->NAddClick();
    QVERIFY(!form->close());
    QVERIFY(form->isVisible());
    form->reject(); // Esc
    QVERIFY(form->isVisible());
    form->NCancelClick();
    QVERIFY(form->close());
    QVERIFY(!form->isVisible());
}

// The name given to id 3 sorts it first, so the current record must follow the row to its new
// place instead of staying at the old position.
void TestBlankFrm::saveReturnsToTheSavedRecord() {
    auto form = showForm();
    DataSet* ds = form->query.get();
    // An edited record moves in the order; the window follows it.
    QVERIFY(ds->locate(QStringLiteral("ID"), 3));
    form->NEditClick();
    ds->fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Азимут"));
    form->NPostClick();
    checkBrowsing(*form, false);
    QCOMPARE(ds->fieldByName(QStringLiteral("ID"))->asInteger(), 3);
    QCOMPARE(currentName(ds), QStringLiteral("Азимут"));

    // A new record gets its key from the server and becomes current.
    form->NAddClick();
    ds->fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Бор"));
    form->NPostClick();
    // The key comes from the server-side trigger, so it is compared with what the table stores for
    // that name.
    QCOMPARE(ds->fieldByName(QStringLiteral("ID"))->asString(),
             m_db->scalar(QStringLiteral("SELECT ID FROM ITEMS WHERE NAME = 'Бор'")));
    QCOMPARE(currentName(ds), QStringLiteral("Бор"));
    // The grid's current row matches the dataset's, so the user sees the saved record selected.
    QCOMPARE(form->Grid->currentIndex().row(), ds->currentRow());
}

// A quantity of -5 breaks QTY_NOT_NEGATIVE; the server refuses the insert and the window must stay
// in adding with the typed values.
void TestBlankFrm::refusedSaveKeepsTheRecordEditing() {
    auto form = showForm();
    DataSet* ds = form->query.get();
    form->NAddClick();
    form->nameEdit->setFocus();
    typeText(form->nameEdit, QStringLiteral("Минус"));
    form->qtyEdit->setFocus();
    typeText(form->qtyEdit, QStringLiteral("-5"));

    ScriptedInteractionScope ui;
    ui->expectError();
    form->NPostClick();
    QCOMPARE(ui->last().caption, QStringLiteral("Archive"));
    QCOMPARE(ui->last().text, QStringLiteral("Ошибка при сохранении"));
    QVERIFY2(ui->last().details.contains(QStringLiteral("QTY_NOT_NEGATIVE")), qPrintable(ui->last().details));
    checkEditing(*form);
    QCOMPARE(ds->state(), DataSetState::Insert);
    QCOMPARE(form->nameEdit->text(), QStringLiteral("Минус"));
    // Still the three seeded rows: nothing of the refused insert was stored.
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM ITEMS")), QStringLiteral("3"));

    // Corrected, it is saved; or it could be cancelled: the clerk is not stuck.
    form->qtyEdit->setFocus();
    form->qtyEdit->selectAll();
    typeText(form->qtyEdit, QStringLiteral("5"));
    form->NPostClick();
    checkBrowsing(*form, false);
    QCOMPARE(currentName(ds), QStringLiteral("Минус"));
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT QTY FROM ITEMS WHERE NAME = 'Минус'")), QStringLiteral("5"));
}

// Text typed into an integer field is refused when posting; the error details quote the value and
// the record stays in Edit until cancelled.
void TestBlankFrm::refusedValueKeepsTheRecordEditing() {
    auto form = showForm();
    form->NEditClick();
    form->qtyEdit->setFocus();
    form->qtyEdit->selectAll();
    typeText(form->qtyEdit, QStringLiteral("abc"));
    ScriptedInteractionScope ui;
    ui->expectError();
    form->NPostClick(); // Ctrl+Enter with the focus still in the edit
    QVERIFY2(ui->last().details.contains(QStringLiteral("'abc'")), qPrintable(ui->last().details));
    checkEditing(*form);
    QCOMPARE(form->query->state(), DataSetState::Edit);
    form->NCancelClick();
    checkBrowsing(*form, false);
}

// -------------------------------------------------------------------- keys

void TestBlankFrm::menuKeysReachTheMenuFromTheGrid_data() {
    // Each row is one key with its modifiers, sent to the grid, and the action it must reach; the
    // keypad Enter row carries the keypad modifier as a real keypad press would.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Ins") << int(Qt::Key_Insert) << Qt::KeyboardModifiers() << "insert";
    QTest::newRow("Shift+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ShiftModifier)
                                  << "edit";
    QTest::newRow("Shift+keypad Enter")
        << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::ShiftModifier | Qt::KeypadModifier) << "edit";
    QTest::newRow("Ctrl+Del") << int(Qt::Key_Delete) << Qt::KeyboardModifiers(Qt::ControlModifier)
                              << "delete";
    QTest::newRow("Ctrl+F") << int(Qt::Key_F) << Qt::KeyboardModifiers(Qt::ControlModifier) << "search";
}

// The grid holds the focus, so each key must get through it to the menu action.
void TestBlankFrm::menuKeysReachTheMenuFromTheGrid() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, expected);

    auto form = showForm();
    QVERIFY(form->Grid->hasFocus());
    ScriptedInteractionScope ui;
    // A delete needs a scripted no, and the search dialog a scripted rejection, so neither blocks
    // the test.
    if (expected == QLatin1String("delete"))
        ui->expectConfirm(false);
    if (expected == QLatin1String("search"))
        ui->expectDialog([](QDialog&) { return int(QDialog::Rejected); });
    QTest::keyClick(form->Grid, Qt::Key(key), modifiers);

    if (expected == QLatin1String("insert")) {
        QVERIFY(form->calls.contains(QStringLiteral("NAddClick")));
        QCOMPARE(form->query->state(), DataSetState::Insert);
        checkEditing(*form);
    } else if (expected == QLatin1String("edit")) {
        QCOMPARE(form->query->state(), DataSetState::Edit);
        checkEditing(*form);
    } else if (expected == QLatin1String("delete")) {
        QCOMPARE(ui->last().text, QStringLiteral("Вы хотите удалить ?"));
    } else {
        QCOMPARE(ui->last().kind, ScriptedInteraction::Kind::Dialog);
    }
}

void TestBlankFrm::saveKeysWorkFromTheDetailEdits_data() {
    // Rows with saved true must store the record; Shift+Esc cancels it, and every row must end in
    // browsing.
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("saved");

    QTest::newRow("Ctrl+Return") << int(Qt::Key_Return) << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
    QTest::newRow("Ctrl+keypad Enter")
        << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier) << true;
    QTest::newRow("Shift+Esc") << int(Qt::Key_Escape) << Qt::KeyboardModifiers(Qt::ShiftModifier) << false;
}

void TestBlankFrm::saveKeysWorkFromTheDetailEdits() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, saved);

    auto form = showForm();
    // Insert on the grid starts adding, then the keys are sent to the name edit, where the focus
    // is during editing.
    QTest::keyClick(form->Grid, Qt::Key_Insert);
    form->nameEdit->setFocus();
    typeText(form->nameEdit, QStringLiteral("Дельта"));
    QTest::keyClick(form->nameEdit, Qt::Key(key), modifiers);
    checkBrowsing(*form, false);
    QCOMPARE(m_db->scalar(QStringLiteral("SELECT COUNT(*) FROM ITEMS WHERE NAME = 'Дельта'")),
             saved ? QStringLiteral("1") : QStringLiteral("0"));
}

// --------------------------------------------------------------- placement

void TestBlankFrm::virtualOperationsOnShowAndClose() {
    // Writes a width so the store already holds a node for this window before it is shown.
    TRegistrySettings().WriteInteger(kPath, QStringLiteral("Width"), 600);
    auto form = showForm();
    // DataChanged calls during showing are removed before comparing, since only the placement and
    // mode sequence is fixed here.
    form->calls.removeAll(QStringLiteral("DataChanged"));
    QCOMPARE(form->calls, (QStringList{QStringLiteral("LoadPlacement"), QStringLiteral("LoadPlacementFrom"),
                                       QStringLiteral("EnterBrowseMode")}));
    form->calls.clear();
    // Moving to the next record must reach the form as a data change.
    form->query->next();
    QVERIFY(form->calls.contains(QStringLiteral("DataChanged")));
    form->calls.clear();
    QVERIFY(form->close());
    // Closing saves placement, and SavePlacement goes through SavePlacementTo.
    QCOMPARE(form->calls, (QStringList{QStringLiteral("SavePlacement"), QStringLiteral("SavePlacementTo")}));
}

// The size of an unshown window gives the designed size; with no stored key, showing must keep it
// and must not create the key.
void TestBlankFrm::missingKeyKeepsTheDesignedPlacement() {
    TItemsFrm designed(m_conn.get());
    const QSize size = designed.size();
    auto form = showForm();
    QCOMPARE(form->size(), size);
    QVERIFY(!TRegistrySettings().NodeExists(kPath));
}

// Only Width is stored, so the height stays as designed.
void TestBlankFrm::onlyWidthChangesOnlyTheWidth() {
    TItemsFrm designed(m_conn.get());
    const QSize size = designed.size();
    TRegistrySettings().WriteInteger(kPath, QStringLiteral("Width"), size.width() + 77);
    auto form = showForm();
    QCOMPARE(form->size(), QSize(size.width() + 77, size.height()));
}

// Moves, resizes, widens the NAME column to 157 and makes it first, then closes so placement is
// saved.
void TestBlankFrm::savedPlacementComesBackUnchanged() {
    QRect geometry;
    int nameWidth = 0;
    {
        auto form = showForm();
        form->move(131, 97);
        form->resize(611, 433);
        const int name = form->Grid->columnOfField(QStringLiteral("NAME"));
        form->Grid->setColumnWidth(name, 157);
        form->Grid->moveColumn(name, 0);
        // The short wait lets the move and resize take effect; geometry and width are read
        // afterwards so the comparison uses what the window really has.
        QTest::qWait(20);
        geometry = QRect(form->pos(), form->size());
        nameWidth = form->Grid->columnWidth(name);
        QVERIFY(form->close());
    }
    TRegistrySettings settings;
    QCOMPARE(settings.ReadInteger(kPath, QStringLiteral("Left"), -1), geometry.x());
    QCOMPARE(settings.ReadInteger(kPath, QStringLiteral("Top"), -1), geometry.y());
    QCOMPARE(settings.ReadInteger(kPath, QStringLiteral("Width"), -1), geometry.width());
    QCOMPARE(settings.ReadInteger(kPath, QStringLiteral("Height"), -1), geometry.height());
    QCOMPARE(settings.ReadInteger(kPath + QStringLiteral("\\Grid\\NAME"), QStringLiteral("Index"), -1), 0);

    // Shown and closed again without a move, it saves the same values.
    for (int round = 0; round < 2; ++round) {
        auto form = showForm();
        QCOMPARE(QRect(form->pos(), form->size()), geometry);
        const int name = form->Grid->columnOfField(QStringLiteral("NAME"));
        QCOMPARE(form->Grid->columnPosition(name), 0);
        QCOMPARE(form->Grid->columnWidth(name), nameWidth);
        QVERIFY(form->close());
        QCOMPARE(settings.ReadInteger(kPath, QStringLiteral("Top"), -1), geometry.y());
        QCOMPARE(settings.ReadInteger(kPath, QStringLiteral("Height"), -1), geometry.height());
    }
}

// Placement saved to and loaded from an in-memory settings object under another path must bypass
// the per-user store.
void TestBlankFrm::placementGoesThroughTheGivenSettings() {
    auto form = showForm();
    TSettings memory;
    const QString path = QStringLiteral("Elsewhere");
    form->resize(500, 350);
    form->SavePlacementTo(memory, path);
    QCOMPARE(memory.ReadInteger(path, QStringLiteral("Width"), -1), 500);
    QCOMPARE(memory.ReadInteger(path, QStringLiteral("Height"), -1), 350);
    // ID is the first column of SELECT * and was not moved, so its stored index is 0.
    QCOMPARE(memory.ReadInteger(path + QStringLiteral("\\Grid\\ID"), QStringLiteral("Index"), -1), 0);

    // Only Height is changed before loading, so the width of 500 must stay.
    memory.WriteInteger(path, QStringLiteral("Height"), 300);
    form->LoadPlacementFrom(memory, path);
    QCOMPARE(form->size(), QSize(500, 300));
    // Nothing reached the per-user store.
    QVERIFY(!TRegistrySettings().NodeExists(kPath));
}

// ------------------------------------------------------------------ rights

void TestBlankFrm::rights_data() {
    // Only the full role allows editing; read-only and guest must not.
    QTest::addColumn<TUserRole>("role");
    QTest::addColumn<bool>("editing");

    QTest::newRow("full") << urFull << true;
    QTest::newRow("read-only") << urReadOnly << false;
    QTest::newRow("guest") << urGuest << false;
}

void TestBlankFrm::rights() {
    QFETCH(TUserRole, role);
    QFETCH(bool, editing);

    TArchiveCore::Instance().SetUserRole(role);
    auto form = showForm();
    // Add, edit and delete follow the role; search and detail stay enabled for every role listed.
    QCOMPARE(form->N1->isEnabled(), editing);
    for (QAction* item : {form->NAdd, form->NEdit, form->NDel})
        QCOMPARE(item->isEnabled(), editing);
    QVERIFY(form->N2->isEnabled());
    QVERIFY(form->NSearch->isEnabled());
    QVERIFY(form->NDetail->isEnabled());
    // Insert from the grid starts adding only when the role allows editing; otherwise the dataset
    // stays out of Insert.
    QTest::keyClick(form->Grid, Qt::Key_Insert);
    QCOMPARE(form->query->state() == DataSetState::Insert, editing);
    // Leaves insert mode before the window is destroyed.
    if (editing)
        form->NCancelClick();
}

// With no dataset the tested actions are disabled, and calling the handlers directly must not
// throw.
void TestBlankFrm::withoutDataSetBothMenusAreDisabled() {
    TItemsFrm form(m_conn.get());
    form.DS->setDataSet(nullptr);
    form.show();
    QVERIFY(!form.N1->isEnabled());
    QVERIFY(!form.N2->isEnabled());
    QVERIFY(!form.NAdd->isEnabled());
    QVERIFY(!form.NSearch->isEnabled());
    form.NAddClick(); // nothing to add to, nothing thrown
    form.NSearchClick();
    form.NDelClick();
}

// The guest role is set before the window is built, so its menu rules are in force when it is
// shown.
void TestBlankFrm::shownOnAnEditedDataSet() {
    // The caller's dataset is being edited: the window's browse mode does not
    // post it behind the caller's back, and the rights still apply.
    TArchiveCore::Instance().SetUserRole(urGuest);
    TItemsFrm form(m_conn.get());
    form.query->open();
    QVERIFY(SafeEdit(form.query.get()));
    form.query->fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Правка"));
    form.show();
    QCOMPARE(form.query->state(), DataSetState::Edit);
    QCOMPARE(currentName(form.query.get()), QStringLiteral("Правка"));
    QVERIFY(!form.N1->isEnabled());
    QVERIFY(!form.NAdd->isEnabled());
    // Cancels the caller's edit, which the window left open.
    QVERIFY(SafeCancel(form.query.get()));
}

// ------------------------------------------------------------- status bar

void TestBlankFrm::statusPanelColour_data() {
    // Blue is expected only on panel 0 for a text with a leading blank; the same word without it,
    // or on another panel, keeps the palette's window text colour.
    QTest::addColumn<int>("panel");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("blue");

    QTest::newRow("adding") << 0 << QStringLiteral(" Добавление") << true;
    QTest::newRow("changing") << 0 << QStringLiteral(" Изменение") << true;
    QTest::newRow("browsing") << 0 << QStringLiteral(" Просмотр") << false;
    QTest::newRow("without the blank") << 0 << QStringLiteral("Добавление") << false;
    QTest::newRow("another panel") << 1 << QStringLiteral(" Добавление") << false;
}

void TestBlankFrm::statusPanelColour() {
    QFETCH(int, panel);
    QFETCH(QString, text);
    QFETCH(bool, blue);

    // A default palette, so the non-blue colour is the application's window text colour.
    const QPalette palette;
    const QColor colour = StatusPanelTextColor(panel, text, palette);
    QCOMPARE(colour == QColor(Qt::blue), blue);
    if (!blue)
        QCOMPARE(colour, palette.color(QPalette::WindowText));
}

ARCHIVE_TEST_MAIN(TestBlankFrm)
#include "tst_blankfrm.moc"
