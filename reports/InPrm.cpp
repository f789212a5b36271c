/*
 * Keeps the named input items of a journal and checks the rules between them. Each item holds its
 * kind, layout hints, edit mask, label, a text value and a state. SetText accepts a text only when
 * it reads as the item's kind, so an item added through Add holds only texts that read.
 * TInputParams owns its items in the order they were added and finds them by name without regard
 * to case. CheckRules walks the rule lines through Holds, which parses one line, fetches both
 * values and compares them in the left item's kind.
 */
#include "reports/InPrm.h"

#include "ostrak/Ostrak.h"
#include "ui/controls/MyEdit.h"

namespace {

// Used when no mask is given: date, float and integer kinds get their own mask, every other kind
// an empty one, which the form turns into no input mask.
QString defaultMask(int kind) {
    switch (kind) {
    case ikDate:
        return QStringLiteral("##.##.##;1; ");
    case ikFloat:
        return QStringLiteral("#########,00;1; ");
    case ikInteger:
        return QStringLiteral("!#########;0; ");
    default:
        return QString();
    }
}

// Three-way comparison built from operator< alone, giving -1, 0 or 1, so dates, doubles, integers
// and QString share one path in Holds.
template <typename T>
int compareValues(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// ------------------------------------------------------------------ an item

TInputParam::TInputParam(int kind, const QString& name, bool sameRow, int state, int width,
                         const QString& mask, const QString& label)
    : m_kind(kind)
    , m_name(name)
    , m_sameRow(sameRow)
    , m_width(width)
    , m_mask(mask.isEmpty() ? defaultMask(kind) : mask)
    , m_label(label)
    , m_state(state) {}

QString TInputParam::ChoiceCaption() const {
    return ostrak::WordOf(m_label, 1, u';');
}

// The options are the ';'-separated words from the second on, one per further ';'. For "Kind;A;B;"
// the label holds three ';', so i takes 2 and 3 and two options come back; without the trailing
// ';' only one would.
QStringList TInputParam::ChoiceOptions() const {
    QStringList options;
    for (int i = 2;; ++i) {
        // Each option is followed by ";": the text after the last one is no option.
        if (m_label.count(u';') < i)
            break;
        options << ostrak::WordOf(m_label, i, u';');
    }
    return options;
}

std::optional<QDate> TInputParam::ParseDate(const QString& text) {
    // Day, month and a two-digit year (00 to 49 in this century) as the date
    // edits read them, whatever the regional short format is.
    const QDate date = TDEdit::parseText(text, QLocale(QLocale::Russian, QLocale::Russia));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Add writes an empty date default in this form and then passes it through SetText and ParseDate,
// so the two forms must agree or Add returns none.
QString TInputParam::DateText(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yy"));
}

// Blank text is refused before the locale parser sees it, so an empty float never counts as a
// value.
std::optional<double> TInputParam::ParseFloat(const QString& text) {
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return TFEdit::parseText(text, QLocale(QLocale::Russian, QLocale::Russia));
}

// Blanks around the digits are dropped; any other character, or a value outside the qint64 range,
// gives none.
std::optional<qint64> TInputParam::ParseInteger(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Kinds other than date, float and integer take any text; a refused text leaves m_text as it was.
bool TInputParam::SetText(const QString& text) {
    bool ok = true;
    switch (m_kind) {
    case ikDate:
        ok = ParseDate(text).has_value();
        break;
    case ikFloat:
        ok = ParseFloat(text).has_value();
        break;
    case ikInteger:
        ok = ParseInteger(text).has_value();
        break;
    default:
        break;
    }
    if (ok)
        m_text = text;
    return ok;
}

std::optional<QDate> TInputParam::DateValue() const {
    return ParseDate(m_text);
}

std::optional<double> TInputParam::FloatValue() const {
    return ParseFloat(m_text);
}

// State kinds answer with their state whatever the text holds, which is how choices and yes/no
// items enter integer comparisons in Holds.
std::optional<qint64> TInputParam::IntegerValue() const {
    if (HasState())
        return m_state;
    return ParseInteger(m_text);
}

// ---------------------------------------------------------------- the list

TInputParams::TInputParams() = default;
TInputParams::~TInputParams() = default;

// The new item joins the list only after its default text reads; otherwise it is destroyed here
// and the list is unchanged.
TInputParam* TInputParams::Add(int kind, const QString& name, bool sameRow, int state, int width,
                               const QString& mask, const QString& defaultText, const QString& label) {
    if (IndexOf(name) >= 0)
        return nullptr;
    auto item = std::make_unique<TInputParam>(kind, name, sameRow, state, width, mask, label);
    QString text = defaultText;
    if (text.isEmpty() && kind == ikDate)
        text = TInputParam::DateText(QDate::currentDate());
    else if (text.isEmpty() && (kind == ikFloat || kind == ikInteger))
        text = QStringLiteral("0");
    if (!item->SetText(text))
        return nullptr;
    m_items.push_back(std::move(item));
    return m_items.back().get();
}

// If the second date is refused, the first is removed again and the list is as before; the rule,
// e.g. "[From]<=[To];message", is added only when both are in. Names differing only by case pass
// the first == second test but are caught by Add.
bool TInputParams::AddDatePair(const QString& first, const QString& second, int width,
                               const QString& defaults, const QString& label, const QString& message) {
    if (IndexOf(first) >= 0 || IndexOf(second) >= 0 || first == second)
        return false;
    if (!Add(ikDate, first, false, 0, width, QString(), ostrak::WordOf(defaults, 1, u';'), label))
        return false;
    if (!Add(ikDate, second, true, 0, width, QString(), ostrak::WordOf(defaults, 2, u';'), QString())) {
        m_items.pop_back();
        return false;
    }
    m_rules << u'[' + first + QStringLiteral("]<=[") + second + QStringLiteral("];") + message;
    return true;
}

// An index outside 0..Count()-1, including the -1 of an unknown name, gives null, which ItemByName
// relies on.
TInputParam* TInputParams::Item(int index) const {
    return index >= 0 && index < Count() ? m_items[size_t(index)].get() : nullptr;
}

TInputParam* TInputParams::ItemByName(const QString& name) const {
    return Item(IndexOf(name));
}

int TInputParams::IndexOf(const QString& name) const {
    for (int i = 0; i < Count(); ++i) {
        if (m_items[size_t(i)]->Name().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

// For "[From]<=[To];Bad": close is 5, the name is "From", op is "<=", the right side runs from
// close+3 to the ';' ("[To]") and the message is "Bad". One-character operators carry a trailing
// blank so the right side always starts at close+3.
std::optional<bool> TInputParams::Holds(const QString& rule, QString* message) const {
    // "[" name "]" operator(2) right ";" message
    if (!rule.startsWith(u'['))
        return std::nullopt;
    const int close = rule.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    const TInputParam* left = ItemByName(rule.mid(1, close - 1));
    if (!left)
        return std::nullopt;
    const QString op = rule.mid(close + 1, 2);
    static const QStringList operators{QStringLiteral("= "), QStringLiteral("<>"), QStringLiteral("< "),
                                       QStringLiteral("<="), QStringLiteral("> "), QStringLiteral(">=")};
    if (op.size() != 2 || !operators.contains(op))
        return std::nullopt;
    const int semicolon = rule.indexOf(u';', close + 3);
    const QString right = semicolon < 0 ? rule.mid(close + 3) : rule.mid(close + 3, semicolon - close - 3);
    if (message)
        *message = semicolon < 0 ? QString() : rule.mid(semicolon + 1);

    // The right side: another item's value, or a literal.
    const TInputParam* rightItem = nullptr;
    QString rightText = right;
    if (right.startsWith(u'[')) {
        if (!right.endsWith(u']'))
            return std::nullopt;
        rightItem = ItemByName(right.mid(1, right.size() - 2));
        if (!rightItem)
            return std::nullopt;
        rightText = rightItem->HasState() ? QString::number(rightItem->State()) : rightItem->Text();
    }

    // Compared as the left item's kind; a value that does not read as that
    // kind breaks the rule.
    std::optional<int> order;
    if (left->Kind() == ikDate) {
        const auto a = left->DateValue();
        const auto b = TInputParam::ParseDate(rightText);
        if (a && b)
            order = compareValues(*a, *b);
    } else if (left->Kind() == ikFloat) {
        const auto a = left->FloatValue();
        const auto b = TInputParam::ParseFloat(rightText);
        if (a && b)
            order = compareValues(*a, *b);
    } else if (left->Kind() == ikInteger || left->HasState()) {
        // Whole numbers as numbers: "10" is not less than "9".
        const auto a = left->IntegerValue();
        const auto b = TInputParam::ParseInteger(rightText);
        if (a && b)
            order = compareValues(*a, *b);
    } else {
        // Other kinds compare as QString order, by character codes and not by locale.
        order = compareValues(left->Text(), rightText);
    }
    if (!order)
        return false;
    const int c = *order;
    if (op == u"= ")
        return c == 0;
    if (op == u"<>")
        return c != 0;
    if (op == u"< ")
        return c < 0;
    if (op == u"<=")
        return c <= 0;
    if (op == u"> ")
        return c > 0;
    return c >= 0;
}

// Stops at the first rule that is false or cannot be read; later rules are not evaluated. With no
// rules the default Check comes back, passed and without a message.
TInputParams::Check TInputParams::CheckRules() const {
    Check check;
    for (int i = 0; i < m_rules.size(); ++i) {
        QString message;
        const std::optional<bool> holds = Holds(m_rules.at(i), &message);
        if (!holds) {
            check.unparsable = true;
            return check;
        }
        if (!*holds) {
            check.passed = false;
            check.message = message;
            check.failedRule = i;
            return check;
        }
    }
    return check;
}
