/*
 * Finds a record in a grid's dataset by the value of one column. Search takes the grid's current
 * column, or else its first visible one, and asks for text in an input window prefilled with the
 * current value. It remembers the text, and the column by dataset and field name. RunSearch turns
 * the text into a typed target through Target, then walks the dataset comparing each value with
 * matches: text columns by lowercase substring, others by equality. A walk that finds nothing
 * returns to the starting record.
 */
#include "ui/dialogs/GridSearch.h"

#include "db/DataSet.h"
#include "db/DataSource.h"
#include "desktop/Interaction.h"
#include "ui/controls/MyEdit.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/SearchInputForm.h"

#include <QAction>
#include <QCheckBox>
#include <QLocale>

#include <memory>

using platform::db::DataSet;
using platform::db::DataSetState;
using platform::db::Decimal;
using platform::db::Field;
using platform::db::FieldType;

namespace {

bool isText(FieldType type) {
    return type == FieldType::String || type == FieldType::FixedChar;
}

bool isInteger(FieldType type) {
    return type == FieldType::SmallInt || type == FieldType::Integer || type == FieldType::LargeInt;
}

bool isAsciiDigits(const QString& text) {
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    // Empty text gives false, so an empty date part is rejected.
    return !text.isEmpty();
}

// The comparison of one record's value, with the locale of the search.
bool matches(FieldType type, const QVariant& value, const QVariant& target, const QLocale& locale) {
    // A null value never matches.
    if (value.isNull())
        return false;
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar: {
        const QString text = value.toString();
        // Target has already lowered the search text, so only the value is lowered here. An empty
        // value never matches, even an empty target.
        return !text.isEmpty() && locale.toLower(text).contains(target.toString());
    }
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
        return value.toLongLong() == target.toLongLong();
    case FieldType::Float: {
        // Example: a float column holding 0.1 yields 0.100000001490116 as a double, which differs
        // from 0.1 typed by the user. That value converts to float without change, and float(0.1)
        // equals it, so it matches.
        const double v = value.toDouble();
        const double t = target.toDouble();
        // A single-precision column holds 0.1 as the float nearest to it.
        return v == t || (double(float(v)) == v && float(t) == float(v));
    }
    case FieldType::Numeric:
        return Decimal::equal(value.value<Decimal>(), target.value<Decimal>());
    case FieldType::Date:
        return value.toDate() == target.toDate();
    case FieldType::DateTime: {
        const QDateTime at = value.toDateTime();
        // A date-time matches only at midnight of the searched day; any other time on that day
        // does not.
        return at.date() == target.toDate() && at.time() == QTime(0, 0);
    }
    default:
        return false;
    }
}

} // namespace

Field* TSearchField::Resolve() const {
    // The field is looked up by name on each call, so a closed or missing dataset gives null.
    if (!DataSet || !DataSet->isActive())
        return nullptr;
    return DataSet->findField(Name);
}

TGridSearch::TGridSearch(TrDBGrid* grid, platform::db::DataSource* source, QAction* repeatAction)
    : m_grid(grid)
    , m_source(source)
    , m_repeat(repeatAction) {}

bool TGridSearch::Searchable(FieldType type) {
    return isText(type) || isInteger(type) || type == FieldType::Float || type == FieldType::Numeric ||
           type == FieldType::Date || type == FieldType::DateTime;
}

int TGridSearch::InputLength(const Field& field, const QString& currentText) {
    const FieldType type = field.dataType();
    int length = 0;
    if (isText(type)) {
        // A text field with no size allows 255 characters.
        length = field.size() > 0 ? field.size() : 255;
    } else if (isInteger(type) || type == FieldType::Float || type == FieldType::Numeric) {
        length = field.displayWidth();
    } else if (type == FieldType::Date || type == FieldType::DateTime) {
        // Day, month and a year of four digits with two separators.
        length = 10;
    } else {
        return 0;
    }
    // Never shorter than the current value, so the prefilled text always fits.
    return std::max(length, int(currentText.size()));
}

QDate TGridSearch::ParseDate(const QString& text) {
    const QDate shortForm = TDEdit::parseText(text);
    if (shortForm.isValid())
        return shortForm;
    // The same order and separator with a year of four digits.
    const QString format = TDEdit::shortDateFormat();
    // The fallback reads the short format by position: separator at index 2, field letters at 0, 3
    // and 6. For "dd.MM.yy" that gives d, M and y, and here the year must have exactly four digits
    // while day and month have at most two.
    const QStringList parts = text.trimmed().split(format.at(2));
    if (parts.size() != 3)
        return QDate();
    int day = 0, month = 0, year = 0;
    for (int i = 0; i < 3; ++i) {
        const QString part = parts[i].trimmed();
        const QChar kind = format.at(i * 3);
        if (!isAsciiDigits(part) || (kind == u'y' ? part.size() != 4 : part.size() > 2))
            return QDate();
        const int number = part.toInt();
        if (kind == u'd')
            day = number;
        else if (kind == u'M')
            month = number;
        else
            year = number;
    }
    // An impossible day or month gives an invalid QDate, which Target turns into no target.
    return QDate(year, month, day);
}

std::optional<QVariant> TGridSearch::Target(FieldType type, const QString& text) {
    const QLocale locale;
    const QString trimmed = text.trimmed();
    bool ok = false;
    switch (type) {
    case FieldType::String:
    case FieldType::FixedChar:
        // Lowered with the locale but not trimmed, so surrounding spaces belong to the substring
        // searched for.
        return QVariant(locale.toLower(text));
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt: {
        // The locale form comes first, with group separators allowed; plain digits are the
        // fallback.
        qlonglong value = locale.toLongLong(trimmed, &ok);
        if (!ok)
            value = trimmed.toLongLong(&ok);
        return ok ? std::optional<QVariant>(QVariant(value)) : std::nullopt;
    }
    case FieldType::Float: {
        double value = locale.toDouble(trimmed, &ok);
        if (!ok)
            value = QLocale::c().toDouble(trimmed, &ok);
        return ok ? std::optional<QVariant>(QVariant(value)) : std::nullopt;
    }
    case FieldType::Numeric: {
        // Exact: the regional form brought to digits and one point.
        QString normal = trimmed;
        // Example with a space group and a comma decimal point: "1 234,50" becomes "1234.50". A
        // group equal to the decimal point is left alone.
        const QString group = locale.groupSeparator();
        if (!group.isEmpty() && group != locale.decimalPoint())
            normal.remove(group);
        normal.replace(locale.decimalPoint(), QStringLiteral("."));
        Decimal value;
        if (!Decimal::parse(normal, &value))
            return std::nullopt;
        return QVariant::fromValue(value);
    }
    case FieldType::Date:
    case FieldType::DateTime: {
        const QDate date = ParseDate(trimmed);
        return date.isValid() ? std::optional<QVariant>(QVariant(date)) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

bool TGridSearch::Matches(FieldType type, const QVariant& value, const QVariant& target) {
    return matches(type, value, target, QLocale());
}

platform::db::Field* TGridSearch::SelectedField(const TrDBGrid& grid) {
    const QModelIndex current = grid.currentIndex();
    if (current.isValid())
        return grid.fieldAt(current.column());
    // With no current cell, the first visible column in display order that has a field is used.
    for (const int column : grid.columnOrder()) {
        if (grid.isColumnHidden(column))
            continue;
        if (Field* field = grid.fieldAt(column))
            return field;
    }
    return nullptr;
}

void TGridSearch::Search(QWidget* parent) {
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    // Only while an active dataset is browsed, not edited.
    if (!ds || !ds->isActive() || m_source->state() != DataSetState::Browse || !m_grid)
        return;
    Field* field = SelectedField(*m_grid);
    if (!field || !Searchable(field->dataType()))
        return;
    const QString value = field->asString();
    const int length = InputLength(*field, value);
    SearchField = TSearchField{ds, field->fieldName()};

    auto dialog = std::make_unique<TSearchInputForm>(parent);
    dialog->CheckBox1->setVisible(false);
    dialog->SetMaxLength(length);
    dialog->SetText(value);
    // Accepting enables the repeat action. Cancelling clears the text, so RepeatSearch does
    // nothing afterward.
    if (platform::interaction().execDialog(dialog.get()) == QDialog::Accepted) {
        SearchText = dialog->Text();
        if (m_repeat)
            m_repeat->setEnabled(true);
    } else {
        SearchText.clear();
    }
    dialog.reset();

    if (SearchText.isEmpty())
        return;
    const Field* searched = SearchField.Resolve();
    // Text that cannot be read for the column's type ends quietly, though it stays remembered.
    if (!searched || !Target(searched->dataType(), SearchText))
        return;
    RunSearch(true);
}

void TGridSearch::RepeatSearch() {
    if (!SearchText.isEmpty() && SearchField.IsSet())
        RunSearch(false);
}

bool TGridSearch::RunSearch(bool fromFirst) {
    if (SearchText.isEmpty() || !SearchField.IsSet() || !m_source ||
        m_source->state() != DataSetState::Browse)
        return false;
    DataSet* ds = SearchField.DataSet;
    Field* field = SearchField.Resolve();
    if (!field)
        return false;
    const FieldType type = field->dataType();
    const std::optional<QVariant> target = Target(type, SearchText);
    if (!target)
        return false;
    const QLocale locale;

    // Controls stay disabled during the walk; every exit, including a throw, enables them again.
    ds->disableControls();
    const platform::db::Bookmark start = ds->bookmark();
    bool found = false;
    try {
        // A first search starts at the first record; a repeat starts after the current one, so it
        // does not find the same record again.
        if (fromFirst)
            ds->first();
        else
            ds->next();
        while (!ds->eof()) {
            if (matches(type, field->value(), *target, locale)) {
                found = true;
                break;
            }
            ds->next();
        }
        // With no match the dataset returns to the starting record, so a failed search leaves the
        // grid where it was.
        if (!found && start)
            ds->gotoBookmark(start);
    } catch (...) {
        try {
            // After an error the dataset goes back to the start only if that bookmark is still
            // valid, and the first error is rethrown.
            if (start && ds->bookmarkValid(start))
                ds->gotoBookmark(start);
        } catch (...) {
            // The error that ended the search is the one to tell.
        }
        ds->enableControls();
        throw;
    }
    ds->enableControls();
    return found;
}
