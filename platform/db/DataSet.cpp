/*
 * Implements a data set that fetches rows lazily from a cursor. Rows are read one at a time
 * through fetchRow, kept encoded in m_rows by a RowCodec, and fetched further only as navigation,
 * searches or counts need them. While the state is Edit or Insert, changes go into a buffer of the
 * current record. post passes that buffer to writeRow and then encodes it back into the row; the
 * base writeRow and removeRow throw. Calculated and lookup fields are computed per row under a
 * temporary CalcFields state and cached in Row::calc. Every change reaches the attached
 * DataSources through notify. notify is silent during calculation, and while controls are disabled
 * the changes collapse into one DataSetChanged. Methods that call checkActive throw DataSetError
 * on a closed set.
 */
#include "db/DataSet.h"

#include "db/DataSource.h"

#include <algorithm>
#include <limits>

namespace platform::db {

namespace {

QString closedMessage() {
    return QStringLiteral("Операция невозможна: набор данных закрыт");
}

// A NULL matches only another NULL. Text is compared whole or, with PartialKey, by whether the
// row's value `a` starts with the wanted `b`, case-insensitively when asked: "Smith" matches a
// wanted "sm" with both options. Numeric values are compared as Decimal; other types use QVariant
// equality.
bool sameValue(const QVariant& a, const QVariant& b, FieldType type, LocateOptions options) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo: {
        const QString sa = a.toString();
        const QString sb = b.toString();
        const Qt::CaseSensitivity cs =
            options.testFlag(LocateOption::CaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
        if (options.testFlag(LocateOption::PartialKey))
            return sa.startsWith(sb, cs);
        return sa.compare(sb, cs) == 0;
    }
    case FieldType::Numeric:
        return a.value<Decimal>() == b.value<Decimal>();
    default:
        return a == b;
    }
}

// Refuses a value the column cannot hold, before it reaches the record: text
// with characters outside the column's character set or longer than the
// column, and exact numbers whose units do not fit in the 16 or 32 bits the
// column keeps them in. Throws DataSetError naming the field.
void checkStorable(const Field& field, const Column& column, const QVariant& value) {
    if (value.isNull())
        return;
    switch (column.type) {
    case FieldType::String:
    case FieldType::FixedChar:
    case FieldType::Memo: {
        // A Memo column passes 0 as the length to textRefusal; other text columns pass their
        // charLength.
        const int length = column.type == FieldType::Memo ? 0 : column.charLength;
        const QString refusal = textRefusal(value.toString(), column.charSet, length, field.displayLabel());
        if (!refusal.isEmpty())
            throw DataSetError(refusal);
        break;
    }
    case FieldType::Numeric: {
        // Only 2- and 4-byte exact numbers are range-checked; other lengths pass unchecked.
        if (column.length != 2 && column.length != 4)
            break;
        const qint64 high =
            column.length == 2 ? std::numeric_limits<qint16>::max() : std::numeric_limits<qint32>::max();
        // The 16-bit range is -32768..32767 units, and the 32-bit range is
        // -2147483648..2147483647.
        const qint64 low = -high - 1;
        Decimal units;
        const Decimal d = value.value<Decimal>();
        // The value is rescaled to the column's scale before the range test. At scale 2, 400.00 is
        // 40000 units, which is above 32767 for a 2-byte column. The error then quotes the limits
        // -327.68 and 327.67. A value that cannot be rescaled is refused as well.
        if (!d.tryRescale(column.scale, &units) || units.units < low || units.units > high) {
            auto text = [&column](const Decimal& n) {
                return Field::asString(QVariant::fromValue(n), FieldType::Numeric, column.scale);
            };
            throw DataSetError(outOfRangeMessage(Field::asString(value, FieldType::Numeric, d.scale),
                                                 text(Decimal{low, column.scale}),
                                                 text(Decimal{high, column.scale}), field.displayLabel()));
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

DataSet::DataSet(QObject* parent)
    : QObject(parent) {}

DataSet::~DataSet() {
    // Iterates a copy of m_sources, so the loop is not disturbed if setDataSet changes the list.
    const auto sources = m_sources;
    for (DataSource* s : sources)
        s->setDataSet(nullptr);
}

// ------------------------------------------------------------------- fields

Field* DataSet::addField(const FieldDef& def) {
    // Fields can be declared only while the set is closed, and names must be unique without regard
    // to case. The field's index is the current field count. m_declared tells bindFields that the
    // column must appear in the result.
    if (isActive())
        throw DataSetError(
            QStringLiteral("Поле '%1' нельзя добавить к открытому набору данных").arg(def.name));
    if (findField(def.name))
        throw DataSetError(QStringLiteral("Поле '%1' уже есть в наборе данных").arg(def.name));
    auto field = std::make_unique<Field>(this, def, int(m_fields.size()));
    field->m_declared = true;
    Field* raw = field.get();
    m_fields.push_back(std::move(field));
    return raw;
}

// A linear, case-insensitive search by name that returns null when nothing matches. fieldByName is
// the form that throws instead.
Field* DataSet::findField(const QString& name) const {
    for (const auto& f : m_fields)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

Field* DataSet::fieldByName(const QString& name) const {
    Field* f = findField(name);
    if (!f)
        throw DataSetError(QStringLiteral("Поле '%1' не найдено").arg(name));
    return f;
}

QStringList DataSet::fieldNames() const {
    QStringList names;
    for (const auto& f : m_fields)
        names << f->fieldName();
    return names;
}

// Splits on ';', skips empty parts and trims each name. "ID; NAME;" gives two fields, and an
// unknown name throws.
QList<Field*> DataSet::fieldList(const QString& names) const {
    QList<Field*> list;
    for (const QString& name : names.split(u';', Qt::SkipEmptyParts))
        list << fieldByName(name.trimmed());
    return list;
}

void DataSet::bindFields(const QVector<Column>& columns) {
    // Declared fields keep their objects; dynamic fields of an earlier
    // opening are kept when their column is still there, so that controls
    // holding them stay valid.
    std::vector<std::unique_ptr<Field>> old;
    old.swap(m_fields);
    // Moves a matching data field out of `old`, leaving a null in its slot so it cannot be taken
    // twice. Calculated and lookup fields are never taken here.
    auto take = [&old](const QString& name, bool declared) -> std::unique_ptr<Field> {
        for (auto& f : old)
            if (f && f->kind() == FieldKind::Data && f->m_declared == declared &&
                f->fieldName().compare(name, Qt::CaseInsensitive) == 0)
                return std::move(f);
        return nullptr;
    };
    std::vector<std::unique_ptr<Field>> fields;
    try {
        for (int i = 0; i < columns.size(); ++i) {
            const Column& c = columns[i];
            // A declared field wins over a dynamic one of the same name.
            std::unique_ptr<Field> f = take(c.name, true);
            if (!f)
                f = take(c.name, false);
            // A column with no existing field gets a new dynamic field with default definitions.
            if (!f) {
                FieldDef def;
                def.name = c.name;
                f = std::make_unique<Field>(this, def, 0);
            }
            f->m_column = i;
            f->m_type = c.type;
            f->m_scale = c.scale;
            f->m_originTable = c.relation;
            f->m_originField = c.field;
            // A size given in the field's definition is kept; otherwise the column's charLength is
            // used.
            if (f->m_def.size == 0)
                f->m_def.size = c.charLength;
            fields.push_back(std::move(f));
        }
        // Any declared data field still left in `old` had no column in the result, so the open
        // fails. Calculated and lookup fields are appended after the data fields in their earlier
        // order. Dynamic data fields whose columns are gone are destroyed with `old`.
        for (auto& f : old) {
            if (!f)
                continue;
            if (f->kind() == FieldKind::Data && f->m_declared)
                throw DataSetError(QStringLiteral("Поле '%1' не найдено").arg(f->fieldName()));
            if (f->kind() != FieldKind::Data)
                fields.push_back(std::move(f));
        }
    } catch (...) {
        // Put the declared fields back, so that a failed open loses nothing.
        for (auto& f : fields)
            if (f->m_declared || f->kind() != FieldKind::Data)
                m_fields.push_back(std::move(f));
        for (auto& f : old)
            if (f && (f->m_declared || f->kind() != FieldKind::Data))
                m_fields.push_back(std::move(f));
        // Indexes are renumbered so that each field's index equals its position again.
        for (size_t i = 0; i < m_fields.size(); ++i)
            m_fields[i]->m_index = int(i);
        throw;
    }
    m_fields.swap(fields);
    // For columns ID and NAME plus a calculated TOTAL, the indexes come out as 0, 1 and 2.
    for (size_t i = 0; i < m_fields.size(); ++i)
        m_fields[i]->m_index = int(i);
}

bool DataSet::hasCalcFields() const {
    for (const auto& f : m_fields)
        if (f->kind() != FieldKind::Data)
            return true;
    return false;
}

// ------------------------------------------------------------ open, close

void DataSet::checkActive() const {
    if (!isActive())
        throw DataSetError(closedMessage());
}

// An open set is left as it is. beforeOpen runs outside the try, so a throwing handler leaves the
// set closed and unchanged. Only the first row is fetched here.
void DataSet::open() {
    if (isActive())
        return;
    doBeforeOpen();
    try {
        const QVector<Column> columns = openCursor();
        m_codec = RowCodec(columns);
        bindFields(columns);
        m_rows.clear();
        m_fetchedAll = false;
        fetchOne();
    } catch (...) {
        // Marking everything fetched stops fetchOne from reading the failed cursor. Errors while
        // closing the cursor are swallowed so that the original exception is the one rethrown, and
        // the state stays Inactive.
        m_rows.clear();
        m_fetchedAll = true;
        try {
            closeCursor();
        } catch (...) {
        }
        throw;
    }
    // The cursor starts on row 0, or at -1 when the result is empty; bof is always set.
    m_current = m_rows.empty() ? -1 : 0;
    m_bof = true;
    m_eof = m_rows.empty();
    m_modified = false;
    m_state = DataSetState::Browse;
    notify(DataEvent::DataSetChanged);
    notify(DataEvent::StateChanged);
    // doAfterOpen also fires afterScroll when the set is not empty.
    doAfterOpen();
}

void DataSet::close() {
    if (!isActive())
        return;
    doBeforeClose();
    // The set is made inactive before the cursor is closed, so even a throwing closeCursor leaves
    // it closed and controls notified. afterClose is then skipped.
    m_state = DataSetState::Inactive;
    m_rows.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_fetchedAll = true;
    m_modified = false;
    m_buffer.clear();
    m_bufferModified.clear();
    m_bufferCalc.clear();
    try {
        closeCursor();
    } catch (...) {
        notify(DataEvent::DataSetChanged);
        notify(DataEvent::StateChanged);
        throw;
    }
    notify(DataEvent::DataSetChanged);
    notify(DataEvent::StateChanged);
    doAfterClose();
}

// ------------------------------------------------------------------- rows

bool DataSet::fetchOne() {
    if (m_fetchedAll)
        return false;
    QByteArray data;
    if (!fetchRow(&data)) {
        m_fetchedAll = true;
        return false;
    }
    Row row;
    row.data = std::move(data);
    row.id = m_nextId++;
    m_rows.push_back(std::move(row));
    return true;
}

// Fetches up to `count` more rows and reports them in one RowsFetched event. With 20 rows held and
// 30 left, fetchMore(50) reports first 20, count 30, and returns 30.
int DataSet::fetchMore(int count) {
    if (!isActive())
        return 0;
    const int first = rowCount();
    int got = 0;
    while (got < count && fetchOne())
        ++got;
    if (got > 0)
        notify(DataEvent::RowsFetched, nullptr, first, got);
    return got;
}

// No active check is needed: on a closed set m_fetchedAll is true, so nothing is fetched.
void DataSet::fetchAll() {
    const int first = rowCount();
    int got = 0;
    while (fetchOne())
        ++got;
    if (got > 0)
        notify(DataEvent::RowsFetched, nullptr, first, got);
}

// Fetches just enough rows to make `index` exist and returns whether it does. With 3 rows held,
// index 5 fetches up to 3 more. A negative index returns true without fetching, so callers check
// the sign themselves.
bool DataSet::ensureRow(int index) {
    if (index < rowCount())
        return true;
    const int first = rowCount();
    int got = 0;
    while (index >= rowCount() && fetchOne())
        ++got;
    if (got > 0)
        notify(DataEvent::RowsFetched, nullptr, first, got);
    return index < rowCount();
}

// Counting forces the whole result to be fetched.
int DataSet::recordCount() {
    checkActive();
    fetchAll();
    return rowCount();
}

// ------------------------------------------------------------------ moving

void DataSet::moveTo(int index) {
    // No bounds check; each caller has already validated the index.
    m_current = index;
    notify(DataEvent::Scrolled);
}

void DataSet::first() {
    checkActive();
    // checkBrowseMode first posts or cancels a pending edit, so moving never leaves an edit open.
    checkBrowseMode();
    doBeforeScroll();
    ensureRow(0);
    m_bof = true;
    m_eof = m_rows.empty();
    moveTo(m_rows.empty() ? -1 : 0);
    doAfterScroll();
}

void DataSet::last() {
    checkActive();
    checkBrowseMode();
    doBeforeScroll();
    // The whole result is fetched to reach the true last row. bof is set only when the set is
    // empty.
    fetchAll();
    m_eof = true;
    m_bof = m_rows.empty();
    moveTo(rowCount() - 1);
    doAfterScroll();
}

void DataSet::next() {
    moveBy(1);
}
void DataSet::prior() {
    moveBy(-1);
}

// Returns how far the cursor actually moved. With the cursor exhausted at 10 rows and the current
// row at 8, moveBy(5) stops at 9, sets eof and returns 1. From row 2, moveBy(-5) stops at 0, sets
// bof and returns -2. An empty set has eof set, so it returns 0.
int DataSet::moveBy(int distance) {
    checkActive();
    checkBrowseMode();
    if (distance == 0 || (distance > 0 && m_eof) || (distance < 0 && m_bof))
        return 0;
    doBeforeScroll();
    m_bof = m_eof = false;
    int target = m_current + distance;
    if (distance > 0) {
        if (!ensureRow(target)) {
            target = rowCount() - 1;
            m_eof = true;
        }
    } else if (target < 0) {
        target = 0;
        m_bof = true;
    }
    const int moved = target - m_current;
    moveTo(target);
    doAfterScroll();
    return moved;
}

// An out-of-range row is ignored without an error. bof and eof are cleared even when the row is
// the first or last.
void DataSet::setCurrentRow(int row) {
    checkActive();
    if (row == m_current)
        return;
    checkBrowseMode();
    if (row < 0 || !ensureRow(row))
        return;
    doBeforeScroll();
    m_bof = m_eof = false;
    moveTo(row);
    doAfterScroll();
}

// ---------------------------------------------------------------- changing

void DataSet::checkBrowseMode() {
    checkActive();
    if (!isEditing())
        return;
    // UpdateData lets controls push pending text into the buffer first. Then an edit is posted
    // only if something changed; otherwise it is cancelled, which drops an untouched inserted row.
    notify(DataEvent::UpdateData);
    if (m_modified)
        post();
    else
        cancel();
}

void DataSet::beginInsert(int at) {
    doBeforeInsert();
    doBeforeScroll();
    Row row;
    // The new row starts encoded from an empty value list, and its buffer holds one NULL per codec
    // column.
    row.data = m_codec.fromValues({});
    row.id = m_nextId++;
    m_rows.insert(m_rows.begin() + at, std::move(row));
    const int previous = m_current;
    m_current = at;
    m_buffer = QVector<QVariant>(m_codec.count());
    m_bufferModified = QVector<bool>(m_codec.count(), false);
    m_bufferCalc = QVector<QVariant>(fieldCount());
    m_state = DataSetState::Insert;
    m_modified = false;
    m_bof = m_eof = false;
    // Controls hear of the new row before onNewRecord runs. If the handler throws, the row is
    // removed again, the previous position and Browse state are restored, and the removal is
    // reported.
    notify(DataEvent::RowInserted, nullptr, at);
    try {
        doOnNewRecord();
    } catch (...) {
        m_rows.erase(m_rows.begin() + at);
        m_current = previous;
        m_state = DataSetState::Browse;
        m_modified = false;
        notify(DataEvent::RowRemoved, nullptr, at);
        notify(DataEvent::StateChanged);
        throw;
    }
    // Values given by onNewRecord are defaults, not edits: a record nobody
    // typed into is dropped, not posted, when the cursor moves away.
    m_modified = false;
    recalcBuffer();
    notify(DataEvent::StateChanged);
    notify(DataEvent::Scrolled);
    doAfterInsert();
    doAfterScroll();
}

void DataSet::insert() {
    checkActive();
    if (!canModify())
        throw DataSetError(QStringLiteral("Невозможно изменить набор данных только для чтения"));
    checkBrowseMode();
    // On an empty set m_current is -1, so the row is inserted at 0.
    beginInsert(std::max(m_current, 0));
}

void DataSet::append() {
    checkActive();
    if (!canModify())
        throw DataSetError(QStringLiteral("Невозможно изменить набор данных только для чтения"));
    checkBrowseMode();
    // Everything is fetched first, so the new row lands after the true last row.
    fetchAll();
    beginInsert(rowCount());
}

void DataSet::edit() {
    checkActive();
    if (isEditing())
        return;
    if (!canModify())
        throw DataSetError(QStringLiteral("Невозможно изменить набор данных только для чтения"));
    // Editing an empty set turns into an append.
    if (m_rows.empty()) {
        append();
        return;
    }
    doBeforeEdit();
    const QByteArray& data = m_rows[size_t(m_current)].data;
    m_buffer = QVector<QVariant>(m_codec.count());
    for (int i = 0; i < m_codec.count(); ++i)
        m_buffer[i] = m_codec.value(data, i);
    m_bufferModified = QVector<bool>(m_codec.count(), false);
    // The calculated values come from the row's cache, or are computed now.
    m_bufferCalc = calcValues(m_current);
    m_state = DataSetState::Edit;
    m_modified = false;
    notify(DataEvent::StateChanged);
    doAfterEdit();
}

void DataSet::checkRequired() {
    // Only data fields are checked, and against the buffer, so an unposted value counts.
    for (const auto& f : m_fields)
        if (f->kind() == FieldKind::Data && f->isRequired() && m_buffer[f->column()].isNull())
            throw DataSetError(QStringLiteral("Поле '%1' должно иметь значение").arg(f->displayLabel()));
}

void DataSet::post() {
    checkActive();
    // UpdateData is sent even outside edit mode, to let controls flush their text.
    notify(DataEvent::UpdateData);
    if (!isEditing())
        return;
    doBeforePost();
    checkRequired();
    Row& row = m_rows[size_t(m_current)];
    const bool inserting = m_state == DataSetState::Insert;
    // An insert passes no old data. An edit passes the row's stored bytes so that the writer can
    // tell which row to change. The buffer is passed by non-const reference, and whatever the
    // writer leaves in it is what gets encoded into the row next. If writeRow throws, the set
    // stays in edit with its buffer intact.
    writeRow(inserting ? nullptr : &row.data, m_buffer, m_bufferModified);
    row.data = m_codec.fromValues(m_buffer);
    // Dropping the cached calculated values makes the next read recompute them from the posted
    // data.
    row.calc.reset();
    m_state = DataSetState::Browse;
    m_modified = false;
    m_buffer.clear();
    m_bufferModified.clear();
    m_bufferCalc.clear();
    notify(DataEvent::StateChanged);
    notify(DataEvent::RecordChanged);
    doAfterPost();
}

void DataSet::cancel() {
    checkActive();
    if (!isEditing())
        return;
    doBeforeCancel();
    if (m_state == DataSetState::Insert) {
        const int at = m_current;
        m_rows.erase(m_rows.begin() + at);
        // With rows 0..2 plus a new row inserted at 3, the erase leaves 3 rows and the cursor
        // moves to 2.
        m_current = std::min(at, rowCount() - 1);
        notify(DataEvent::RowRemoved, nullptr, at);
    }
    m_state = DataSetState::Browse;
    m_modified = false;
    m_buffer.clear();
    m_bufferModified.clear();
    m_bufferCalc.clear();
    m_eof = m_bof = m_rows.empty();
    notify(DataEvent::StateChanged);
    notify(DataEvent::RecordChanged);
    doAfterCancel();
}

void DataSet::deleteRecord() {
    checkActive();
    // Deleting a record that is being inserted only cancels it; removeRow is not called.
    if (m_state == DataSetState::Insert) {
        cancel();
        return;
    }
    if (m_rows.empty())
        throw DataSetError(QStringLiteral("Невозможно выполнить операцию над пустым набором данных"));
    if (!canModify())
        throw DataSetError(QStringLiteral("Невозможно изменить набор данных только для чтения"));
    doBeforeDelete();
    doBeforeScroll();
    const int at = m_current;
    // The subclass removes the row by its stored bytes before the row leaves m_rows.
    removeRow(m_rows[size_t(at)].data);
    m_rows.erase(m_rows.begin() + at);
    notify(DataEvent::RowRemoved, nullptr, at);
    // When the deleted row was the last one fetched, one more row is fetched so the cursor can
    // stay at the same index. Only when the cursor is exhausted does it step back to the new last
    // row.
    if (at >= rowCount())
        ensureRow(at);
    m_current = std::min(at, rowCount() - 1);
    // An edit in progress on the deleted row is discarded, not posted.
    const bool wasEditing = isEditing();
    m_state = DataSetState::Browse;
    m_modified = false;
    m_buffer.clear();
    m_bufferModified.clear();
    m_bufferCalc.clear();
    m_bof = m_eof = m_rows.empty();
    if (wasEditing)
        notify(DataEvent::StateChanged);
    notify(DataEvent::Scrolled);
    doAfterDelete();
    doAfterScroll();
}

void DataSet::writeRow(const QByteArray*, QVector<QVariant>&, const QVector<bool>&) {
    throw DataSetError(QStringLiteral("Невозможно изменить набор данных только для чтения"));
}

void DataSet::removeRow(const QByteArray&) {
    throw DataSetError(QStringLiteral("Невозможно изменить набор данных только для чтения"));
}

// ------------------------------------------------------------------ values

bool DataSet::peekText(const Field& field, QStringView* text) const {
    // Gives a view of a field's text straight from the encoded row, without building a QVariant.
    // It works only for a data field of this set, while the set is browsing with a current row.
    if (field.kind() != FieldKind::Data || field.dataSet() != this || !isActive() ||
        m_state != DataSetState::Browse || m_current < 0)
        return false;
    return m_codec.textView(m_rows[size_t(m_current)].data, field.column(), text);
}

QVariant DataSet::fieldValue(const Field& field) const {
    checkActive();
    auto* self = const_cast<DataSet*>(this);
    if (field.kind() != FieldKind::Data) {
        // During calculation, a calculated field reads the vector being filled. While editing, it
        // reads the calculated-values buffer; otherwise it reads the row's cache.
        if (m_state == DataSetState::CalcFields)
            return (*m_calcTarget)[field.index()];
        if (isEditing())
            return m_bufferCalc.value(field.index());
        if (m_current < 0)
            return QVariant();
        return self->calcValues(m_current).value(field.index());
    }
    const int col = field.column();
    // During calculation, a data field reads the row being calculated. If that row is the one
    // being edited, the unposted buffer is used, so calculated fields see the user's changes.
    if (m_state == DataSetState::CalcFields) {
        const bool editingRow =
            (m_stateBeforeCalc == DataSetState::Edit || m_stateBeforeCalc == DataSetState::Insert) &&
            m_calcRow == m_current;
        if (editingRow)
            return m_buffer.value(col);
        return m_codec.value(m_rows[size_t(m_calcRow)].data, col);
    }
    if (isEditing())
        return m_buffer.value(col);
    if (m_current < 0)
        return QVariant();
    return m_codec.value(m_rows[size_t(m_current)].data, col);
}

void DataSet::setFieldValue(Field& field, const QVariant& value) {
    checkActive();
    if (field.kind() != FieldKind::Data) {
        // Calculated fields can be set only inside the calculation handlers.
        if (m_state != DataSetState::CalcFields)
            throw DataSetError(QStringLiteral("Поле '%1' нельзя изменить").arg(field.fieldName()));
        (*m_calcTarget)[field.index()] = value;
        return;
    }
    if (!isEditing())
        throw DataSetError(QStringLiteral("Набор данных не в режиме редактирования или вставки"));
    if (field.isReadOnly())
        throw DataSetError(QStringLiteral("Поле '%1' нельзя изменить").arg(field.fieldName()));
    const int col = field.column();
    // checkStorable throws before the buffer is touched, so a refused value leaves the record as
    // it was.
    checkStorable(field, m_codec.columns()[col], value);
    m_buffer[col] = value;
    m_bufferModified[col] = true;
    m_modified = true;
    // onChange runs before recalculation and the change event, so values it sets are included in
    // both.
    if (field.onChange)
        field.onChange(field);
    recalcBuffer();
    notify(DataEvent::RecordChanged, &field);
}

// Reads the stored row, ignoring any edit buffer. The row must already be fetched; there is no
// bounds check here.
QVariant DataSet::rawValue(int row, const Field& field) {
    if (field.kind() != FieldKind::Data)
        return calcValues(row).value(field.index());
    return m_codec.value(m_rows[size_t(row)].data, field.column());
}

QVariant DataSet::valueAt(int row, const Field* field) {
    // Returns NULL for a closed set, a null or foreign field, or a row not yet fetched; nothing is
    // fetched here. The row being edited is read from its buffers.
    if (!isActive() || !field || row < 0 || row >= rowCount() || field->dataSet() != this)
        return QVariant();
    if (isEditing() && row == m_current)
        return field->kind() == FieldKind::Data ? m_buffer.value(field->column())
                                                : m_bufferCalc.value(field->index());
    return rawValue(row, *field);
}

QVariant DataSet::storedValue(const Field* field) {
    // Returns the value as stored before the current edit. During an insert there is no stored
    // value, so the result is NULL.
    if (!isActive() || !field || field->dataSet() != this || m_state == DataSetState::Insert ||
        m_current < 0 || m_current >= rowCount())
        return QVariant();
    return rawValue(m_current, *field);
}

QString DataSet::displayTextAt(int row, const Field* field) {
    if (!field)
        return QString();
    return Field::displayText(*field, valueAt(row, field));
}

// ------------------------------------------------------ calculated fields

const QVector<QVariant>& DataSet::calcValues(int row) {
    static const QVector<QVariant> none;
    // A set without calculated fields, or a row out of range, gets a shared empty vector.
    if (!hasCalcFields() || row < 0 || row >= rowCount())
        return none;
    Row& r = m_rows[size_t(row)];
    if (!r.calc) {
        auto values = std::make_unique<QVector<QVariant>>(fieldCount());
        // The values are computed into a fresh vector and cached on the row until post resets the
        // cache.
        computeCalc(row, values.get());
        // The handler may have changed the rows (it should not); look the row up again.
        if (row < rowCount())
            m_rows[size_t(row)].calc = std::move(values);
        else
            return none;
    }
    return *m_rows[size_t(row)].calc;
}

void DataSet::computeCalc(int row, QVector<QVariant>* into) {
    into->fill(QVariant(), fieldCount());
    const DataSetState saved = m_state;
    const int savedRow = m_calcRow;
    QVector<QVariant>* savedTarget = m_calcTarget;
    const DataSetState savedBefore = m_stateBeforeCalc;
    // Nested calculation keeps the outermost state in m_stateBeforeCalc, so fieldValue can still
    // tell whether the row is being edited.
    if (m_state != DataSetState::CalcFields)
        m_stateBeforeCalc = m_state;
    m_state = DataSetState::CalcFields;
    m_calcRow = row;
    m_calcTarget = into;
    auto restore = [&] {
        m_state = saved;
        m_calcRow = savedRow;
        m_calcTarget = savedTarget;
        m_stateBeforeCalc = savedBefore;
    };
    try {
        // Lookup fields are filled first, so onCalcFields can read them. Each key value is read
        // through fieldValue, which in this state reads the row being calculated. A lookup set
        // that is missing or closed leaves its field NULL.
        for (const auto& f : m_fields) {
            if (f->kind() != FieldKind::Lookup)
                continue;
            const FieldDef& d = f->definition();
            if (!d.lookupDataSet || !d.lookupDataSet->isActive())
                continue;
            QVariantList keys;
            for (Field* k : fieldList(d.keyFields))
                keys << fieldValue(*k);
            (*into)[f->index()] = d.lookupDataSet->lookup(d.lookupKeyFields, keys, d.lookupResultField);
        }
        if (onCalcFields)
            onCalcFields(*this);
    } catch (...) {
        // The saved state is restored before rethrowing, so a failing handler does not leave the
        // set stuck in CalcFields.
        restore();
        throw;
    }
    restore();
}

void DataSet::recalcBuffer() {
    // Calculated values are recomputed only while editing and only when autoCalcFields is set;
    // otherwise the buffer keeps its earlier values.
    if (!autoCalcFields || !hasCalcFields() || !isEditing())
        return;
    QVector<QVariant> values;
    computeCalc(m_current, &values);
    m_bufferCalc = values;
}

// ----------------------------------------------------------------- finding

int DataSet::findRow(const QList<Field*>& fields, const QVariantList& values, LocateOptions options) {
    if (fields.size() != values.size())
        throw DataSetError(QStringLiteral("Число значений поиска не совпадает с числом полей"));
    QVariantList wanted;
    // The wanted values are converted once to each field's type and scale before the scan.
    for (int i = 0; i < fields.size(); ++i)
        wanted << convertValue(values[i], fields[i]->dataType(), fields[i]->scale());
    // The scan starts at row 0 and fetches lazily, so a miss fetches the whole result. Rows are
    // compared by stored values, ignoring an unposted edit.
    for (int row = 0; ensureRow(row); ++row) {
        bool match = true;
        for (int i = 0; i < fields.size() && match; ++i)
            match = sameValue(rawValue(row, *fields[i]), wanted[i], fields[i]->dataType(), options);
        if (match)
            return row;
    }
    return -1;
}

bool DataSet::locate(const QString& fields, const QVariantList& values, LocateOptions options) {
    checkActive();
    // A pending edit is posted or cancelled before searching, and a match clears bof and eof.
    checkBrowseMode();
    const int row = findRow(fieldList(fields), values, options);
    if (row < 0)
        return false;
    doBeforeScroll();
    m_bof = m_eof = false;
    moveTo(row);
    doAfterScroll();
    return true;
}

QVariant DataSet::lookup(const QString& keyFields, const QVariantList& values, const QString& resultField) {
    checkActive();
    // An exact, case-sensitive match. The cursor is not moved and a pending edit is left alone. No
    // match gives NULL.
    const int row = findRow(fieldList(keyFields), values, {});
    if (row < 0)
        return QVariant();
    return rawValue(row, *fieldByName(resultField));
}

// --------------------------------------------------------------- bookmarks

Bookmark DataSet::bookmark() const {
    // Returns 0 for a closed or unpositioned set; indexOfBookmark treats 0 as no row.
    if (!isActive() || m_current < 0)
        return 0;
    return m_rows[size_t(m_current)].id;
}

int DataSet::indexOfBookmark(Bookmark bookmark) const {
    if (bookmark == 0)
        return -1;
    // Only rows already fetched are searched, so a bookmark of a deleted row returns -1.
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == bookmark)
            return int(i);
    return -1;
}

bool DataSet::bookmarkValid(Bookmark bookmark) const {
    return isActive() && indexOfBookmark(bookmark) >= 0;
}

void DataSet::gotoBookmark(Bookmark bookmark) {
    checkActive();
    checkBrowseMode();
    const int row = indexOfBookmark(bookmark);
    // Throws when the bookmarked row is no longer in the set.
    if (row < 0)
        throw DataSetError(QStringLiteral("Запись не найдена"));
    doBeforeScroll();
    m_bof = m_eof = false;
    moveTo(row);
    doAfterScroll();
}

// ------------------------------------------------------- lost connection

void DataSet::releaseCursor() {
    if (!isActive() || m_fetchedAll)
        return;
    // Marking everything fetched stops any further read from the dead cursor; rows already fetched
    // can still be browsed.
    m_fetchedAll = true;
    try {
        closeCursor();
    } catch (...) {
        // The cursor belonged to a connection that is gone.
    }
}

void DataSet::resumeAfterReconnect() {
    // Skipped while editing, so an unposted buffer is not thrown away by the reopen.
    if (!isActive() || isEditing())
        return;
    QVariantList key;
    const QString keyFields = positionKey();
    const int row = m_current;
    // The current row's positionKey values are kept, so the reopened set can be located by key.
    // Without such a key, the row index is kept instead.
    if (!keyFields.isEmpty() && row >= 0)
        for (Field* f : fieldList(keyFields))
            key << rawValue(row, *f);
    // Disabling controls collapses the close, open and move into a single DataSetChanged, plus
    // StateChanged only if the state differs.
    disableControls();
    try {
        close();
        open();
        if (!key.isEmpty())
            locate(keyFields, key);
        else if (row > 0)
            setCurrentRow(ensureRow(row) ? row : rowCount() - 1);
    } catch (...) {
        enableControls();
        throw;
    }
    enableControls();
}

// ---------------------------------------------------------------- controls

void DataSet::disableControls() {
    // Calls nest through a counter; the state is recorded at the outermost call.
    if (m_disableCount++ == 0)
        m_stateWhenDisabled = m_state;
}

void DataSet::enableControls() {
    // An enable without a matching disable is ignored. Events are sent only after the last enable,
    // and only if something was reported while disabled.
    if (m_disableCount == 0)
        return;
    if (--m_disableCount == 0 && m_changedWhileDisabled) {
        m_changedWhileDisabled = false;
        // Controls that follow the state (navigators) hear of a new one as well.
        if (m_state != m_stateWhenDisabled)
            notify(DataEvent::StateChanged);
        notify(DataEvent::DataSetChanged);
    }
}

void DataSet::attachSource(DataSource* source) {
    // Attaching the same source twice keeps a single entry.
    if (!m_sources.contains(source))
        m_sources << source;
}

void DataSet::detachSource(DataSource* source) {
    m_sources.removeAll(source);
}

void DataSet::notify(DataEvent event, Field* field, int info, int count) {
    // No events are sent during calculation, so the handlers' reads and writes reach no control.
    if (m_state == DataSetState::CalcFields)
        return;
    if (m_disableCount > 0) {
        // While disabled, events are only remembered. UpdateData does not count as a change and is
        // simply dropped.
        if (event != DataEvent::UpdateData)
            m_changedWhileDisabled = true;
        return;
    }
    // Iterates a copy, so a source may attach or detach during an event.
    const auto sources = m_sources;
    for (DataSource* s : sources)
        s->dataEvent(event, field, info, count);
}

// ------------------------------------------------------------------- steps

#define FIRE(event)                                                                                          \
    if (event)                                                                                               \
    event(*this)

void DataSet::doBeforeOpen() {
    FIRE(beforeOpen);
}
// Opening a non-empty set also fires afterScroll, since the cursor lands on row 0.
void DataSet::doAfterOpen() {
    FIRE(afterOpen);
    if (!isEmpty())
        doAfterScroll();
}
void DataSet::doBeforeClose() {
    FIRE(beforeClose);
}
void DataSet::doAfterClose() {
    FIRE(afterClose);
}
void DataSet::doBeforeInsert() {
    FIRE(beforeInsert);
}
void DataSet::doAfterInsert() {
    FIRE(afterInsert);
}
void DataSet::doBeforeEdit() {
    FIRE(beforeEdit);
}
void DataSet::doAfterEdit() {
    FIRE(afterEdit);
}
void DataSet::doBeforePost() {
    FIRE(beforePost);
}
void DataSet::doAfterPost() {
    FIRE(afterPost);
}
void DataSet::doBeforeCancel() {
    FIRE(beforeCancel);
}
void DataSet::doAfterCancel() {
    FIRE(afterCancel);
}
void DataSet::doBeforeDelete() {
    FIRE(beforeDelete);
}
void DataSet::doAfterDelete() {
    FIRE(afterDelete);
}
void DataSet::doBeforeScroll() {
    FIRE(beforeScroll);
}
void DataSet::doAfterScroll() {
    FIRE(afterScroll);
}
// Runs after RowInserted is reported and before the defaults are cleared of their modified flag.
void DataSet::doOnNewRecord() {
    FIRE(onNewRecord);
}

#undef FIRE

} // namespace platform::db
