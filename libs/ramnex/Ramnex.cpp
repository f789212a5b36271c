#include "Ramnex.h"

#include "Ostrak.h"
#include "db/DataSource.h"
#include "db/Database.h"
#include "db/RTables.h"
#include "db/SqlLexer.h"
#include "db/StoredProc.h"
#include "widgets/DBGrid.h"

#include <QLocale>
#include <QVariant>

#include <algorithm>
#include <exception>
#include <functional>
#include <limits>

using platform::db::Abort;
using platform::db::Bookmark;
using platform::db::Database;
using platform::db::DatabaseError;
using platform::db::DataSet;
using platform::db::DataSetError;
using platform::db::DataSetState;
using platform::db::DataSource;
using platform::db::Decimal;
using platform::db::Field;
using platform::db::FieldType;
using platform::db::ProcParam;
using platform::db::Query;
using platform::db::StoredProc;

namespace ramnex {
namespace {

// The data module of one call: a database component without connection
// parameters of its own, put on the host's connection for that call only.
class TDM {
public:
    // Put on the host's connection by adoptHandle or shareConnection; it lives only as long as the
    // TDM that holds it, which is one call.
    Database DB;
};

// Texts passed as short strings hold at most this many characters, and so
// do the details of a message.
constexpr int kShortText = 255;

// A null pointer gives an empty string; a text of 300 characters comes back as its first 255.
QString shortText(const QString* text) {
    return text ? text->left(kShortText) : QString();
}

// A null pointer gives an empty string; any other text comes back whole, with no length limit.
QString longText(const QString* text) {
    return text ? *text : QString();
}

// Shows the error message; whatever the message itself throws stays here.
void tell(const QString& headline, const QString& detail) {
    // Only the detail is cut to kShortText. Whatever ErrorMessage throws is swallowed, so that
    // reporting a failure on an error path never throws anything further.
    try {
        ostrak::ErrorMessage(headline, detail.left(kShortText));
    } catch (...) {
    }
}

// The text of whatever an operation threw.
QString errorText(std::exception_ptr error) {
    // Rethrows to learn the exception's type; the catch clauses are tried in the order written,
    // and anything unknown still gets a fixed text.
    try {
        std::rethrow_exception(error);
    } catch (const platform::db::Error& e) {
        return e.message();
    } catch (const Abort&) {
        return QStringLiteral("Операция прервана");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Неизвестная ошибка");
    }
}

// Whether an Abort thrown by an operation is shown to the user or passed over in silence.
enum class OnAbort { Silent, Tell };

// Runs one operation of an export: a failure is told under `headline` with
// the error's own text (the silent abort only when `onAbort` says so) and
// gives false.
bool guarded(const QString& headline, OnAbort onAbort, const std::function<bool()>& operation) {
    try {
        // The operation's own result passes through unchanged; a throw of any kind turns into
        // false.
        return operation();
    } catch (const Abort&) {
        if (onAbort == OnAbort::Tell)
            tell(headline, errorText(std::current_exception()));
        return false;
    } catch (...) {
        tell(headline, errorText(std::current_exception()));
        return false;
    }
}

// Arms a keyed dataset for the one operation that follows.
void arm(DataSet* dataSet, TRDataSetState what) {
    if (auto* keyed = dynamic_cast<TRKeyedDataSet*>(dataSet))
        keyed->ToDo = what;
}

DataSet* dataSetOf(DataSource* source) {
    // A null source gives a null dataset, which the callers test for before use.
    return source ? source->dataSet() : nullptr;
}

const QString& openHeadline() {
    // Built once, on the first call, and shared by every later one.
    static const QString text = QStringLiteral("Ошибка открытия таблицы!");
    return text;
}

const QString& cancelHeadline() {
    static const QString text = QStringLiteral("Ошибка отмены!");
    return text;
}

// With closeFirst true, as OpenTrQuery passes it, an active dataset is closed and opened again;
// OpenQuery and OpenDataSet pass false and call open on the dataset as it stands.
bool openDataSet(DataSet* dataSet, bool closeFirst) {
    if (!dataSet)
        return false;
    return guarded(openHeadline(), OnAbort::Silent, [&] {
        // Armed with tsNothing before close and open, so that a keyed dataset does not take these
        // calls as a post, edit or cancel.
        arm(dataSet, tsNothing);
        if (closeFirst && dataSet->isActive())
            dataSet->close();
        dataSet->open();
        return true;
    });
}

// A null dataset gives false with no message; an Abort during cancel is silent, and any other
// failure is told under the cancel headline.
bool cancelDataSet(DataSet* dataSet) {
    if (!dataSet)
        return false;
    return guarded(cancelHeadline(), OnAbort::Silent, [&] {
        arm(dataSet, tsCancel);
        dataSet->cancel();
        return true;
    });
}

// ------------------------------------------------------------ identifiers

// A table or column name as SQL text may hold it: letters, digits, "_" and
// "$" starting with a letter, or a name in double quotes (inner quotes doubled).
bool isIdentifier(const QString& name) {
    // An empty name is refused before either branch reads its first character.
    if (name.isEmpty())
        return false;
    if (name.front() == u'"') {
        // A quoted name needs at least one character between its quotes, so a name of two quotes
        // alone is refused.
        if (name.size() < 3 || name.back() != u'"')
            return false;
        for (qsizetype i = 1; i < name.size() - 1; ++i) {
            if (name.at(i) != u'"')
                continue;
            // Each inner quote must be doubled. In "a""b" with its outer quotes, the quote at
            // index 2 is followed by another at 3, and i skips past it. In "a"b" the quote at 2 is
            // followed by b, so it is refused. A quote just before the closing one cannot pair,
            // because its partner would be the closing quote itself.
            if (i + 1 >= name.size() - 1 || name.at(i + 1) != u'"')
                return false;
            ++i;
        }
        return true;
    }
    // Only ASCII letters count, so a name in Cyrillic or any other script is refused unless it is
    // quoted.
    auto isLetter = [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    };
    if (!isLetter(name.front()))
        return false;
    // The loop checks the first character again, which is harmless, since a letter also passes
    // this wider test.
    for (QChar c : name)
        if (!isLetter(c) && !(c >= u'0' && c <= u'9') && c != u'_' && c != u'$')
            return false;
    return true;
}

// A selection condition that cannot reach outside the statement it is
// placed in: its parentheses balance, and no literal, quoted name or
// comment stays open.
bool isSoundCondition(const QString& condition) {
    using platform::sql::TokenKind;
    // Counts the parentheses opened and not yet closed, scanning from left to right.
    int depth = 0;
    for (const platform::sql::Token& t : platform::sql::tokenize(condition)) {
        // A token the lexer could not finish, such as an open string literal, quoted name or
        // comment, would swallow the text that follows the condition in the statement.
        if (!t.terminated)
            return false;
        if (t.kind != TokenKind::Symbol)
            continue;
        // Only symbols are looked at, so parentheses inside literals, quoted names or comments
        // never count.
        const QChar c = condition.at(t.begin);
        if (c == u'(')
            ++depth;
        else if (c == u')' && --depth < 0)
            return false;
    }
    // An open parenthesis left over is refused too: "(a=1" ends at depth 1.
    return depth == 0;
}

// ------------------------------------------------------------------ sums

bool isIntegerKind(FieldType type) {
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::LargeInt;
}

// The kinds a column sum accepts; columnSum turns away strings, dates and any other kind.
bool isNumberKind(FieldType type) {
    return isIntegerKind(type) || type == FieldType::Float || type == FieldType::Numeric;
}

// Adds the values of a number column: integers and exact numbers exactly,
// floats as they come.
class Sum {
public:
    void add(const QVariant& value, FieldType type) {
        // Null values add nothing, so a column that is all null sums to 0.
        if (value.isNull())
            return;
        // Integer kinds go into the exact 64-bit total m_whole.
        if (isIntegerKind(type)) {
            const qint64 n = value.toLongLong();
            if (__builtin_add_overflow(m_whole, n, &m_whole))
                m_float += double(n);
        } else if (type == FieldType::Numeric) {
            const Decimal d = value.value<Decimal>();
            // The first Numeric value fixes the scale of the exact total. If 12.50 comes first at
            // scale 2, later values at scale 2 add their units exactly, and a value at another
            // scale, such as 3.1 at scale 1, is added to m_float as a double.
            if (m_units == 0 && m_scale < 0)
                m_scale = d.scale;
            if (d.scale != m_scale || __builtin_add_overflow(m_units, d.units, &m_units))
                m_float += d.toDouble();
        } else {
            m_float += value.toDouble();
        }
    }

    double total() const {
        // The exact parts become doubles only here, at the end. The units are skipped while still
        // zero, because m_scale may still be -1 then.
        double units = 0;
        if (m_units != 0)
            units = Decimal{m_units, m_scale}.toDouble();
        return double(m_whole) + units + m_float;
    }

private:
    // Sum of integer-kind values.
    qint64 m_whole = 0;
    // Sum of Numeric units, all at m_scale.
    qint64 m_units = 0;
    // -1 until the first Numeric value has been added.
    int m_scale = -1;
    // Float values, plus any Numeric value at a scale that differs from m_scale.
    double m_float = 0;
};

// "###,###,###,##0.00" with the separators of the locale in force.
QString sumText(double sum) {
    // The default locale gives the separators; the group separator is switched on whatever the
    // locale's options say, and two decimals are always written, so 1234567.891 becomes
    // "1,234,567.89" in an English locale.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale.toString(sum, 'f', 2);
}

// Walks every row of a dataset in browse state with its controls quiet and
// comes back to the current row. False when the dataset has no current row
// or anything fails on the way.
bool walkAll(DataSet* dataSet, const std::function<void()>& eachRow) {
    // A bookmark of 0 means no current row, and then the walk is not started at all.
    const Bookmark bookmark = dataSet->bookmark();
    if (bookmark == 0)
        return false;
    // Controls stay disabled through the walk and the return, and are enabled again whether or not
    // either step failed.
    dataSet->disableControls();
    bool ok = true;
    try {
        // A throw from eachRow or from moving through the rows ends the walk; the dataset is still
        // taken back to the bookmark below.
        for (dataSet->first(); !dataSet->eof(); dataSet->next())
            eachRow();
    } catch (...) {
        ok = false;
    }
    try {
        dataSet->gotoBookmark(bookmark);
    } catch (...) {
        ok = false;
    }
    // The bookmark is freed after the return, because gotoBookmark needs it.
    dataSet->freeBookmark(bookmark);
    dataSet->enableControls();
    return ok;
}

bool isMarked(const Field* selected) {
    // Any non-empty text in SELECTED marks a row; a null value reads as empty, so its row is not
    // marked.
    return !selected->value().toString().isEmpty();
}

// GetColumnSum and GetSelectedSum_1.
bool columnSum(DataSource* source, const QString* fieldName, bool markedOnly, double* sum, QString* text) {
    // The outputs are reset first, so that every false return leaves 0 and an empty text behind.
    if (sum)
        *sum = 0;
    if (text)
        text->clear();
    try {
        DataSet* dataSet = dataSetOf(source);
        // Summing is refused while the dataset edits or inserts a row, since walkAll would move
        // off that row.
        if (!dataSet || dataSet->state() != DataSetState::Browse)
            return false;
        // fieldByName throws for a name the dataset lacks, and the catch at the end shows that
        // error.
        const Field* field = dataSet->fieldByName(longText(fieldName));
        const FieldType type = field->dataType();
        if (!isNumberKind(type))
            return false;
        const Field* selected = nullptr;
        if (markedOnly) {
            // A dataset without a SELECTED column gives false for a sum of marked rows, with no
            // message.
            selected = dataSet->findField(QStringLiteral("SELECTED"));
            if (!selected)
                return false;
        }
        Sum total;
        const bool ok = walkAll(dataSet, [&] {
            if (!selected || isMarked(selected))
                total.add(field->value(), type);
        });
        // When the walk fails, the outputs keep the values they were reset to.
        if (!ok)
            return false;
        if (sum)
            *sum = total.total();
        if (text)
            *text = sumText(total.total());
        return true;
    } catch (...) {
        // A field the dataset lacks: its own text is the headline.
        tell(errorText(std::current_exception()), QString());
        return false;
    }
}

// ---------------------------------------------------------------- search

// Whether the current row's value of a field matches what was searched for.
using Match = std::function<bool(const QVariant&)>;

// Converts the search text to the field's kind before the walk, so that a
// text that is no value of that kind moves nothing.
Match matchFor(const Field* field, const QString& text) {
    // The search text is converted once, here, and the function that comes back is run on every
    // row.
    const FieldType type = field->dataType();
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
        // Matches a case-insensitive substring, so "ann" matches "Joanna".
        return [needle = text](const QVariant& v) {
            return v.toString().contains(needle, Qt::CaseInsensitive);
        };
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: {
        // Every integer kind is compared as a 64-bit value; a null row value never matches.
        const qint64 wanted = platform::db::convertValue(text, FieldType::LargeInt, 0).toLongLong();
        return [wanted](const QVariant& v) {
            return !v.isNull() && v.toLongLong() == wanted;
        };
    }
    case FieldType::Float: {
        const double wanted = platform::db::convertValue(text, FieldType::Float, 0).toDouble();
        return [wanted](const QVariant& v) {
            // The two doubles must be exactly equal, so a stored value that differs in its last
            // bit does not match.
            return !v.isNull() && v.toDouble() == wanted;
        };
    }
    case FieldType::Numeric: {
        // Compared exactly, at whatever scale the text has.
        Decimal wanted;
        // When the text does not parse as a Decimal, the search falls back to comparing doubles.
        if (!Decimal::parse(text, &wanted)) {
            const double d = platform::db::convertValue(text, FieldType::Float, 0).toDouble();
            return [d](const QVariant& v) {
                return !v.isNull() && v.value<Decimal>().toDouble() == d;
            };
        }
        return [wanted](const QVariant& v) {
            return !v.isNull() && Decimal::equal(v.value<Decimal>(), wanted);
        };
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        const QDateTime wanted = platform::db::convertValue(text, FieldType::DateTime, 0).toDateTime();
        // A Date field matches only when the wanted value has no time part, that is, midnight; a
        // text that carries any other time matches no row of a Date field.
        if (type == FieldType::Date)
            return [wanted](const QVariant& v) {
                return !v.isNull() && wanted.time() == QTime(0, 0) && v.toDate() == wanted.date();
            };
        return [wanted](const QVariant& v) {
            const QDateTime dt = v.toDateTime();
            // A DateTime field matches only when both the date and the time are equal.
            return !v.isNull() && dt.date() == wanted.date() && dt.time() == wanted.time();
        };
    }
    default:
        // Fields of any other kind never match, so Search walks to the end and then goes back to
        // the row it started from.
        return [](const QVariant&) {
            return false;
        };
    }
}

// --------------------------------------------------------- marks and procedures

const QString& badConditionText() {
    static const QString text = QStringLiteral("Условие отбора составлено неверно");
    return text;
}

QString badNameText(const QString& name) {
    return QStringLiteral("Недопустимое имя таблицы или поля: %1").arg(name.left(kShortText));
}

// The table and key names are pasted into the SQL text, so they and the condition are checked
// before any statement is built; setCode is always bound as a parameter.
bool changeMarks(Firebird::IAttachment* handle, const QString* tablePtr, const QString* keyPtr, int setCode,
                 const QString* conditionPtr, bool select) {
    const QString headline =
        select ? QStringLiteral("Ошибка выполнения отметок!") : QStringLiteral("Ошибка удаления отметок!");
    const QString table = longText(tablePtr).trimmed();
    const QString key = longText(keyPtr).trimmed();
    const QString condition = longText(conditionPtr);
    const bool hasCondition = !condition.trimmed().isEmpty();
    if (!isIdentifier(table) || !isIdentifier(key)) {
        // The detail names the first bad name: the table when the table is bad, and the key
        // otherwise.
        tell(headline, badNameText(isIdentifier(table) ? key : table));
        return false;
    }
    // A blank condition is not checked, and no WHERE part is added for it.
    if (hasCondition && !isSoundCondition(condition)) {
        tell(headline, badConditionText());
        return false;
    }
    return guarded(headline, OnAbort::Silent, [&] {
        TDM dm;
        dm.DB.adoptHandle(handle);
        QString sql;
        // The condition stands in parentheses of its own, on lines of its
        // own, so that an OR or a trailing line comment stays inside.
        if (select) {
            // Inserts one row for each key of the table that is not yet marked in session setCode,
            // with COPY_CODE 1; the condition, when given, narrows those keys further.
            sql = QStringLiteral("INSERT INTO MARCED_RECORDS( SESSION_CODE , RECORD_CODE , COPY_CODE )\n"
                                 "SELECT CAST(? AS INTEGER), ") +
                  key + QStringLiteral(", 1 FROM ") + table + QStringLiteral("\nWHERE ") + key +
                  QStringLiteral(" NOT IN (SELECT RECORD_CODE FROM MARCED_RECORDS WHERE SESSION_CODE=?)");
            if (hasCondition)
                sql += QStringLiteral("\n AND (") + condition + QStringLiteral("\n)");
        } else {
            sql = QStringLiteral("DELETE FROM MARCED_RECORDS\n"
                                 "WHERE SESSION_CODE=? AND RECORD_CODE IN (SELECT ") +
                  key + QStringLiteral(" FROM ") + table;
            // Deletes the session's marks whose RECORD_CODE is among the table's keys, or among
            // the keys that meet the condition. The last ")" closes the IN subquery.
            sql += hasCondition ? QStringLiteral("\nWHERE (") + condition + QStringLiteral("\n))")
                                : QStringLiteral(")");
        }
        // The select statement has two placeholders and the delete statement one, and both are
        // bound to setCode.
        QVector<QVariant> params{QVariant(setCode)};
        if (select)
            params << QVariant(setCode);
        dm.DB.execute(sql, params);
        return true;
    });
}

QString procedureHeadline(const QString& name) {
    // The headline names the procedure in double quotes.
    return QStringLiteral("Ошибка выполнения stored procedure") + u' ' + u'"' + name + u'"' + u' ' + u'!';
}

// A value of the host's array as the parameter takes it; null when its type
// does not fit the parameter's.
QVariant parameterValue(const ProcParam& param, const QVariant& value) {
    // A null or invalid value gives a null parameter.
    if (value.isNull() || !value.isValid())
        return QVariant();
    const int id = value.userType();
    // The value's type must fit the parameter's kind, or the parameter gets null and no conversion
    // is tried: an int passed for a Numeric parameter, or a QString passed for an Integer one,
    // each becomes null.
    bool fits = false;
    switch (param.type) {
    case FieldType::String:
    case FieldType::FixedChar:
        fits = id == QMetaType::QString;
        break;
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        fits = id == QMetaType::Short || id == QMetaType::Int || id == QMetaType::LongLong;
        break;
    case FieldType::Float:
    case FieldType::Numeric:
        fits = id == QMetaType::Double || id == QMetaType::Float || id == qMetaTypeId<Decimal>();
        break;
    case FieldType::Date:
    case FieldType::DateTime:
        fits = id == QMetaType::QDate || id == QMetaType::QDateTime;
        break;
    default:
        break;
    }
    if (!fits)
        return QVariant();
    // A value that fits is converted to the parameter's own type and scale.
    return platform::db::convertValue(value, param.type, param.scale);
}

// ---------------------------------------------------------------- SafePost

const QString& saveHeadline() {
    static const QString text = QStringLiteral("Ошибка сохранения");
    return text;
}

bool safePostInsert(TRQuery* query) {
    try {
        query->ToDo = tsPost;
        query->post();
        query->ToDo = tsNothing;
        return true;
    } catch (const Abort&) {
        return false;
    } catch (...) {
        tell(saveHeadline(), errorText(std::current_exception()));
        return false;
    }
}

// Writes the edited row with its own UPDATE, through a second database that shares the query's
// connection, instead of posting the query. It then cancels the query's edit, reopens the query
// and moves back to the row.
bool safePostEdit(TRQuery* query) {
    // The host's own check before a post may refuse it.
    if (query->beforePost) {
        try {
            query->beforePost(*query);
        } catch (...) {
            return false;
        }
    }
    const QString table = query->UniqueFieldTable.trimmed();
    const QString keyName = query->UniqueField.trimmed();
    Field* keyField = query->findField(keyName);
    Database* database = query->database();
    // The table and key names go into SQL text, so they must pass isIdentifier. A missing key
    // field or database gives false with no message.
    if (!isIdentifier(table) || !isIdentifier(keyName) || !keyField || !database)
        return false;

    bool controlsDisabled = false;
    // Enables the controls again only when this function disabled them, so it is harmless to call
    // it twice.
    auto cleanUp = [&] {
        if (controlsDisabled)
            query->enableControls();
        controlsDisabled = false;
    };
    TDM dm;
    QVariant keyAsRead;
    QVariant keyNow;
    bool probed = false;
    try {
        dm.DB.shareConnection(*database);
        // The table's columns, from a probe that returns no rows.
        QStringList columns;
        {
            Query probe(&dm.DB);
            // The key is compared with -1 so that the probe returns no rows; only its column names
            // are used.
            probe.setSql(QStringLiteral("select * from ") + table + QStringLiteral(" where ") + keyName +
                         QStringLiteral(" = -1 "));
            probe.open();
            columns = probe.fieldNames();
            probe.close();
        }
        // Set only once the probe has succeeded, so that failures after this point are told and
        // failures of the probe are not.
        probed = true;
        // Every value goes as a parameter. Only the columns the clerk
        // changed are written (a value cleared since it was read as NULL),
        // and only while they still hold what was read: a change another
        // user made meanwhile, to these columns or to others, is kept.
        QStringList sets, guards;
        QVector<QVariant> setParams, guardParams;
        // Only data fields that exist in the table are written, found by a case-insensitive name
        // match. Calculated and lookup fields, and fields the table lacks, are passed over.
        for (int i = 0; i < query->fieldCount(); ++i) {
            Field* f = query->field(i);
            if (f->kind() != platform::db::FieldKind::Data)
                continue;
            const auto column = std::find_if(columns.cbegin(), columns.cend(), [&](const QString& c) {
                return c.compare(f->fieldName(), Qt::CaseInsensitive) == 0;
            });
            if (column == columns.cend())
                continue;
            const QVariant value = f->value();
            const QVariant read = query->storedValue(f);
            // If the column read 10 and now holds 12, this adds "COL = ?" with 12 and the guard
            // "COL IS NOT DISTINCT FROM ?" with 10. If it read 10 and still holds 10, nothing is
            // added for it.
            const bool changed = value.isNull() != read.isNull() || (!value.isNull() && value != read);
            if (!changed)
                continue;
            // The column is quoted in the table's own spelling of its name.
            const QString quoted = platform::db::quoteIdentifier(*column);
            sets << quoted + QStringLiteral(" = ?");
            setParams << value;
            const FieldType type = f->dataType();
            // Memo, Blob and Unknown columns are still written, but no guard compares them.
            if (type != FieldType::Memo && type != FieldType::Blob && type != FieldType::Unknown) {
                guards << quoted + QStringLiteral(" IS NOT DISTINCT FROM ?");
                guardParams << read;
            }
        }
        // The row is the one that was read, whatever its key field holds now.
        keyAsRead = query->storedValue(keyField);
        // keyNow is the value to move back to after the reopen; it falls back to the key as read
        // when the key field is now null.
        keyNow = keyField->value().isNull() ? keyAsRead : keyField->value();
        // When no column changed, a SET of the key to itself keeps the statement valid, and it
        // still tells whether the row exists.
        if (sets.isEmpty())
            sets << keyName + QStringLiteral(" = ") + keyName;
        QString sql = QStringLiteral(" UPDATE ") + table + QStringLiteral(" SET ") +
                      sets.join(QStringLiteral(", ")) + QStringLiteral(" where ") + keyName +
                      QStringLiteral(" = ?");
        for (const QString& guard : guards)
            sql += QStringLiteral(" AND ") + guard;
        // The parameters follow the order of the "?" marks in the text: the SET values, then the
        // key, then the guards.
        const QVector<QVariant> params = setParams + QVector<QVariant>{keyAsRead} + guardParams;
        // Zero affected rows means that no row matched both the key and every guard; the count
        // below tells a deleted row from one that another user changed.
        if (dm.DB.execute(sql, params) == 0) {
            // Deleted or changed by another user meanwhile: the edits stay
            // for another try.
            Query still(&dm.DB);
            still.setSql(QStringLiteral("select count(*) from ") + table + QStringLiteral(" where ") +
                         keyName + QStringLiteral(" = :KEY"));
            still.paramByName(QStringLiteral("KEY")).setValue(keyAsRead);
            still.open();
            // A null key as read is always reported as a row that was not found.
            const bool exists = !keyAsRead.isNull() && still.field(0)->asInteger() > 0;
            tell(saveHeadline(),
                 exists ? Query::changedByAnotherUserMessage() : QStringLiteral("Запись не найдена"));
            return false;
        }
    } catch (const Abort&) {
        return false;
    } catch (...) {
        // A table the probe cannot read is refused silently.
        if (probed)
            tell(saveHeadline(), errorText(std::current_exception()));
        return false;
    }

    // The UPDATE has already run by now, so a throw from afterPost gives false even though the row
    // was written.
    if (query->afterPost) {
        try {
            query->afterPost(*query);
        } catch (...) {
            return false;
        }
    }

    try {
        query->disableControls();
        controlsDisabled = true;
        // The query's edit is cancelled with tsCancel first, so that closing the query does not
        // try to post it; the reopen then shows the row as written.
        query->ToDo = tsCancel;
        query->cancel();
        query->close();
        query->ToDo = tsNothing;
        query->open();
    } catch (const Abort&) {
        cleanUp();
        return false;
    } catch (...) {
        tell(QStringLiteral("Ошибка открытия"), errorText(std::current_exception()));
        cleanUp();
        return false;
    }
    try {
        // A failed locate is ignored, and the result stays true because the row was written.
        query->locate(keyName, keyNow);
    } catch (...) {
    }
    cleanUp();
    return true;
}

} // namespace
} // namespace ramnex

using namespace ramnex;

// ============================================================== the exports

bool PostTrQuery(DataSource* source) {
    DataSet* dataSet = dataSetOf(source);
    if (!dataSet)
        return false;
    // An Abort during post is silent; any other failure is told under the save headline.
    return guarded(QStringLiteral("Ошибка сохранения!"), OnAbort::Silent, [&] {
        arm(dataSet, tsPost);
        dataSet->post();
        return true;
    });
}

bool EditTrQuery(DataSource* source) {
    DataSet* dataSet = dataSetOf(source);
    if (!dataSet)
        return false;
    const bool ok = guarded(QStringLiteral("Ошибка изменения!"), OnAbort::Tell, [&] {
        arm(dataSet, tsEdit);
        dataSet->edit();
        return true;
    });
    // An edit that failed after the source had already entered edit state is cancelled, so that
    // the source does not stay in edit.
    if (!ok && source->state() == DataSetState::Edit)
        CancelTrQuery(source);
    return ok;
}

bool AddTrQuery(DataSource* source) {
    DataSet* dataSet = dataSetOf(source);
    if (!dataSet)
        return false;
    const bool ok = guarded(QStringLiteral("Ошибка добавления!"), OnAbort::Tell, [&] {
        arm(dataSet, tsInsert);
        dataSet->insert();
        return true;
    });
    // In the same way, an insert that failed after the source had already entered insert state is
    // cancelled.
    if (!ok && source->state() == DataSetState::Insert)
        CancelTrQuery(source);
    return ok;
}

bool DelTrQuery(DataSource* source) {
    DataSet* dataSet = dataSetOf(source);
    if (!dataSet)
        return false;
    return guarded(QStringLiteral("Ошибка удаления!"), OnAbort::Silent, [&] {
        arm(dataSet, tsDelete);
        dataSet->deleteRecord();
        return true;
    });
}

bool CancelTrQuery(DataSource* source) {
    return cancelDataSet(dataSetOf(source));
}

bool OpenTrQuery(DataSource* source) {
    // closeFirst is true, so an active query is closed and opened again rather than left as it is.
    return openDataSet(dataSetOf(source), true);
}

// Makes a source usable: an inactive dataset is opened, and disabled controls and a disabled
// source are enabled again. A missing dataset, a failed open or any throw gives false.
bool CheckDSet(DataSource* source) {
    try {
        DataSet* dataSet = dataSetOf(source);
        if (!dataSet)
            return false;
        if (!dataSet->isActive() && !OpenTrQuery(source))
            return false;
        if (dataSet->controlsDisabled())
            dataSet->enableControls();
        if (!source->isEnabled())
            source->setEnabled(true);
        return true;
    } catch (...) {
        return false;
    }
}

bool ReOpenTrQuery(TRQuery* query) {
    if (!query)
        return false;
    // A pending edit or insert is cancelled first, so the close below does not meet it.
    if (query->isEditing())
        CancelDataSet(query);
    bool found = true;
    bool disabled = false;
    const bool reopened = guarded(openHeadline(), OnAbort::Silent, [&] {
        // The row to come back to; a closed or empty query has none.
        QVariant key;
        // The row to move back to is remembered by its UniqueField value.
        if (query->isActive() && !query->isEmpty())
            key = query->fieldByName(query->UniqueField)->value();
        query->ToDo = tsNothing;
        query->disableControls();
        disabled = true;
        if (query->isActive())
            query->close();
        query->open();
        // The key is looked up again as a 64-bit integer. If the row is gone after the reopen,
        // found is false, and the result is false even though the query was reopened.
        if (!key.isNull())
            found = query->locate(query->UniqueField, QVariant(key.toLongLong()));
        return true;
    });
    // Enabled outside guarded, so that the controls come back even when the reopen throws after
    // they were disabled.
    if (disabled)
        query->enableControls();
    return reopened && found;
}

bool OpenQuery(TRQuery* query) {
    return openDataSet(query, false);
}

bool CancelDataSet(TRQuery* query) {
    return cancelDataSet(query);
}

bool OpenDataSet(TRQuery* query) {
    return openDataSet(query, false);
}

bool SafePost(TRQuery* query) {
    try {
        if (!query)
            return false;
        // An inserted row is posted as it is, and an edited row goes through safePostEdit; in any
        // other state nothing is posted and the result is false.
        switch (query->state()) {
        case DataSetState::Insert:
            return safePostInsert(query);
        case DataSetState::Edit:
            return safePostEdit(query);
        default:
            return false;
        }
    } catch (...) {
        return false;
    }
}

namespace {

// Reads one column of the row whose keyColumn equals ident, and cuts it to 255 characters. A null
// result pointer does nothing. No row gives a message and an empty result; a missing column or a
// failure gives an empty result and no message.
void readParameter(Firebird::IAttachment* handle, const QString& select, const QString& keyColumn,
                   const QString* column, const QString* ident, QString* result) {
    if (!result)
        return;
    result->clear();
    try {
        TDM dm;
        dm.DB.adoptHandle(handle);
        Query q(&dm.DB);
        // Only ident is bound as a parameter; the column is looked up among the result's fields
        // and is never placed in the SQL text.
        q.setSql(select + u'\n' + QStringLiteral("where ") + keyColumn + QStringLiteral(" = :IDENT"));
        q.paramByName(QStringLiteral("IDENT")).setValue(shortText(ident));
        q.open();
        if (q.isEmpty()) {
            tell(QStringLiteral("Отсутствует параметр системы"), QString());
            return;
        }
        if (const Field* f = q.findField(shortText(column)))
            *result = f->asString().left(kShortText);
    } catch (...) {
        // A parameter that cannot be read is an empty one.
    }
}

} // namespace

void GetReferParams(Firebird::IAttachment* handle, const QString* column, const QString* ident,
                    QString* result) {
    readParameter(handle, QStringLiteral("select * from refers"), QStringLiteral("refident"), column, ident,
                  result);
}

void GetJournalParams(Firebird::IAttachment* handle, const QString* column, const QString* ident,
                      QString* result) {
    readParameter(handle, QStringLiteral("select * from journals"), QStringLiteral("JIDENT"), column, ident,
                  result);
}

// Moves the grid's dataset to the first row that matches, starting from the first row or from the
// row after the current one. When nothing matches, it goes back to where it was. It does nothing
// for an empty text, a missing grid or field, a dataset that is not in browse state, or a field
// that belongs to another dataset.
void Search(bool fromStart, platform::widgets::DBGrid** grid, Field* field, const QString* text) {
    try {
        const QString wanted = shortText(text);
        if (wanted.isEmpty() || !field || !grid || !*grid)
            return;
        DataSource* source = (*grid)->dataSource();
        DataSet* dataSet = dataSetOf(source);
        if (!dataSet || source->state() != DataSetState::Browse || field->dataSet() != dataSet)
            return;
        const Match matches = matchFor(field, wanted);
        dataSet->disableControls();
        // The bookmark is taken after the controls are disabled. A bookmark of 0 means there was
        // no current row, so a failed search then leaves the dataset at its end.
        const Bookmark bookmark = dataSet->bookmark();
        try {
            if (fromStart)
                dataSet->first();
            else
                dataSet->next();
            bool found = false;
            for (; !dataSet->eof(); dataSet->next()) {
                if (matches(field->value())) {
                    found = true;
                    break;
                }
            }
            if (!found && bookmark != 0)
                dataSet->gotoBookmark(bookmark);
        } catch (...) {
            dataSet->freeBookmark(bookmark);
            dataSet->enableControls();
            throw;
        }
        dataSet->freeBookmark(bookmark);
        dataSet->enableControls();
    } catch (const Abort&) {
    } catch (...) {
        tell(errorText(std::current_exception()), QString());
    }
}

bool GetColumnSum(DataSource* source, const QString* fieldName, double* sum, QString* sumText) {
    return columnSum(source, fieldName, false, sum, sumText);
}

bool GetSelectedSum_1(DataSource* source, const QString* fieldName, double* sum, QString* sumText) {
    return columnSum(source, fieldName, true, sum, sumText);
}

// Sums the SUMMA values of the marked rows in two parts. Rows whose DEBCRED text is "П" or "+" go
// to the first sum, and every other marked row, one with a null DEBCRED included, goes to the
// second.
bool GetSelectedSum(DataSource* source, const QString* /*unused*/, double* firstSum, QString* text,
                    double* secondSum) {
    if (firstSum)
        *firstSum = 0;
    if (secondSum)
        *secondSum = 0;
    if (text)
        text->clear();
    try {
        DataSet* dataSet = dataSetOf(source);
        if (!dataSet || dataSet->state() != DataSetState::Browse)
            return false;
        const Field* selected = dataSet->findField(QStringLiteral("SELECTED"));
        const Field* amount = dataSet->findField(QStringLiteral("SUMMA"));
        const Field* side = dataSet->findField(QStringLiteral("DEBCRED"));
        if (!selected || !amount || !side)
            return false;
        // A SUMMA column that is not a number kind is converted to Float row by row and summed as
        // Float.
        const FieldType type = isNumberKind(amount->dataType()) ? amount->dataType() : FieldType::Float;
        Sum first, second;
        const bool ok = walkAll(dataSet, [&] {
            if (!isMarked(selected))
                return;
            const QString s = side->value().toString();
            QVariant value = amount->value();
            if (type != amount->dataType())
                value = platform::db::convertValue(value, FieldType::Float, 0);
            (s == u"П" || s == u"+" ? first : second).add(value, type);
        });
        if (!ok)
            return false;
        if (firstSum)
            *firstSum = first.total();
        if (secondSum)
            *secondSum = second.total();
        // The text holds both sums, separated by ";", as in "1,200.00;350.50" in an English
        // locale.
        if (text)
            *text = sumText(first.total()) + u';' + sumText(second.total());
        return true;
    } catch (...) {
        tell(errorText(std::current_exception()), QString());
        return false;
    }
}

bool SelectRecords(Firebird::IAttachment* handle, const QString* table, const QString* keyField, int setCode,
                   const QString* condition) {
    try {
        // changeMarks reports its own failures; this catch keeps anything else from reaching the
        // host.
        return changeMarks(handle, table, keyField, setCode, condition, true);
    } catch (...) {
        return false;
    }
}

bool UnSelectRecords(Firebird::IAttachment* handle, const QString* table, const QString* keyField,
                     int setCode, const QString* condition) {
    try {
        return changeMarks(handle, table, keyField, setCode, condition, false);
    } catch (...) {
        return false;
    }
}

bool RunSqlText(Firebird::IAttachment* handle, const QString* text) {
    // The whole text runs as a single statement, and here even an Abort is told.
    return guarded(QStringLiteral("Ошибка выполнения запроса"), OnAbort::Tell, [&] {
        TDM dm;
        dm.DB.adoptHandle(handle);
        dm.DB.execute(longText(text));
        return true;
    });
}

// Gives the first parameter's value after the call when it is an integer kind within int range,
// and 0 otherwise: a value of 3000000000 gives 0, and so does a failed call.
int RunProcedure(Firebird::IAttachment* handle, const QString* namePtr, const QString* /*unused*/) {
    const QString name = longText(namePtr);
    int result = 0;
    guarded(procedureHeadline(name), OnAbort::Silent, [&] {
        TDM dm;
        dm.DB.adoptHandle(handle);
        StoredProc proc(&dm.DB, name);
        proc.execProc();
        if (proc.paramCount() > 0) {
            // The first parameter in the procedure's order, inputs first.
            const ProcParam& first = proc.param(0);
            if (!first.value.isNull() && isIntegerKind(first.type)) {
                const qint64 n = first.value.toLongLong();
                if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max())
                    result = int(n);
            }
        }
        return true;
    });
    return result;
}

bool RunProcByParams(Firebird::IAttachment* handle, const QString* namePtr, const QVariant* values,
                     int last) {
    const QString name = longText(namePtr);
    try {
        TDM dm;
        StoredProc proc(&dm.DB, name);
        // The procedure is prepared inside guarded, so that a name that is not found is told under
        // its own headline.
        const bool prepared = guarded(
            QStringLiteral("Не найдена SP-Процедура ") + name + QStringLiteral(" !"), OnAbort::Silent, [&] {
                dm.DB.adoptHandle(handle);
                proc.prepare();
                return true;
            });
        if (!prepared)
            return false;
        int inputs = 0;
        // Counts the input parameters, which must all be given values.
        for (int i = 0; i < proc.paramCount(); ++i)
            inputs += proc.param(i).direction == platform::db::ParamDirection::Input ? 1 : 0;
        // last is the index of the last value, so last 2 means 3 values. A null array or a
        // negative last means none were given.
        const int given = values && last >= 0 ? last + 1 : 0;
        // Too few values are refused before the call; values beyond the number of inputs are
        // ignored.
        if (given < inputs) {
            tell(procedureHeadline(name),
                 QStringLiteral("Процедуре нужно %1 значений, передано %2").arg(inputs).arg(given));
            return false;
        }
        return guarded(procedureHeadline(name), OnAbort::Silent, [&] {
            int next = 0;
            for (int i = 0; i < proc.paramCount(); ++i) {
                ProcParam& p = proc.param(i);
                if (p.direction != platform::db::ParamDirection::Input)
                    continue;
                p.value = QVariant();
                // Values are taken in array order, one for each input parameter. Each parameter is
                // cleared first, and a value of the wrong type leaves it null.
                p.value = parameterValue(p, values[next++]);
            }
            proc.execProc();
            return true;
        });
    } catch (...) {
        return false;
    }
}
