/*
 * Holds the program-wide state for one run: where the program lives, its configuration file and
 * settings, the database connection, the archive parameters from DBPARAMS, and the user's name and
 * role. The single instance is built on first use from the application path and arguments. Connect
 * reads both database names from the settings, opens the databases through the data module and,
 * only on success, reads the parameters. DetermineRole relies on that data module for the
 * connected server name and the privilege read. The class also resolves document-store paths: the
 * root, a drawing set's drafts folder, the protocols folder and protocol documents.
 */
#include "app/ArchiveCore.h"

#include "app/DocumentStore.h"
#include "app/ProgramFiles.h"
#include "data/DataMod.h"
#include "db/Query.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "desktop/ProgramLog.h"
#include "desktop/SafeApplication.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QSet>

const QString TArchiveCore::ServerUser = QStringLiteral("ARCHOP");
const QString TArchiveCore::ServerPassword = QStringLiteral("fadqeo");
const QString TArchiveCore::GuestPassword = QStringLiteral("735");

TArchiveCore::TArchiveCore() {
    // Without a QCoreApplication the program path is empty and no arguments are read; mid(1) drops
    // the program name from the list.
    const QStringList args = QCoreApplication::instance() ? QCoreApplication::arguments() : QStringList();
    Initialize(QCoreApplication::instance() ? QCoreApplication::applicationFilePath() : QString(),
               args.mid(1));
}

TArchiveCore& TArchiveCore::Instance() {
    static TArchiveCore core;
    return core;
}

// "-DEBUG" and "/debug" count in any case; "--DEBUG" does not, since only one leading character is
// dropped.
bool TArchiveCore::IsDebugSwitch(const QString& argument) {
    return (argument.startsWith(u'-') || argument.startsWith(u'/')) &&
           argument.mid(1).compare(QStringLiteral("DEBUG"), Qt::CaseInsensitive) == 0;
}

void TArchiveCore::Initialize(const QString& programPath, const QStringList& arguments) {
    const QFileInfo program(programPath);
    // The program folder in native form with a trailing separator, so later file names are
    // appended to it.
    m_exePath = QDir::toNativeSeparators(program.absolutePath() + u'/');
    m_exeName = program.fileName();
    m_baseName = program.completeBaseName();
    m_debugMode = std::any_of(arguments.begin(), arguments.end(), &TArchiveCore::IsDebugSwitch);
    m_configFileName = programfiles::FindConfigFile(m_exePath, m_baseName);
    // When no config file is found, the name falls back to the base name + ".ini" beside the
    // program: archive.exe gives archive.ini.
    if (m_configFileName.isEmpty())
        m_configFileName = m_exePath + m_baseName + QStringLiteral(".ini");
    m_settings = std::make_unique<TArchiveSettings>();
    TIniSettingsLoader::Load(*m_settings, ConfigFileName());
    m_layout = std::make_unique<TArchiveLayout>();
    m_userSettings = std::make_unique<TArchiveUserSettings>();
    // Database names, user and role are reset, so the object starts with no connection and no
    // access.
    m_archiveDatabaseName.clear();
    m_referenceDatabaseName.clear();
    m_userName.clear();
    m_userRole = urNoAccess;
    for (QString& p : m_params)
        p.clear();
}

bool TArchiveCore::Connect() {
    // The names are read before the data-module check, so they are set even when Connect returns
    // false for lack of one.
    m_archiveDatabaseName =
        m_settings->ReadString(QStringLiteral("Main"), QStringLiteral("databasename_archive"), {});
    m_referenceDatabaseName =
        m_settings->ReadString(QStringLiteral("Main"), QStringLiteral("databasename_sprav"), {});
    if (!m_dm)
        return false;
    // The result starts as a failure, so only an OpenOk returned by OpenDatabases counts.
    int result = TDM::ArchiveFailed;
    try {
        result =
            m_dm->OpenDatabases(m_archiveDatabaseName, m_referenceDatabaseName, ServerUser, ServerPassword);
    } catch (...) {
        const QString text = platform::exceptionText(std::current_exception());
        platform::writeLog(QStringLiteral("Ошибка подключения к базам данных: ") + text);
        // The error window adds both configured database names to the exception text.
        ShowErrorWindow(QStringLiteral("Archive"), QStringLiteral("Ошибка подключения к базам данных!"),
                        text + QStringLiteral("\r\nArchiveDBName=") + m_archiveDatabaseName +
                            QStringLiteral("\r\nSpravDBName=") + m_referenceDatabaseName);
        return false;
    }
    if (result == TDM::OpenOk)
        ReadArchiveParams();
    return result == TDM::OpenOk;
}

namespace {

// The PARAM numbers of the archive parameters, in the order of m_params.
const int kArchiveParams[10] = {1, 2, 3, 4, 5, 6, 13, 14, 15, 16};

} // namespace

void TArchiveCore::SetArchiveParam(int param, const QString& value) {
    // Each slot of m_params matches one position in kArchiveParams, so PARAM 13 goes to
    // m_params[6]; a number not in the table is ignored.
    for (int i = 0; i < 10; ++i)
        if (kArchiveParams[i] == param)
            m_params[i] = value;
}

void TArchiveCore::ReadArchiveParams() {
    const int* params = kArchiveParams;
    try {
        if (!m_dm)
            return;
        platform::db::Query q(m_dm->Base());
        q.setSql(QStringLiteral("SELECT * FROM DBPARAMS"));
        q.open();
        // Each parameter is found by locating its PARAM value among the rows; a missing row leaves
        // that slot as it was.
        for (int i = 0; i < 10; ++i)
            if (q.locate(QStringLiteral("Param"), QVariant(params[i])))
                m_params[i] = q.fieldByName(QStringLiteral("Name"))->asString();
        q.close();
    } catch (...) {
        // The program goes on without them, as without the rows.
        for (QString& p : m_params)
            p.clear();
        const QString text = platform::exceptionText(std::current_exception());
        platform::writeLog(QStringLiteral("Параметры архива (DBPARAMS) не прочитаны: ") + text);
        ShowErrorWindow(QStringLiteral("Archive"), QStringLiteral("Ошибка чтения параметров архива!"), text);
    }
}

namespace {

// The archive database as the program is connected to it (the configured
// name before the connection).
QString archiveDatabase(const TDM* dm, const QString& configured) {
    // A connected base's SERVER NAME takes precedence; an empty one falls back to the configured
    // name.
    if (dm && dm->Base()->isConnected()) {
        const QString connected = dm->Base()->param(QStringLiteral("SERVER NAME"));
        if (!connected.isEmpty())
            return connected;
    }
    return configured;
}

} // namespace

TUserRole TArchiveCore::DetermineRole(const QString& userName, const QString& password) {
    // Blanks around a name are no part of it: "ARCHOP " is ARCHOP (the
    // server ignores trailing blanks when it compares its names, so the
    // privileges of "ARCHOP " would be ARCHOP's).
    const QString upper = QLocale().toUpper(userName).trimmed();
    // GUEST with a wrong password does not stop at the first branch; it reaches the privilege read
    // below.
    TUserRole role = urGuest;
    if (upper == u"GUEST" && password == GuestPassword) {
        role = urGuest;
    } else if (upper == ServerUser) {
        // The fixed account's password is the only credential it has.
        role = password == ServerPassword ? urFull : urNoAccess;
    } else if (upper != u"GUEST" && CheckPasswords() &&
               IsServerPath(archiveDatabase(m_dm, m_archiveDatabaseName)) &&
               !ServerAcceptsLogin(userName, password)) {
        // This branch is reached only when checkpasswords is on, the archive is on a server and
        // the server refused the login. A local database, or the switch turned off, goes straight
        // to the privileges.
        role = urNoAccess;
    } else {
        QString privileges;
        try {
            if (m_dm)
                privileges = m_dm->ReadTablePrivileges(upper, QStringLiteral("BUILDS"));
        } catch (...) {
            // Rights that cannot be read are no rights.
            const QString text = platform::exceptionText(std::current_exception());
            platform::writeLog(QStringLiteral("Права пользователя %1 не прочитаны: %2").arg(userName, text));
            ShowErrorWindow(QStringLiteral("Archive"), QStringLiteral("Ошибка чтения прав пользователя!"),
                            text);
            privileges.clear();
        }
        // After a read error the privileges are empty, which RoleFromPrivileges turns into
        // urGuest.
        role = RoleFromPrivileges(privileges);
    }
    // Name and role are stored whatever the outcome, urNoAccess included.
    m_userName = userName;
    m_userRole = role;
    return role;
}

bool TArchiveCore::IsServerPath(const QString& databaseName) {
    const QString name = databaseName.trimmed();
    // A connection-string protocol prefix, in any case, means a server.
    for (const char* protocol : {"inet://", "inet4://", "inet6://", "wnet://", "xnet://"})
        if (name.startsWith(QLatin1String(protocol), Qt::CaseInsensitive))
            return true;
    if (name.startsWith(QStringLiteral("\\\\")))
        return name.size() > 2; // \\host\path
    if (name.startsWith(u'[')) {
        // An IPv6 address: "[::1]:/path", "[::1]/3050:/path".
        const qsizetype close = name.indexOf(u']');
        // The bracketed address must be non-empty and be followed by a colon.
        return close > 1 && name.indexOf(u':', close) > close;
    }
    const qsizetype colon = name.indexOf(u':');
    if (colon <= 0)
        return false;
    const QString host = name.left(colon);
    // A single letter before the colon is a drive letter, not a host.
    if (colon == 1 && host.at(0).isLetter())
        return false; // a drive letter: C:\data\archive.fdb
    if (host.contains(u'\\') || host.contains(u' '))
        return false;
    // "host" or "host/port"
    const qsizetype slash = host.indexOf(u'/');
    if (slash < 0)
        return true;
    // host/port allows exactly one slash with text on both sides: "srv/3050:/db" is a server path,
    // while "srv/:/db" and "a/b/c:/db" are not.
    return slash > 0 && slash < host.size() - 1 && host.indexOf(u'/', slash + 1) < 0;
}

bool TArchiveCore::CheckPasswords() const {
    // Password checking is on when the key is missing.
    return m_settings->ReadInteger(QStringLiteral("Main"), QStringLiteral("checkpasswords"), 1) != 0;
}

bool TArchiveCore::ServerAcceptsLogin(const QString& userName, const QString& password) const {
    // Without a name or a password the client library would fall back on the
    // environment's (ISC_USER, ISC_PASSWORD): such a login proves nothing.
    if (userName.trimmed().isEmpty() || password.isEmpty())
        return false;
    platform::db::ConnectParams params;
    params.database = archiveDatabase(m_dm, m_archiveDatabaseName);
    params.user = userName.trimmed();
    params.password = password;
    try {
        // A throwing attach (a name or password refused, or a server out of reach) is logged and
        // counts as a refusal.
        auto attachment = platform::db::FbAttachment::attach(params);
        // The server must have taken the name typed, not an account of the
        // operating system or the environment.
        const auto rows = attachment->selectText(QStringLiteral("SELECT CURRENT_USER FROM RDB$DATABASE"));
        attachment->detach();
        const QString current = rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first();
        // Names are compared without case or surrounding blanks; any other name the server reports
        // is logged and refused.
        if (current.trimmed().compare(userName.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
        platform::writeLog(
            QStringLiteral("Вход пользователя %1: сервер принял его как %2").arg(userName, current));
    } catch (...) {
        platform::writeLog(QStringLiteral("Вход пользователя %1 отклонён сервером: %2")
                               .arg(userName, platform::exceptionText(std::current_exception())));
    }
    return false;
}

TUserRole TArchiveCore::RoleFromPrivileges(const QString& privileges) {
    // The server returns the codes in no fixed order, blank-padded.
    QSet<QChar> letters;
    for (QChar c : privileges)
        if (!c.isSpace())
            letters.insert(c.toUpper());
    static const QSet<QChar> full = {u'S', u'I', u'U', u'D', u'R'};
    // Only S alone gives read-only. All five of S, I, U, D and R give full rights, extra letters
    // allowed. Anything else, empty included, gives guest: "S  I" is guest, "RDUIS" is full.
    if (letters == QSet<QChar>{u'S'})
        return urReadOnly;
    if (letters.contains(full))
        return urFull;
    return urGuest;
}

QStringList TArchiveCore::DatabaseSections() const {
    QStringList sections;
    const TNode& root = m_settings->Root();
    for (int i = 0; i < root.ChildCount(); ++i) {
        const QString name = root.Child(i)->Name();
        // Sections whose names start with "DB" (case-sensitive) and have at least one more
        // character; "DB" alone is skipped.
        if (name.size() > 2 && name.startsWith(QStringLiteral("DB")))
            sections << name;
    }
    return sections;
}

// ------------------------------------------------------------ document store

QString TArchiveCore::GetDocumentRoot() const {
    // Share and folder, each followed by a separator, so names can be appended directly.
    return StoreShare() + docstore::Separator() + StoreFolder() + docstore::Separator();
}

QString TArchiveCore::ProjectFolderPrefix(const QString& pkind, const QString& pkey) {
    return docstore::ProjectFolderPrefix(pkind, pkey);
}

QString TArchiveCore::FindDraftFolder(int bkey, const QString& pkey, int invnum, const QString& pkind,
                                      QString* errorText) const {
    using namespace docstore;
    const QString q(u'"');
    auto fail = [&](const QString& text) {
        if (errorText)
            *errorText = text;
        return QString();
    };
    if (errorText)
        errorText->clear();

    QString r = GetDocumentRoot();
    const QString b = Pad3(bkey);
    QString entry;
    if (!FindEntryByKey(r, b, &entry))
        return fail(QStringLiteral("Путь ") + q + r + b + u'*' + q + QStringLiteral(" не найден."));

    r += entry + Separator();
    // With no key the stage alone names the project; with no stage the key is followed by a bare
    // "-", as in "A-".
    const QString k = pkey.isEmpty() ? pkind : pkey + u'-' + pkind;
    // An empty key would take whatever project folder comes first.
    if (k.isEmpty() || (!FindEntryByPrefix(r, k + u'_', &entry) && !FindEntryByKey(r, k, &entry)))
        return fail(QStringLiteral("Путь ") + q + r + k + u'*' + q + QStringLiteral(" не найден."));

    r += entry + Separator() + DraftsFolder() + Separator();
    const QString inv = Pad3(invnum);
    // The wildcard only narrows the listing; HoldsKeyAfter then decides whether the padded number
    // follows an underscore in the entry's name.
    const QString mask = QStringLiteral("*_") + inv + u'*';
    if (!FindFirstMatch(r, mask, &entry, EntryKinds::Any,
                        [&](const QString& name) { return HoldsKeyAfter(name, QStringLiteral("_"), inv); }))
        return fail(QStringLiteral("Путь ") + q + r + mask + q + QStringLiteral(" не найден"));
    // The drafts folder is returned with a trailing separator so a sheet's file name can be
    // appended.
    return r + entry + Separator();
}

QString TArchiveCore::GetProtocolsPath(const QString& buildPrefix) const {
    const QString root = GetDocumentRoot();
    QString entry;
    // Without the build folder the root itself is returned, not an empty string.
    if (!docstore::FindEntryByKey(root, buildPrefix, &entry))
        return root;
    return root + entry + docstore::Separator() + ProtocolsFolder() + docstore::Separator();
}

bool TArchiveCore::OpenProtocolDocument(const QString& relativeName) const {
    const QString root = GetDocumentRoot();
    if (!docstore::IsSearchableFolder(root)) {
        docstore::ShowMessage(QStringLiteral("Путь \"") + root + QStringLiteral("\" не найден."));
        return false;
    }
    // The stored name was written with the other system's separator as often
    // as not; it begins with a separator of its own.
    QString name = relativeName;
    // Backslashes become slashes first and then native separators, so a name stored with either
    // separator resolves on this system.
    name.replace(u'\\', u'/');
    name = QDir::toNativeSeparators(name);
    // A missing leading separator is added, so "a\b.pdf" becomes "/a/b.pdf" on a slash system
    // before it joins the protocols folder.
    if (!name.startsWith(QDir::separator()))
        name.prepend(QDir::separator());
    // The path is handed over without checking that the file exists, and the method still returns
    // true.
    platform::interaction().openPath(root + ProtocolsFolder() + name);
    return true;
}
