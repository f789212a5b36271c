/*
 * Keeps the document archive's folder tree under the document root in line with the database. It
 * makes the folder a document belongs in, checks that a note's folder holds documents, shortens
 * and renames folders, reports missing and repeated inventory numbers, corrects estimate numbers,
 * and moves a document with its files to another build or project. Folders are located with the
 * same lookups the rest of the program uses: build folder by padded key, project folder by prefix
 * or key, note and drawing folders by number. A folder made here is therefore one those lookups
 * find again. Every folder creation and rename goes through FileOps(), which returns the
 * replacement set by SetFileOps or else the built-in POSIX operations. A transfer plans every move
 * first, then renames, then updates the record, and moves items back when a later step fails.
 */
#include "app/FolderMaintenance.h"

#include "app/ArchiveApplication.h"
#include "app/ArchiveCore.h"
#include "app/DocumentStore.h"
#include "data/DataMod.h"
#include "db/Errors.h"
#include "db/Query.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QMap>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>

using namespace docstore;
using platform::db::Query;

namespace folders {

namespace {

const QChar kQuote(u'"');

// Built once on the first call and returned by reference. It is shown when the target folder, or a
// folder the lookups would take for it, is already there.
const QString& folderExists() {
    static const QString text = QStringLiteral("Папка уже существует!");
    return text;
}
// Shown when a build, project or target folder cannot be made, and during a transfer also when an
// item name is not a single entry.
const QString& cannotCreate() {
    static const QString text = QStringLiteral("Не удалось создать папку!");
    return text;
}

// The built-in operations, used whenever no replacement is set.
TStoreFileOps g_realOps;
// The replacement set by SetFileOps; null means the built-in operations are used. It is a plain
// pointer that nothing here deletes, so the object must outlive its use.
TStoreFileOps* g_ops = nullptr;

// Turns an errno value into the C library's message, decoded from the local 8-bit encoding so that
// non-ASCII messages read correctly.
QString systemError(int code) {
    return QString::fromLocal8Bit(std::strerror(code));
}

// Shows an information box with no parent window, titled with the application's display name.
void inform(const QString& text) {
    platform::interaction().message(nullptr, QGuiApplication::applicationDisplayName(), text,
                                    platform::MessageIcon::Information);
}

// Used in report and error lines so that a path with blanks reads as one unit.
QString quoted(const QString& text) {
    return kQuote + text + kQuote;
}

// A path joined of a folder and one more part; an empty part adds nothing.
QString join(const QString& folder, const QString& part) {
    if (part.isEmpty())
        return folder;
    return WithSeparator(folder) + part;
}

// A path without the separator at its end.
QString bare(const QString& path) {
    // Stops at one character, so a path that is only a separator keeps it. For example, "/srv/a//"
    // becomes "/srv/a". ensureFolder hands the result to mkdir.
    QString result = path;
    while (result.size() > 1 && result.endsWith(QDir::separator()))
        result.chop(1);
    return result;
}

// Names end neither in a blank nor in a dot: the shares refuse them.
QString tidyTail(const QString& name) {
    // Counts back from the end over blanks and dots. "Plan v2. " gives "Plan v2", and a name made
    // only of blanks and dots gives an empty string, which isOneEntry later rejects.
    qsizetype end = name.size();
    while (end > 0 && (name.at(end - 1) == u' ' || name.at(end - 1) == u'.'))
        --end;
    return name.left(end);
}

// Whether a name may be one entry of a folder: not empty, no separator, not
// one of the names that lead out of the folder.
bool isOneEntry(const QString& name) {
    // Only the exact names "." and ".." are refused, so "..." passes. Both slash kinds are refused
    // whatever the platform separator is.
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/') &&
           !name.contains(u'\\') && !name.contains(QDir::separator());
}

// A text column as the program compares it.
QString text(const Query& q, const char* column) {
    // Trailing blanks are cut so that values compare equal however the column pads them.
    return TrimTrailingBlanks(q.fieldByName(QLatin1String(column))->asString());
}

// The column's integer is narrowed to int.
int integer(const Query& q, const char* column) {
    return int(q.fieldByName(QLatin1String(column))->asInteger());
}

bool isNull(const Query& q, const char* column) {
    return q.fieldByName(QLatin1String(column))->isNull();
}

// Opens a query of one row by its key (:ID); false when there is none.
bool openRow(Query& q, const QString& sql, int id) {
    // The SQL must contain the :ID parameter. On true the query stands on its first row, which
    // callers read with the column helpers above.
    q.setSql(sql);
    q.paramByName(QStringLiteral("ID")).setAsInteger(id);
    q.open();
    return !q.isEmpty();
}

// --------------------------------------------------------- places in store

struct TBuild {
    // found stays false when no row was read; the other fields then keep their defaults.
    bool found = false;
    int buildId = 0;
    int bkey = 0;
    QString bname;
};

// build is filled by the same query as the project; build.found is false when the project's
// BUILDID is null.
struct TProject {
    bool found = false;
    int projId = 0;
    TBuild build;
    QString pkey, pkind, pname;
};

// Reads one row by BUILDID. An id with no row, such as 0, gives found == false.
TBuild readBuild(TDM& dm, int buildId) {
    TBuild b;
    Query q(dm.Base());
    if (openRow(q, QStringLiteral("SELECT BUILDID, BKEY, BNAME FROM BUILDS WHERE BUILDID = :ID"), buildId)) {
        b.found = true;
        b.buildId = buildId;
        b.bkey = integer(q, "BKEY");
        b.bname = text(q, "BNAME");
    }
    return b;
}

// The LEFT JOIN keeps a project whose build is missing: the project is still found, and only
// build.found reflects whether P.BUILDID is null.
TProject readProject(TDM& dm, int projId) {
    TProject p;
    Query q(dm.Base());
    if (openRow(q,
                QStringLiteral("SELECT P.PROJID, P.BUILDID, P.PKEY, P.PKIND, P.PNAME, B.BKEY, B.BNAME "
                               "FROM PROJECTS P LEFT JOIN BUILDS B ON B.BUILDID = P.BUILDID "
                               "WHERE P.PROJID = :ID"),
                projId)) {
        p.found = true;
        p.projId = projId;
        p.pkey = text(q, "PKEY");
        p.pkind = text(q, "PKIND");
        p.pname = text(q, "PNAME");
        p.build.found = !isNull(q, "BUILDID");
        p.build.buildId = integer(q, "BUILDID");
        p.build.bkey = integer(q, "BKEY");
        p.build.bname = text(q, "BNAME");
    }
    return p;
}

// Asked anew on each call, so every path built here uses the core's current document root.
QString root() {
    return TArchiveCore::Instance().GetDocumentRoot();
}

// The build folder as the lookups find it (the first entry of the root
// named by Pad3 of the key), or empty.
QString findBuildFolder(int bkey) {
    // The entry found is appended to root() directly, with no separator added in between.
    QString entry;
    if (!FindEntryByKey(root(), Pad3(bkey), &entry))
        return QString();
    return root() + entry;
}

// The name starts with Pad3 of the key, the part findBuildFolder searches by. tidyTail runs last,
// so a cleaned name ending in "Store." yields a folder name ending in "Store".
QString buildFolderName(int bkey, const QString& bname) {
    return tidyTail(Pad3(bkey) + u'_' + CleanFileName(bname));
}

// The key of a project's folder: PKEY-PKIND, or the one given alone.
QString projectKey(const QString& pkey, const QString& pkind) {
    // For example, pkey "12" and pkind "P" give "12-P", and pkey "12" alone gives "12". When both
    // are empty the key is empty, which callers treat as no project folder.
    if (pkey.isEmpty())
        return pkind;
    if (pkind.isEmpty())
        return pkey;
    return pkey + u'-' + pkind;
}

// A new project folder's name: ProjectFolderPrefix and the cleaned PNAME,
// at most 50 characters.
QString projectFolderName(const QString& pkey, const QString& pkind, const QString& pname) {
    // The cut to MaxFolderName comes before tidyTail, so a blank or dot left at the cut is also
    // removed. The name can therefore end up shorter than the limit.
    return tidyTail(QString(ProjectFolderPrefix(pkind, pkey) + CleanFileName(pname)).left(MaxFolderName));
}

// The project folder in the build folder as the lookups find it: the name
// beginning with ProjectFolderPrefix, failing that with the key alone.
QString findProjectFolder(const QString& buildFolder, const QString& pkey, const QString& pkind) {
    // With an empty key or an empty build folder there is nothing to search, so an empty path is
    // returned.
    const QString k = projectKey(pkey, pkind);
    if (k.isEmpty() || buildFolder.isEmpty())
        return QString();
    QString entry;
    // The prefix search runs first, so a folder with the full prefixed name wins over a bare key
    // folder when both exist.
    if (FindEntryByPrefix(buildFolder, ProjectFolderPrefix(pkind, pkey), &entry) ||
        FindEntryByKey(buildFolder, k, &entry))
        return join(buildFolder, entry);
    return QString();
}

// A note's folder in the notes folder, as the note lookups find it: by the
// number as written ("_" after it first), then padded to three digits.
QString findNoteEntry(const QString& notesFolder, int invnum) {
    // Returns only the entry name, not a path. For invnum 12 it tries an entry beginning "12_",
    // then an entry keyed "12", then one keyed by Pad3(12).
    const QString plain = QString::number(invnum);
    QString entry;
    if (FindEntryByPrefix(notesFolder, plain + u'_', &entry) || FindEntryByKey(notesFolder, plain, &entry) ||
        FindEntryByKey(notesFolder, Pad3(invnum), &entry))
        return entry;
    return QString();
}

// A drawing set's folder in the drawings folder: a name holding "_" and
// Pad3 of the number, as FindDraftFolder looks for it.
QString findDraftEntry(const QString& draftsFolder, int invnum) {
    const QString inv = Pad3(invnum);
    QString entry;
    // The wildcard narrows the listing. The predicate then keeps only names in which HoldsKeyAfter
    // finds Pad3 of the number after an underscore.
    if (FindFirstMatch(draftsFolder, QStringLiteral("*_") + inv + u'*', &entry, EntryKinds::Any,
                       [&](const QString& name) { return HoldsKeyAfter(name, QStringLiteral("_"), inv); }))
        return entry;
    return QString();
}

QString positionFolderName(const QString& naznach, const QString& posit, int invnum) {
    // For example, NAZNACH "AB", a POSIT that converts to "1_2" and invnum 5 give "AB_1_2_5". The
    // number is not padded here, unlike in drawing names.
    return naznach + u'_' + SlashesToUnderscores(posit) + u'_' + QString::number(invnum);
}

QString draftFolderName(const TProject& p, const QString& nomenclatura, const QString& marka, int invnum) {
    // The build key is written unpadded, while the number is Pad3 after the last underscore; that
    // is the part findDraftEntry later looks for.
    return CleanFileName(p.pkind) + QString::number(p.build.bkey) + u'_' + CleanFileName(p.pkey) + u'-' +
           CleanFileName(nomenclatura) + u'-' + CleanFileName(marka) + u'_' + Pad3(invnum);
}

// Makes the folder unless it exists.
bool ensureFolder(const QString& path, QString* error = nullptr) {
    // An existing folder counts as success and is left untouched. The built-in operations make
    // only the last level, so callers make parents first. The reason is written to error only on
    // failure.
    if (FolderExists(path))
        return true;
    QString reason;
    // bare() drops a trailing separator before the path reaches mkdir.
    if (FileOps().MakeFolder(bare(path), &reason))
        return true;
    if (error)
        *error = reason;
    return false;
}

// The build folder, made (Pad3(K) + "_" + the cleaned name) when there is none.
bool ensureBuildFolder(int bkey, const QString& bname, QString* path) {
    // The lookup runs first, so an existing folder for the key is reused even when its name
    // differs from the one that would be made.
    QString found = findBuildFolder(bkey);
    if (found.isEmpty()) {
        found = root() + buildFolderName(bkey, bname);
        if (!ensureFolder(found))
            return false;
    }
    *path = found;
    return true;
}

// The project folder (the build folder when the project has neither key nor
// stage), made when there is none.
bool ensureProjectFolder(const QString& buildFolder, const TProject& p, QString* path) {
    const QString k = projectKey(p.pkey, p.pkind);
    // With neither key nor stage, the documents live directly in the build folder.
    if (k.isEmpty()) {
        *path = buildFolder;
        return true;
    }
    // A key holding a separator, or naming "." or "..", is not an entry of the build folder, so
    // the call fails instead of looking it up.
    if (!isOneEntry(k))
        return false;
    QString found = findProjectFolder(buildFolder, p.pkey, p.pkind);
    if (found.isEmpty()) {
        const QString name = projectFolderName(p.pkey, p.pkind, p.pname);
        // A cleaned name that comes out empty or invalid also fails the call before anything is
        // made.
        if (!isOneEntry(name))
            return false;
        found = join(buildFolder, name);
        if (!ensureFolder(found))
            return false;
    }
    *path = found;
    return true;
}

} // namespace

// --------------------------------------------------------------- file ops

TStoreFileOps::~TStoreFileOps() = default;

bool TStoreFileOps::MakeFolder(const QString& path, QString* error) {
    // Mode 0777 is reduced by the process umask. Only one level is made, so a missing parent makes
    // mkdir fail with ENOENT.
    if (::mkdir(QFile::encodeName(path).constData(), 0777) == 0)
        return true;
    if (error)
        *error = systemError(errno);
    return false;
}

bool TStoreFileOps::Rename(const QString& from, const QString& to, QString* error) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef RENAME_NOREPLACE
    // RENAME_NOREPLACE makes the kernel refuse an existing target as part of the rename itself.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL or ENOSYS mean the flag or the call is not supported here, so the check-then-rename
    // path below runs. Any other error is final.
    if (errno != EINVAL && errno != ENOSYS) {
        if (error)
            *error = systemError(errno);
        return false;
    }
#endif
    // A file system without a rename that refuses to replace: look first.
    struct stat st;
    // lstat is used so that a symbolic link at the target counts as existing even when it points
    // nowhere. An existing target is reported with the EEXIST message.
    if (::lstat(target.constData(), &st) == 0) {
        if (error)
            *error = systemError(EEXIST);
        return false;
    }
    if (std::rename(source.constData(), target.constData()) == 0)
        return true;
    if (error)
        *error = systemError(errno);
    return false;
}

// Callers get the replacement when one is set, and the built-in operations otherwise.
TStoreFileOps& FileOps() {
    return g_ops ? *g_ops : g_realOps;
}

// The pointer is stored as given and not owned; passing nullptr restores the built-in operations.
void SetFileOps(TStoreFileOps* ops) {
    g_ops = ops;
}

// ------------------------------------------------------------- name rules

QString ShortenedName(const QString& name) {
    // A name within the limit comes back unchanged.
    if (name.size() <= MaxFolderName)
        return name;
    const QString cut = name.left(MaxFolderName);
    // For example, a 70-character name whose last blank among its first MaxFolderName characters
    // sits at index 43 becomes its first 43 characters, tidied. With no blank there, the empty
    // result tells callers to refuse the rename.
    const qsizetype blank = cut.lastIndexOf(u' ');
    if (blank < 0)
        return QString();
    return tidyTail(cut.left(blank));
}

bool NameTaken(const QString& folder, const QString& name) {
    // A missing folder holds nothing, so no name in it is taken.
    if (!FolderExists(folder))
        return false;
    // The exact path is checked first. The listing then catches names that differ only in case, so
    // "Plans" is taken when "PLANS" exists; hidden and system entries are included.
    if (QFileInfo::exists(join(folder, name)))
        return true;
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QString& entry : entries)
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ----------------------------------------------------------- create folder

namespace {

// The target of "Создать папку на сервере" below the project or build folder.
struct TCreatePlan {
    // found is false when the record is missing, when its project is missing, or when a note,
    // drawing or position lacks INVNUM. CreateServerFolder then asks the user to select a
    // document.
    bool found = false;
    bool projectLevel = false; // the target lies in the project folder
    // bkey and bname choose the build folder; for project-level plans they come from the project's
    // build.
    int bkey = 0;
    QString bname;
    TProject project;
    QStringList parts; // folders below F or B, the last one the target
    std::function<bool(const QString&, const QString&)> exists; // whether the target (in its parent) exists
};

// Reads the record of the given kind and fills in the plan; an unknown id leaves found false.
// today matters only for letters, whose target folder is named from the date.
TCreatePlan planFolder(TDM& dm, TDocKind kind, int id, const QDate& today) {
    TArchiveCore& core = TArchiveCore::Instance();
    TCreatePlan plan;
    Query q(dm.Base());
    // Marks the plan as project-level and takes found and the build from the project, so a record
    // whose project is missing ends up not found.
    auto inProject = [&](int projId) {
        plan.project = readProject(dm, projId);
        plan.found = plan.project.found;
        plan.projectLevel = true;
        plan.bkey = plan.project.build.bkey;
        plan.bname = plan.project.build.bname;
    };
    // The default existence test: the target name, compared without regard to case, within its
    // parent.
    auto byName = [](const QString& parent, const QString& name) {
        return NameTaken(parent, name);
    };
    switch (kind) {
    case TDocKind::Project:
        inProject(id);
        break;
    case TDocKind::Note:
        if (openRow(q, QStringLiteral("SELECT PROJID, INVNUM FROM NOTES WHERE NOTEID = :ID"), id)) {
            inProject(integer(q, "PROJID"));
            // A null number clears found after inProject set it; the parts are still filled but go
            // unused.
            if (isNull(q, "INVNUM"))
                plan.found = false;
            const int inv = integer(q, "INVNUM");
            plan.parts = {core.NotesFolder(), QString::number(inv)};
            // A note's folder may be named "12_..." rather than "12", so existence is judged by
            // the note lookup and not by the planned name.
            plan.exists = [inv](const QString& parent, const QString&) {
                return FolderExists(parent) && !findNoteEntry(parent, inv).isEmpty();
            };
        }
        break;
    case TDocKind::Smeta:
        if (openRow(q, QStringLiteral("SELECT PROJID FROM SMETS2 WHERE SMETID = :ID"), id)) {
            inProject(integer(q, "PROJID"));
            plan.parts = {core.SmetsFolder()};
        }
        break;
    case TDocKind::Draft:
        if (openRow(
                q,
                QStringLiteral("SELECT PROJID, INVNUM, NOMENCLATURA, MARKA FROM DRAFTS WHERE DRAFTID = :ID"),
                id)) {
            inProject(integer(q, "PROJID"));
            if (isNull(q, "INVNUM"))
                plan.found = false;
            const int inv = integer(q, "INVNUM");
            plan.parts = {core.DraftsFolder(),
                          draftFolderName(plan.project, text(q, "NOMENCLATURA"), text(q, "MARKA"), inv)};
            // A drawing set's existing folder may carry other text around its number, so the
            // drawing lookup decides existence.
            plan.exists = [inv](const QString& parent, const QString&) {
                return FolderExists(parent) && !findDraftEntry(parent, inv).isEmpty();
            };
        }
        break;
    case TDocKind::Position:
        if (openRow(q,
                    QStringLiteral("SELECT PROJID, INVNUM, NAZNACH, POSIT FROM D2POSIT WHERE POSITID = :ID"),
                    id)) {
            inProject(integer(q, "PROJID"));
            if (isNull(q, "INVNUM"))
                plan.found = false;
            plan.parts = {core.PositionsFolder(),
                          positionFolderName(text(q, "NAZNACH"), text(q, "POSIT"), integer(q, "INVNUM"))};
        }
        break;
    case TDocKind::LetterOut:
        if (openRow(q,
                    QStringLiteral("SELECT L.SHIFRNOM, B.BNAME FROM LETTERISH L "
                                   "LEFT JOIN BUILDS B ON B.BUILDID = L.BUILDID WHERE L.LETID = :ID"),
                    id)) {
            plan.found = true;
            // The build key of an outgoing letter comes from SHIFRNOM, not from the joined BUILDS
            // row, which supplies only the name.
            plan.bkey = integer(q, "SHIFRNOM");
            plan.bname = text(q, "BNAME");
            plan.parts = {core.OutLettersFolder(), DocumentsFolderName(today)};
        }
        break;
    case TDocKind::LetterIn:
        if (openRow(q,
                    QStringLiteral("SELECT L.SHIFRNOM_VH, B.BNAME FROM LETTERVH L "
                                   "LEFT JOIN BUILDS B ON B.BUILDID = L.BUILDID WHERE L.LETVHID = :ID"),
                    id)) {
            plan.found = true;
            plan.bkey = integer(q, "SHIFRNOM_VH");
            plan.bname = text(q, "BNAME");
            plan.parts = {core.InLettersFolder(), DocumentsFolderName(today)};
        }
        break;
    case TDocKind::Protocol:
        if (openRow(q,
                    QStringLiteral(
                        "SELECT B.BKEY, B.BNAME FROM PROTOCOLS R LEFT JOIN BUILDS B ON B.BUILDID = R.OBJECT "
                        "WHERE R.ID = :ID"),
                    id)) {
            plan.found = true;
            plan.bkey = integer(q, "BKEY");
            plan.bname = text(q, "BNAME");
            plan.parts = {core.ProtocolsFolder()};
        }
        break;
    }
    // A folder name that the core returns empty adds no level. For a project, parts is already
    // empty.
    plan.parts.removeAll(QString());
    // Kinds without their own test fall back to the by-name test.
    if (!plan.exists)
        plan.exists = byName;
    return plan;
}

} // namespace

// Works in this order: plan, document root and build folder, project folder, part checks, target.
// Each failure shows a message and stops, and only a created target ends with the success message.
void CreateServerFolder(TDM& dm, TDocKind kind, int id, const QDate& today) {
    const TCreatePlan plan = planFolder(dm, kind, id, today);
    if (!plan.found) {
        ShowMessage(QStringLiteral("Выберите документ!"));
        return;
    }
    // Build and project folders, made on the way when missing.
    QString buildFolder;
    // The document root must already exist; the build folder is found, or made below the root.
    if (!FolderExists(root()) || !ensureBuildFolder(plan.bkey, plan.bname, &buildFolder)) {
        ShowMessage(cannotCreate());
        return;
    }
    QString folder = buildFolder;
    // Only project-level plans go down into the project folder; letters and protocols stay in the
    // build folder.
    if (plan.projectLevel && !ensureProjectFolder(buildFolder, plan.project, &folder)) {
        ShowMessage(cannotCreate());
        return;
    }
    // The folder chosen above must exist before anything is made inside it.
    if (!FolderExists(folder)) {
        ShowMessage(cannotCreate());
        return;
    }
    if (plan.parts.isEmpty()) // a project: its folder is all there is
        return;

    // Every part is checked before any folder is made, so one bad name leaves the disk unchanged.
    for (const QString& part : plan.parts) {
        if (!isOneEntry(part)) {
            ShowMessage(QStringLiteral("не удалось создать папку!"));
            return;
        }
    }
    // The parent is the chosen folder joined with every part but the last. Note parts
    // {NotesFolder, "12"} give the parent folder/NotesFolder and the name "12".
    QString parent = folder;
    for (int i = 0; i + 1 < plan.parts.size(); ++i)
        parent = join(parent, plan.parts.at(i));
    const QString name = plan.parts.last();
    // Existence is tested before the parent is made, so a target that is already there is reported
    // with no change on disk.
    if (plan.exists(parent, name)) {
        ShowMessage(folderExists());
        return;
    }
    // The parent is made first because the built-in operations make one level at a time.
    if (!ensureFolder(parent) || !ensureFolder(join(parent, name))) {
        ShowMessage(QStringLiteral("не удалось создать папку!"));
        return;
    }
    inform(QStringLiteral("Папка успешно создана!"));
}

// ---------------------------------------------------------- presence check

TPresence CheckNoteDocuments(TDM& dm, int noteId) {
    // Follows the note's project to its build folder, project folder, notes folder and finally the
    // note's own folder. Each missing link shows the path that was not found, clears W_FILE and
    // returns the matching result.
    TArchiveCore& core = TArchiveCore::Instance();
    int projId = 0;
    int invnum = 0;
    {
        Query q(dm.Base());
        // A missing note returns NoNoteFolder without touching W_FILE.
        if (!openRow(q, QStringLiteral("SELECT PROJID, INVNUM FROM NOTES WHERE NOTEID = :ID"), noteId)) {
            ShowMessage(QStringLiteral("Выберите документ!"));
            return TPresence::NoNoteFolder;
        }
        projId = integer(q, "PROJID");
        invnum = integer(q, "INVNUM");
    }
    const TProject p = readProject(dm, projId);
    // Writes "+" to W_FILE when documents were found and an empty string otherwise. Each outcome
    // after the note lookup writes it once.
    auto mark = [&](bool found) {
        dm.Base()->execute(QStringLiteral("UPDATE NOTES SET W_FILE = ? WHERE NOTEID = ?"),
                           {found ? QStringLiteral("+") : QString(), noteId});
    };
    auto missing = [&](const QString& message, TPresence result) {
        ShowMessage(message);
        mark(false);
        return result;
    };

    const QString buildFolder = findBuildFolder(p.build.bkey);
    if (buildFolder.isEmpty())
        return missing(QStringLiteral("Директории не существует"), TPresence::NoBuildFolder);
    const QString projectFolder = findProjectFolder(buildFolder, p.pkey, p.pkind);
    if (projectFolder.isEmpty())
        return missing(QStringLiteral("Директория ") +
                           quoted(WithSeparator(buildFolder) + projectKey(p.pkey, p.pkind) + u'*') +
                           QStringLiteral(" не найдена"),
                       TPresence::NoProjectFolder);
    const QString notesFolder = join(projectFolder, core.NotesFolder());
    const QString inv = QString::number(invnum);
    const QString entry = findNoteEntry(notesFolder, invnum);
    // The entry must be a folder; a file matching the number does not count.
    if (entry.isEmpty() || !FolderExists(join(notesFolder, entry)))
        return missing(QStringLiteral("Директория ") + quoted(WithSeparator(notesFolder) + inv + u'*') +
                           QStringLiteral(" не найдена"),
                       TPresence::NoNoteFolder);

    // The note's own scan ("…_INVNUM.pdf") is no document of the folder.
    const QString scan = u'_' + inv + QStringLiteral(".pdf");
    // Entries containing the scan suffix are skipped without regard to case. For invnum 12,
    // "note_12.PDF" is ignored, while any other file or subfolder counts as a document.
    const QStringList entries =
        QDir(join(notesFolder, entry))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    const bool found = std::any_of(entries.begin(), entries.end(), [&](const QString& name) {
        return !name.contains(scan, Qt::CaseInsensitive);
    });
    if (found) {
        inform(QStringLiteral("Папка с документами найдена!"));
        mark(true);
        return TPresence::DocumentsFound;
    }
    inform(QStringLiteral("В папке нет документов!"));
    mark(false);
    return TPresence::NoDocuments;
}

// ------------------------------------------------------------------ renames

namespace {

QString renamedLine(const QString& from, const QString& to) {
    return QStringLiteral("Папка ") + quoted(from) + QStringLiteral(" переименована в ") + quoted(to);
}

QString refusedLine(const QString& from, const QString& reason) {
    return QStringLiteral("Папка ") + quoted(from) + QStringLiteral(" не переименована: ") + reason;
}

// Renames `name` in `folder` to `newName` unless that name is taken; the
// report line either way.
QString renameEntry(const QString& folder, const QString& name, const QString& newName) {
    // Both paths are built in the same folder, so only the last component changes.
    const QString from = join(folder, name);
    const QString to = join(folder, newName);
    // NameTaken runs first so that a target differing only in case is refused as well; the reason
    // then names the taken path.
    if (NameTaken(folder, newName))
        return refusedLine(from, QStringLiteral("папка ") + quoted(to) + QStringLiteral(" уже существует"));
    QString error;
    if (!FileOps().Rename(from, to, &error))
        return refusedLine(from, error);
    return renamedLine(from, to);
}

} // namespace

// Scans build keys 1 through 900 and, in each build folder found, every entry longer than
// MaxFolderName, files included, in name order. Each such entry yields one report line, and keys
// outside that range are never looked at.
QStringList ShortenFolderNames() {
    QStringList report;
    for (int key = 1; key <= 900; ++key) {
        const QString buildFolder = findBuildFolder(key);
        if (buildFolder.isEmpty())
            continue;
        const QStringList entries =
            QDir(buildFolder)
                .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
        for (const QString& name : entries) {
            if (name.size() <= MaxFolderName)
                continue;
            const QString shortened = ShortenedName(name);
            // With no blank in the first MaxFolderName characters, the entry is reported and left
            // as it is.
            if (shortened.isEmpty()) {
                report << refusedLine(join(buildFolder, name),
                                      QStringLiteral("в первых 50 символах имени нет пробела"));
                continue;
            }
            report << renameEntry(buildFolder, name, shortened);
        }
    }
    return report;
}

// Renames project folders named by the bare key to the name projectFolderName gives, with one
// report line per attempt. All rows are read, and the query released, before any rename.
QStringList RenameProjectFolders(TDM& dm) {
    struct Row {
        int bkey;
        QString pkey, pkind, pname;
    };
    QList<Row> rows;
    {
        Query q(dm.Base());
        q.setSql(QStringLiteral("SELECT B.BKEY, P.PKEY, P.PKIND, P.PNAME FROM BUILDS B "
                                "JOIN PROJECTS P ON B.BUILDID = P.BUILDID ORDER BY B.BKEY, P.PROJID"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            rows.append({integer(q, "BKEY"), text(q, "PKEY"), text(q, "PKIND"), text(q, "PNAME")});
    }
    QStringList report;
    for (const Row& row : rows) {
        // A project without PKEY is skipped even when it has a stage.
        if (row.pkey.isEmpty())
            continue;
        const QString buildFolder = findBuildFolder(row.bkey);
        if (buildFolder.isEmpty())
            continue;
        const QString old = projectKey(row.pkey, row.pkind);
        // Only a folder named exactly by the key is renamed; a folder that already carries a
        // longer name is left alone.
        if (!isOneEntry(old) || !FolderExists(join(buildFolder, old)))
            continue;
        const QString name = projectFolderName(row.pkey, row.pkind, row.pname);
        // Nothing is done when the new name equals the key.
        if (name == old)
            continue;
        // An invalid new name is reported rather than skipped silently.
        if (!isOneEntry(name)) {
            report << refusedLine(join(buildFolder, old), QStringLiteral("недопустимое имя ") + quoted(name));
            continue;
        }
        report << renameEntry(buildFolder, old, name);
    }
    return report;
}

// ------------------------------------------------------------ check report

bool WriteCheckReport(TDM& dm, const std::function<bool(const QString&)>& add, const QDateTime& now) {
    // One entry per table: the table and its id column, the sort column, the opening line, the
    // prefix for a missing number, the text between a number and its ids, and the closing line.
    struct Kind {
        const char* table;
        const char* id;
        const char* order;
        const char* before;
        const char* missing;
        const char* middle;
        const char* after;
    };
    // Four tables are checked in this order. SMETS2 is sorted by SNOMER and the others by INVNUM.
    static const Kind kinds[] = {
        {"NOTES", "NOTEID", "INVNUM", "Проверка пояснительных записок",
         "Не указан инвентарный номер у записки ", " у записок ", "Проверка пояснительных записок завершена"},
        {"SMETS2", "SMETID", "SNOMER", "Проверка смет", "Не указан инвентарный номер у сметы ", " у смет ",
         "Проверка смет завершена"},
        {"DRAFTS", "DRAFTID", "INVNUM", "Проверка чертежей", "Не указан инвентарный номер у чертежа ",
         " у чертежей ", "Проверка чертежей завершена"},
        {"D2POSIT", "POSITID", "INVNUM", "Проверка чертежей Н.О.",
         "Не указан инвентарный номер у чертежа Н.О. ", " у чертежей Н.О. ",
         "Проверка чертежей Н.О. завершена"},
    };
    // Writes a section line followed by an empty line. add returning false stops the whole report,
    // and WriteCheckReport then returns false.
    auto header = [&](const QString& line) {
        return add(line) && add(QString());
    };

    if (!header(QStringLiteral("Отчет о проверке БД Архива от ") +
                now.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"))))
        return false;
    for (const Kind& kind : kinds) {
        const QString table = QLatin1String(kind.table);
        const QString id = QLatin1String(kind.id);
        if (!header(QString::fromUtf8(kind.before)))
            return false;
        // The ids of every number more than one row has, from one query.
        QHash<qint64, QString> shared;
        {
            Query q(dm.Base());
            // %1 is the table and %2 its id column, both taken from kinds. Only numbers held by
            // more than one row are read.
            q.setSql(QStringLiteral("SELECT INVNUM, %2 FROM %1 WHERE INVNUM IN "
                                    "(SELECT INVNUM FROM %1 WHERE INVNUM IS NOT NULL GROUP BY INVNUM "
                                    "HAVING COUNT(*) > 1) ORDER BY INVNUM, %2")
                         .arg(table, id));
            q.open();
            // For example, INVNUM 7 on rows 3 and 9 gives shared[7] == "3,9,", with the trailing
            // comma kept.
            for (q.first(); !q.eof(); q.next()) {
                QString& ids = shared[q.field(0)->asInteger()];
                ids += QString::number(q.field(1)->asInteger());
                ids += u',';
            }
        }
        const QString middle = QString::fromUtf8(kind.middle);
        const QString missing = QString::fromUtf8(kind.missing);
        Query q(dm.Base());
        // Every row is visited. A row with no number gets a missing line, and a row whose number
        // is in shared gets a line with the whole id list, so a number shared by two rows is
        // reported twice.
        q.setSql(QStringLiteral("SELECT %2, INVNUM FROM %1 ORDER BY %3, %2")
                     .arg(table, id, QLatin1String(kind.order)));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            if (q.field(1)->isNull()) {
                if (!add(missing + QString::number(q.field(0)->asInteger())))
                    return false;
                continue;
            }
            const qint64 number = q.field(1)->asInteger();
            const auto found = shared.constFind(number);
            if (found == shared.constEnd())
                continue;
            if (!add(QStringLiteral("Одинаковые инвентарные номера ") + QString::number(number) + middle +
                     *found))
                return false;
        }
        // The query is closed before the next table's queries open.
        q.close();
        if (!header(QString::fromUtf8(kind.after)))
            return false;
    }
    // The result of adding the final line is the function's result.
    return add(QStringLiteral("Проверка БД архива завершена"));
}

// -------------------------------------------------------- number correction

int CorrectSmetNumbers(TDM& dm) {
    // Collected first and updated afterwards, so no update runs while the reading query is open.
    // The count returned is the number of rows found with '+'; the results of the updates are not
    // checked.
    QList<QPair<int, QString>> changes;
    {
        Query q(dm.Base());
        q.setSql(QStringLiteral(
            "SELECT SMETID, ABCNOMER FROM SMETS2 WHERE ABCNOMER CONTAINING '+' ORDER BY SMETID"));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            QString value = q.fieldByName(QStringLiteral("ABCNOMER"))->asString();
            // For example, "12+A+" becomes "12 A " and then "12 A" after trimming.
            value.replace(u'+', u' ');
            changes.append({integer(q, "SMETID"), TrimTrailingBlanks(value)});
        }
    }
    for (const auto& change : changes)
        dm.Base()->execute(QStringLiteral("UPDATE SMETS2 SET ABCNOMER = ? WHERE SMETID = ?"),
                           {change.second, change.first});
    return int(changes.size());
}

// ----------------------------------------------------------------- transfer

bool KindHasFiles(TDocKind kind) {
    // Letters have no files. A value outside the listed kinds reaches the final return and is also
    // false.
    switch (kind) {
    case TDocKind::Project:
    case TDocKind::Note:
    case TDocKind::Smeta:
    case TDocKind::Draft:
    case TDocKind::Position:
    case TDocKind::Protocol:
        return true;
    case TDocKind::LetterOut:
    case TDocKind::LetterIn:
        return false;
    }
    return false;
}

namespace {

struct TMove {
    // Full paths of one rename; moveBack renames from to back to from.
    QString from, to;
};

// Where the document is now and what its move needs.
struct TCurrent {
    // found is false when no row was read. hasInvnum is false when the kind's query has no INVNUM
    // column or the value is null.
    bool found = false;
    int place = 0; // PROJID or BUILDID (OBJECT of a protocol)
    int invnum = 0;
    bool hasInvnum = false;
    QString a, b;      // NOMENCLATURA/MARKA, NAZNACH/POSIT, SNOMER/ABCNOMER
    QString directory; // a protocol's DIRECTORY
};

// Each kind's SQL aliases its columns to PLACE, A and B, so one reading path serves every kind.
// findField tells which optional columns this kind's query returned.
TCurrent readCurrent(TDM& dm, TDocKind kind, int id) {
    TCurrent c;
    Query q(dm.Base());
    QString sql;
    switch (kind) {
    case TDocKind::Project:
        sql = QStringLiteral("SELECT BUILDID AS PLACE FROM PROJECTS WHERE PROJID = :ID");
        break;
    case TDocKind::Note:
        sql = QStringLiteral("SELECT PROJID AS PLACE, INVNUM FROM NOTES WHERE NOTEID = :ID");
        break;
    case TDocKind::Smeta:
        sql = QStringLiteral("SELECT PROJID AS PLACE, INVNUM, SNOMER AS A, ABCNOMER AS B FROM SMETS2 "
                             "WHERE SMETID = :ID");
        break;
    case TDocKind::Draft:
        sql = QStringLiteral("SELECT PROJID AS PLACE, INVNUM FROM DRAFTS WHERE DRAFTID = :ID");
        break;
    case TDocKind::Position:
        sql = QStringLiteral("SELECT PROJID AS PLACE, INVNUM, NAZNACH AS A, POSIT AS B FROM D2POSIT "
                             "WHERE POSITID = :ID");
        break;
    case TDocKind::LetterOut:
        sql = QStringLiteral("SELECT BUILDID AS PLACE FROM LETTERISH WHERE LETID = :ID");
        break;
    case TDocKind::LetterIn:
        sql = QStringLiteral("SELECT BUILDID AS PLACE FROM LETTERVH WHERE LETVHID = :ID");
        break;
    case TDocKind::Protocol:
        sql = QStringLiteral("SELECT OBJECT AS PLACE, INVNUM, DIRECTORY FROM PROTOCOLS WHERE ID = :ID");
        break;
    }
    if (!openRow(q, sql, id))
        return c;
    c.found = true;
    c.place = integer(q, "PLACE");
    if (q.findField(QStringLiteral("INVNUM"))) {
        c.hasInvnum = !isNull(q, "INVNUM");
        c.invnum = integer(q, "INVNUM");
    }
    if (q.findField(QStringLiteral("A"))) {
        c.a = text(q, "A");
        c.b = text(q, "B");
    }
    if (q.findField(QStringLiteral("DIRECTORY")))
        c.directory = text(q, "DIRECTORY");
    return c;
}

// Puts the moved items back, last first. The items that could not be put
// back are named with where they are and where they belong.
void moveBack(const QList<TMove>& done) {
    // Undoes the moves in reverse order of completion. A failed rename back is listed and the
    // remaining ones are still tried; one error window names every item left behind.
    QStringList stuck;
    for (auto it = done.crbegin(); it != done.crend(); ++it) {
        QString error;
        if (!FileOps().Rename(it->to, it->from, &error))
            stuck << QStringLiteral("Сейчас: ") + it->to + QStringLiteral("\nДолжно быть: ") + it->from +
                         QStringLiteral("\nПричина: ") + error;
    }
    if (!stuck.isEmpty())
        ShowErrorWindow(QStringLiteral("Archive"),
                        QStringLiteral("Файлы документа не удалось вернуть на прежнее место!"),
                        stuck.join(QStringLiteral("\n\n")));
}

// The message that ends a transfer before anything moved.
TTransfer refuse(const QString& message) {
    // Shows the message and reports that nothing changed, on disk or in the database.
    ShowMessage(message);
    return TTransfer::Refused;
}

} // namespace

// Returns Refused before anything has changed, Unchanged when the document is already in the
// chosen place, Failed after undoing the file moves, and Moved on success. Files move only when
// withFiles is set and the kind has files.
TTransfer TransferDocument(TDM& dm, TDocKind kind, int id, int buildId, int projId, bool withFiles) {
    TArchiveCore& core = TArchiveCore::Instance();
    const TCurrent current = readCurrent(dm, kind, id);
    if (!current.found)
        return refuse(QStringLiteral("Выберите документ!"));

    // Notes, estimates, drawings and positions belong to a project; projects, letters and
    // protocols belong to a build.
    const bool byProject = kind == TDocKind::Note || kind == TDocKind::Smeta || kind == TDocKind::Draft ||
                           kind == TDocKind::Position;
    // The chosen place.
    TBuild targetBuild;
    TProject targetProject;
    if (byProject) {
        targetProject = readProject(dm, projId);
        // The project must exist and lie in the chosen build; projId 0 counts as no choice.
        if (projId == 0 || !targetProject.found || targetProject.build.buildId != buildId)
            return refuse(QStringLiteral("Выберите стройку и проект!"));
        // The same place means there is nothing to do, and no message is shown.
        if (current.place == projId)
            return TTransfer::Unchanged;
        targetBuild = targetProject.build;
    } else {
        targetBuild = readBuild(dm, buildId);
        if (!targetBuild.found)
            return refuse(QStringLiteral("Выберите стройку и проект!"));
        if (current.place == buildId)
            return TTransfer::Unchanged;
    }

    // The statement.
    QString sql;
    QVector<QVariant> params;
    switch (kind) {
    case TDocKind::Project:
        // A project also updates BKEY, so its params are set here; the other kinds get {place, id}
        // below.
        sql = QStringLiteral("UPDATE PROJECTS SET BUILDID = ?, BKEY = ? WHERE PROJID = ?");
        params = {buildId, targetBuild.bkey, id};
        break;
    case TDocKind::Note:
        sql = QStringLiteral("UPDATE NOTES SET PROJID = ? WHERE NOTEID = ?");
        break;
    case TDocKind::Smeta:
        sql = QStringLiteral("UPDATE SMETS2 SET PROJID = ? WHERE SMETID = ?");
        break;
    case TDocKind::Draft:
        sql = QStringLiteral("UPDATE DRAFTS SET PROJID = ? WHERE DRAFTID = ?");
        break;
    case TDocKind::Position:
        sql = QStringLiteral("UPDATE D2POSIT SET PROJID = ? WHERE POSITID = ?");
        break;
    case TDocKind::LetterOut:
        sql = QStringLiteral("UPDATE LETTERISH SET BUILDID = ? WHERE LETID = ?");
        break;
    case TDocKind::LetterIn:
        sql = QStringLiteral("UPDATE LETTERVH SET BUILDID = ? WHERE LETVHID = ?");
        break;
    case TDocKind::Protocol:
        sql = QStringLiteral("UPDATE PROTOCOLS SET OBJECT = ? WHERE ID = ?");
        break;
    }
    if (params.isEmpty())
        params = {byProject ? projId : buildId, id};

    // 1. The items to move and where they go. Nothing is made or moved yet.
    struct TItem {
        QString from;
        QString parent; // the target's folder below the target project or build folder
        QString name;   // the target's name
    };
    QList<TItem> items;
    const TProject moved = kind == TDocKind::Project ? readProject(dm, id) : TProject();
    bool underProject = false; // the items go below the chosen project's folder
    // A protocol with DIRECTORY set moves its record only.
    if (withFiles && KindHasFiles(kind) && !(kind == TDocKind::Protocol && !current.directory.isEmpty())) {
        if (!FolderExists(root()))
            return refuse(QStringLiteral("Путь ") + quoted(root()) + QStringLiteral(" не найден."));
        if (kind == TDocKind::Project) {
            const TProject& p = moved;
            // The whole project folder moves, keeping its name, into the target build folder; the
            // empty parent places it directly in the base.
            const QString from = findProjectFolder(findBuildFolder(p.build.bkey), p.pkey, p.pkind);
            if (!from.isEmpty())
                items.append({from, QString(), QFileInfo(from).fileName()});
        } else if (kind == TDocKind::Protocol) {
            // Two files may move from the old build's protocols folder: "NN.pdf" keeps its name,
            // while the scan is renamed. With Pad2 of the number as NN, old key 17 and target key
            // 23, "17-NN.pdf" becomes "23-NN.pdf".
            const TBuild old = readBuild(dm, current.place);
            const QString oldBuild = findBuildFolder(old.bkey);
            if (!oldBuild.isEmpty() && current.hasInvnum) {
                const QString folder = join(oldBuild, core.ProtocolsFolder());
                const QString number = Pad2(current.invnum);
                const QString source = number + QStringLiteral(".pdf");
                const QString scan = QString::number(old.bkey) + u'-' + number + QStringLiteral(".pdf");
                if (FileExists(join(folder, source)))
                    items.append({join(folder, source), core.ProtocolsFolder(), source});
                if (FileExists(join(folder, scan)))
                    items.append(
                        {join(folder, scan), core.ProtocolsFolder(),
                         QString::number(targetBuild.bkey) + u'-' + number + QStringLiteral(".pdf")});
            }
        } else {
            // The remaining kinds go below the chosen project's folder, into the same subfolder
            // they had.
            underProject = true;
            const TProject p = readProject(dm, current.place);
            const QString projectFolder = findProjectFolder(findBuildFolder(p.build.bkey), p.pkey, p.pkind);
            QString from;
            QString sub;
            if (!projectFolder.isEmpty() && current.hasInvnum) {
                if (kind == TDocKind::Note) {
                    sub = core.NotesFolder();
                    const QString entry = findNoteEntry(join(projectFolder, sub), current.invnum);
                    if (!entry.isEmpty())
                        from = join(join(projectFolder, sub), entry);
                } else if (kind == TDocKind::Draft) {
                    sub = core.DraftsFolder();
                    const QString entry = findDraftEntry(join(projectFolder, sub), current.invnum);
                    if (!entry.isEmpty())
                        from = join(join(projectFolder, sub), entry);
                } else if (kind == TDocKind::Position) {
                    sub = core.PositionsFolder();
                    // The position folder is not searched for; it must exist under the exact name
                    // that positionFolderName gives.
                    const QString path = join(join(projectFolder, sub),
                                              positionFolderName(current.a, current.b, current.invnum));
                    if (FolderExists(path))
                        from = path;
                }
            }
            // The estimate file is located by the application from SNOMER and ABCNOMER, whether or
            // not the record has an inventory number.
            if (kind == TDocKind::Smeta) {
                sub = core.SmetsFolder();
                QString path;
                if (TArchiveApplication::Instance().LocateSmetFile(p.build.bkey, p.pkey, p.pkind, current.a,
                                                                   current.b, &path))
                    from = path;
            }
            // A document with no folder or file found moves its record only.
            if (!from.isEmpty())
                items.append({from, sub, QFileInfo(from).fileName()});
        }
    }

    QList<TMove> moves;
    if (!items.isEmpty()) {
        // The chosen build's (and project's) folder as the lookups find it.
        QString base = findBuildFolder(targetBuild.bkey);
        const bool buildMissing = base.isEmpty();
        // When the build folder is missing, base is the path it would be made at; nothing is made
        // yet.
        if (buildMissing)
            base = root() + buildFolderName(targetBuild.bkey, targetBuild.bname);
        bool projectMissing = false;
        // A target project with neither key nor stage keeps the items in the build folder.
        if (underProject && projectKey(targetProject.pkey, targetProject.pkind).size() > 0) {
            QString projectFolder =
                buildMissing ? QString() : findProjectFolder(base, targetProject.pkey, targetProject.pkind);
            projectMissing = projectFolder.isEmpty();
            if (projectMissing)
                projectFolder = join(
                    base, projectFolderName(targetProject.pkey, targetProject.pkind, targetProject.pname));
            base = projectFolder;
        }
        // A target the lookups would confuse with the moved item is taken.
        for (const TItem& item : items) {
            const QString parent = join(base, item.parent);
            const QString to = join(parent, item.name);
            // An item name that is not a single entry stops the transfer before anything changes.
            if (!isOneEntry(item.name))
                return refuse(cannotCreate());
            // An item already at its target path, ignoring case, needs no move.
            if (to.compare(item.from, Qt::CaseInsensitive) == 0)
                continue;
            bool taken = NameTaken(parent, item.name);
            // Besides the exact name, a folder the lookups would find for the same key or number
            // counts as taken. Moving note 12 into a notes folder that holds "12_old" is refused.
            if (!taken && FolderExists(parent)) {
                if (kind == TDocKind::Project)
                    taken = !findProjectFolder(parent, moved.pkey, moved.pkind).isEmpty();
                else if (kind == TDocKind::Note)
                    taken = !findNoteEntry(parent, current.invnum).isEmpty();
                else if (kind == TDocKind::Draft)
                    taken = !findDraftEntry(parent, current.invnum).isEmpty();
            }
            if (taken)
                return refuse(folderExists());
            // Every refusal above comes before any folder is made or anything is renamed.
            moves.append({item.from, to});
        }
        // The folders the items go into, made by the creation rules.
        if (!moves.isEmpty()) {
            // The build path is rebuilt because base may now point at the project folder. Folders
            // are made in order: build, project, then each item's parent.
            if ((buildMissing &&
                 !ensureFolder(root() + buildFolderName(targetBuild.bkey, targetBuild.bname))) ||
                (projectMissing && !ensureFolder(base)))
                return refuse(cannotCreate());
            // ensureFolder succeeds on an existing folder, so items sharing a parent cause no
            // error, and an empty parent is the base itself.
            for (const TItem& item : items)
                if (!ensureFolder(join(base, item.parent)))
                    return refuse(cannotCreate());
        }
    }

    // 2. The items move, each by one rename.
    QList<TMove> done;
    // Each item moves by one rename; on the first failure the completed moves are undone and the
    // record is left as it was.
    for (const TMove& move : moves) {
        QString error;
        if (!FileOps().Rename(move.from, move.to, &error)) {
            moveBack(done);
            ShowErrorWindow(QStringLiteral("Archive"),
                            QStringLiteral("Не удалось перенести файлы документа!"),
                            move.from + QStringLiteral(" → ") + move.to + QStringLiteral("\n") + error);
            return TTransfer::Failed;
        }
        // done holds only completed moves, so moveBack undoes exactly those.
        done.append(move);
    }

    // 3. The record moves; when it cannot, the items move back.
    try {
        // Exactly one updated row is expected; none means the record disappeared after
        // readCurrent. That case takes the same path as a database error.
        if (dm.Base()->execute(sql, params) != 1)
            throw platform::db::Error(QStringLiteral("Документ не найден: он удалён другим пользователем."));
    } catch (const platform::db::Error& e) {
        moveBack(done);
        ShowErrorWindow(QStringLiteral("Archive"), QStringLiteral("Ошибка изменения!"), e.message());
        return TTransfer::Failed;
    }
    return TTransfer::Moved;
}

} // namespace folders
