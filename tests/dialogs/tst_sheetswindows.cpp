// The sheets and copies windows over a real archive, each with a host of
// the test's own in place of the main window: which row a save leaves
// current and what it stores (two sheets numbered 1, the copies of one
// note), the parent key of new rows, the refused save of a row without a
// parent, a new sheet's defaults, the employee chooser of a copy, rights,
// the refused close, and the equipment sheets read again on activation.

#include "DialogTests.h"
#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "app/ArchiveCore.h"
#include "app/RegistrySettings.h"
#include "data/DataMod.h"
#include "db/DataSource.h"
#include "db/RTables.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/ListsForm.h"
#include "ui/dialogs/ListsForm2.h"
#include "ui/dialogs/NCopy.h"
#include "ui/dialogs/SheetsHost.h"
#include "ui/dialogs/SotrudForm.h"
#include "widgets/DBWidgets.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

using namespace platform::db;

// Qt needs this registration before TUserRole can be a column type in rights_data and be read back
// with QFETCH in rights.
Q_DECLARE_METATYPE(TUserRole)

namespace {

// The warning each of the three windows gives when a row has no parent key;
// rowWithoutParentIsNotSaved expects it both on adding and on saving.
const QString kNoLink = QStringLiteral("Неверно установлена связь!");

// The main window as the windows read it, set by the test.
struct TestHost : ISheetsHost {
    // Set once in initTestCase; the windows reach the data module only through DataModule().
    TDM* dm = nullptr;
    // init puts the host back on note 1 and drawing 1 before every test; tests change these while
    // a window is open to act as the main window moving elsewhere.
    int noteId = 0;
    int drawingId = 0;

    QWidget* HostWindow() const override { return nullptr; }
    TDM* DataModule() const override { return dm; }
    // Read on each call, so a change made after a window opened is seen by whatever reads it next.
    int CurrentNoteId() const override { return noteId; }
    int CurrentEquipmentDrawingId() const override { return drawingId; }
};

// Answers the employees' dictionary by choosing the employee `sotrId`.
ScriptedInteraction::DialogHandler chooseEmployee(int sotrId) {
    // Fails the test if the dialog is not the employees' dictionary, picks the row whose SOTRID is
    // `sotrId` and presses its select button, returning the form's own result so the caller sees
    // what the form decided.
    return [sotrId](QDialog& dialog) {
        auto* form = qobject_cast<TSotrudForm*>(&dialog);
        if (!form) {
            QTest::qFail("another window than the employees", __FILE__, __LINE__);
            return int(QDialog::Rejected);
        }
        form->show();
        // A visible select button means the dictionary was opened for choosing; employee 7 is
        // inserted in initTestCase so the locate can succeed.
        if (!form->SelectButton->isVisible() || !form->Query()->locate(QStringLiteral("SOTRID"), sotrId))
            QTest::qFail("the employee cannot be chosen", __FILE__, __LINE__);
        form->SelectButton->click();
        return form->result();
    };
}

// Sends WindowActivate straight to the widget, so the window's activation handling runs whether or
// not the window system moves focus.
void activate(QWidget* window) {
    QEvent event(QEvent::WindowActivate);
    QCoreApplication::sendEvent(window, &event);
}

} // namespace

// Each test function runs between init and cleanup, which rebuild the archive rows and reset the
// role, so no test depends on another's edits.
class TestSheetsWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void saveLeavesTheRowCurrent_data();
    void saveLeavesTheRowCurrent();
    void rowWithoutParentIsNotSaved_data();
    void rowWithoutParentIsNotSaved();
    void newSheetDefaults();
    void closeRefusedWhileAdding_data();
    void closeRefusedWhileAdding();
    void rights_data();
    void rights();
    void employeeForACopy();
    void equipmentSheetsFollowTheDrawing();
    void viewingAnUnsavedSheet();

private:
    // "sheets" (TListsForm over a sheets query of set `draftId`),
    // "equipment" (TListsForm2), "copies" (TNCopy); shown and active.
    std::unique_ptr<TChildListForm> open(const QString& window, int draftId = 1);
    // Returns the first value of the query as text; callers compare the text or convert it with
    // toInt.
    QString scalar(const QString& sql) { return m_archive->scalar(sql); }

    std::unique_ptr<TempDatabase> m_archive;
    std::unique_ptr<TempDatabase> m_sprav;
    std::unique_ptr<TDM> m_dm;
    // The sheets query built in initTestCase and handed to TListsForm by open(); it outlives each
    // window, so its state after a close is the test's to check.
    std::unique_ptr<TRQuery> m_sheets;
    // Passed by reference to TListsForm2 and TNCopy, so field changes made during a test reach
    // windows already open.
    TestHost m_host;
};

void TestSheetsWindows::initTestCase() {
    m_archive = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    QVERIFY2(m_archive->isValid(), qPrintable(m_archive->errorString()));
    m_archive->runScriptFile(QStringLiteral("archive.sql"));
    m_sprav = std::make_unique<TempDatabase>(QStringLiteral("sprav.fdb"));
    QVERIFY2(m_sprav->isValid(), qPrintable(m_sprav->errorString()));
    m_sprav->runScriptFile(QStringLiteral("sprav.sql"));
    // Employee 7 is the one chooseEmployee(7) picks in employeeForACopy; its FIO is the text later
    // expected in WHEREIS.
    m_sprav->exec(QStringLiteral("INSERT INTO SOTRUD (SOTRID, TABNOM, FIO) VALUES (7, 70, 'Иванов И.И.')"));
    m_dm = std::make_unique<TDM>();
    QCOMPARE(m_dm->OpenDatabases(m_archive->path(), m_sprav->path(), QStringLiteral("ARCHOP"), QString()),
             TDM::OpenOk);
    // The data module outlives every window, so the host can point at it for the whole run.
    m_host.dm = m_dm.get();
    // The sheets query as the main window makes it.
    m_sheets = std::make_unique<TRQuery>(m_dm->Base());
    // Ordered by INDICATION then LKEY, so the two sheets numbered 1 in set 1 ('АР-1' and 'АР-2')
    // are told apart only by their LISTID.
    m_sheets->setSql(QStringLiteral("SELECT * FROM LISTS WHERE DRAFTID = :ID ORDER BY INDICATION,LKEY"));
    // Live, so the windows can insert, edit and delete through this query.
    m_sheets->setRequestLive(true);
    m_sheets->UniqueField = QStringLiteral("LISTID");
    m_sheets->UniqueFieldTable = QStringLiteral("LISTS");
    // saveLeavesTheRowCurrent checks that after a posted insert the current row carries the
    // table's largest LISTID.
    m_sheets->AfterPostMetod = apmMaxUniqueValue;
}

void TestSheetsWindows::cleanupTestCase() {
    // Released in reverse order of creation: the query is built on m_dm->Base(), and the data
    // module holds the temporary databases open.
    m_sheets.reset();
    m_dm.reset();
    m_archive.reset();
    m_sprav.reset();
}

// A note with three copies and another without; a drawing set with two
// sheets numbered 1 (and another set); an equipment drawing with two sheets
// numbered 1 and another drawing with one sheet.
void TestSheetsWindows::init() {
    // Both queries are closed before the rows under them are deleted, so neither keeps showing
    // rows of the previous test.
    m_sheets->close();
    m_dm->qLists2()->close();
    // Children are deleted before their parents, copies before notes and sheets before sets, so
    // each DELETE finds no rows still pointing at it.
    for (const char* table :
         {"COPIES", "NOTES", "LISTS", "DRAFTS", "LISTS2", "DRAFTS2", "D2POSIT", "PROJECTS", "BUILDS"})
        m_archive->exec(QStringLiteral("DELETE FROM ") + QLatin1String(table));
    // Inserted parents first; equipment sheets 1 and 2 share drawing 1, LKEY 1 and the name 'Вид',
    // so only LISTID separates them.
    for (const char* sql :
         {"INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 12, 'Стройка')",
          "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME) VALUES (1, 1, '3', 'Р', 'Корпус')",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE) VALUES (1, 1, 5, 'ПЗ', 'Записка')",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE) VALUES (2, 1, 6, 'ОВ', 'Другая')",
          "INSERT INTO COPIES (COPYID, NOTEID, COPY, WHEREIS) VALUES (1, 1, 1, 'Архив')",
          "INSERT INTO COPIES (COPYID, NOTEID, COPY, WHEREIS) VALUES (2, 1, 2, 'Архив')",
          "INSERT INTO COPIES (COPYID, NOTEID, COPY, WHEREIS) VALUES (3, 1, 3, 'Архив')",
          "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, DRAFT) VALUES (1, 1, 2, 'Комплект')",
          "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, DRAFT) VALUES (2, 1, 3, 'Другой')",
          "INSERT INTO LISTS (LISTID, DRAFTID, LKEY, NAME, INDICATION, STAT) VALUES (1, 1, 1, 'План', "
          "'АР-1', 0)",
          "INSERT INTO LISTS (LISTID, DRAFTID, LKEY, NAME, INDICATION, STAT) VALUES (2, 1, 1, 'План', "
          "'АР-2', 0)",
          "INSERT INTO LISTS (LISTID, DRAFTID, LKEY, NAME) VALUES (3, 2, 1, 'Разрез')",
          "INSERT INTO D2POSIT (POSITID, PROJID, INVNUM, NAZNACH, POSIT, NAME) VALUES (1, 1, 4, 'ОВ', '1', "
          "'Бак')",
          "INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, NUM, OBOZN1, NAME) VALUES (1, 1, 1, 'А', 'Бак')",
          "INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, NUM, OBOZN1, NAME) VALUES (2, 1, 2, 'Б', 'Крышка')",
          "INSERT INTO LISTS2 (LISTID, DRAFTID, LKEY, NAME) VALUES (1, 1, 1, 'Вид')",
          "INSERT INTO LISTS2 (LISTID, DRAFTID, LKEY, NAME) VALUES (2, 1, 1, 'Вид')",
          "INSERT INTO LISTS2 (LISTID, DRAFTID, LKEY, NAME) VALUES (3, 2, 1, 'Разрез крышки')"})
        m_archive->exec(QString::fromUtf8(sql));
    // The stored settings are emptied and written out so that nothing a window saved in an earlier
    // test changes how the next one opens.
    auto store = TRegistrySettings::OpenStore();
    store->clear();
    store->sync();
    // Full rights unless a test sets another role; rights() sets its own before opening.
    TArchiveCore::Instance().SetUserRole(urFull);
    m_host.noteId = 1;
    m_host.drawingId = 1;
}

void TestSheetsWindows::cleanup() {
    // Only these two queries outlive the window; an edit left pending on them is cancelled so the
    // next init can close them and delete their rows.
    for (DataSet* ds : {static_cast<DataSet*>(m_sheets.get()), static_cast<DataSet*>(m_dm->qLists2())})
        if (ds->isEditing())
            SafeCancel(ds);
    // No access between tests, so a test that forgets to set a role cannot edit anything.
    TArchiveCore::Instance().SetUserRole(urNoAccess);
}

// Any name other than "sheets" or "equipment" opens the copies window.
std::unique_ptr<TChildListForm> TestSheetsWindows::open(const QString& window, int draftId) {
    std::unique_ptr<TChildListForm> form;
    if (window == QLatin1String("sheets")) {
        // Closed before the parameter is set and reopened after, so the rows shown are those of
        // `draftId`; draft 0 has no rows.
        m_sheets->close();
        m_sheets->paramByName(QStringLiteral("ID")).setValue(draftId);
        m_sheets->open();
        auto sheets = std::make_unique<TListsForm>();
        sheets->SetSheets(m_sheets.get());
        form = std::move(sheets);
    } else if (window == QLatin1String("equipment")) {
        form = std::make_unique<TListsForm2>(m_host);
    } else {
        form = std::make_unique<TNCopy>(m_host);
    }
    form->show();
    // A window that never becomes active only logs a warning; the test goes on and its own checks
    // decide.
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("the window did not become active");
    return form;
}

// ------------------------------------------------------------------ saving

void TestSheetsWindows::saveLeavesTheRowCurrent_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("key");         // the row to edit; 0: add one
    QTest::addColumn<int>("noteMovesTo"); // the host's note once the window is open
    QTest::addColumn<QString>("field");   // typed into the row
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("stored"); // the row as stored: parent key, field

    // Key 2 is the second of the two sheets numbered 1; "1|…" is DRAFTID 1 followed by the new
    // name.
    QTest::newRow("edit the second sheet numbered 1") << "sheets" << 2 << 1 << "NAME"
                                                      << "План этажа"
                                                      << "LISTS"
                                                      << "1|План этажа";
    // Key 0 makes the test add a row instead of editing one.
    QTest::newRow("add a sheet") << "sheets" << 0 << 1 << "NAME"
                                 << "Фасад"
                                 << "LISTS"
                                 << "1|Фасад";
    QTest::newRow("edit the second equipment sheet numbered 1") << "equipment" << 2 << 1 << "NAME"
                                                                << "Вид сбоку"
                                                                << "LISTS2"
                                                                << "1|Вид сбоку";
    QTest::newRow("add an equipment sheet") << "equipment" << 0 << 1 << "NAME"
                                            << "Узел"
                                            << "LISTS2"
                                            << "1|Узел";
    // Copy 3 of note 1, edited through the WHEREIS field.
    QTest::newRow("edit the third copy") << "copies" << 3 << 1 << "WHEREIS"
                                         << "Отдел 5"
                                         << "COPIES"
                                         << "1|Отдел 5";
    // In the list of all notes the data module's current note is another one.
    QTest::newRow("add a copy while another note becomes current") << "copies" << 0 << 2 << "WHEREIS"
                                                                   << "Заказчик"
                                                                   << "COPIES"
                                                                   << "1|Заказчик";
}

void TestSheetsWindows::saveLeavesTheRowCurrent() {
    QFETCH(QString, window);
    QFETCH(int, key);
    QFETCH(int, noteMovesTo);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QString, table);
    QFETCH(QString, stored);

    ScriptedInteractionScope ui;
    auto form = open(window);
    // The host's note changes only after the window opened; the expected "1|Заказчик" in the
    // add-a-copy row shows the copy still goes to note 1, whose copies are shown.
    m_host.noteId = noteMovesTo;
    DataSet* ds = form->DS->dataSet();
    const QString keyField = form->KeyField();
    // Row count before the change, so the table's count after saving and after deleting can be
    // checked against it.
    const int rows = scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    if (key) {
        QVERIFY(ds->locate(keyField, key));
        form->NEditClick();
        QCOMPARE(ds->state(), DataSetState::Edit);
    } else {
        form->NAddClick();
        QCOMPARE(ds->state(), DataSetState::Insert);
    }
    ds->fieldByName(field)->setAsString(value);
    form->NPostClick();
    QVERIFY(!form->IsEditing());
    QCOMPARE(ds->state(), DataSetState::Browse);
    // A save that succeeds shows no message or dialog.
    QCOMPARE(ui->calls().size(), 0);

    // An edited row keeps its key; for an add, the table's largest key is taken as the new row's.
    const int expected =
        key ? key : scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(keyField, table)).toInt();
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(), key ? rows : rows + 1);
    // The current row is the one saved, not another sheet with the same LKEY.
    QCOMPARE(int(ds->fieldByName(keyField)->asInteger()), expected);
    QCOMPARE(form->Grid->currentIndex().row(), ds->currentRow());
    // The parent key and the trimmed field, joined by '|', e.g. "1|Фасад" for the added sheet;
    // TRIM drops trailing blanks the stored value may carry.
    const QVector<QStringList> row =
        m_archive->select(QStringLiteral("SELECT %1, TRIM(%2) FROM %3 WHERE %4 = %5")
                              .arg(form->ParentField(), field, table, keyField)
                              .arg(expected));
    QCOMPARE(row.size(), 1);
    QCOMPARE(row.first().join(u'|'), stored);

    // "Удалить" now takes the row just saved, not one like it.
    ui->expectConfirm(true);
    form->NDelClick();
    QCOMPARE(
        scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = %3").arg(table, keyField).arg(expected)),
        QStringLiteral("0"));
    // An edited row is gone, one less than before; an added row is gone, back to the count before.
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(), key ? rows - 1 : rows);
}

void TestSheetsWindows::rowWithoutParentIsNotSaved_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("table");
    QTest::newRow("sheet of a set without a key") << "sheets"
                                                  << "NAME"
                                                  << "LISTS";
    QTest::newRow("equipment sheet without a drawing") << "equipment"
                                                       << "NAME"
                                                       << "LISTS2";
    QTest::newRow("copy without a note") << "copies"
                                         << "WHEREIS"
                                         << "COPIES";
}

void TestSheetsWindows::rowWithoutParentIsNotSaved() {
    QFETCH(QString, window);
    QFETCH(QString, field);
    QFETCH(QString, table);
    // Neither a note nor a drawing, so no window has a parent key to give.
    m_host.noteId = 0;
    m_host.drawingId = 0;
    const QString rows = scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table);

    ScriptedInteractionScope ui;
    // Draft 0 holds no sheets, so the sheets window has no set key either.
    auto form = open(window, 0);
    DataSet* ds = form->DS->dataSet();
    // The warning already comes when the add starts.
    ui->expectMessage();
    form->NAddClick();
    QCOMPARE(ui->last().text, kNoLink);
    QCOMPARE(ds->state(), DataSetState::Insert);
    // The new row's parent field is left at 0.
    QCOMPARE(ds->fieldByName(form->ParentField())->asInteger(), 0);
    ds->fieldByName(field)->setAsString(QStringLiteral("Ничей"));

    // The row would be shown in no list: it stays as typed.
    ui->expectMessage();
    form->NPostClick();
    QCOMPARE(ui->last().text, kNoLink);
    QCOMPARE(ui->last().icon, platform::MessageIcon::Warning);
    // The insert stays open with the typed text, so the user can cancel or fix it.
    QCOMPARE(ds->state(), DataSetState::Insert);
    QVERIFY(form->IsEditing());
    QCOMPARE(ds->fieldByName(field)->asString().trimmed(), QStringLiteral("Ничей"));
    QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table), rows);

    // Cancelling ends the edit, after which closing is allowed.
    form->NCancelClick();
    QVERIFY(!form->IsEditing());
    QVERIFY(form->close());
}

void TestSheetsWindows::newSheetDefaults() {
    // The status of an existing sheet shows first, so that the new sheet's is seen to be set.
    m_archive->exec(QStringLiteral("UPDATE LISTS SET STAT = 2 WHERE LISTID = 1"));
    ScriptedInteractionScope ui;
    auto form = open(QStringLiteral("sheets"));
    auto* sheets = static_cast<TListsForm*>(form.get());
    // Sheet 1 comes first and now has STAT 2, which the combo shows as its third item,
    // "Анулирован".
    QCOMPARE(sheets->StatCombo->currentText(), QStringLiteral("Анулирован"));
    // Item i stands for STAT i: 0 is "Действующий " (trailing blank included), 1 "Изменен", 2
    // "Анулирован".
    QCOMPARE(sheets->StatCombo->items(),
             (QStringList{QStringLiteral("Действующий "), QStringLiteral("Изменен"),
                          QStringLiteral("Анулирован")}));

    // Insert on the grid starts an add, as "Добавить" does.
    QTest::keyClick(sheets->Grid, Qt::Key_Insert);
    QVERIFY(sheets->IsEditing());
    QCOMPARE(m_sheets->state(), DataSetState::Insert);
    // The set key comes from the query's ID parameter, 1, and the status starts at 0.
    QCOMPARE(m_sheets->fieldByName(QStringLiteral("DRAFTID"))->asInteger(), 1);
    QCOMPARE(m_sheets->fieldByName(QStringLiteral("STAT"))->asInteger(), 0);
    QCOMPARE(sheets->StatCombo->currentText(), QStringLiteral("Действующий "));
    // Adding opens the detail panel with focus on the sheet number, enables saving and disables
    // another add.
    QVERIFY(sheets->DetailPanel->isVisible());
    QVERIFY(sheets->LkeyEdit->hasFocus());
    QVERIFY(sheets->NPost->isEnabled());
    QVERIFY(!sheets->NAdd->isEnabled());

    // Sheet number 4; Down moves the status from 0 to 1 ("Изменен"), and Ctrl+Return saves, giving
    // "1|4|1".
    typeText(sheets->LkeyEdit, QStringLiteral("4"));
    sheets->StatCombo->setFocus();
    QTest::keyClick(sheets->StatCombo, Qt::Key_Down);
    QTest::keyClick(sheets->StatCombo, Qt::Key_Return, Qt::ControlModifier);
    QVERIFY(!sheets->IsEditing());
    QCOMPARE(scalar(QStringLiteral("SELECT DRAFTID || '|' || LKEY || '|' || STAT FROM LISTS WHERE LISTID = "
                                   "(SELECT MAX(LISTID) FROM LISTS)")),
             QStringLiteral("1|4|1"));
}

// --------------------------------------------------------- close and rights

void TestSheetsWindows::closeRefusedWhileAdding_data() {
    QTest::addColumn<QString>("window");
    QTest::newRow("sheets") << "sheets";
    QTest::newRow("equipment sheets") << "equipment";
    QTest::newRow("copies") << "copies";
}

void TestSheetsWindows::closeRefusedWhileAdding() {
    QFETCH(QString, window);
    ScriptedInteractionScope ui;
    auto form = open(window);
    DataSet* ds = form->DS->dataSet();
    form->NAddClick();
    // Neither close() nor Escape ends the window while a row is being added.
    QVERIFY(!form->close());
    QTest::keyClick(form.get(), Qt::Key_Escape);
    QVERIFY(form->isVisible());
    // The query (the main window's own, for the sheets) is still adding.
    QCOMPARE(ds->state(), DataSetState::Insert);
    // Once the add is cancelled the same close succeeds.
    form->NCancelClick();
    QCOMPARE(ds->state(), DataSetState::Browse);
    QVERIFY(form->close());
}

void TestSheetsWindows::rights_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<TUserRole>("role");
    QTest::addColumn<bool>("editing");
    // Three roles for each window; only urFull may edit.
    for (const char* window : {"sheets", "equipment", "copies"}) {
        QTest::addRow("%s, full", window) << window << urFull << true;
        QTest::addRow("%s, read-only", window) << window << urReadOnly << false;
        QTest::addRow("%s, guest", window) << window << urGuest << false;
    }
}

void TestSheetsWindows::rights() {
    QFETCH(QString, window);
    QFETCH(TUserRole, role);
    QFETCH(bool, editing);
    // The role is set before the window opens.
    TArchiveCore::Instance().SetUserRole(role);
    ScriptedInteractionScope ui;
    auto form = open(window);
    // The menu and each of its add, edit and delete items follow the role.
    QCOMPARE(form->N1->isEnabled(), editing);
    for (QAction* item : {form->NAdd, form->NEdit, form->NDel})
        QCOMPARE(item->isEnabled(), editing);
    // Insert starts an add only when the role allows editing.
    QTest::keyClick(form->Grid, Qt::Key_Insert);
    QCOMPARE(form->IsEditing(), editing);
    QCOMPARE(form->DS->dataSet()->state(), editing ? DataSetState::Insert : DataSetState::Browse);
    if (auto* copies = qobject_cast<TNCopy*>(form.get())) {
        // Enabled relative to the detail panel, so the button's own state is checked whatever the
        // panel's.
        QCOMPARE(copies->WhereBtn->isEnabledTo(copies->DetailPanel), editing);
        if (!editing) {
            // Not even called directly: no chooser, no change.
            copies->WhereBtnClick();
            QCOMPARE(ui->calls().size(), 0);
            QCOMPARE(copies->Copies()->state(), DataSetState::Browse);
        }
    }
    // Only an add that actually started needs cancelling before the close.
    if (editing)
        form->NCancelClick();
    QVERIFY(form->close());
}

// ------------------------------------------------------------------ copies

void TestSheetsWindows::employeeForACopy() {
    ScriptedInteractionScope ui;
    auto form = open(QStringLiteral("copies"));
    auto* copies = static_cast<TNCopy*>(form.get());
    TRQuery* q = copies->Copies();
    // Note 1 has three copies.
    QCOMPARE(q->recordCount(), 3);

    // While a copy is added: the insert stays, WHEREIS takes the name.
    copies->NAddClick();
    // The copy number is typed before choosing, to show the choice keeps it.
    typeText(copies->CopyEdit, QStringLiteral("4"));
    ui->expectDialog(chooseEmployee(7));
    // Clicking the button opens the employees' dictionary, answered by choosing employee 7.
    QTest::mouseClick(copies->WhereBtn, Qt::LeftButton);
    QCOMPARE(q->state(), DataSetState::Insert);
    QCOMPARE(q->fieldByName(QStringLiteral("WHEREIS"))->asString(), QStringLiteral("Иванов И.И."));
    QCOMPARE(copies->CopyEdit->text(), QStringLiteral("4"));
    // After the choice, focus moves on to NacladEdit.
    QCOMPARE(copies->focusWidget(), copies->NacladEdit);
    copies->NPostClick();
    // Stored as note 1, copy 4, the chosen employee.
    QCOMPARE(
        scalar(QStringLiteral("SELECT NOTEID || '|' || COPY || '|' || WHEREIS FROM COPIES WHERE COPYID = "
                              "(SELECT MAX(COPYID) FROM COPIES)")),
        QStringLiteral("1|4|Иванов И.И."));

    // While browsing: the copy goes into editing as "Изменить" does, so that it can be saved.
    QVERIFY(q->locate(QStringLiteral("COPYID"), 2));
    ui->expectDialog(chooseEmployee(7));
    copies->WhereBtnClick();
    // Choosing while browsing puts the copy into editing, with saving enabled.
    QCOMPARE(q->state(), DataSetState::Edit);
    QVERIFY(copies->IsEditing());
    QVERIFY(copies->NPost->isEnabled());
    copies->NPostClick();
    // After saving, copy 2 is still current.
    QCOMPARE(int(q->fieldByName(QStringLiteral("COPYID"))->asInteger()), 2);
    QCOMPARE(scalar(QStringLiteral("SELECT WHEREIS FROM COPIES WHERE COPYID = 2")),
             QStringLiteral("Иванов И.И."));

    // The chooser closed without a choice changes nothing.
    ui->expectDialog([](QDialog& dialog) {
        dialog.show();
        dialog.close();
        return int(QDialog::Rejected);
    });
    copies->WhereBtnClick();
    // Nothing went into editing.
    QCOMPARE(q->state(), DataSetState::Browse);
    QVERIFY(!copies->IsEditing());
}

// ------------------------------------------------------- equipment sheets

void TestSheetsWindows::equipmentSheetsFollowTheDrawing() {
    ScriptedInteractionScope ui;
    auto form = open(QStringLiteral("equipment"));
    auto* sheets = static_cast<TListsForm2*>(form.get());
    TRQuery* q = m_dm->qLists2();
    // Drawing 1 has two sheets.
    QCOMPARE(q->recordCount(), 2);
    QVERIFY(q->locate(QStringLiteral("LISTID"), 2));

    // Back from another window on the same drawing: the same sheet stays current.
    activate(sheets);
    QCOMPARE(q->recordCount(), 2);
    QCOMPARE(int(q->fieldByName(QStringLiteral("LISTID"))->asInteger()), 2);

    // Back after the main window moved to another drawing: its sheets.
    m_host.drawingId = 2;
    activate(sheets);
    // Drawing 2 has one sheet, 'Разрез крышки'.
    QCOMPARE(q->recordCount(), 1);
    QCOMPARE(q->fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("Разрез крышки"));

    // A message box closing mid-insert activates the window again: the typed
    // row stays, and it belongs to the drawing whose sheets are shown.
    sheets->NAddClick();
    typeText(sheets->NameEdit, QStringLiteral("Узел крышки"));
    m_host.drawingId = 1;
    activate(sheets);
    QCOMPARE(q->state(), DataSetState::Insert);
    QCOMPARE(sheets->NameEdit->text(), QStringLiteral("Узел крышки"));
    sheets->NPostClick();
    QVERIFY(!sheets->IsEditing());
    // The new sheet went to drawing 2, whose sheets were shown when the add began.
    QCOMPARE(scalar(QStringLiteral("SELECT DRAFTID FROM LISTS2 WHERE NAME = 'Узел крышки'")),
             QStringLiteral("2"));
    // After saving, the new sheet is the current row.
    QCOMPARE(q->fieldByName(QStringLiteral("NAME"))->asString(), QStringLiteral("Узел крышки"));
}

// ----------------------------------------------------------------- viewing

void TestSheetsWindows::viewingAnUnsavedSheet() {
    ScriptedInteractionScope ui;
    auto form = open(QStringLiteral("sheets"));
    auto* sheets = static_cast<TListsForm*>(form.get());
    sheets->NAddClick();
    // Alt+F2 and Alt+F3 on a sheet not yet saved each give the same warning and open nothing.
    for (Qt::Key key : {Qt::Key_F2, Qt::Key_F3}) {
        ui->expectMessage();
        QTest::keyClick(sheets->LkeyEdit, key, Qt::AltModifier);
        QCOMPARE(ui->last().text, QStringLiteral("Выберите документ!"));
    }
    // The warnings leave the insert open.
    QCOMPARE(m_sheets->state(), DataSetState::Insert);
    // Cancelled so cleanup finds no pending edit on the test's query.
    sheets->NCancelClick();
}

ARCHIVE_TEST_MAIN(TestSheetsWindows)
#include "tst_sheetswindows.moc"
