/*
 * Presents the current dataset of a data source as a flat table for item views. Columns come from
 * a custom list, or else from the dataset's visible fields, and each column is bound to a field
 * found by its name. The row count and the current row are kept in step with the source's signals,
 * by inserts and removals where possible and by a full reset otherwise. The vertical header of the
 * current row shows a marker for the dataset state. Writes and fetches run through guard, which
 * turns database errors into operationFailed, and only an edit begun in the grid is posted or
 * cancelled here.
 */
#include "widgets/DataSetModel.h"

#include "db/DataSet.h"
#include "db/DataSource.h"
#include "db/Errors.h"
#include "db/Field.h"
#include "desktop/ProgramLog.h"
#include "desktop/SafeApplication.h"

namespace platform::widgets {

using db::DataSet;
using db::Field;
using db::FieldType;

namespace {

// Numeric field types are right-aligned; other types, or a column with no field, are left-aligned.
// Both are centred vertically.
Qt::Alignment defaultAlignment(const Field* f) {
    if (!f)
        return Qt::AlignLeft | Qt::AlignVCenter;
    switch (f->dataType()) {
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
    case FieldType::Numeric:
        return Qt::AlignRight | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

} // namespace

DataSetModel::DataSetModel(QObject* parent)
    : QAbstractTableModel(parent) {}

DataSetModel::~DataSetModel() = default;

QString DataSetModel::browseMarker() {
    return QStringLiteral("\u25B6");
}
QString DataSetModel::editMarker() {
    return QStringLiteral("\u270E");
}
QString DataSetModel::insertMarker() {
    return QStringLiteral("*");
}

db::DataSet* DataSetModel::dataSet() const {
    return m_source ? m_source->dataSet() : nullptr;
}

bool DataSetModel::isActive() const {
    return m_source && m_source->state() != db::DataSetState::Inactive;
}

// Setting the same source again is ignored, so the view is not reset. Otherwise every old
// connection is dropped before the new source is connected, so signals from the old source stop
// reaching this model.
void DataSetModel::setDataSource(db::DataSource* source) {
    if (m_source == source)
        return;
    for (const auto& c : m_connections)
        disconnect(c);
    m_connections.clear();
    m_source = source;
    connectSource();
    fullReset();
}

void DataSetModel::connectSource() {
    if (!m_source)
        return;
    db::DataSource* s = m_source;
    using S = db::DataSource;
    // When the source is destroyed, the pointer and connections are cleared and the model is
    // reset, so no later call reaches the deleted source.
    m_connections << connect(s, &S::dataSetChanged, this, &DataSetModel::onDataSetChanged)
                  << connect(s, &S::dataChanged, this, &DataSetModel::onDataChanged)
                  << connect(s, &S::stateChanged, this, &DataSetModel::onStateChanged)
                  << connect(s, &S::rowsFetched, this, &DataSetModel::onRowsFetched)
                  << connect(s, &S::rowInserted, this, &DataSetModel::onRowInserted)
                  << connect(s, &S::rowRemoved, this, &DataSetModel::onRowRemoved)
                  << connect(s, &S::scrolled, this, &DataSetModel::onScrolled)
                  << connect(s, &QObject::destroyed, this, [this] {
                         m_source = nullptr;
                         m_connections.clear();
                         fullReset();
                     });
}

void DataSetModel::setColumns(const QVector<GridColumn>& columns) {
    m_custom = columns;
    fullReset();
}

void DataSetModel::setReadOnly(bool readOnly) {
    m_readOnly = readOnly;
}

// An explicit title wins. A column without a field name shows its title even when it is empty.
// Otherwise the field's display label is used, or the bare field name while the field is not
// found.
QString DataSetModel::titleAt(int column) const {
    if (column < 0 || column >= m_columns.size())
        return QString();
    const GridColumn& c = m_columns[column];
    if (!c.title.isEmpty() || c.fieldName.isEmpty())
        return c.title;
    const Field* f = m_fields.value(column);
    return f ? f->displayLabel() : c.fieldName;
}

// The dataset counts only while the source is active, so a closed dataset leaves every field
// pointer null. Clearing m_fetchFailed lets a new or reopened dataset fetch again.
void DataSetModel::rebuild() {
    DataSet* ds = isActive() ? dataSet() : nullptr;
    m_fetchFailed = false;
    if (!m_custom.isEmpty()) {
        m_columns = m_custom;
    } else if (ds) {
        m_columns.clear();
        for (int i = 0; i < ds->fieldCount(); ++i) {
            const Field* f = ds->field(i);
            if (f->isVisible()) {
                GridColumn c;
                c.fieldName = f->fieldName();
                m_columns << c;
            }
        }
    }
    // Without custom columns the last field list is kept while closed, so
    // that a grid keeps its columns over a reopening.
    m_fields.fill(nullptr, m_columns.size());
    // Fields are looked up by name each time, and every pointer starts out null. A pointer from an
    // earlier dataset therefore never survives a rebuild.
    m_alignments.resize(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i) {
        Field* f =
            (ds && !m_columns[i].fieldName.isEmpty()) ? ds->findField(m_columns[i].fieldName) : nullptr;
        m_fields[i] = f;
        // An alignment set on the column overrides the one chosen from the field type.
        const Qt::Alignment a = m_columns[i].alignment ? m_columns[i].alignment : defaultAlignment(f);
        m_alignments[i] = int(a);
    }
    // A closed dataset gives 0 rows and no current row (-1).
    m_rowCount = ds ? ds->rowCount() : 0;
    m_current = ds ? ds->currentRow() : -1;
}

// currentRowChanged is sent after every reset, even when the row number is unchanged, because the
// view has lost its place.
void DataSetModel::fullReset() {
    ++m_updating;
    beginResetModel();
    rebuild();
    endResetModel();
    --m_updating;
    Q_EMIT currentRowChanged(m_current);
}

void DataSetModel::onDataSetChanged() {
    fullReset();
}

void DataSetModel::onRowsFetched(int, int) {
    DataSet* ds = dataSet();
    if (!ds || !isActive())
        return;
    const int count = ds->rowCount();
    // Only rows beyond the known count are announced. For example, with m_rowCount 50 and count
    // 150, rows 50 to 149 are inserted. A count that is equal or smaller is ignored here.
    if (count <= m_rowCount)
        return;
    ++m_updating;
    beginInsertRows({}, m_rowCount, count - 1);
    m_rowCount = count;
    endInsertRows();
    --m_updating;
}

void DataSetModel::onRowInserted(int row) {
    DataSet* ds = dataSet();
    // The insert is done step by step only when the dataset grew by exactly one row at a place
    // from 0 to m_rowCount; any other case is a full reset. For example, with 10 rows, an insert
    // at row 3 and the current row at 5, the current row becomes 6.
    if (!ds || ds->rowCount() != m_rowCount + 1 || row < 0 || row > m_rowCount) {
        fullReset();
        return;
    }
    ++m_updating;
    beginInsertRows({}, row, row);
    m_rowCount = ds->rowCount();
    if (m_current >= row)
        ++m_current;
    endInsertRows();
    --m_updating;
}

void DataSetModel::onRowRemoved(int row) {
    DataSet* ds = dataSet();
    // As with inserts, a count that does not match or a row out of range falls back to a full
    // reset. Removing the current row leaves it at -1 until the dataset's own current row is read
    // below.
    if (!ds || ds->rowCount() != m_rowCount - 1 || row < 0 || row >= m_rowCount) {
        fullReset();
        return;
    }
    ++m_updating;
    beginRemoveRows({}, row, row);
    m_rowCount = ds->rowCount();
    if (m_current > row)
        --m_current;
    else if (m_current == row)
        m_current = -1;
    endRemoveRows();
    --m_updating;
    // The cursor's new place is told by the dataset (scrolled or record changed).
    setIndicatorRow(ds->currentRow());
}

// A row past the end counts as none (-1). The old header is repainted only when it is valid and
// different. The new header is always repainted, since its marker may have changed even on the
// same row. The signal is sent only when the row really changed.
void DataSetModel::setIndicatorRow(int row) {
    if (row >= m_rowCount)
        row = -1;
    const int old = m_current;
    m_current = row;
    if (old >= 0 && old < m_rowCount && old != row)
        Q_EMIT headerDataChanged(Qt::Vertical, old, old);
    if (row >= 0)
        Q_EMIT headerDataChanged(Qt::Vertical, row, row);
    if (old != row)
        Q_EMIT currentRowChanged(row);
}

void DataSetModel::onScrolled(int row) {
    setIndicatorRow(row);
}

// A null field repaints the whole current row. A named field repaints its own columns.
void DataSetModel::onDataChanged(Field* field) {
    DataSet* ds = dataSet();
    if (!ds || !isActive())
        return;
    const int row = ds->currentRow();
    if (row != m_current)
        setIndicatorRow(row);
    if (row < 0 || row >= m_rowCount || m_columns.isEmpty())
        return;
    if (field) {
        for (int c = 0; c < m_fields.size(); ++c)
            if (m_fields[c] == field)
                Q_EMIT dataChanged(index(row, c), index(row, c), {Qt::DisplayRole, Qt::EditRole});
        // Calculated fields may follow any change: redraw the unbound and calculated ones too.
        for (int c = 0; c < m_fields.size(); ++c)
            if (!m_fields[c] || m_fields[c]->kind() != db::FieldKind::Data)
                Q_EMIT dataChanged(index(row, c), index(row, c), {Qt::DisplayRole, Qt::EditRole});
        return;
    }
    Q_EMIT dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1), {Qt::DisplayRole, Qt::EditRole});
}

// Leaving the edit state clears m_editedHere, so a later submit does not post an edit begun
// elsewhere. On the same row, only its header is repainted, which switches the marker.
void DataSetModel::onStateChanged() {
    DataSet* ds = dataSet();
    if (!ds || !ds->isEditing())
        m_editedHere = false;
    const int row = ds && isActive() ? ds->currentRow() : -1;
    if (row != m_current)
        setIndicatorRow(row);
    else if (row >= 0 && row < m_rowCount)
        Q_EMIT headerDataChanged(Qt::Vertical, row, row);
}

int DataSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rowCount;
}

int DataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DataSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return QVariant();
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole: {
        const Field* f = m_fields[col];
        if (!f)
            return QVariant();
        // A calculated or lookup field may fail while the view paints. The
        // error must not pass through the view's painting (its painter would
        // stay open): the cell stays empty and the error goes to the
        // application's error display.
        try {
            if (role == Qt::DisplayRole)
                return dataSet()->displayTextAt(index.row(), f);
            // The edit role gives the stored value converted to text by type and scale, not the
            // display text, so an editor starts from a value it can write back.
            return Field::asString(dataSet()->valueAt(index.row(), f), f->dataType(), f->scale());
        } catch (...) {
            const QString where =
                QStringLiteral("значение поля %1 в строке %2").arg(f->fieldName()).arg(index.row() + 1);
            if (auto* app = SafeApplication::instance())
                app->reportException(std::current_exception(), where);
            else
                writeLog(where + QStringLiteral(": ") + exceptionText(std::current_exception()));
            return QVariant();
        }
    }
    case Qt::TextAlignmentRole:
        return m_alignments[col];
    case Qt::FontRole:
        if (m_columns[col].font)
            return *m_columns[col].font;
        return QVariant();
    default:
        return QVariant();
    }
}

QVariant DataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole)
            return titleAt(section);
        return QVariant();
    }
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    // Only the current row has header text. Insert is checked before edit, and every other state
    // shows the browse marker.
    if (role != Qt::DisplayRole || section != m_current)
        return QVariant();
    const DataSet* ds = dataSet();
    if (ds && ds->state() == db::DataSetState::Insert)
        return insertMarker();
    if (ds && ds->state() == db::DataSetState::Edit)
        return editMarker();
    return browseMarker();
}

Qt::ItemFlags DataSetModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    const Field* field = m_fields.value(index.column());
    // A cell is editable only when the grid is not read-only, the column is bound to a data-kind
    // field that is not read-only, and the source allows changes.
    if (!m_readOnly && field && field->kind() == db::FieldKind::Data && !field->isReadOnly() && m_source &&
        m_source->canModify())
        f |= Qt::ItemIsEditable;
    return f;
}

// Abort returns false without a message, and db::Error is reported through operationFailed. Any
// other exception passes through to the caller.
bool DataSetModel::guard(const std::function<void()>& operation) {
    try {
        operation();
        return true;
    } catch (const db::Abort&) {
    } catch (const db::Error& e) {
        Q_EMIT operationFailed(e.message());
    }
    return false;
}

bool DataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    DataSet* ds = dataSet();
    Field* f = m_fields[index.column()];
    const int row = index.row();
    // The cursor is moved first. If the dataset refuses the move, the write stops quietly.
    // Remembering that the edit began here lets submit post it later. String values go through
    // setAsString, so the field parses the text itself.
    return guard([&] {
        if (ds->currentRow() != row)
            ds->setCurrentRow(row);
        if (ds->currentRow() != row)
            db::abort();
        if (!ds->isEditing()) {
            ds->edit();
            m_editedHere = ds->isEditing();
        }
        if (value.userType() == QMetaType::QString)
            f->setAsString(value.toString());
        else
            f->setValue(value);
    });
}

bool DataSetModel::canFetchMore(const QModelIndex& parent) const {
    if (parent.isValid() || !isActive())
        return false;
    // After a failed fetch, no more is offered until a rebuild, so the view does not retry on
    // every scroll.
    return !m_fetchFailed && !dataSet()->allRowsFetched();
}

void DataSetModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid() || !isActive())
        return;
    DataSet* ds = dataSet();
    // Each request reads at least half as many rows again as are read
    // already: the first screen costs one batch, and scrolling to the end of
    // a long result takes a few dozen steps instead of one per batch.
    const int count = std::max(m_batch, ds->rowCount() / 2);
    if (!guard([&] { ds->fetchMore(count); }))
        m_fetchFailed = true;
}

bool DataSetModel::submit() {
    // The view submits whenever its current row changes, also when it only
    // follows the dataset: only an edit begun in this grid is posted here.
    // An edit begun elsewhere (the window's edits, a program step) belongs
    // to whoever began it.
    DataSet* ds = dataSet();
    // No post is needed when nothing is being edited, or when the edit began elsewhere; this
    // counts as success.
    if (!ds || !isActive() || !ds->isEditing() || !m_editedHere)
        return true;
    return guard([&] { ds->post(); });
}

// Cancels only an edit begun in the grid. A failure is reported through guard, and its result is
// dropped.
void DataSetModel::revert() {
    DataSet* ds = dataSet();
    if (!ds || !isActive() || !ds->isEditing() || !m_editedHere)
        return;
    guard([&] { ds->cancel(); });
}

} // namespace platform::widgets
