/*
 * A table view over a DataSetModel that keeps its current cell on the dataset's current row in
 * both directions, lets the dataset refuse row moves and edits, lets a handler paint cells, and
 * reports clicks on column titles. When the model reports a new row, followDataSet moves the
 * selection. When the user moves the cell, currentChanged and edit move the dataset, and a refusal
 * puts the selection back. m_following is set whenever the grid itself moves one side, so the
 * other side's reaction does not loop back. Around a model reset, onAboutToReset saves the column
 * fields and header state, and onReset either restores them or applies the column definitions. An
 * event filter on the title bar follows a press through to its release to decide what counts as a
 * title click.
 */
#include "widgets/DBGrid.h"

#include "db/DataSet.h"
#include "db/DataSource.h"
#include "db/Errors.h"
#include "db/Field.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

namespace platform::widgets {

using db::DataSet;

// ----------------------------------------------------------- DBGridDelegate

DBGridDelegate::DBGridDelegate(DBGrid* grid)
    : QStyledItemDelegate(grid)
    , m_grid(grid) {}

// With owner drawing on, the cell's painter, rectangle, row, column, field and value are gathered
// for the handler. A true answer means the handler has painted the cell; otherwise the standard
// styled painting runs.
void DBGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                           const QModelIndex& index) const {
    if (m_grid->m_ownerDraw && index.isValid()) {
        const DataSetModel* model = m_grid->m_model;
        DrawCellArgs args;
        args.painter = painter;
        args.rect = option.rect;
        args.row = index.row();
        args.columnIndex = index.column();
        args.column = &model->column(index.column());
        args.field = model->fieldAt(index.column());
        // The value is read only when the column has a field and the model has a dataset;
        // otherwise args.value keeps its default.
        if (args.field && model->dataSet())
            args.value = model->dataSet()->valueAt(index.row(), args.field);
        args.selected = option.state & QStyle::State_Selected;
        args.current = m_grid->currentIndex() == index;
        args.option = &option;
        args.index = index;
        if (m_grid->drawColumnCell(args))
            return;
    }
    QStyledItemDelegate::paint(painter, option, index);
}

// ------------------------------------------------------------------- DBGrid

DBGrid::DBGrid(QWidget* parent)
    : QTableView(parent)
    , m_model(new DataSetModel(this))
    , m_delegate(new DBGridDelegate(this)) {
    setModel(m_model);
    setItemDelegate(m_delegate);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    setCornerButtonEnabled(false);

    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(4);
    // Rows have a fixed height of the font's line height plus 6 pixels, so they never resize with
    // their content.
    rows->setDefaultSectionSize(fontMetrics().height() + 6);
    rows->setSectionsClickable(true);
    // The row header is only wide enough for the browse marker plus 12 pixels of padding.
    rows->setFixedWidth(fontMetrics().horizontalAdvance(DataSetModel::browseMarker()) + 12);

    QHeaderView* titles = horizontalHeader();
    titles->setSectionsMovable(true);
    titles->setHighlightSections(false);
    titles->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The filter sits on the header's viewport, where the raw mouse events arrive, so eventFilter
    // can follow a press to its release.
    titles->viewport()->installEventFilter(this);

    // The model reports the dataset's row moves; followDataSet brings the grid's current cell to
    // that row.
    connect(m_model, &DataSetModel::currentRowChanged, this, &DBGrid::followDataSet);
    connect(m_model, &DataSetModel::operationFailed, this, &DBGrid::operationFailed);
    // The reset pair saves the user's column order and widths before a reset and restores them
    // after it.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &DBGrid::onAboutToReset);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DBGrid::onReset);
}

DBGrid::~DBGrid() = default;

void DBGrid::setDataSource(db::DataSource* source) {
    m_model->setDataSource(source);
}

void DBGrid::setColumns(const QVector<GridColumn>& columns) {
    // This makes the next model reset apply the new definitions instead of restoring the saved
    // header state.
    m_applyDefinitions = true;
    m_model->setColumns(columns);
}

// Field names match without regard to case; the first matching column wins, and -1 means no column
// has that field.
int DBGrid::columnOfField(const QString& fieldName) const {
    const auto& cols = m_model->columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// ------------------------------------------------------------------ layout

QVector<int> DBGrid::columnOrder() const {
    // Lists the logical column at each visual position; for example, with three columns and column
    // 2 dragged to the front, the result is [2, 0, 1].
    QVector<int> order;
    const QHeaderView* h = horizontalHeader();
    for (int v = 0; v < h->count(); ++v)
        order << h->logicalIndex(v);
    return order;
}

void DBGrid::setColumnOrder(const QVector<int>& order) {
    QHeaderView* h = horizontalHeader();
    int position = 0;
    // Listed columns take positions 0, 1, 2 in turn, and unlisted columns follow in their old
    // order. A column already placed sits before `position`, so a repeat is skipped. For example,
    // with [2, 2, 0], column 2 goes to 0, the second 2 is skipped because 0 < 1, and column 0 goes
    // to position 1.
    for (int column : order) {
        if (column < 0 || column >= h->count() || h->visualIndex(column) < position)
            continue; // out of range, or listed twice
        h->moveSection(h->visualIndex(column), position);
        ++position;
    }
}

int DBGrid::columnPosition(int column) const {
    return horizontalHeader()->visualIndex(column);
}

void DBGrid::moveColumn(int column, int position) {
    QHeaderView* h = horizontalHeader();
    // A column or position outside the header leaves the order as it is.
    if (column < 0 || column >= h->count() || position < 0 || position >= h->count())
        return;
    h->moveSection(h->visualIndex(column), position);
}

QVector<int> DBGrid::columnWidths() const {
    QVector<int> widths;
    for (int i = 0; i < horizontalHeader()->count(); ++i)
        widths << horizontalHeader()->sectionSize(i);
    return widths;
}

void DBGrid::setColumnWidths(const QVector<int>& widths) {
    // Extra widths are ignored, columns without an entry keep their width, and a zero or negative
    // entry leaves its column unchanged.
    const int count = std::min(int(widths.size()), horizontalHeader()->count());
    for (int i = 0; i < count; ++i)
        if (widths[i] > 0)
            setColumnWidth(i, widths[i]);
}

// An explicit column width wins. Otherwise the result is the larger of the title's width plus 12
// and the field's display width in characters times a character width plus 8. For example, 10
// characters at 7 pixels give 78, and a 50-pixel title gives 62, so the result is 78. A column
// without a field counts as 8 characters.
int DBGrid::defaultColumnWidth(int column) const {
    const GridColumn& c = m_model->column(column);
    if (c.width > 0)
        return c.width;
    const QFontMetrics cellMetrics(c.font ? *c.font : font());
    const QFontMetrics titleMetrics(horizontalHeader()->font());
    const int title = titleMetrics.horizontalAdvance(m_model->titleAt(column)) + 12;
    const db::Field* f = m_model->fieldAt(column);
    const int chars = f ? f->displayWidth() : 8;
    // Dates and numbers are made of digits, wider than the average letter.
    int charWidth = cellMetrics.averageCharWidth();
    if (f) {
        switch (f->dataType()) {
        case db::FieldType::Date:
        case db::FieldType::DateTime:
        case db::FieldType::Time:
        case db::FieldType::SmallInt:
        case db::FieldType::Integer:
        case db::FieldType::LargeInt:
        case db::FieldType::Float:
        case db::FieldType::Numeric:
            charWidth = std::max(charWidth, cellMetrics.horizontalAdvance(u'0'));
            break;
        default:
            break;
        }
    }
    // The 400-pixel cap applies only to the cell estimate; a long title can still make the column
    // wider.
    const int cells = std::min(chars * charWidth + 8, 400);
    return std::max(title, cells);
}

void DBGrid::applyColumnDefinitions() {
    // This overwrites any widths the user set, and hides columns that are marked invisible.
    for (int i = 0; i < columnCount(); ++i) {
        setColumnHidden(i, !m_model->column(i).visible);
        setColumnWidth(i, defaultColumnWidth(i));
    }
}

void DBGrid::onAboutToReset() {
    // Field names are stored in upper case, so onReset compares them without regard to case.
    m_savedFields.clear();
    for (const GridColumn& c : m_model->columns())
        m_savedFields << c.fieldName.toUpper();
    m_savedHeader = horizontalHeader()->saveState();
}

void DBGrid::onReset() {
    QStringList fields;
    for (const GridColumn& c : m_model->columns())
        fields << c.fieldName.toUpper();
    // A reopened dataset with the same columns keeps the user's order and widths.
    const bool same = !m_applyDefinitions && !fields.isEmpty() && fields == m_savedFields;
    // The saved state is restored only when no new definitions are pending and the same fields
    // come back in the same order. If restoreState fails, the definitions are applied instead.
    bool restored = same && horizontalHeader()->restoreState(m_savedHeader);
    if (restored) {
        // The dataset may have come back with fields it did not have before.
        for (int i = 0; i < columnCount(); ++i)
            if (horizontalHeader()->sectionSize(i) <= 0 && !isColumnHidden(i))
                setColumnWidth(i, defaultColumnWidth(i));
    } else if (!fields.isEmpty()) {
        applyColumnDefinitions();
        // Widths from fields are known once the dataset is open.
        m_applyDefinitions = !m_model->isActive();
    }
    // After any reset, the selection is put on the dataset's row.
    followDataSet();
}

// ----------------------------------------------------------------- options

void DBGrid::setShowIndicator(bool show) {
    m_indicator = show;
    verticalHeader()->setVisible(show);
}

void DBGrid::setRowSelect(bool rowSelect) {
    m_rowSelect = rowSelect;
    // followDataSet runs again so the current row is selected in the new mode at once.
    setSelectionBehavior(rowSelect ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    followDataSet();
}

void DBGrid::setReadOnly(bool readOnly) {
    m_model->setReadOnly(readOnly);
    // Turning read-only off restores the same edit triggers the constructor set.
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
}

void DBGrid::setDrawCellHandler(DrawCellHandler handler) {
    m_drawCell = std::move(handler);
    // The delegate checks m_ownerDraw; the viewport is repainted so the handler takes effect on
    // the visible cells.
    m_ownerDraw = bool(m_drawCell);
    viewport()->update();
}

bool DBGrid::drawColumnCell(const DrawCellArgs& args) {
    return m_drawCell && m_drawCell(args);
}

void DBGrid::defaultDrawCell(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // This calls the base class painting directly, past DBGridDelegate::paint, so a draw handler
    // can fall back to it without calling itself again.
    m_delegate->QStyledItemDelegate::paint(painter, option, index);
}

// ------------------------------------------------------- cursor, selection

void DBGrid::followDataSet() {
    // Nothing happens while the grid is moving the dataset itself, or before a selection model
    // exists.
    if (m_following || !selectionModel())
        return;
    const DataSet* ds = m_model->isActive() ? m_model->dataSet() : nullptr;
    const int row = ds ? ds->currentRow() : -1;
    // With no current dataset row, a row beyond the model, or no columns, the selection is left as
    // it is.
    if (row < 0 || row >= m_model->rowCount() || columnCount() == 0)
        return;
    const QModelIndex current = currentIndex();
    int column = current.isValid() ? current.column() : -1;
    // The current column is kept if it is visible. Otherwise the first visible column in visual
    // order is used, or column 0 when all columns are hidden.
    if (column < 0 || isColumnHidden(column)) {
        column = 0;
        for (int v = 0; v < horizontalHeader()->count(); ++v) {
            const int logical = horizontalHeader()->logicalIndex(v);
            if (!isColumnHidden(logical)) {
                column = logical;
                break;
            }
        }
    }
    const QModelIndex target = m_model->index(row, column);
    // The guard keeps currentChanged from writing this move back into the dataset.
    m_following = true;
    QItemSelectionModel::SelectionFlags command = QItemSelectionModel::ClearAndSelect;
    if (m_rowSelect)
        command |= QItemSelectionModel::Rows;
    selectionModel()->setCurrentIndex(target, command);
    m_following = false;
    scrollTo(target);
}

void DBGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    // Only a move by the user counts. Moves made while following, during a model update, to an
    // invalid index, or with an inactive model are ignored. A change of column on the same row
    // leaves the dataset alone.
    if (m_following || m_model->isUpdating() || !current.isValid() || !m_model->isActive())
        return;
    DataSet* ds = m_model->dataSet();
    if (current.row() == ds->currentRow())
        return;
    m_following = true;
    bool moved = false;
    try {
        ds->setCurrentRow(current.row());
        moved = true;
    } catch (const db::Abort&) {
    } catch (const db::Error& e) {
        m_following = false;
        Q_EMIT operationFailed(e.message());
    }
    m_following = false;
    // The dataset may also stay on its row without throwing, so its row is checked as well.
    if (!moved || ds->currentRow() != current.row()) {
        // Refused: the selection goes back to the dataset's row, now and
        // once more after the mouse or key handling that is under way.
        followDataSet();
        QTimer::singleShot(0, this, &DBGrid::followDataSet);
    }
}

// This mirrors the view's trigger check. AllEditTriggers always opens an editor, and a trigger
// that is not enabled never does. AnyKeyPressed opens one only for a key press whose text starts
// with a printable character, so arrows and Tab do not.
bool DBGrid::wouldOpenEditor(EditTrigger trigger, const QEvent* event) const {
    if (trigger == QAbstractItemView::AllEditTriggers)
        return true;
    if (!(editTriggers() & trigger))
        return false;
    if (trigger == QAbstractItemView::AnyKeyPressed) {
        if (!event || event->type() != QEvent::KeyPress)
            return false;
        const QString text = static_cast<const QKeyEvent*>(event)->text();
        return !text.isEmpty() && text.at(0).isPrint();
    }
    return true;
}

bool DBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
    // The check runs only when a new editor could open on an editable cell; otherwise the base
    // class decides alone.
    if (state() != QAbstractItemView::EditingState && index.isValid() &&
        (m_model->flags(index) & Qt::ItemIsEditable) && wouldOpenEditor(trigger, event)) {
        // The dataset decides first: a refusal keeps the editor closed.
        DataSet* ds = m_model->dataSet();
        bool ok = false;
        // The guard keeps the dataset's row move from sending the selection back through
        // followDataSet in the middle of the edit.
        m_following = true;
        try {
            if (ds->currentRow() != index.row())
                ds->setCurrentRow(index.row());
            if (ds->currentRow() == index.row()) {
                const bool editing = ds->isEditing();
                ds->edit();
                ok = ds->isEditing();
                // Only an edit state begun by this call is noted; a record that was already being
                // edited is not.
                if (ok && !editing)
                    m_model->noteEditBegunHere();
            }
        } catch (const db::Abort&) {
        } catch (const db::Error& e) {
            m_following = false;
            Q_EMIT operationFailed(e.message());
        }
        m_following = false;
        if (!ok) {
            // On a refusal, the selection goes back to the dataset's row and false keeps the
            // editor closed.
            followDataSet();
            return false;
        }
    }
    return QTableView::edit(index, trigger, event);
}

// ------------------------------------------------------------ title clicks

bool DBGrid::eventFilter(QObject* watched, QEvent* event) {
    QHeaderView* h = horizontalHeader();
    if (watched == h->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* e = static_cast<QMouseEvent*>(event);
            const int column = h->logicalIndexAt(e->position().toPoint());
            if (column >= 0) {
                // A press is recorded only when it lands on a title; the button and modifiers are
                // kept for the release and the signal.
                m_pressedTitle = column;
                m_pressedButton = e->button();
                m_pressedModifiers = e->modifiers();
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_pressedTitle >= 0) {
                const auto* e = static_cast<QMouseEvent*>(event);
                const QPoint p = e->position().toPoint();
                // Dragging off the pressed title cancels the click.
                if (!h->viewport()->rect().contains(p) || h->logicalIndexAt(p) != m_pressedTitle)
                    m_pressedTitle = -1;
            }
            break;
        case QEvent::MouseButtonRelease: {
            const auto* e = static_cast<QMouseEvent*>(event);
            const QPoint p = e->position().toPoint();
            const int pressed = m_pressedTitle;
            // A click counts only when the release lands on the same title with the same button
            // that pressed it. A failed release cancels the record only once no button is held, so
            // releasing another button keeps the pending click.
            if (pressed >= 0 && h->viewport()->rect().contains(p) && h->logicalIndexAt(p) == pressed &&
                e->button() == m_pressedButton) {
                m_pressedTitle = -1;
                Q_EMIT titleClicked(pressed, m_pressedButton, m_pressedModifiers);
            } else if (e->buttons() == Qt::NoButton) {
                m_pressedTitle = -1;
            }
            break;
        }
        default:
            break;
        }
    }
    // Every event still goes on to the base class, so the header keeps its own press, drag and
    // move handling.
    return QTableView::eventFilter(watched, event);
}

} // namespace platform::widgets
