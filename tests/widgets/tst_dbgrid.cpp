/*
 * Checks that DBGrid shows a Query through a DataSource and that the two stay in step in both
 * directions. init builds a fresh four-row doc table in a temporary database before every test,
 * and each test opens a Query on it and binds a grid. Some tests drive the dataset with next,
 * locate, insert, post, close and similar calls, then read the grid's current index, selection,
 * row markers and model rows. Others click, type, scroll or paint in a shown grid, then read the
 * dataset's current row, state and the values stored in the database. Dataset hooks that refuse a
 * move or an edit check that the grid undoes its own change and reports only real errors through
 * operationFailed.
 */
#include "TempDatabase.h"
#include "TestMain.h"

#include "db/DataSource.h"
#include "db/Database.h"
#include "db/Errors.h"
#include "db/Query.h"
#include "widgets/DBGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPainter>
#include <QScrollBar>
#include <QtTest>

#include <memory>

using namespace platform::db;
using namespace platform::widgets;

// Registers the mouse button and modifier types with the meta-type system, so the data-driven
// title-click test can hold them in QTest columns and read them back from QSignalSpy arguments
// with value<T>().
Q_DECLARE_METATYPE(Qt::MouseButton)
Q_DECLARE_METATYPE(Qt::KeyboardModifiers)

class TestDBGrid : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void columnsFromFieldsOrDefinitions();
    void gridFollowsCursor();
    void cursorFollowsSelection();
    void refusedMoveReturnsSelection_data();
    void refusedMoveReturnsSelection();
    void largeResultIsReadOnDemand();
    void titleClickCarriesButtonAndModifiers_data();
    void titleClickCarriesButtonAndModifiers();
    void titleReleasedElsewhereFiresNothing();
    void editingCellPostsThroughDataSet_data();
    void editingCellPostsThroughDataSet();
    void editBegunElsewhereIsNotPostedByTheGrid();
    void refusedEditLeavesValueSilently();
    void readOnlyGridAndDataSetDoNotEdit();
    void insertDeleteAndReopenKeepModelInStep();
    void columnOrderAndWidths();
    void ownerDrawnCells();

private:
    // Opens a Query on the shared connection; live is passed to setRequestLive, and the read-only
    // test passes false to get a dataset the grid may not edit.
    std::unique_ptr<Query> openQuery(const QString& sql, bool live = true);

    // Temporary database holding the doc table; recreated for every test by init, so data posted
    // by one test never reaches the next.
    std::unique_ptr<TempDatabase> m_db;
    // Connection that every test's queries use; it is reset before m_db in cleanup.
    std::unique_ptr<Database> m_conn;
};

// Runs before each test: creates the database, fills doc with ids 1 to 4 (id 3 with a null amount)
// and connects to it.
void TestDBGrid::init() {
    m_db = std::make_unique<TempDatabase>();
    QVERIFY2(m_db->isValid(), qPrintable(m_db->errorString()));
    // The script ends with commit, so the rows exist for the separate connection opened below.
    m_db->runScript(QStringLiteral("create table doc (id integer not null primary key, name varchar(40), "
                                   "amount numeric(15,2));\n"
                                   "insert into doc values (1, 'Первый', 10.5);\n"
                                   "insert into doc values (2, 'Второй', 20);\n"
                                   "insert into doc values (3, 'Третий', null);\n"
                                   "insert into doc values (4, 'Четвертый', 4);\n"
                                   "commit;\n"));
    m_conn = std::make_unique<Database>();
    // Parameters are NAME=value strings; the server name is the temporary database's path.
    m_conn->setParams({QStringLiteral("SERVER NAME=") + m_db->path(), QStringLiteral("USER NAME=SYSDBA")});
    m_conn->open();
}

// The connection is dropped before the database object it was opened on.
void TestDBGrid::cleanup() {
    m_conn.reset();
    m_db.reset();
}

// The query is opened before it is returned, so callers get an active dataset on row 0.
std::unique_ptr<Query> TestDBGrid::openQuery(const QString& sql, bool live) {
    auto q = std::make_unique<Query>(m_conn.get());
    q->setSql(sql);
    q->setRequestLive(live);
    q->open();
    return q;
}

// Shows a grid and lets the view take its first rows (it asks for them from a zero timer).
static bool showGrid(QWidget& grid, bool activate = false) {
    grid.show();
    // Activation is asked for only where a test finds the cell editor through
    // QApplication::focusWidget(); the other tests need only an exposed window.
    if (activate) {
        grid.activateWindow();
        if (!QTest::qWaitForWindowActive(&grid))
            return false;
    } else if (!QTest::qWaitForWindowExposed(&grid)) {
        return false;
    }
    // The short wait lets the zero-timer fetch and the first layout run before the caller reads
    // rows or cell rectangles.
    QTest::qWait(20);
    return true;
}

// Ordered by id, so before any insert or delete grid row n holds id n+1.
static QString docSql() {
    return QStringLiteral("select * from doc order by id");
}

// Without explicit columns the grid makes one column per visible field and titles it with the
// display label or else the field name. setColumns then replaces that set entirely; its columns
// may be hidden, restyled or bound to no field at all.
void TestDBGrid::columnsFromFieldsOrDefinitions() {
    auto q = std::make_unique<Query>(m_conn.get());
    q->setSql(docSql());
    FieldDef hidden;
    hidden.name = QStringLiteral("ID");
    hidden.visible = false;
    // ID is defined as hidden, so the default columns skip it: NAME becomes column 0 and AMOUNT
    // column 1, giving 2 columns.
    q->addField(hidden);
    FieldDef labelled;
    labelled.name = QStringLiteral("NAME");
    labelled.displayLabel = QStringLiteral("Наименование");
    q->addField(labelled);
    q->open();
    DataSource source(q.get());
    DBGrid grid;
    grid.setDataSource(&source);

    QCOMPARE(grid.columnCount(), 2);
    QCOMPARE(grid.dataModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Наименование"));
    QCOMPARE(grid.dataModel()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("AMOUNT"));
    QCOMPARE(grid.dataModel()->data(grid.dataModel()->index(0, 0)).toString(), QStringLiteral("Первый"));
    // AMOUNT is numeric and is expected to be right-aligned without any column setting.
    QVERIFY(grid.dataModel()->data(grid.dataModel()->index(0, 1), Qt::TextAlignmentRole).toInt() &
            Qt::AlignRight);

    QFont symbol(QStringLiteral("Symbol"));
    // GridColumn members are given in order as used here: field name, title, width, visibility,
    // optional font and alignment; the checks below read each one back.
    GridColumn amount{QStringLiteral("amount"), QStringLiteral("Сумма"), 77, true, symbol, Qt::AlignCenter};
    // The field name "ID" is later found by columnOfField("Id"), and "amount" binds to the AMOUNT
    // field, so names match without regard to case.
    GridColumn id{QStringLiteral("ID"), QStringLiteral("Код"), 0, false, std::nullopt, {}};
    // An empty field name gives an unbound column, for which fieldAt returns null.
    GridColumn mark{QString(), QStringLiteral("#"), 20, true, std::nullopt, {}};
    grid.setColumns({amount, id, mark});
    QCOMPARE(grid.columnCount(), 3);
    QCOMPARE(grid.dataModel()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Сумма"));
    QCOMPARE(grid.columnWidth(0), 77);
    QVERIFY(grid.isColumnHidden(1));
    QVERIFY(grid.fieldAt(2) == nullptr);
    QCOMPARE(grid.dataModel()->data(grid.dataModel()->index(0, 0), Qt::FontRole).value<QFont>().family(),
             symbol.family());
    QCOMPARE(grid.dataModel()->data(grid.dataModel()->index(0, 0), Qt::TextAlignmentRole).toInt(),
             int(Qt::AlignCenter));
    // The index comes from the definition order: ID was listed second, so 1.
    QCOMPARE(grid.columnOfField(QStringLiteral("Id")), 1);
}

// Moves the dataset cursor directly and checks that the grid's current index, selection and
// vertical-header marker follow. The marker switches between browse and edit as the dataset's
// state changes.
void TestDBGrid::gridFollowsCursor() {
    auto q = openQuery(docSql());
    DataSource source(q.get());
    DBGrid grid;
    grid.setDataSource(&source);
    QVERIFY(showGrid(grid));
    auto* model = grid.dataModel();
    QCOMPARE(grid.currentIndex().row(), 0);
    QCOMPARE(model->headerData(0, Qt::Vertical).toString(), DataSetModel::browseMarker());

    // Two next calls from row 0 reach row 2; the marker moves there and row 0's header text
    // becomes empty.
    q->next();
    q->next();
    QCOMPARE(grid.currentIndex().row(), 2);
    QCOMPARE(model->headerData(2, Qt::Vertical).toString(), DataSetModel::browseMarker());
    QVERIFY(model->headerData(0, Qt::Vertical).toString().isEmpty());
    QVERIFY(grid.selectionModel()->isSelected(grid.currentIndex()));

    // The edit marker appears as soon as the dataset enters edit, with no field changed; cancel
    // returns to browse before locate moves on.
    q->edit();
    QCOMPARE(model->headerData(2, Qt::Vertical).toString(), DataSetModel::editMarker());
    q->cancel();
    // ID 4 is the last of the four rows, so locate lands on row 3.
    QVERIFY(q->locate(QStringLiteral("ID"), 4));
    QCOMPARE(grid.currentIndex().row(), 3);

    // Hiding the indicator hides the vertical header that carries the markers. With rowSelect set,
    // a cursor move selects the whole current row.
    grid.setShowIndicator(false);
    QVERIFY(!grid.verticalHeader()->isVisible());
    grid.setRowSelect(true);
    q->first();
    QCOMPARE(grid.currentIndex().row(), 0);
    QVERIFY(grid.selectionModel()->isRowSelected(0, {}));
}

// The reverse direction: setting the grid's current cell by code, by mouse or by keyboard moves
// the dataset cursor to that row.
void TestDBGrid::cursorFollowsSelection() {
    auto q = openQuery(docSql());
    DataSource source(q.get());
    DBGrid grid;
    grid.setDataSource(&source);
    grid.resize(500, 300);
    QVERIFY(showGrid(grid));

    // Only the row of the index matters; column 1 still moves the cursor to row 2, which holds id
    // 3.
    grid.setCurrentIndex(grid.dataModel()->index(2, 1));
    QCOMPARE(q->currentRow(), 2);
    QCOMPARE(q->fieldByName(QStringLiteral("ID"))->asInteger(), 3);

    const QRect cell = grid.visualRect(grid.dataModel()->index(1, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    QCOMPARE(q->currentRow(), 1);

    // Key_Down from row 1 moves the cursor to row 2, and the header marker is redrawn from the
    // dataset's new row.
    QTest::keyClick(&grid, Qt::Key_Down);
    QCOMPARE(q->currentRow(), 2);
    QCOMPARE(grid.dataModel()->headerData(2, Qt::Vertical).toString(), DataSetModel::browseMarker());
}

// Two ways a beforeScroll hook can refuse: the silent abort, or a thrown DataSetError.
void TestDBGrid::refusedMoveReturnsSelection_data() {
    QTest::addColumn<bool>("abortSilently");
    QTest::newRow("silent abort") << true;
    QTest::newRow("error") << false;
}

// Every move is refused, then row 2 is clicked and Down is pressed. The dataset must stay on row
// 0, and the grid must put its current index and selection back on row 0 instead of keeping the
// clicked cell.
void TestDBGrid::refusedMoveReturnsSelection() {
    QFETCH(bool, abortSilently);
    auto q = openQuery(docSql());
    DataSource source(q.get());
    DBGrid grid;
    QSignalSpy failures(&grid, &DBGrid::operationFailed);
    grid.setDataSource(&source);
    grid.resize(500, 300);
    QVERIFY(showGrid(grid));
    // Installed after the grid is shown; from here on every scroll the grid asks for is refused.
    q->beforeScroll = [&](DataSet&) {
        // abortSilently picks the silent abort; otherwise the DataSetError is thrown.
        if (abortSilently)
            platform::db::abort();
        throw DataSetError(QStringLiteral("Нельзя уйти с записи"));
    };

    const QRect cell = grid.visualRect(grid.dataModel()->index(2, 0));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::keyClick(&grid, Qt::Key_Down);
    // Lets pending events run, so the checks see the grid after it has reacted to the refusals.
    QCoreApplication::processEvents();
    QCOMPARE(q->currentRow(), 0);
    QCOMPARE(grid.currentIndex().row(), 0);
    QVERIFY(grid.selectionModel()->isSelected(grid.dataModel()->index(0, 0)));
    QVERIFY(!grid.selectionModel()->isSelected(grid.dataModel()->index(2, 0)));
    // An error is handed to the program to show; the silent abort is not.
    QCOMPARE(failures.isEmpty(), abortSilently);
}

// Fills a 50000-row table and checks that the grid fetches rows in batches as it needs them, never
// the whole result. The model's row count must equal the dataset's fetched count at every step,
// and a cursor jump beyond the fetched rows must read up to it.
void TestDBGrid::largeResultIsReadOnDemand() {
    m_db->exec(QStringLiteral("create table big (id integer not null primary key, name varchar(30))"));
    // A server-side loop inserts ids 0 to 49999, each named 'строка ' followed by its id.
    m_db->exec(QStringLiteral("execute block as declare i integer = 0; begin "
                              "while (i < 50000) do begin "
                              "insert into big values (:i, 'строка ' || :i); i = i + 1; end end"));
    auto q = openQuery(QStringLiteral("select * from big order by id"));
    DataSource source(q.get());
    DBGrid grid;
    grid.setDataSource(&source);
    grid.resize(600, 400);
    QVERIFY(showGrid(grid));
    // grab forces a paint, so the view asks for every row it has to draw.
    grid.grab();
    QCoreApplication::processEvents();
    QVERIFY(!q->allRowsFetched());
    // At most two fetch batches plus one row may be read by showing and painting; with a batch of
    // 100 that is at most 201 rows of the 50000.
    QVERIFY2(q->rowCount() <= 2 * grid.dataModel()->fetchBatch() + 1,
             qPrintable(QString::number(q->rowCount())));
    QCOMPARE(grid.dataModel()->rowCount(), q->rowCount());
    QCOMPARE(grid.dataModel()->data(grid.dataModel()->index(0, 1)).toString(), QStringLiteral("строка 0"));

    // Scrolling to the end reads the next part, still not all of it.
    const int before = q->rowCount();
    // Moving the scroll bar to its end makes the view ask for more; at least one more batch must
    // arrive, and still not all rows.
    grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum());
    QCoreApplication::processEvents();
    QVERIFY(q->rowCount() > before);
    QVERIFY(!q->allRowsFetched());
    QCOMPARE(grid.dataModel()->rowCount(), q->rowCount());

    // A move of the cursor far ahead reads up to it; the grid follows.
    q->moveBy(3000);
    // After the jump of 3000 rows the model grows to the dataset's new count and the current index
    // follows the cursor.
    QCOMPARE(grid.dataModel()->rowCount(), q->rowCount());
    QCOMPARE(grid.currentIndex().row(), q->currentRow());
    // ID equals the row number here, because ids start at 0 and the rows are in id order.
    QCOMPARE(grid.dataModel()->data(grid.currentIndex().siblingAtColumn(0)).toString(),
             QString::number(q->currentRow()));
}

// Each row gives the logical column to click, the button and the modifiers, all expected back in
// the signal.
void TestDBGrid::titleClickCarriesButtonAndModifiers_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("left") << 0 << Qt::LeftButton << Qt::KeyboardModifiers();
    QTest::newRow("second column") << 1 << Qt::LeftButton << Qt::KeyboardModifiers();
    QTest::newRow("right, shift") << 1 << Qt::RightButton << Qt::KeyboardModifiers(Qt::ShiftModifier);
    QTest::newRow("middle, ctrl+alt")
        << 2 << Qt::MiddleButton << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::AltModifier);
}

// Presses and releases one title section with the given button and modifiers after column 2 has
// been moved to the front. titleClicked must fire once and carry the logical column, the button
// and the modifiers in that order.
void TestDBGrid::titleClickCarriesButtonAndModifiers() {
    QFETCH(int, column);
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    auto q = openQuery(docSql());
    DataSource source(q.get());
    DBGrid grid;
    grid.setDataSource(&source);
    grid.resize(600, 300);
    QVERIFY(showGrid(grid));
    // A moved column keeps its index: the click names the column, not the place.
    grid.moveColumn(2, 0);
    QSignalSpy clicks(&grid, &DBGrid::titleClicked);
    QHeaderView* header = grid.horizontalHeader();
    // The centre of the section drawn for that logical column, taken from its viewport position
    // after the move, so the click lands where the column is shown now.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), button, modifiers, at);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks[0][0].toInt(), column);
    QCOMPARE(clicks[0][1].value<Qt::MouseButton>(), button);
    QCOMPARE(clicks[0][2].value<Qt::KeyboardModifiers>(), modifiers);
}

// A title click needs the press and the release on the same section. A press on column 0 released
// on column 1 fires nothing, and neither does a press in the cells released over a title.
void TestDBGrid::titleReleasedElsewhereFiresNothing() {
    auto q = openQuery(docSql());
    DataSource source(q.get());
    DBGrid grid;
    grid.setDataSource(&source);
    grid.resize(600, 300);
    QVERIFY(showGrid(grid));
    QSignalSpy clicks(&grid, &DBGrid::titleClicked);
    QHeaderView* header = grid.horizontalHeader();
    // Centre point of a section in header viewport coordinates, for the logical column c.
    auto centre = [&](int c) {
        return QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2, header->height() / 2);
    };
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, centre(0));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, centre(1));
    QCOMPARE(clicks.size(), 0);
    // A press in the cells is no title press.
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {},
                      grid.visualRect(grid.dataModel()->index(0, 1)).center());
    // The release lands on a title whose press never happened on the header, so no click may be
    // reported.
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, centre(1));
    QCOMPARE(clicks.size(), 0);
}

// Each row picks how the edited row is finished: Enter in the editor, or moving the current index
// to another row.
void TestDBGrid::editingCellPostsThroughDataSet_data() {
    QTest::addColumn<bool>("byEnter"); // otherwise by moving to another row
    QTest::newRow("enter") << true;
    QTest::newRow("row change") << false;
}

// Edits NAME of row 1 through the grid's line-edit delegate. Opening the editor must put the
// dataset into edit, and either finish must post the new text to the database and show it in the
// model. Then a digit typed on an AMOUNT cell must open the editor directly, and the decimal value
// is posted the same way.
void TestDBGrid::editingCellPostsThroughDataSet() {
    QFETCH(bool, byEnter);
    auto q = openQuery(docSql());
    DataSource source(q.get());
    DBGrid grid;
    grid.setDataSource(&source);
    grid.resize(600, 300);
    QVERIFY(showGrid(grid, true));
    const QModelIndex cell = grid.dataModel()->index(1, 1);
    grid.setCurrentIndex(cell);
    // edit() opens the delegate, and the dataset enters edit at that moment, before any key is
    // typed, so the row marker already shows edit.
    grid.edit(cell);
    QCOMPARE(q->state(), DataSetState::Edit);
    QCOMPARE(grid.dataModel()->headerData(1, Qt::Vertical).toString(), DataSetModel::editMarker());
    // The editor is found as the focus widget, which is why the grid was shown with activation.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("Второй"));
    editor->selectAll();
    // Each character is sent with its text, because keyClicks handles only ASCII and the new value
    // is Cyrillic.
    for (const QChar c : QStringLiteral("Изменено"))
        QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
    if (byEnter) {
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::qWait(0); // the delegate commits Enter through a queued call
    } else {
        QTest::keyClick(editor, Qt::Key_Tab); // the value goes to the dataset, the row stays
        QCOMPARE(q->state(), DataSetState::Edit);
        // Leaving the edited row for row 3 posts the pending change.
        grid.setCurrentIndex(grid.dataModel()->index(3, 1));
    }
    QCOMPARE(q->state(), DataSetState::Browse);
    QCOMPARE(m_db->scalar(QStringLiteral("select name from doc where id = 2")), QStringLiteral("Изменено"));
    // The model reads the posted value back at the same index.
    QCOMPARE(grid.dataModel()->data(cell).toString(), QStringLiteral("Изменено"));

    // Typing on a cell opens its editor through the dataset as well.
    const QModelIndex amount = grid.dataModel()->index(0, 2);
    grid.setCurrentIndex(amount);
    // The typed 7 opens the editor and becomes its first character, so ",25" completes "7,25"; the
    // comma is expected to be read as the decimal separator and stored as 7.25.
    QTest::keyClicks(&grid, QStringLiteral("7"));
    editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(q->state(), DataSetState::Edit);
    QTest::keyClicks(editor, QStringLiteral(",25"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::qWait(0);
    QCOMPARE(q->state(), DataSetState::Browse);
    QCOMPARE(m_db->scalar(QStringLiteral("select amount from doc where id = 1")), QStringLiteral("7.25"));
}

// The window's own edits (or a program step) put the dataset in edit while
// a grid shows it: the grid following the dataset must not post that edit.
void TestDBGrid::editBegunElsewhereIsNotPostedByTheGrid() {
    // The edit is begun and NAME changed before the grid is attached, so the grid meets a dataset
    // already in edit.
    auto q = openQuery(docSql());
    q->edit();
    q->fieldByName("NAME")->setValue(QStringLiteral("Не сохранять"));
    DataSource source(q.get());
    DBGrid grid;
    grid.setDataSource(&source);
    grid.resize(600, 300);
    QVERIFY(showGrid(grid));
    // The dataset is read anew around the edit (controls enabled again).
    q->disableControls();
    q->enableControls();
    QCoreApplication::processEvents();
    QCOMPARE(q->state(), DataSetState::Edit);
    QCOMPARE(q->fieldByName("NAME")->asString(), QStringLiteral("Не сохранять"));
    // The stored row still has its old name: nothing posted the pending change.
    QCOMPARE(m_db->scalar(QStringLiteral("select name from doc where id = 1")), QStringLiteral("Первый"));
}

// A beforeEdit hook aborts silently on every call. Neither edit(), typed keys, Enter nor setData
// may open an editor or change the cell. The dataset stays in browse, the stored row is unchanged,
// and operationFailed stays silent.
void TestDBGrid::refusedEditLeavesValueSilently() {
    auto q = openQuery(docSql());
    int refusals = 0;
    // Counts the calls, so the test can see that the grid asked the dataset on several attempts.
    q->beforeEdit = [&](DataSet&) {
        ++refusals;
        platform::db::abort();
    };
    DataSource source(q.get());
    DBGrid grid;
    QSignalSpy failures(&grid, &DBGrid::operationFailed);
    grid.setDataSource(&source);
    grid.resize(600, 300);
    QVERIFY(showGrid(grid, true));
    const QModelIndex cell = grid.dataModel()->index(0, 1);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    QVERIFY(!qobject_cast<QLineEdit*>(QApplication::focusWidget())); // no editor opened
    QTest::keyClicks(&grid, QStringLiteral("zz"));
    QTest::keyClick(&grid, Qt::Key_Return);
    QVERIFY(!grid.dataModel()->setData(cell, QStringLiteral("Другое")));
    // At least three of the attempts above reached the hook; each was refused.
    QVERIFY(refusals >= 3);
    QCOMPARE(q->state(), DataSetState::Browse);
    QCOMPARE(grid.dataModel()->data(cell).toString(), QStringLiteral("Первый"));
    QCOMPARE(m_db->scalar(QStringLiteral("select name from doc where id = 1")), QStringLiteral("Первый"));
    QVERIFY(failures.isEmpty());
}

// Editability depends on both the dataset and the grid. A query opened without requestLive clears
// the editable flag and makes setData fail, and a live one sets the flag. setReadOnly on the grid
// then clears the flag and all edit triggers without changing the dataset's state.
void TestDBGrid::readOnlyGridAndDataSetDoNotEdit() {
    auto readOnly = openQuery(docSql(), false);
    DataSource source(readOnly.get());
    DBGrid grid;
    grid.setDataSource(&source);
    const QModelIndex cell = grid.dataModel()->index(0, 1);
    QVERIFY(!(grid.dataModel()->flags(cell) & Qt::ItemIsEditable));
    QVERIFY(!grid.dataModel()->setData(cell, QStringLiteral("x")));

    auto live = openQuery(docSql());
    DataSource liveSource(live.get());
    // Rebinding the same grid to a live source makes the same cell editable.
    grid.setDataSource(&liveSource);
    QVERIFY(grid.dataModel()->flags(cell) & Qt::ItemIsEditable);
    grid.setReadOnly(true);
    QVERIFY(!(grid.dataModel()->flags(cell) & Qt::ItemIsEditable));
    QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(live->state(), DataSetState::Browse);
}

// Drives insert, cancel, append, post, deleteRecord, close, open and disabling the source. After
// each step the model's row count, cell texts, current row and markers must match the dataset.
void TestDBGrid::insertDeleteAndReopenKeepModelInStep() {
    auto q = openQuery(docSql());
    // Fetches ahead so that all four rows are read and the count starts at 4, not at the size of a
    // first batch.
    q->fetchMore(100);
    DataSource source(q.get());
    DBGrid grid;
    grid.setDataSource(&source);
    QVERIFY(showGrid(grid));
    auto* model = grid.dataModel();
    QCOMPARE(model->rowCount(), 4);

    q->setCurrentRow(1);
    // insert at row 1 puts an empty row before the old row 1, so 'Второй' moves to row 2; cancel
    // removes the empty row and moves 'Второй' back to row 1.
    q->insert();
    QCOMPARE(model->rowCount(), 5);
    QCOMPARE(grid.currentIndex().row(), 1);
    QCOMPARE(model->headerData(1, Qt::Vertical).toString(), DataSetModel::insertMarker());
    QVERIFY(model->data(model->index(1, 1)).toString().isEmpty());
    QCOMPARE(model->data(model->index(2, 1)).toString(), QStringLiteral("Второй"));
    q->cancel();
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->data(model->index(1, 1)).toString(), QStringLiteral("Второй"));

    // append adds the row at the end: after four rows it is row 4, and its NAME shows in the model
    // before it is posted.
    q->append();
    q->fieldByName(QStringLiteral("ID"))->setAsInteger(9);
    q->fieldByName(QStringLiteral("NAME"))->setAsString(QStringLiteral("Новый"));
    QCOMPARE(model->data(model->index(4, 1)).toString(), QStringLiteral("Новый"));
    q->post();
    QCOMPARE(model->rowCount(), 5);
    QCOMPARE(grid.currentIndex().row(), 4);

    q->setCurrentRow(0);
    // Deleting row 0 (id 1) moves the others up, so id 2 becomes row 0 and stays current.
    q->deleteRecord();
    QCOMPARE(model->rowCount(), 4);
    QCOMPARE(model->data(model->index(0, 1)).toString(), QStringLiteral("Второй"));
    QCOMPARE(grid.currentIndex().row(), 0);

    // close must empty the model and open must fill it again, each with a reset, so at least two
    // resets.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);
    q->close();
    QCOMPARE(model->rowCount(), 0);
    q->open();
    QVERIFY(resets.size() >= 2);
    QCOMPARE(model->rowCount(), q->rowCount());
    QCOMPARE(model->data(model->index(0, 1)).toString(), QStringLiteral("Второй"));
    QCOMPARE(grid.currentIndex().row(), 0);

    // Disabling the DataSource empties the model while the dataset stays open; enabling it shows
    // the rows again.
    source.setEnabled(false);
    QCOMPARE(model->rowCount(), 0);
    source.setEnabled(true);
    QCOMPARE(model->rowCount(), q->rowCount());
}

// Checks the layout API: columnOrder lists logical columns by screen position, setColumnOrder
// accepts only valid entries, a width of 0 keeps a usable width, and the layout outlasts closing
// and reopening the dataset.
void TestDBGrid::columnOrderAndWidths() {
    auto q = openQuery(docSql());
    DataSource source(q.get());
    DBGrid grid;
    grid.setDataSource(&source);
    QCOMPARE(grid.columnOrder(), (QVector<int>{0, 1, 2}));
    grid.setColumnOrder({2, 0, 1});
    QCOMPARE(grid.columnOrder(), (QVector<int>{2, 0, 1}));
    QCOMPARE(grid.columnPosition(2), 0);
    // The 0 leaves column 1 at a positive width instead of collapsing it.
    grid.setColumnWidths({50, 0, 120});
    const QVector<int> widths = grid.columnWidths();
    QCOMPARE(widths[0], 50);
    QVERIFY(widths[1] > 0);
    QCOMPARE(widths[2], 120);

    // Positions out of range and repeated entries are left out.
    grid.setColumnOrder({1, 1, 7, 0});
    // From {1, 1, 7, 0}: the first 1 is kept, the repeated 1 and the 7 (there are only three
    // columns) are dropped, 0 follows, and the unnamed column 2 is appended, giving {1, 0, 2}.
    QCOMPARE(grid.columnOrder(), (QVector<int>{1, 0, 2}));

    // Reopening the dataset keeps the user's layout.
    q->close();
    // Reopening gives the model fresh rows, but the order and widths set above must be the same
    // afterwards.
    q->open();
    QCOMPARE(grid.columnOrder(), (QVector<int>{1, 0, 2}));
    QCOMPARE(grid.columnWidths()[2], 120);
}

// Installs a draw-cell handler and grabs the painted grid. The handler fills unbound cells yellow
// and returns true. For bound cells it records each AMOUNT value by row and whether the current
// cell was reported as selected, and returns false.
void TestDBGrid::ownerDrawnCells() {
    auto q = openQuery(docSql());
    DataSource source(q.get());
    DBGrid grid;
    grid.setDataSource(&source);
    GridColumn mark{QString(), QStringLiteral("#"), 24, true, std::nullopt, {}};
    GridColumn name{QStringLiteral("NAME"), QString(), 0, true, std::nullopt, {}};
    GridColumn amount{QStringLiteral("AMOUNT"), QString(), 0, true, std::nullopt, {}};
    grid.setColumns({mark, name, amount});
    QMap<int, QVariant> amounts;
    int unbound = 0;
    bool currentSeenSelected = false;
    // The handler's arguments give the cell's field (null when unbound), row, value, rectangle,
    // painter and its current and selected states.
    grid.setDrawCellHandler([&](const DrawCellArgs& a) {
        if (!a.field) {
            ++unbound;
            a.painter->fillRect(a.rect, Qt::yellow);
            return true;
        }
        if (a.field->fieldName() == QLatin1String("AMOUNT"))
            amounts[a.row] = a.value;
        if (a.current && a.selected)
            currentSeenSelected = true;
        return false;
    });
    grid.resize(500, 300);
    QVERIFY(showGrid(grid));
    grid.setCurrentIndex(grid.dataModel()->index(1, 2));
    const QImage image = grid.grab().toImage();
    // Each of the four rows has one unbound cell, so at least four calls.
    QVERIFY(unbound >= 4);
    // Row 1's AMOUNT, 20 in the table, must arrive equal to Decimal{2000, 2}; row 2's null amount
    // arrives as a null QVariant.
    QCOMPARE(amounts.value(1).value<Decimal>(), (Decimal{2000, 2}));
    QVERIFY(amounts.value(2).isNull());
    QVERIFY(currentSeenSelected);
    const QRect cell = grid.visualRect(grid.dataModel()->index(0, 0));
    // visualRect is in viewport coordinates and the grabbed image in the grid's, hence the mapping
    // before reading the pixel.
    const QPoint inImage = grid.viewport()->mapTo(&grid, cell.center());
    QCOMPARE(QColor(image.pixel(inImage)), QColor(Qt::yellow));
}

ARCHIVE_TEST_MAIN(TestDBGrid)
#include "tst_dbgrid.moc"
