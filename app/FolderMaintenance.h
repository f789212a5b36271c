#pragma once

// Folder maintenance of the document store: creating a document's folder,
// the presence check of a note's documents, shortening over-long folder
// names, renaming project folders named the old way, the database check
// report, the estimate number correction, and moving a document (with its
// files, when asked) to another project or build.
//
// Everything here works without widgets: the caller names the document by
// its kind and key, and the chosen build and project by their ids. Folders
// are found with the store's own searches (app/DocumentStore.h) and made
// under the same names, so a folder made or moved here is the one the
// lookups of TArchiveApplication find. Messages go through the interaction
// service. Changes of the store go through TStoreFileOps, which tests replace
// to make a step fail.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

class TDM;

namespace folders {

// The kinds of documents the commands act on.
enum class TDocKind { Project, Note, Smeta, Draft, Position, LetterOut, LetterIn, Protocol };

// The changes the commands make to the store. A rename never replaces an
// existing entry and never copies: both paths lie in the one store.
class TStoreFileOps {
public:
    virtual ~TStoreFileOps();
    // Makes one folder whose parent exists. False (with the system's reason
    // in `error`) when it cannot be made or already exists.
    virtual bool MakeFolder(const QString& path, QString* error);
    // Renames a file or folder; false (with the reason) when `to` exists or
    // the system refuses.
    virtual bool Rename(const QString& from, const QString& to, QString* error);
};

// The operations in force (the real ones unless a test set others).
TStoreFileOps& FileOps();
// Replaces the operations (null: the real ones again); the caller keeps
// ownership.
void SetFileOps(TStoreFileOps* ops);

// ------------------------------------------------------------- name rules

// The longest name of a project folder and of a shortened folder.
constexpr int MaxFolderName = 50;

// A name cut to its first 50 characters and then to the whole words among
// them (up to the last blank, without it); names of 50 characters or fewer
// stay. Empty when the first 50 characters hold no blank.
QString ShortenedName(const QString& name);

// Whether `folder` holds an entry named `name`, compared without regard to
// case (the stores are shares of a system that ignores it).
bool NameTaken(const QString& folder, const QString& name);

// ---------------------------------------------------------- the commands

// "Создать папку на сервере" for the document of `kind` with key `id`;
// `today` gives the year of the letters' folders. Shows the outcome.
void CreateServerFolder(TDM& dm, TDocKind kind, int id, const QDate& today);

// The outcome of the presence check.
enum class TPresence { NoBuildFolder, NoProjectFolder, NoNoteFolder, NoDocuments, DocumentsFound };

// "Проверка наличия док-ов ПЗ" of the note NOTEID: shows the outcome and
// writes the note's W_FILE ("+" when documents were found, else empty).
TPresence CheckNoteDocuments(TDM& dm, int noteId);

// "Сократить имена папок до 50 символов": in every build folder (keys 1 to
// 900) the entries longer than 50 characters get their shortened names.
// Returns the report lines: each renamed entry and each one left as it was
// with the reason.
QStringList ShortenFolderNames();

// Renames the project folders named the old way (PKEY-PKIND or PKEY alone)
// to the name a new project folder gets. Returns the report lines as
// ShortenFolderNames does.
QStringList RenameProjectFolders(TDM& dm);

// "Проверка целостности": writes the report's lines to `add` one by one and
// stops when `add` answers false. True when the report ran to its end.
bool WriteCheckReport(TDM& dm, const std::function<bool(const QString&)>& add, const QDateTime& now);

// "Корректировка данных СМЕТ и ПЗ": the "+" in an estimate's ABCNOMER
// become blanks (trailing blanks dropped). Returns the number of estimates
// changed.
int CorrectSmetNumbers(TDM& dm);

// The outcome of a transfer.
enum class TTransfer {
    Moved,     // the record (and the files asked for) moved
    Unchanged, // the chosen place is the current one, or the kind has none
    Refused,   // a message said why; nothing changed
    Failed     // an error window said why; the record stayed
};

// Whether the document of `kind` has files that a transfer can take along
// (letters and protocols kept by path have none).
bool KindHasFiles(TDocKind kind);

// "Перенести док-т в другой проект/стройку": moves the document of `kind`
// with key `id` to the chosen build (projects, letters, protocols) or
// project (notes, estimates, drawing sets, positions). With `withFiles` its
// files move along, so that the lookups find them at the new place; a
// failure anywhere leaves the database and the store as they were.
TTransfer TransferDocument(TDM& dm, TDocKind kind, int id, int buildId, int projId, bool withFiles);

} // namespace folders
