#pragma once

// The record search of the editable-table windows ("Поиск" / "Повтор поиска"):
// the user gives a value for the field of the grid's selected column, and the
// cursor goes to the first record (or the next one after the current) whose
// value of that field matches it. The search never wraps around: without a
// match the cursor returns to the record it started on.
//
// How a value matches, by the field's type:
//   String, FixedChar      the lower-cased text occurs anywhere in the
//                          lower-cased value (the user's locale);
//   SmallInt .. LargeInt   equal to the text read as an integer;
//   Float                  equal to the text read as a number;
//   Numeric                equal to the text read as an exact decimal;
//   Date, DateTime         equal to the text read as a date (a date and time
//                          only at midnight of that day).
// The text is read under the user's regional settings ("12,5" in Russian;
// dates as the date edits read them, with a year of two or four digits).
// A null never matches. Other types are not searched.

#include "db/Field.h"

#include <QPointer>
#include <QString>
#include <QVariant>

#include <optional>

class QAction;
class QWidget;
class TrDBGrid;

namespace platform::db {
class DataSet;
class DataSource;
} // namespace platform::db

// The field searched last: its dataset and its name. The field object itself
// is looked up at every search, since a dataset that reopens (after every
// save) may replace its fields.
struct TSearchField {
    QPointer<platform::db::DataSet> DataSet;
    QString Name;

    bool IsSet() const { return DataSet && !Name.isEmpty(); }
    platform::db::Field* Resolve() const;
};

class TGridSearch {
public:
    // `repeatAction` ("Повтор поиска", may be null) is enabled once a search
    // value was confirmed.
    TGridSearch(TrDBGrid* grid, platform::db::DataSource* source, QAction* repeatAction);

    QString SearchText;
    TSearchField SearchField;

    // "Поиск": asks for the value (TSearchInputForm through the interaction
    // service, `parent` its owner) and searches from the first record.
    void Search(QWidget* parent);
    // "Повтор поиска": searches on from the record after the current one.
    void RepeatSearch();
    // The search loop: from the first record (`fromFirst`) or from the one
    // after the current. Returns whether it stopped on a match. Database
    // errors reach the caller, with the cursor back where it was.
    bool RunSearch(bool fromFirst);

    // Whether fields of `type` can be searched.
    static bool Searchable(platform::db::FieldType type);
    // The field a search starts from: the current cell's, or, while no cell
    // has been made current (a grid just shown), the first column shown.
    static platform::db::Field* SelectedField(const TrDBGrid& grid);
    // The most characters the input takes for a field: the size of a text
    // field, the display width of a number, 8 for a date; never less than the
    // length of `currentText`, the value the input starts with, so that it is
    // not cut (a date shown with four digits of year). 0: not searchable.
    static int InputLength(const platform::db::Field& field, const QString& currentText);
    // The search text as the value to compare with (for text fields the
    // lower-cased text); nothing when it does not read as the type.
    static std::optional<QVariant> Target(platform::db::FieldType type, const QString& text);
    // Whether a field value matches the target of Target().
    static bool Matches(platform::db::FieldType type, const QVariant& value, const QVariant& target);
    // A date typed in the regional order of day, month and year with the
    // regional separator; the year of two digits (00 to 49: this century) or four.
    static QDate ParseDate(const QString& text);

private:
    QPointer<TrDBGrid> m_grid;
    QPointer<platform::db::DataSource> m_source;
    QPointer<QAction> m_repeat;
};
