/*
 * Gives every typed value a fixed text form and keeps settings as strings in an in-memory tree of
 * nodes and attributes. TAbstractSettings parses and formats each type around the string reads and
 * writes that a store provides. TSettings stores those strings as attributes of children of its
 * root, one child per section. TIniSettingsLoader fills that tree line by line from a file. The
 * base TAbstractNode stores nothing.
 */
#include "app/Settings.h"

#include <QByteArrayView>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

// ---- TAbstractSettings: text formats ------------------------------------

QString TAbstractSettings::BoolToText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

std::optional<bool> TAbstractSettings::TextToBool(const QString& text) {
    // The match is exact, so "true" or "1" gives nullopt, and ReadBool then returns its default.
    if (text == QLatin1String("True"))
        return true;
    if (text == QLatin1String("False"))
        return false;
    return std::nullopt;
}

QString TAbstractSettings::IntegerToText(qint32 value) {
    return QString::number(value);
}

std::optional<qint32> TAbstractSettings::TextToInteger(const QString& text) {
    bool ok = false;
    // A value outside the qint32 range also leaves ok false, so "3000000000" gives nullopt rather
    // than a wrapped number.
    const int value = text.toInt(&ok, 10); // always the C locale, no group separators
    if (!ok)
        return std::nullopt;
    return value;
}

QString TAbstractSettings::FloatToText(double value) {
    // Negative zero compares equal to 0, so signbit tells it apart and writes it as "-0", which
    // TextToFloat reads back as -0.0.
    if (value == 0 && std::signbit(value))
        return QStringLiteral("-0");
    // QString::number ignores the default locale; the "shortest" precision
    // gives the fewest digits that read back as the same double.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> TAbstractSettings::TextToFloat(const QString& text) {
    bool ok = false;
    const double value = text.toDouble(&ok); // always the C locale: "." only
    if (!ok)
        return std::nullopt;
    return value;
}

namespace {

const QString& dateFormat() {
    static const QString format = QStringLiteral("dd.MM.yyyy");
    return format;
}

const QString& longTimeFormat() {
    static const QString format = QStringLiteral("h:mm:ss.zzz");
    return format;
}

} // namespace

QString TAbstractSettings::DateTimeToText(const QDateTime& value) {
    if (!value.isValid())
        return QString();
    const QDate date = value.date();
    const QTime time = value.time();
    // The "yyyy" field holds exactly four digits, so year 10000 or year 0 gives empty text, and
    // WriteDateTime then returns false.
    if (date.year() < 1 || date.year() > 9999)
        return QString();
    const QLocale c = QLocale::c();
    QString text = c.toString(date, dateFormat());
    // A midnight time is left out: 5 March 2024 00:00 becomes "05.03.2024".
    if (time != QTime(0, 0))
        text += QLatin1Char(' ') + c.toString(time, longTimeFormat());
    return text;
}

std::optional<QDateTime> TAbstractSettings::TextToDateTime(const QString& text) {
    // Groups 1 to 3 are day, month and year, groups 4 to 6 are hour, minute and second, and group
    // 7 is the fraction; "5.3.2024 9:07:02.25" matches with a fraction of "25".
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{4})"
                       "(?: (\\d{1,2}):(\\d{2}):(\\d{2})(?:\\.(\\d{1,4}))?)?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // QDate checks the calendar, so "31.02.2024" matches the pattern but is invalid and gives
    // nullopt.
    const QDate date(match.captured(3).toInt(), match.captured(2).toInt(), match.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (match.hasCaptured(4)) {
        // The fraction is a decimal fraction of the second: ".5" is 500 ms,
        // ".0071" is 7 ms.
        const QString fraction = match.captured(7);
        // Only three digits are kept and the result is padded on the right: "25" becomes "250", so
        // 250 ms, and "0071" becomes "007", so 7 ms.
        const int msec = fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt();
        time = QTime(match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt(), msec);
        // The pattern allows "24:00:00" or a seconds field of 60; QTime rejects both.
        if (!time.isValid())
            return std::nullopt;
    }
    return QDateTime(date, time);
}

// ---- TAbstractSettings: typed operations ---------------------------------

bool TAbstractSettings::ReadBool(const QString& section, const QString& name, bool defaultValue) const {
    // An empty inner default sends a missing value through the parser, which fails on it, so the
    // caller's default comes back; a stored empty string gives the default in the same way.
    return TextToBool(ReadString(section, name, QString())).value_or(defaultValue);
}

qint32 TAbstractSettings::ReadInteger(const QString& section, const QString& name,
                                      qint32 defaultValue) const {
    return TextToInteger(ReadString(section, name, QString())).value_or(defaultValue);
}

double TAbstractSettings::ReadFloat(const QString& section, const QString& name, double defaultValue) const {
    return TextToFloat(ReadString(section, name, QString())).value_or(defaultValue);
}

// The base keeps nothing, so every typed read here ends in its default unless a subclass overrides
// this.
QString TAbstractSettings::ReadString(const QString&, const QString&, const QString& defaultValue) const {
    return defaultValue;
}

QDateTime TAbstractSettings::ReadDateTime(const QString& section, const QString& name,
                                          const QDateTime& defaultValue) const {
    return TextToDateTime(ReadString(section, name, QString())).value_or(defaultValue);
}

bool TAbstractSettings::WriteBool(const QString& section, const QString& name, bool value) {
    return WriteString(section, name, BoolToText(value));
}

bool TAbstractSettings::WriteInteger(const QString& section, const QString& name, qint32 value) {
    return WriteString(section, name, IntegerToText(value));
}

bool TAbstractSettings::WriteFloat(const QString& section, const QString& name, double value) {
    return WriteString(section, name, FloatToText(value));
}

// The base cannot store, so every typed write here returns false.
bool TAbstractSettings::WriteString(const QString&, const QString&, const QString&) {
    return false;
}

bool TAbstractSettings::WriteDateTime(const QString& section, const QString& name, const QDateTime& value) {
    const QString text = DateTimeToText(value);
    if (text.isEmpty())
        return false; // nothing the text format can hold; the stored value stays
    return WriteString(section, name, text);
}

std::unique_ptr<TAbstractNode> TAbstractSettings::OpenNode(const QString&) {
    return nullptr;
}

bool TAbstractSettings::NodeExists(const QString&) const {
    return false;
}

// ---- The in-memory tree --------------------------------------------------

TAttribute::TAttribute(const QString& name, const QString& value)
    : m_name(name)
    , m_value(value) {}

TNode::TNode(const QString& name)
    : m_name(name) {}

TNode::~TNode() = default;

int TNode::ChildCount() const {
    return int(m_children.size());
}

TNode* TNode::Child(int index) const {
    if (index < 0 || index >= ChildCount())
        return nullptr;
    // The index has already passed the bounds check above, so the cast to size_t cannot wrap.
    return m_children[size_t(index)].get();
}

TNode* TNode::FindChild(const QString& name) const {
    // This is a linear scan that returns the first child with the name, so a duplicate added later
    // by AddChild is never found by name.
    for (const auto& child : m_children)
        if (child->Name() == name)
            return child.get();
    return nullptr;
}

TNode* TNode::AddChild(const QString& name) {
    // No duplicate check is made here; FindOrAddChild is the path that keeps names unique.
    m_children.push_back(std::make_unique<TNode>(name));
    return m_children.back().get();
}

TNode* TNode::FindOrAddChild(const QString& name) {
    if (TNode* child = FindChild(name))
        return child;
    return AddChild(name);
}

int TNode::AttributeCount() const {
    return int(m_attributes.size());
}

TAttribute* TNode::Attribute(int index) const {
    if (index < 0 || index >= AttributeCount())
        return nullptr;
    return m_attributes[size_t(index)].get();
}

TAttribute* TNode::FindAttribute(const QString& name) const {
    for (const auto& attribute : m_attributes)
        if (attribute->Name() == name)
            return attribute.get();
    return nullptr;
}

TAttribute* TNode::FindOrAddAttribute(const QString& name) {
    if (TAttribute* attribute = FindAttribute(name))
        return attribute;
    // A new attribute starts with an empty value, so a caller that does not call SetValue leaves
    // it empty.
    m_attributes.push_back(std::make_unique<TAttribute>(name, QString()));
    return m_attributes.back().get();
}

TSettings::TSettings() = default;
TSettings::~TSettings() = default;

QString TSettings::ReadString(const QString& section, const QString& name,
                              const QString& defaultValue) const {
    // The section is only a direct child of the root; a name holding "\" is not split into a path.
    const TNode* node = m_root.FindChild(section);
    if (!node)
        return defaultValue;
    const TAttribute* attribute = node->FindAttribute(name);
    return attribute ? attribute->Value() : defaultValue;
}

bool TSettings::WriteString(const QString& section, const QString& name, const QString& value) {
    // The section and the attribute are created on demand, so this write cannot be refused.
    m_root.FindOrAddChild(section)->FindOrAddAttribute(name)->SetValue(value);
    return true;
}

// ---- TIniSettingsLoader --------------------------------------------------

namespace {

QString decodeLine(QByteArrayView bytes) {
    // Each line gets its own stateless decoder, so an invalid line falls back on its own without
    // changing how other lines decode.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    QStringDecoder ansi("windows-1251", QStringDecoder::Flag::Stateless);
    // If the Windows-1251 codec is not available, the bytes are read as Latin-1, so decoding never
    // fails.
    if (ansi.isValid())
        return ansi.decode(bytes);
    return QString::fromLatin1(bytes.data(), bytes.size());
}

// A value wholly enclosed in a pair of double or single quotes loses them,
// as the Windows profile functions do: key=" a value " reads " a value ".
QString unquoted(const QString& value) {
    // Both ends must hold the same quote and the value needs two or more characters: a lone `"` or
    // `"a'` stays as written.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

int TIniSettingsLoader::Load(TSettings& settings, const QString& fileName) {
    TNode& root = settings.Root();
    // The root is renamed before the open, so it carries the file name even when the file cannot
    // be read.
    root.SetName(fileName);

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QByteArray data = file.readAll();
    // Without this step, the mark would stay in front of the first line and "[" would not be its
    // first character.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);

    TNode* section = nullptr;
    qsizetype start = 0;
    while (start < data.size()) {
        qsizetype end = data.indexOf('\n', start);
        // The last line may have no newline; it then runs to the end of the data.
        if (end < 0)
            end = data.size();
        QByteArrayView bytes(data.constData() + start, end - start);
        start = end + 1;
        // This chop handles CRLF line endings, so "\r" never ends up in a value.
        if (bytes.endsWith('\r'))
            bytes.chop(1);

        const QString line = decodeLine(bytes).trimmed();
        // Trimming comes first, so an indented "; note" is still a comment.
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // The name ends at the first "]"; what follows it, a comment as
            // a rule ("[Main] ; comment"), is ignored.
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // "[]" has close at 1 and opens a section with an empty name; "[Main" with no "]" is
            // handled as a key line below.
            if (close > 0) {
                section = root.FindOrAddChild(line.mid(1, close - 1).trimmed());
                continue;
            }
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // A key line before the first section has nowhere to go and is dropped.
        if (!section || equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        // A line such as "=value" has no key and is skipped.
        if (key.isEmpty())
            continue;
        // The split is at the first "=", so "a=b=c" gives key "a" and value "b=c".
        section->FindOrAddAttribute(key)->SetValue(unquoted(line.mid(equals + 1).trimmed()));
    }
    return 0;
}

// ---- TAbstractNode -------------------------------------------------------

bool TAbstractNode::ReadBool(const QString&, bool defaultValue) const {
    // Every base node read returns its default and every base node write returns false; a subclass
    // must override both to store anything.
    return defaultValue;
}

qint32 TAbstractNode::ReadInteger(const QString&, qint32 defaultValue) const {
    return defaultValue;
}

QString TAbstractNode::ReadString(const QString&, const QString& defaultValue) const {
    return defaultValue;
}

bool TAbstractNode::WriteBool(const QString&, bool) {
    return false;
}

bool TAbstractNode::WriteInteger(const QString&, qint32) {
    return false;
}

bool TAbstractNode::WriteString(const QString&, const QString&) {
    return false;
}
