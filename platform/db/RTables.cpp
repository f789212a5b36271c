#include "db/RTables.h"

#include "db/Database.h"
#include "desktop/Interaction.h"

#include <QCoreApplication>
#include <QGuiApplication>

#include <cmath>

using namespace platform::db;

// --------------------------------------------------------------- the gate

TRKeyedDataSet::~TRKeyedDataSet() = default;

void TRKeyedDataSet::checkArmed(TRDataSetState armed) const {
    if (ToDo != armed)
        platform::db::abort();
}

// An empty UniqueField returns at once: the dataset is not re-read and fireAfterPost is not called
// either.
void TRKeyedDataSet::relocateAfterPost(Query& self, const std::function<void()>& fireAfterPost) {
    if (UniqueField.isEmpty())
        return;
    // Controls are disabled only when they were enabled on entry, so finish re-enables only what
    // this call disabled and a caller's own disabling stays in force.
    const bool wasDisabled = self.controlsDisabled();
    if (!wasDisabled)
        self.disableControls();
    // Runs on both the normal and the thrown path. It restores controls, fires the after-post
    // event and then processes pending Qt events.
    auto finish = [&] {
        if (!wasDisabled)
            self.enableControls();
        fireAfterPost();
        QCoreApplication::processEvents();
    };
    try {
        // The key is read before close, because the reopened dataset has its rows read anew.
        const QVariant key = self.fieldByName(UniqueField)->value();
        self.close();
        self.open();
        // Example for the third branch: with keys 1..41 and the new row given 42 by the server,
        // MAX returns 42 and the cursor goes to 42. With an empty key, apmMaxUniqueValue and an
        // empty uniqueTable, the cursor stays where open left it.
        if (!key.isNull()) {
            self.locate(UniqueField, key);
        } else if (AfterPostMetod == apmFirst) {
            self.first();
        } else if (!uniqueTable().isEmpty()) {
            // The server gives a new row the largest key of its table.
            Query max(self.database());
            max.setSql(QStringLiteral("SELECT MAX(") + UniqueField + QStringLiteral(") FROM ") +
                       uniqueTable());
            max.open();
            const QVariant largest = max.field(0)->value();
            max.close();
            // MAX over an empty table gives NULL, and the cursor then falls back to the first row.
            if (largest.isNull())
                self.first();
            else
                self.locate(UniqueField, largest);
        }
    } catch (...) {
        // finish runs before the rethrow, so controls come back and after-post fires even when
        // reopening or locating failed.
        finish();
        throw;
    }
    finish();
}

// ----------------------------------------------------------------- TRQuery

TRQuery::TRQuery(QObject* parent)
    : Query(parent) {}

TRQuery::TRQuery(Database* database, QObject* parent)
    : Query(database, parent) {}

#define KEYED_STEP(Class, Base, step, armed)                                                                 \
    void Class::step() {                                                                                     \
        checkArmed(armed);                                                                                   \
        Base::step();                                                                                        \
        ToDo = tsNothing;                                                                                    \
    }

KEYED_STEP(TRQuery, Query, doBeforeInsert, tsInsert)
KEYED_STEP(TRQuery, Query, doBeforeEdit, tsEdit)
KEYED_STEP(TRQuery, Query, doBeforePost, tsPost)
KEYED_STEP(TRQuery, Query, doBeforeDelete, tsDelete)
KEYED_STEP(TRQuery, Query, doBeforeCancel, tsCancel)
KEYED_STEP(TRTable, Table, doBeforeInsert, tsInsert)
KEYED_STEP(TRTable, Table, doBeforeEdit, tsEdit)
KEYED_STEP(TRTable, Table, doBeforePost, tsPost)
KEYED_STEP(TRTable, Table, doBeforeDelete, tsDelete)
KEYED_STEP(TRTable, Table, doBeforeCancel, tsCancel)

#undef KEYED_STEP

void TRQuery::doAfterPost() {
    // The re-read happens after the write, so the reopened rows include the posted one.
    relocateAfterPost(*this, [this] { Query::doAfterPost(); });
}

QString TRQuery::positionKey() const {
    // UniqueField is used only when it is set and the dataset has that field. A query that does
    // not select it falls back to Query's table key.
    return !UniqueField.isEmpty() && findField(UniqueField) ? UniqueField : Query::positionKey();
}

void TRQuery::doAfterOpen() {
    Query::doAfterOpen();
    // Pending Qt events are processed right after every open of the dataset.
    QCoreApplication::processEvents();
}

// ----------------------------------------------------------------- TRTable

TRTable::TRTable(QObject* parent)
    : Table(parent) {}

TRTable::TRTable(Database* database, const QString& tableName, QObject* parent)
    : Table(database, tableName, parent) {}

void TRTable::doAfterPost() {
    relocateAfterPost(*this, [this] { Table::doAfterPost(); });
}

QString TRTable::positionKey() const {
    return !UniqueField.isEmpty() && findField(UniqueField) ? UniqueField : Table::positionKey();
}

void TRTable::doAfterOpen() {
    Table::doAfterOpen();
    QCoreApplication::processEvents();
}

// --------------------------------------------------------- safe operations

namespace {

// The cast fails for datasets without the gate, so they are left untouched and the operation runs
// on them as is.
void arm(DataSet* dataSet, TRDataSetState what) {
    if (auto* keyed = dynamic_cast<TRKeyedDataSet*>(dataSet))
        keyed->ToDo = what;
}

void showFixedMessage(const QString& text) {
    QString caption = QGuiApplication::applicationDisplayName();
    platform::interaction().message(nullptr, caption, text, platform::MessageIcon::Warning);
}

// The message of whatever the operation threw.
QString errorText(std::exception_ptr error) {
    try {
        // Rethrowing the captured exception lets the catch clauses choose by type; the first
        // clause that matches supplies the text.
        std::rethrow_exception(error);
    } catch (const Error& e) {
        return e.message();
    } catch (const Abort&) {
        return QStringLiteral("Операция прервана");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Неизвестная ошибка");
    }
}

} // namespace

// On any failure a fixed message is shown, and a dataset left in Insert state is cancelled so no
// half-added row stays open. SafeEdit follows the same path for Edit.
bool SafeAppend(DataSet* dataSet) {
    try {
        arm(dataSet, tsInsert);
        dataSet->append();
        return true;
    } catch (...) {
        showFixedMessage(QStringLiteral("Ошибка добавления!"));
        if (dataSet->state() == DataSetState::Insert)
            SafeCancel(dataSet);
        return false;
    }
}

bool SafeEdit(DataSet* dataSet) {
    try {
        arm(dataSet, tsEdit);
        dataSet->edit();
        return true;
    } catch (...) {
        showFixedMessage(QStringLiteral("Ошибка изменения!"));
        if (dataSet->state() == DataSetState::Edit)
            SafeCancel(dataSet);
        return false;
    }
}

// The silent abort, from the gate or a before-delete handler, returns false with no message. Other
// errors show the fixed text.
bool SafeDelete(DataSet* dataSet) {
    try {
        arm(dataSet, tsDelete);
        dataSet->deleteRecord();
        return true;
    } catch (const Abort&) {
        return false;
    } catch (...) {
        showFixedMessage(QStringLiteral("Ошибка удаления!"));
        return false;
    }
}

// Only Error and Abort are caught here, so other exceptions reach the caller.
bool SafeCancel(DataSet* dataSet) {
    try {
        arm(dataSet, tsCancel);
        dataSet->cancel();
        return true;
    } catch (const Error&) {
        showFixedMessage(QStringLiteral("Ошибка отмены!"));
        return false;
    } catch (const Abort&) {
        // Refused by a before-cancel handler: nothing to tell.
        return false;
    }
}

bool PostAndLocate(DataSet* dataSet, const QString& keyName) {
    return PostAndLocate(dataSet, keyName, nullptr);
}

// RefreshAndLocate runs only after a successful post, and its failures are reported just like a
// failed post. *error stays empty on the silent abort.
bool PostAndLocate(DataSet* dataSet, const QString& keyName, QString* error) {
    if (error)
        error->clear();
    try {
        arm(dataSet, tsPost);
        dataSet->post();
        RefreshAndLocate(dataSet, keyName);
        return true;
    } catch (const Abort&) {
        return false;
    } catch (...) {
        if (error)
            *error = errorText(std::current_exception());
        return false;
    }
}

// Works like SafeAppend but calls insert, and the error window carries the exception's own text as
// details.
bool SafeInsert(DataSet* dataSet) {
    try {
        arm(dataSet, tsInsert);
        dataSet->insert();
        return true;
    } catch (...) {
        ShowDataError(QStringLiteral("Ошибка добавления!"), errorText(std::current_exception()));
        if (dataSet->state() == DataSetState::Insert)
            SafeCancelWithDetails(dataSet);
        return false;
    }
}

bool SafeEditWithDetails(DataSet* dataSet) {
    try {
        arm(dataSet, tsEdit);
        dataSet->edit();
        return true;
    } catch (...) {
        ShowDataError(QStringLiteral("Ошибка изменения!"), errorText(std::current_exception()));
        if (dataSet->state() == DataSetState::Edit)
            SafeCancelWithDetails(dataSet);
        return false;
    }
}

bool SafeCancelWithDetails(DataSet* dataSet) {
    try {
        arm(dataSet, tsCancel);
        dataSet->cancel();
        return true;
    } catch (const Error& e) {
        ShowDataError(QStringLiteral("Ошибка отмены!"), e.message());
        return false;
    } catch (const Abort&) {
        return false;
    }
}

// A pending change is cancelled, not posted, before reopening. Keyed datasets return to their
// UniqueField, and plain ones to a column named CODE when they have it.
bool SafeReopen(DataSet* dataSet) {
    if (dataSet->isEditing())
        SafeCancelWithDetails(dataSet);
    auto* keyed = dynamic_cast<TRKeyedDataSet*>(dataSet);
    const QString keyName = keyed ? keyed->UniqueField : QStringLiteral("CODE");
    bool result = true;
    dataSet->disableControls();
    try {
        // The row to return to; an empty dataset (or a plain one without
        // that column) has none, and reopening it is still a success.
        qint64 key = -1;
        if (dataSet->isActive()) {
            Field* field = keyed ? dataSet->fieldByName(keyName) : dataSet->findField(keyName);
            if (field && !field->isNull())
                key = field->asInteger();
        }
        // Clears any leftover arming so it cannot admit a later, unrelated step.
        if (keyed)
            keyed->ToDo = tsNothing;
        dataSet->close();
        dataSet->open();
        // The result is the locate result, which is false when the row is no longer there after
        // reopening. The -1 sentinel means a genuine key of -1 is not looked up.
        if (key != -1)
            result = dataSet->locate(keyName, QVariant(qlonglong(key)));
    } catch (const Error& e) {
        ShowDataError(QStringLiteral("Ошибка открытия таблицы!"), e.message());
        result = false;
    } catch (const Abort&) {
        result = false;
    }
    dataSet->enableControls();
    return result;
}

void RefreshAndLocate(DataSet* dataSet, const QString& keyName) {
    dataSet->disableControls();
    try {
        if (dataSet->isEditing())
            dataSet->post();
        // With an empty keyName the first column's value is read, but it is not used for locating.
        Field* field = keyName.isEmpty() ? (dataSet->fieldCount() > 0 ? dataSet->field(0) : nullptr)
                                         : dataSet->fieldByName(keyName);
        const QVariant value = field ? field->value() : QVariant();
        const QString name = field ? field->fieldName() : QString();
        dataSet->close();
        dataSet->open();
        // Without a key name the cursor stays on the first row.
        if (!value.isNull() && !keyName.isEmpty())
            dataSet->locate(name, value);
    } catch (...) {
        dataSet->enableControls();
        throw;
    }
    dataSet->enableControls();
}

void ReopenDetail(DataSet* master, Query* detail, const QString& keyName) {
    detail->close();
    // The master's key is passed as an integer. paramByName throws when the detail has no
    // parameter named id, and by then the detail is already closed.
    detail->paramByName(QStringLiteral("id"))
        .setValue(QVariant(qlonglong(master->fieldByName(keyName)->asInteger())));
    detail->open();
}

// ----------------------------------------------------------- small helpers

QString DateToDMY(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

int DateYear(const QDate& date) {
    return date.year();
}

QString TrimTrailingBlanks(const QString& text) {
    qsizetype n = text.size();
    // Only spaces are cut, and only at the end; tabs, line breaks and leading blanks stay.
    while (n > 0 && text.at(n - 1) == u' ')
        --n;
    return text.left(n);
}

int FitColumnWidth(int availableWidth, int minimum, int maximum, double share) {
    // std::nearbyint rounds halves to even in the default rounding mode.
    const int w = int(std::nearbyint(double(availableWidth - 30) * share)) - 4;
    if (w < minimum)
        return minimum;
    return std::min(maximum, w);
}

void ShowErrorWindow(const QString& caption, const QString& shortText, const QString& details) {
    platform::interaction().showError(nullptr, platform::ErrorReport{caption, shortText, details});
}

void ShowDataError(const QString& shortText, const QString& details) {
    // Shows the error window under the application's fixed caption.
    ShowErrorWindow(QStringLiteral("Orbanel"), shortText, details);
}
