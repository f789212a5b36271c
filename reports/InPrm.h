#pragma once

// The input parameters of a journal computed by a stored procedure: a list of
// items (dates, numbers, texts, choices, yes/no), the rules their values must
// keep, and the checking of those rules when the user presses OK.
//
// A rule line is "[" name "]" operator right-side ";" message, the operator
// one of "= ", "<>", "< ", "<=", "> ", ">=", the right side another
// "[" name "]" or a literal text.

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TInputParams;

// The kinds of items.
enum TInputKind {
    ikDate = 0,
    ikFloat = 1,
    ikInteger = 2,
    ikMasked = 3,
    ikPicker = 4,     // text with a "..." picker button
    ikButton = 5,     // a picker button alone
    ikPickerText = 6, // as 4
    ikChoice = 7,     // options; the label is the caption, then each option, each followed by ";"
    ikYesNo = 8
};

class TInputParam {
public:
    TInputParam(int kind, const QString& name, bool sameRow, int state, int width, const QString& mask,
                const QString& label);

    int Kind() const { return m_kind; }
    const QString& Name() const { return m_name; }
    bool SameRow() const { return m_sameRow; }
    int Width() const { return m_width; }
    // The edit mask; the kind's default when none was given.
    const QString& Mask() const { return m_mask; }
    const QString& Label() const { return m_label; }
    // For a choice: the caption and the options.
    QString ChoiceCaption() const;
    QStringList ChoiceOptions() const;

    // The value as text. Setting it checks it against the kind: a date must
    // read as a date (day, month, two-digit year), a float as a float, an
    // integer (blanks aside) as an integer; false and no change otherwise.
    const QString& Text() const { return m_text; }
    bool SetText(const QString& text);
    // Option index of a choice, 1/0 of a yes/no, the picker kinds' number.
    int State() const { return m_state; }
    void SetState(int state) { m_state = state; }
    // Kinds 4 to 8 are ruled by their state, the others by their text.
    bool HasState() const { return m_kind >= ikPicker && m_kind <= ikYesNo; }

    // The value read by the kind; none when the text does not read.
    std::optional<QDate> DateValue() const;
    std::optional<double> FloatValue() const;
    std::optional<qint64> IntegerValue() const;

    // The text forms the values are read from and written in.
    static std::optional<QDate> ParseDate(const QString& text);
    static QString DateText(const QDate& date); // "dd.MM.yy"
    static std::optional<double> ParseFloat(const QString& text);
    static std::optional<qint64> ParseInteger(const QString& text);

private:
    int m_kind;
    QString m_name;
    bool m_sameRow;
    int m_width;
    QString m_mask;
    QString m_label;
    QString m_text;
    int m_state;
};

class TInputParams {
public:
    // Called with the item's index, the entered text and the list; false
    // rejects the text.
    using CheckValue = std::function<bool(int index, const QString& text, const TInputParams& params)>;
    // Called with the item's index and its current text; true takes the
    // item's (new) text value into its edit.
    using Pick = std::function<bool(int index, const QString& text)>;

    TInputParams();
    ~TInputParams();

    // Adds an item; none when an item of that name is there already or the
    // default does not read as the kind. An empty default is today for dates
    // and "0" for numbers.
    TInputParam* Add(int kind, const QString& name, bool sameRow, int state, int width, const QString& mask,
                     const QString& defaultText, const QString& label);
    // Two date items on a new row (the first labelled, the second not), the
    // defaults given as "first;second", and the rule [first]<=[second].
    bool AddDatePair(const QString& first, const QString& second, int width, const QString& defaults,
                     const QString& label, const QString& message);

    int Count() const { return int(m_items.size()); }
    TInputParam* Item(int index) const;
    TInputParam* ItemByName(const QString& name) const;
    int IndexOf(const QString& name) const;

    QStringList& Rules() { return m_rules; }
    const QStringList& Rules() const { return m_rules; }
    CheckValue OnCheckValue;
    Pick OnPick;

    // The outcome of checking the rules.
    struct Check {
        bool passed = true;
        QString message; // of the rule that failed
        int failedRule = -1;
        bool unparsable = false; // the checking ended at a rule it could not read
    };
    // Walks the rules in order: the first that fails gives its message; a
    // rule that cannot be read ends the checking (what came before held).
    Check CheckRules() const;
    // One rule against the values; nothing when the rule cannot be read.
    std::optional<bool> Holds(const QString& rule, QString* message = nullptr) const;

private:
    std::vector<std::unique_ptr<TInputParam>> m_items;
    QStringList m_rules;
};
