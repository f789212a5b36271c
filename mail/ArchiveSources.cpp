/*
 * Finds what the archiving command packs for one document and the name its archive gets.
 * FindArchiveSource picks one source function by the document's kind. That function reads the
 * document's row by key through readRow, sets the archive name, then walks the document store with
 * the core's and the application's folder lookups. A source function returns an empty string when
 * the row is not found or one of its own checks fails. FindArchiveSource turns that, or a path
 * that does not exist, into a message and false.
 */
#include "mail/ArchiveSources.h"

#include "mail/ArchiveRar.h"

#include "app/ArchiveApplication.h"
#include "app/ArchiveCore.h"
#include "app/DocumentStore.h"
#include "data/DataMod.h"
#include "db/Query.h"

#include <QDir>
#include <QFileInfo>

using namespace docstore;

namespace {

// The values of one row, read by key; empty when there is no such row.
struct Row {
    bool found = false;
    platform::db::Query* query = nullptr;
    // Reads a column as trimmed text. A NULL column gives an empty string.
    QString text(const char* name) const {
        const platform::db::Field* field = query->fieldByName(QLatin1String(name));
        return field->isNull() ? QString() : field->asString().trimmed();
    }
    // Reads a column as an int. A NULL column gives 0, and the value is narrowed with a plain
    // int() cast.
    int integer(const char* name) const {
        const platform::db::Field* field = query->fieldByName(QLatin1String(name));
        return field->isNull() ? 0 : int(field->asInteger());
    }
    bool isNull(const char* name) const { return query->fieldByName(QLatin1String(name))->isNull(); }
};

// Runs `sql` with its :ID parameter set to `key` and passes the first row to `read` only when the
// result is not empty. Returns false without querying when the core has no data module. The Row
// points at the local query, so `read` must copy out what it needs: the query is closed and
// destroyed when this function returns.
template <typename Read>
bool readRow(const QString& sql, int key, Read read) {
    TDM* dm = TArchiveCore::Instance().DataModule();
    if (!dm)
        return false;
    platform::db::Query q(dm->Base());
    q.setSql(sql);
    q.paramByName(QStringLiteral("ID")).setAsInteger(key);
    q.open();
    Row row;
    row.query = &q;
    // An empty result leaves `read` uncalled, so the caller's variables keep their initial values.
    row.found = !q.isEmpty();
    if (row.found)
        read(row);
    q.close();
    return row.found;
}

// A project document: its inventory number and its project's and build's
// keys, read through the join all of them share.
struct ProjectDocument {
    int invnum = 0;
    int bkey = 0;
    QString pkey;
    QString pkind;
};

// The document of `table` whose `idColumn` is `key`, with the document's
// `extra` columns (", D.X, D.Y") given to `more`.
template <typename Read>
bool readProjectDocument(const char* table, const char* idColumn, const char* extra, int key,
                         ProjectDocument* document, Read more) {
    // Builds the statement from the arguments. For example, table "SMETS2", idColumn "SMETID" and
    // extra ", D.SNOMER, D.ABCNOMER" give "SELECT D.INVNUM, P.PKEY, P.PKIND, B.BKEY, D.SNOMER,
    // D.ABCNOMER FROM SMETS2 D ... WHERE D.SMETID = :ID". Both joins are inner joins, so a
    // document without a matching project or build yields no row and false.
    return readRow(QStringLiteral("SELECT D.INVNUM, P.PKEY, P.PKIND, B.BKEY%1 FROM %2 D "
                                  "JOIN PROJECTS P ON P.PROJID = D.PROJID "
                                  "JOIN BUILDS B ON B.BUILDID = P.BUILDID WHERE D.%3 = :ID")
                       .arg(QLatin1String(extra), QLatin1String(table), QLatin1String(idColumn)),
                   key, [&](const Row& r) {
                       document->invnum = r.integer("INVNUM");
                       document->pkey = r.text("PKEY");
                       document->pkind = r.text("PKIND");
                       document->bkey = r.integer("BKEY");
                       // The caller's reader runs after the shared columns are stored, on the same
                       // row.
                       more(r);
                   });
}

// The plain form: no extra columns and a reader that does nothing.
bool readProjectDocument(const char* table, const char* idColumn, int key, ProjectDocument* document) {
    return readProjectDocument(table, idColumn, "", key, document, [](const Row&) {});
}

// Drops every trailing '/' or '\' but never shortens the path below one character. "D:/arch/702//"
// becomes "D:/arch/702", and "/" stays "/".
QString withoutSeparator(QString path) {
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    return path;
}

// The project folder of a build folder as the equipment drawings' lookup
// finds it: PKEY + "-" + PKIND + "_", then "_" after it, then alone.
bool findEquipmentProject(const QString& buildFolder, const QString& pkey, const QString& pkind,
                          QString* entry) {
    // With pkey "12" and pkind "A", k is "12-A_". The prefix "12-A__" is tried first, and "12-A_"
    // only when that finds nothing.
    const QString k = pkey + u'-' + pkind + u'_';
    return FindEntryByPrefix(buildFolder, k + u'_', entry) || FindEntryByPrefix(buildFolder, k, entry);
}

// The first entry of a letters folder that holds "-" + INVNUM + "_": letter
// files begin with their build's or department's numbers, never with it.
bool findLetter(const QString& folder, int invnum, QString* path) {
    // An empty or missing folder fails before any search.
    if (folder.isEmpty() || !FolderExists(folder))
        return false;
    QString entry;
    // For invnum 57 the part is "-57_", searched as "*" + WildcardLiteral("-57_") + "*" among
    // normal entries. The first match wins.
    const QString part = u'-' + QString::number(invnum) + u'_';
    if (!FindFirstMatch(folder, u'*' + WildcardLiteral(part) + u'*', &entry, EntryKinds::Normal))
        return false;
    *path = WithSeparator(folder) + entry;
    return true;
}

// Names the archive by the note's inventory number. The folder comes from FindNoteFolder; when
// that lookup fails, the result is empty.
QString noteSource(int key, QString* name) {
    ProjectDocument d;
    if (!readProjectDocument("NOTES", "NOTEID", key, &d))
        return QString();
    *name = QString::number(d.invnum);
    QString folder;
    if (!TArchiveApplication::Instance().FindNoteFolder(d.bkey, d.pkind, d.pkey, d.invnum, &folder))
        return QString();
    return folder;
}

// Reads the estimate's SNOMER and ABCNOMER together with the shared columns. The name is built
// from ABCNOMER with the inventory number as its second argument, and the file comes from
// LocateSmetFile.
QString smetSource(int key, QString* name) {
    ProjectDocument d;
    QString snomer, abcnomer;
    if (!readProjectDocument("SMETS2", "SMETID", ", D.SNOMER, D.ABCNOMER", key, &d, [&](const Row& r) {
            snomer = r.text("SNOMER");
            abcnomer = r.text("ABCNOMER");
        }))
        return QString();
    *name = archmail::ArchiveName(abcnomer, QString::number(d.invnum));
    QString file;
    if (!TArchiveApplication::Instance().LocateSmetFile(d.bkey, d.pkey, d.pkind, snomer, abcnomer, &file))
        return QString();
    return file;
}

// The name is "_" plus the inventory number, for example "_57". FindDraftFolder's result is
// returned as it is; FindArchiveSource checks that it exists.
QString draftSource(int key, QString* name) {
    ProjectDocument d;
    if (!readProjectDocument("DRAFTS", "DRAFTID", key, &d))
        return QString();
    *name = u'_' + QString::number(d.invnum);
    return TArchiveCore::Instance().FindDraftFolder(d.bkey, d.pkey, d.invnum, d.pkind);
}

// Walks from the document root to the build's entry (keyed by Pad3 of BKEY), then to the project's
// entry, then to the positions folder, and finally to the position's own folder.
QString positionSource(int key, QString* name) {
    ProjectDocument d;
    QString naznach, posit;
    if (!readProjectDocument("D2POSIT", "POSITID", ", D.NAZNACH, D.POSIT", key, &d, [&](const Row& r) {
            naznach = r.text("NAZNACH");
            posit = r.text("POSIT");
        }))
        return QString();
    *name = u'_' + QString::number(d.invnum);

    const TArchiveCore& core = TArchiveCore::Instance();
    QString r = core.GetDocumentRoot();
    QString entry;
    // Fails when the root has no entry for the build's key.
    if (!FindEntryByKey(r, Pad3(d.bkey), &entry))
        return QString();
    r += entry + Separator();
    if (!findEquipmentProject(r, d.pkey, d.pkind, &entry))
        return QString();
    r += entry + Separator() + core.PositionsFolder() + Separator();
    // The position's folder as its drawings are looked up in, else the first
    // folder named with the position's number after "_".
    const QString number = QString::number(d.invnum);
    // For naznach "AR", posit "12" and invnum 57, the folder tried is "AR_12_57" under the
    // positions folder.
    const QString own = naznach + u'_' + SlashesToUnderscores(posit) + u'_' + number;
    if (FolderExists(r + own))
        return r + own;
    // The wildcard "*_57*" alone also admits names such as "X_570". Each candidate must also pass
    // HoldsKeyAfter with "_" and the number, and the chosen entry must be a folder.
    if (FindFirstMatch(r, QStringLiteral("*_") + WildcardLiteral(number) + u'*', &entry, EntryKinds::Normal,
                       [&](const QString& n) { return HoldsKeyAfter(n, QStringLiteral("_"), number); }) &&
        FolderExists(r + entry))
        return r + entry;
    return QString();
}

// Finds an outgoing letter's file in the folder that OutgoingLetterTarget gives for its
// department, object number, inventory number, addressee and date.
QString letterOutSource(int key, QString* name) {
    int shifrnom = 0, invnum = 0;
    QString shifrpodr, whom;
    QDate date;
    if (!readRow(QStringLiteral("SELECT L.SHIFRPODR, L.SHIFRNOM, L.INVNUM, L.WHOM, L.DATA, B.BKEY "
                                "FROM LETTERISH L LEFT JOIN BUILDS B ON B.BUILDID = L.BUILDID "
                                "WHERE L.LETID = :ID"),
                 key, [&](const Row& r) {
                     shifrpodr = r.text("SHIFRPODR");
                     // Letters are filed under their object's number.
                     shifrnom = r.isNull("SHIFRNOM") ? r.integer("BKEY") : r.integer("SHIFRNOM");
                     invnum = r.integer("INVNUM");
                     whom = r.text("WHOM");
                     date = r.query->fieldByName(QStringLiteral("DATA"))->asDate();
                 }))
        return QString();
    *name = QString::number(invnum);
    const TLetterTarget target = TArchiveApplication::Instance().OutgoingLetterTarget(
        shifrpodr, shifrnom, QString::number(invnum), whom, date);
    QString path;
    // Only the folder of the target is used; the file itself is found by findLetter.
    return findLetter(target.Folder, invnum, &path) ? path : QString();
}

// Finds an incoming letter's file under root, then the object's entry, then the incoming-letters
// folder, then the folder that DocumentsFolderName gives for the receive date.
QString letterInSource(int key, QString* name) {
    int object = 0, invnum = 0;
    QDate date;
    if (!readRow(QStringLiteral("SELECT L.SHIFRNOM_VH, L.INVNUM, L.DATE_RECIVE, B.BKEY "
                                "FROM LETTERVH L LEFT JOIN BUILDS B ON B.BUILDID = L.BUILDID "
                                "WHERE L.LETVHID = :ID"),
                 key, [&](const Row& r) {
                     // SHIFRNOM_VH, when present, overrides the build's key, as for outgoing
                     // letters.
                     object = r.isNull("SHIFRNOM_VH") ? r.integer("BKEY") : r.integer("SHIFRNOM_VH");
                     invnum = r.integer("INVNUM");
                     date = r.query->fieldByName(QStringLiteral("DATE_RECIVE"))->asDate();
                 }))
        return QString();
    *name = QString::number(invnum);
    const TArchiveCore& core = TArchiveCore::Instance();
    const QString root = core.GetDocumentRoot();
    QString entry;
    if (!FindEntryByKey(root, Pad3(object), &entry))
        return QString();
    const QString folder = root + entry + Separator() + core.InLettersFolder() + Separator() +
                           DocumentsFolderName(date.isValid() ? date : QDate::currentDate());
    QString path;
    return findLetter(folder, invnum, &path) ? path : QString();
}

// A protocol's scan is either the stored DIRECTORY path under the protocols folder or, when none
// is stored, a name built from the build key and the inventory number.
QString protocolSource(int key, QString* name) {
    int bkey = 0, invnum = 0;
    QString directory;
    if (!readRow(QStringLiteral("SELECT P.INVNUM, P.DIRECTORY, B.BKEY FROM PROTOCOLS P "
                                "LEFT JOIN BUILDS B ON B.BUILDID = P.OBJECT WHERE P.ID = :ID"),
                 key, [&](const Row& r) {
                     invnum = r.integer("INVNUM");
                     directory = r.text("DIRECTORY");
                     bkey = r.integer("BKEY");
                 }))
        return QString();
    *name = QString::number(invnum);
    const TArchiveCore& core = TArchiveCore::Instance();
    QString file;
    // The stored path takes precedence over the built name whenever it is non-empty.
    if (!directory.isEmpty()) {
        // A stored name, relative to the protocols folder, as the views open it.
        const QString root = core.GetDocumentRoot();
        if (!IsSearchableFolder(root))
            return QString();
        QString relative = directory;
        // Backslashes are turned into '/' first, so that toNativeSeparators converts every
        // separator. "scans\p1.pdf" becomes "\scans\p1.pdf" on Windows and "/scans/p1.pdf"
        // elsewhere, and is appended to root plus the protocols folder.
        relative.replace(u'\\', u'/');
        relative = QDir::toNativeSeparators(relative);
        if (!relative.startsWith(QDir::separator()))
            relative.prepend(QDir::separator());
        file = root + core.ProtocolsFolder() + relative;
    } else {
        // The scan view's name: BKEY-NN.pdf, the whole name, so that 702-5
        // does not take 702-50.
        file = core.GetProtocolsPath(Pad3(bkey)) + QString::number(bkey) + u'-' + Pad2(invnum) +
               QStringLiteral(".pdf");
    }
    // A missing file gives an empty string rather than a path that does not exist.
    return QFileInfo::exists(file) ? file : QString();
}

} // namespace

bool FindArchiveSource(TArchiveDocument kind, int key, TArchiveSource* source) {
    QString name;
    QString path;
    // A kind not handled here leaves path empty, which leads to the message and false.
    switch (kind) {
    case TArchiveDocument::Note:
        path = noteSource(key, &name);
        break;
    case TArchiveDocument::Smeta:
        path = smetSource(key, &name);
        break;
    case TArchiveDocument::DraftSet:
        path = draftSource(key, &name);
        break;
    case TArchiveDocument::Position:
        path = positionSource(key, &name);
        break;
    case TArchiveDocument::LetterOut:
        path = letterOutSource(key, &name);
        break;
    case TArchiveDocument::LetterIn:
        path = letterInSource(key, &name);
        break;
    case TArchiveDocument::Protocol:
        path = protocolSource(key, &name);
        break;
    }
    // The existence check also covers sources that return a lookup's result unchecked, such as the
    // drafts folder.
    if (path.isEmpty() || !QFileInfo::exists(path)) {
        ShowMessage(QStringLiteral("Директория с документами не найдена!"));
        return false;
    }
    // A null `source` still runs the lookup and the message, only without storing the result.
    if (source) {
        // Trailing separators are removed so that Source names the folder or file itself.
        source->Source = withoutSeparator(path);
        source->Name = archmail::ArchiveName(name, name);
    }
    return true;
}
