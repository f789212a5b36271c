/*
 * Keeps settings in a native QSettings store: HKEY_CURRENT_USER on Windows, a per-user
 * "Archive"/"Registry" store elsewhere, addressed by registry-style key paths. TRegistrySettings
 * reads and writes values named by key path and name; TRegistryNode opens one key, creating it
 * when missing, and reads and writes inside it. Booleans are stored as 1 or 0 and dates as eight
 * raw bytes. Shared helpers turn a path and name into a QSettings key, convert stored values to
 * integers or text, and find a key through its parent's child groups. Every settings object and
 * node opens its own QSettings.
 */
#include "app/RegistrySettings.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QSettings>
#include <QStringList>
#include <QtEndian>

#include <cstring>
#include <limits>
#include <optional>

namespace {

// Stored in every key created empty, so that the key survives in a store
// that keeps no empty groups.
const QString& keyMarker() {
    // valueKey refuses this name, so the marker can never be read or overwritten as a value.
    static const QString name = QStringLiteral(".");
    return name;
}

// On Windows key names are matched without regard to case, as the registry does; elsewhere case
// counts.
constexpr Qt::CaseSensitivity keyCase =
#ifdef Q_OS_WIN
    Qt::CaseInsensitive;
#else
    Qt::CaseSensitive;
#endif

// The QSettings key of value `name` in `group`; none for a name the store
// cannot hold as one value of the key.
std::optional<QString> valueKey(const QString& group, const QString& name) {
    // A name holding a slash or backslash would address a subkey, so it, an empty name and the
    // marker name are refused.
    if (name.isEmpty() || name == keyMarker() || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')))
        return std::nullopt;
    return group.isEmpty() ? name : group + QLatin1Char('/') + name;
}

std::optional<QVariant> readValue(const QSettings& store, const QString& group, const QString& name) {
    const std::optional<QString> key = valueKey(group, name);
    if (!key || !store.contains(*key))
        return std::nullopt;
    return store.value(*key);
}

bool writeValue(QSettings& store, const QString& group, const QString& name, const QVariant& value) {
    const std::optional<QString> key = valueKey(group, name);
    if (!key || !store.isWritable())
        return false;
    store.setValue(*key, value);
    // A write counts as done only when the store reports no error after setValue.
    return store.status() == QSettings::NoError;
}

std::optional<qint32> variantToInteger(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::UInt: // a 32-bit value read back without its sign
        // The 32 bits are taken as signed, so 4294967295 reads back as -1.
        return qint32(value.toUInt());
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        bool ok = false;
        const qlonglong number = value.toLongLong(&ok);
        // A 64-bit value outside the 32-bit range gives none, and the callers then return their
        // default; 3000000000, for example, does.
        if (!ok || number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
            return std::nullopt;
        return qint32(number);
    }
    case QMetaType::QString:
        return TAbstractSettings::TextToInteger(value.toString());
    default:
        return std::nullopt;
    }
}

std::optional<QString> variantToString(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        // Integers are given as their decimal text.
        return value.toString();
    default: // lists, binary data: not a string value
        return std::nullopt;
    }
}

bool keyExists(QSettings& store, const QString& group) {
    if (group.isEmpty())
        return true; // the root
    // With no slash, the parent is the root and the child is the whole name. "A/B/C" gives parent
    // "A/B" and child "C".
    const qsizetype slash = group.lastIndexOf(QLatin1Char('/'));
    const QString parent = slash < 0 ? QString() : group.left(slash);
    const QString child = group.mid(slash + 1);
    store.beginGroup(parent);
    const QStringList children = store.childGroups();
    store.endGroup();
    return children.contains(child, keyCase);
}

bool createKey(QSettings& store, const QString& group) {
    if (keyExists(store, group))
        return true;
    if (!store.isWritable())
        return false;
    // The existence check comes first so that an existing key gets no marker. The marker with an
    // empty value makes the group appear in the store.
    store.setValue(group + QLatin1Char('/') + keyMarker(), QString());
    return store.status() == QSettings::NoError;
}

} // namespace

// ---- TRegistrySettings ---------------------------------------------------

TRegistrySettings::TRegistrySettings()
    : m_store(OpenStore()) {}

TRegistrySettings::~TRegistrySettings() = default;

std::unique_ptr<QSettings> TRegistrySettings::OpenStore() {
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER"), QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       QStringLiteral("Archive"), QStringLiteral("Registry"));
#endif
}

QString TRegistrySettings::GroupOf(const QString& keyPath) {
    static const QRegularExpression separators(QStringLiteral("[\\\\/]"));
    // Either separator is accepted, and empty parts such as doubled or edge separators are
    // dropped: "\Software\\Archive/" gives "Software/Archive".
    return keyPath.split(separators, Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

qint32 TRegistrySettings::ReadInteger(const QString& keyPath, const QString& name,
                                      qint32 defaultValue) const {
    const std::optional<QVariant> value = readValue(*m_store, GroupOf(keyPath), name);
    if (!value)
        return defaultValue;
    // A value of an unconvertible type, such as binary data, gives the default as a missing one
    // does.
    return variantToInteger(*value).value_or(defaultValue);
}

QString TRegistrySettings::ReadString(const QString& keyPath, const QString& name,
                                      const QString& defaultValue) const {
    const std::optional<QVariant> value = readValue(*m_store, GroupOf(keyPath), name);
    if (!value)
        return defaultValue;
    return variantToString(*value).value_or(defaultValue);
}

bool TRegistrySettings::WriteInteger(const QString& keyPath, const QString& name, qint32 value) {
    return writeValue(*m_store, GroupOf(keyPath), name, QVariant(int(value)));
}

bool TRegistrySettings::WriteString(const QString& keyPath, const QString& name, const QString& value) {
    return writeValue(*m_store, GroupOf(keyPath), name, QVariant(value));
}

std::unique_ptr<TAbstractNode> TRegistrySettings::OpenNode(const QString& keyPath) {
    // The node creates the key when it is missing; NodeExists only checks.
    return std::make_unique<TRegistryNode>(keyPath);
}

bool TRegistrySettings::NodeExists(const QString& keyPath) const {
    return keyExists(*m_store, GroupOf(keyPath));
}

// ---- TRegistryNode -------------------------------------------------------

TRegistryNode::TRegistryNode(const QString& keyPath)
    : m_keyPath(keyPath)
    , m_group(TRegistrySettings::GroupOf(keyPath))
    , m_store(TRegistrySettings::OpenStore()) {
    // A key that cannot be created still reads (as missing); its writes fail.
    createKey(*m_store, m_group);
}

TRegistryNode::~TRegistryNode() = default; // QSettings writes back what is pending

bool TRegistryNode::ReadBool(const QString& name, bool defaultValue) const {
    const std::optional<QVariant> value = readValue(*m_store, m_group, name);
    if (!value)
        return defaultValue;
    const std::optional<qint32> number = variantToInteger(*value);
    // Any nonzero integer reads as true; a value that is no integer gives the default.
    return number ? *number != 0 : defaultValue;
}

qint32 TRegistryNode::ReadInteger(const QString& name, qint32 defaultValue) const {
    const std::optional<QVariant> value = readValue(*m_store, m_group, name);
    if (!value)
        return defaultValue;
    return variantToInteger(*value).value_or(defaultValue);
}

QString TRegistryNode::ReadString(const QString& name, const QString& defaultValue) const {
    const std::optional<QVariant> value = readValue(*m_store, m_group, name);
    if (!value)
        return defaultValue;
    return variantToString(*value).value_or(defaultValue);
}

bool TRegistryNode::WriteBool(const QString& name, bool value) {
    // Storing 1 or 0 keeps booleans readable by ReadInteger and by ReadBool's integer conversion.
    return writeValue(*m_store, m_group, name, QVariant(value ? 1 : 0));
}

bool TRegistryNode::WriteInteger(const QString& name, qint32 value) {
    return writeValue(*m_store, m_group, name, QVariant(int(value)));
}

bool TRegistryNode::WriteString(const QString& name, const QString& value) {
    return writeValue(*m_store, m_group, name, QVariant(value));
}

std::optional<double> TRegistryNode::ReadDate(const QString& name) const {
    const std::optional<QVariant> value = readValue(*m_store, m_group, name);
    // Only binary values of exactly eight bytes are taken as dates; anything else reads as
    // missing.
    if (!value || value->typeId() != QMetaType::QByteArray)
        return std::nullopt;
    const QByteArray bytes = value->toByteArray();
    if (bytes.size() != int(sizeof(double)))
        return std::nullopt;
    // The bytes are taken in little-endian order, and the double's bits are copied as they are.
    // WriteDate does the reverse, so a date reads back bit for bit.
    const quint64 bits = qFromLittleEndian<quint64>(bytes.constData());
    double result = 0;
    std::memcpy(&result, &bits, sizeof result);
    return result;
}

bool TRegistryNode::WriteDate(const QString& name, double value) {
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // The array may start uninitialized because qToLittleEndian fills all eight bytes.
    QByteArray bytes(int(sizeof bits), Qt::Uninitialized);
    qToLittleEndian(bits, bytes.data());
    return writeValue(*m_store, m_group, name, QVariant(bytes));
}
