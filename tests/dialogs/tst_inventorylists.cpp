// The inventory-number lists over a real archive, with a host of the test's
// own in place of the main window that records every locate: "Поиск
// стройки" for each kind of list (a note of a deleted project included), a
// locate that fails or throws, the editing menu that no rights bring back,
// "В конец" with a repeated search, the sheets under the cursor, and which
// list each page of the main window opens.

#include "ScriptedInteraction.h"
#include "TempDatabase.h"
#include "TestMain.h"

#include "app/ArchiveCore.h"
#include "app/RegistrySettings.h"
#include "data/DataMod.h"
#include "db/DataSource.h"
#include "db/Errors.h"
#include "db/Query.h"
#include "db/RTables.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/InvNumb.h"
#include "ui/dialogs/InventoryHost.h"
#include "ui/dialogs/InventoryLists.h"

#include <QAction>
#include <QMenu>
#include <QtTest>

#include <memory>

using namespace platform::db;

// TUserRole must be a registered metatype before QTest::addColumn<TUserRole> can be used in
// editingStaysHidden_data.
Q_DECLARE_METATYPE(TUserRole)

namespace {

// These names make up the text of the recorded locates. A value outside the enum gives an empty
// name.
QString cursorName(TInventoryCursor cursor) {
    switch (cursor) {
    case TInventoryCursor::Builds:
        return QStringLiteral("builds");
    case TInventoryCursor::Projects:
        return QStringLiteral("projects");
    case TInventoryCursor::Notes:
        return QStringLiteral("notes");
    case TInventoryCursor::Smets:
        return QStringLiteral("smets");
    case TInventoryCursor::Drafts:
        return QStringLiteral("drafts");
    case TInventoryCursor::Positions:
        return QStringLiteral("positions");
    }
    return QString();
}

// The main window as the lists move it: each locate is written down as
// "cursor FIELD=value"; a cursor may be told to find nothing or to throw.
struct RecordingHost : IInventoryHost {
    TDM* dm = nullptr;
    int page = 0;
    QStringList calls;
    QList<TInventoryCursor> missing;
    QList<TInventoryCursor> failing;

    // With no host window, any dialog the lists open has no parent window.
    QWidget* HostWindow() const override { return nullptr; }
    TDM* DataModule() const override { return dm; }
    int CurrentPage() const override { return page; }
    // Each locate is recorded before it throws or fails. The call lists therefore show every
    // cursor tried, including ones told to fail.
    bool Locate(TInventoryCursor cursor, const QString& field, const QVariant& value) override {
        calls << QStringLiteral("%1 %2=%3").arg(cursorName(cursor), field, value.toString());
        if (failing.contains(cursor))
            throw DataSetError(QStringLiteral("курсор недоступен"));
        return !missing.contains(cursor);
    }
};

// Returns -1 when the dataset is missing, closed or has no current row, and the field as an int
// otherwise.
int currentInt(const DataSet* ds, const char* field) {
    return ds && ds->isActive() && ds->currentRow() >= 0
               ? int(ds->fieldByName(QLatin1String(field))->asInteger())
               : -1;
}

// The values of `field` in every row of an open dataset, from the first.
QStringList column(DataSet* ds, const char* field) {
    QStringList values;
    if (!ds || !ds->isActive())
        return values;
    // The cursor is saved and restored so that reading the column leaves the row where it was.
    // With a null bookmark the dataset stays at its end.
    const Bookmark at = ds->bookmark();
    for (ds->first(); !ds->eof(); ds->next())
        values << ds->fieldByName(QLatin1String(field))->asString().trimmed();
    if (at)
        ds->gotoBookmark(at);
    return values;
}

} // namespace

class TestInventoryLists : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void findBuild_data();
    void findBuild();
    void failedLocateLeavesTheNextToRun();
    void editingStaysHidden_data();
    void editingStaysHidden();
    void endThenRepeatSearch();
    void setSheetsFollowTheCursor();
    void positionSheetsAreItsDrawings();
    void pagesOpenTheirLists_data();
    void pagesOpenTheirLists();

private:
    // The list of `page` over its query, shown and active.
    std::unique_ptr<TInvNumb> open(int page);

    // The archive and reference databases are separate files. The data module opens both.
    std::unique_ptr<TempDatabase> m_archive;
    std::unique_ptr<TempDatabase> m_sprav;
    std::unique_ptr<TDM> m_dm;
    // One host is shared by every test, and init() clears its page, calls and failure lists.
    RecordingHost m_host;
};

void TestInventoryLists::initTestCase() {
    // Each database is created from its own schema script before the rows below are inserted.
    m_archive = std::make_unique<TempDatabase>(QStringLiteral("archive.fdb"));
    QVERIFY2(m_archive->isValid(), qPrintable(m_archive->errorString()));
    m_archive->runScriptFile(QStringLiteral("archive.sql"));
    m_sprav = std::make_unique<TempDatabase>(QStringLiteral("sprav.fdb"));
    QVERIFY2(m_sprav->isValid(), qPrintable(m_sprav->errorString()));
    m_sprav->runScriptFile(QStringLiteral("sprav.sql"));
    // Two builds of one project each; a note of a project that is gone; the
    // first set's sheets and the position's drawings out of their order.
    for (const char* sql :
         {"INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (1, 12, 'Первая')",
          "INSERT INTO BUILDS (BUILDID, BKEY, BNAME) VALUES (2, 13, 'Вторая')",
          "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME) VALUES (1, 1, '1', 'Р', 'Корпус')",
          "INSERT INTO PROJECTS (PROJID, BUILDID, PKEY, PKIND, PNAME) VALUES (2, 2, '2', 'П', 'Склад')",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE) VALUES (1, 1, 5, 'ПЗ', 'Записка корпуса')",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE) VALUES (2, 2, 6, 'ПЗ', 'Записка склада')",
          "INSERT INTO NOTES (NOTEID, PROJID, INVNUM, NKEY, NOTE) VALUES (3, 99, 7, 'ПЗ', 'Записка без "
          "проекта')",
          "INSERT INTO SMETS2 (SMETID, PROJID, INVNUM, SMETA) VALUES (1, 2, 3, 'Смета склада')",
          "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, DRAFT) VALUES (1, 1, 2, 'Комплект корпуса')",
          "INSERT INTO DRAFTS (DRAFTID, PROJID, INVNUM, DRAFT) VALUES (2, 2, 4, 'Комплект склада')",
          "INSERT INTO LISTS (LISTID, DRAFTID, LKEY, NAME, FORMAT) VALUES (1, 1, 2, 'Разрез', 'A1')",
          "INSERT INTO LISTS (LISTID, DRAFTID, LKEY, NAME, FORMAT) VALUES (2, 1, 1, 'План', 'A3')",
          "INSERT INTO LISTS (LISTID, DRAFTID, LKEY, NAME, FORMAT) VALUES (3, 2, 1, 'Фасад', 'A2')",
          "INSERT INTO D2POSIT (POSITID, PROJID, INVNUM, NAZNACH, POSIT, NAME) VALUES (1, 2, 8, 'ОВ', '1', "
          "'Бак')",
          "INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, NUM, OBOZN1, NAME, FORMAT) VALUES (1, 1, 2, 'Б', "
          "'Крышка', "
          "'A4')",
          "INSERT INTO DRAFTS2 (DRAFT2ID, POSITID, NUM, OBOZN1, NAME, FORMAT) VALUES (2, 1, 1, 'А', 'Корпус "
          "бака', 'A3')"})
        m_archive->exec(QString::fromUtf8(sql));
    m_dm = std::make_unique<TDM>();
    // Opening must succeed, or every test would run with no data module for the host.
    QCOMPARE(m_dm->OpenDatabases(m_archive->path(), m_sprav->path(), QStringLiteral("ARCHOP"), QString()),
             TDM::OpenOk);
    m_host.dm = m_dm.get();
}

void TestInventoryLists::cleanupTestCase() {
    m_dm.reset();
    m_archive.reset();
    m_sprav.reset();
}

void TestInventoryLists::init() {
    // The stored settings are emptied so no setting written by one test affects the next.
    auto store = TRegistrySettings::OpenStore();
    store->clear();
    store->sync();
    TArchiveCore::Instance().SetUserRole(urFull);
    m_host.page = 0;
    m_host.calls.clear();
    m_host.missing.clear();
    m_host.failing.clear();
}

void TestInventoryLists::cleanup() {
    // After every test the role falls back to no access. init() sets full rights again.
    TArchiveCore::Instance().SetUserRole(urNoAccess);
}

std::unique_ptr<TInvNumb> TestInventoryLists::open(int page) {
    // The factory returns null for a page with no list; the caller gets that null back.
    std::unique_ptr<TInvNumb> form = MakeInventoryList(page, m_host);
    if (!form)
        return form;
    // Closing and reopening runs the list's query afresh against the current rows.
    form->DS->dataSet()->close();
    form->DS->dataSet()->open();
    form->show();
    if (!QTest::qWaitForWindowActive(form.get()))
        qWarning("the window did not become active");
    // The grid reads all the (few) rows, as it does once it has been painted.
    auto* model = form->Grid->dataModel();
    // Without fetching every row, End and row counts could stop at the rows fetched so far.
    while (model->canFetchMore({}))
        model->fetchMore({});
    return form;
}

// ------------------------------------------------------------ Поиск стройки

void TestInventoryLists::findBuild_data() {
    QTest::addColumn<int>("page");    // the main window's page, and the list opened
    QTest::addColumn<QString>("key"); // the list's key field
    QTest::addColumn<int>("document");
    QTest::addColumn<QStringList>("calls");

    // Note 1 belongs to project 1 of build 1. Each locate runs in turn: build, then project, then
    // the document.
    QTest::newRow("note") << 0 << "NOTEID" << 1
                          << QStringList{"builds BUILDID=1", "projects PROJID=1", "notes NOTEID=1"};
    // Smet 1 and drawing set 2 both belong to project 2, so both reach build 2.
    QTest::newRow("estimate") << 1 << "SMETID" << 1
                              << QStringList{"builds BUILDID=2", "projects PROJID=2", "smets SMETID=1"};
    QTest::newRow("drawing set") << 2 << "DRAFTID" << 2
                                 << QStringList{"builds BUILDID=2", "projects PROJID=2", "drafts DRAFTID=2"};
    // The position's project comes from D2POSIT.
    QTest::newRow("position") << 3 << "POSITID" << 1
                              << QStringList{"builds BUILDID=2", "projects PROJID=2", "positions POSITID=1"};
    // The project is gone: no build (-1), but the project and the note are still tried.
    QTest::newRow("note of a deleted project")
        << 0 << "NOTEID" << 3 << QStringList{"builds BUILDID=-1", "projects PROJID=99", "notes NOTEID=3"};
}

void TestInventoryLists::findBuild() {
    QFETCH(int, page);
    QFETCH(QString, key);
    QFETCH(int, document);
    QFETCH(QStringList, calls);
    ScriptedInteractionScope ui;
    m_host.page = page;
    // The host's page must match the list, since the lists read CurrentPage() from the host.
    auto form = open(page);
    QVERIFY(form);
    // The document row is made current before the key press, because the search works from the
    // current row.
    QVERIFY(form->DS->dataSet()->locate(key, document));
    // Enter on the grid.
    QTest::keyClick(form->Grid, Qt::Key_Return);
    QCOMPARE(m_host.calls, calls);
    // The window stays open on the same row.
    QVERIFY(form->isVisible());
    QCOMPARE(currentInt(form->DS->dataSet(), qPrintable(key)), document);
}

void TestInventoryLists::failedLocateLeavesTheNextToRun() {
    ScriptedInteractionScope ui;
    // Builds report "not found" and projects throw, yet the note locate still runs after both.
    m_host.missing = {TInventoryCursor::Builds};
    m_host.failing = {TInventoryCursor::Projects};
    auto form = open(0);
    QVERIFY(form->DS->dataSet()->locate(QStringLiteral("NOTEID"), 2));
    // The error of the projects is told once, after the note was tried too.
    ui->expectError();
    form->NFindBuild->trigger();
    // Note 2 is under project 2 and build 2, and all three cursors appear in order.
    QCOMPARE(m_host.calls, (QStringList{"builds BUILDID=2", "projects PROJID=2", "notes NOTEID=2"}));
    // The exception's message may land in the error's text or in its details. Either is accepted.
    QVERIFY(ui->last().details.contains(QStringLiteral("курсор недоступен")) ||
            ui->last().text.contains(QStringLiteral("курсор недоступен")));
    QVERIFY(form->isVisible());
}

// ------------------------------------------------------------------ rights

void TestInventoryLists::editingStaysHidden_data() {
    QTest::addColumn<TUserRole>("role");
    // Every role, including full rights, must leave editing hidden.
    QTest::newRow("full rights") << urFull;
    QTest::newRow("read-only") << urReadOnly;
    QTest::newRow("guest") << urGuest;
}

void TestInventoryLists::editingStaysHidden() {
    QFETCH(TUserRole, role);
    ScriptedInteractionScope ui;
    TArchiveCore::Instance().SetUserRole(role);
    // Page 2 opens the drawing-set list.
    auto form = open(2);
    auto check = [&](const char* when) {
        QVERIFY2(!form->N1->menuAction()->isVisible(), when);
        QVERIFY2(!form->N1->isEnabled(), when);
        for (QAction* item : {form->NAdd, form->NEdit, form->NDel, form->NPost, form->NCancel}) {
            QVERIFY2(!item->isEnabled(), when);
            QVERIFY2(item->shortcuts().isEmpty(), when);
        }
        // Finding the build and "В конец" stay usable whatever the role.
        QVERIFY2(form->NFindBuild->isEnabled() && form->NLast->isEnabled(), when);
    };
    check("shown");
    // The keys of adding and changing change nothing.
    QTest::keyClick(form->Grid, Qt::Key_Insert);
    QTest::keyClick(form->Grid, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(form->DS->dataSet()->state(), DataSetState::Browse);
    QVERIFY(!form->IsEditing());
    // Browsing again (after "Подробно") keeps it so.
    form->NDetail->trigger();
    form->EnterBrowseMode();
    check("browsing again");
    form->NDetail->trigger();
}

// ---------------------------------------------------------------- movement

void TestInventoryLists::endThenRepeatSearch() {
    ScriptedInteractionScope ui;
    auto form = open(0);
    DataSet* ds = form->DS->dataSet();
    // A search for "записка" (every note) stopped on the first row.
    form->Search().SearchField = TSearchField{ds, QStringLiteral("NOTE")};
    form->Search().SearchText = QStringLiteral("записка");
    form->NRepeatSearch->setEnabled(true);
    QTest::keyClick(form->Grid, Qt::Key_End);
    // The notes list has three rows, so End lands on row 2.
    QCOMPARE(ds->currentRow(), 2);
    QCOMPARE(form->Grid->currentIndex().row(), 2);
    // Nothing after the last row: the search does not wrap around.
    QTest::keyClick(form->Grid, Qt::Key_F3);
    QCOMPARE(ds->currentRow(), 2);
    QTest::keyClick(form->Grid, Qt::Key_Home);
    QCOMPARE(ds->currentRow(), 0);
    QTest::keyClick(form->Grid, Qt::Key_F3);
    // From row 0 the repeat starts on the next row. Row 1's "Записка склада" matches, so the match
    // is case-insensitive.
    QCOMPARE(ds->currentRow(), 1);
}

// ------------------------------------------------------------------ sheets

void TestInventoryLists::setSheetsFollowTheCursor() {
    ScriptedInteractionScope ui;
    auto form = open(2);
    // Page 2 builds a TInvDrafts, which has the sheet dataset and detail panel.
    auto* drafts = static_cast<TInvDrafts*>(form.get());
    DataSet* ds = form->DS->dataSet();
    // Unticked: no sheets read.
    QVERIFY(!drafts->Sheets()->isActive());
    QVERIFY(ds->locate(QStringLiteral("DRAFTID"), 1));
    drafts->NDetail->trigger();
    QVERIFY(drafts->DetailPanel->isVisible());
    QVERIFY(drafts->LGrid->isVisible());
    QCOMPARE(drafts->LGrid->dataSource()->dataSet(), drafts->Sheets());
    // Set 1's sheets come back sorted by LKEY: "План" A3, then "Разрез" A1, the reverse of their
    // insert order.
    QCOMPARE(column(drafts->Sheets(), "LKEY"), (QStringList{"1", "2"}));
    QCOMPARE(column(drafts->Sheets(), "FORMAT"), (QStringList{"A3", "A1"}));
    // Another set.
    form->Grid->setFocus();
    // Row 0 is selected first so that Down reaches drawing set 2, whose only sheet is "Фасад".
    form->Grid->setCurrentIndex(form->Grid->dataModel()->index(0, 0));
    QTest::keyClick(form->Grid, Qt::Key_Down);
    QCOMPARE(currentInt(ds, "DRAFTID"), 2);
    QCOMPARE(column(drafts->Sheets(), "NAME"), (QStringList{"Фасад"}));
    // Unticked: the sheets are closed and no longer follow.
    drafts->NDetail->trigger();
    QVERIFY(!drafts->Sheets()->isActive());
    QTest::keyClick(form->Grid, Qt::Key_Up);
    QVERIFY(!drafts->Sheets()->isActive());
}

void TestInventoryLists::positionSheetsAreItsDrawings() {
    ScriptedInteractionScope ui;
    // Page 3 builds a TInvPosit.
    auto form = open(3);
    auto* positions = static_cast<TInvPosit*>(form.get());
    positions->NDetail->trigger();
    // The sheets of a position are its DRAFTS2 drawings, with NUM read as LKEY and sorted by it.
    QCOMPARE(column(positions->Sheets(), "LKEY"), (QStringList{"1", "2"}));
    QCOMPARE(column(positions->Sheets(), "NAME"), (QStringList{"Корпус бака", "Крышка"}));
    QCOMPARE(column(positions->Sheets(), "FORMAT"), (QStringList{"A3", "A4"}));
    // The detail view is turned off again before the window is destroyed.
    positions->NDetail->trigger();
}

// ------------------------------------------------------------------- pages

void TestInventoryLists::pagesOpenTheirLists_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("window"); // object name; empty: no window
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("numbers"); // the first column, in order

    // The first column is the inventory number, so the notes list shows 5, 6, 7 in that order.
    QTest::newRow("notes") << 0 << "InvNumb"
                           << "Инвентарные номера"
                           << "qInvNotes" << QStringList{"5", "6", "7"};
    QTest::newRow("estimates") << 1 << "InvNumb"
                               << "Инвентарные номера"
                               << "qInvSmets" << QStringList{"3"};
    QTest::newRow("drawing sets") << 2 << "InvDrafts"
                                  << "Инвентарные номера чертежей"
                                  << "qInvDrafts" << QStringList{"2", "4"};
    QTest::newRow("equipment") << 3 << "InvPosit"
                               << "Инвентарные номера чертежей НО"
                               << "qInvPosit" << QStringList{"8"};
    // Page 4 opens no list, so no dialog handler is queued and no dialog is expected.
    QTest::newRow("letters") << 4 << ""
                             << ""
                             << "" << QStringList();
}

void TestInventoryLists::pagesOpenTheirLists() {
    QFETCH(int, page);
    QFETCH(QString, window);
    QFETCH(QString, caption);
    QFETCH(QString, query);
    QFETCH(QStringList, numbers);
    ScriptedInteractionScope ui;
    QStringList seen;
    if (!window.isEmpty()) {
        // The list arrives as a dialog. The handler shows it and records its object name, caption,
        // query name, first two column titles and every number.
        ui->expectDialog([&](QDialog& dialog) {
            auto* form = qobject_cast<TInvNumb*>(&dialog);
            if (!form)
                return int(QDialog::Rejected);
            form->show();
            DataSet* ds = form->DS->dataSet();
            seen << form->objectName() << form->windowTitle() << (ds ? ds->objectName() : QString());
            seen << form->Grid->dataModel()->titleAt(0) << form->Grid->dataModel()->titleAt(1);
            // The first visible field is read from the grid, so the numbers follow the column
            // actually shown first.
            const Field* number = form->Grid->fieldAt(0);
            if (number)
                seen << column(ds, qPrintable(number->fieldName()));
            return int(QDialog::Accepted);
        });
    }
    // The list opens for the page as the main window would open it, through the recording host.
    ShowInventoryList(page, m_host);
    QCOMPARE(ui->calls().size(), window.isEmpty() ? 0 : 1);
    if (window.isEmpty())
        return;
    // The first five entries are fixed by the handler's order; the rest are the numbers column.
    QCOMPARE(seen.mid(0, 5),
             (QStringList{window, caption, query, QStringLiteral("№"), QStringLiteral("Наименование")}));
    QCOMPARE(seen.mid(5), numbers);
}

ARCHIVE_TEST_MAIN(TestInventoryLists)
#include "tst_inventorylists.moc"
