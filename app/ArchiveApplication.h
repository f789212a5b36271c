#pragma once

// The document-file object: finds, opens and marks the files of documents in
// the document store. One exists; creating it makes sure the core exists.
//
// Every lookup walks the store again (app/DocumentStore.h); a failing step
// shows its message and, where the document has a file mark, clears it; a
// found file is opened in the desktop and a found folder is shown in a folder
// browser, both through the interaction service.

#include <QDate>
#include <QString>

#include <functional>
#include <memory>

class QDialog;

namespace platform::db {
class DataSet;
class Query;
} // namespace platform::db

// The windows in which a found folder is shown.
enum class TFolderWindow {
    SheetFiles,           // a multi-file sheet's folder ("Листы чертежа")
    EquipmentDrawingFiles // an equipment drawing's folder ("Просмотр чертежей НО")
};

// Makes the window of a kind, its folder tree set to `folder`. The windows
// belong to the user interface, which registers the maker at start
// (RegisterDocumentFileWindows); app/ knows only this pointer.
using TFolderWindowFactory = std::unique_ptr<QDialog> (*)(TFolderWindow kind, const QString& folder);

// The sheets and copies windows. They belong to the user interface, which
// registers them once the main window exists (RegisterSheetsWindows in
// ui/dialogs/SheetsWindows.h); until then the commands show nothing.
struct TSheetsWindows {
    std::function<void(platform::db::Query* sheets)> Sheets; // a drawing set's sheets
    std::function<void()> EquipmentSheets;                   // an equipment drawing's sheets
    std::function<void()> NoteCopies;                        // a note's copies
};

// Where an outgoing letter's file goes: its name and folder.
struct TLetterTarget {
    QString FileName; // "Письмо_" SHIFRPODR "-" SHIFRNOM "-" INVNUM "_" WHOM ".doc"
    QString Folder; // build folder + OutLettersFolder + "Документы_" + year; empty without a build folder
};

class TArchiveApplication {
public:
    // Results of OpenNotePdf.
    enum NotePdfResult {
        NotePdfOpened = 0,
        NotePdfNoBuildFolder = -1,
        NotePdfNoProjectKey = -2,
        NotePdfNoProjectFolder = -3,
        NotePdfNoNoteFolder = -4,
        NotePdfNoFile = -5,
        NotePdfNoNote = -10 // the dataset has no current note; nothing is shown
    };

    // The kinds of equipment drawing files.
    enum EquipmentFileKind { EquipmentSource = 0, EquipmentScan = 1 };

    static TArchiveApplication& Instance();

    // Opens the PDF copy of the notes dataset's current note and sets its
    // F_PDF mark ("+"); on failure shows the step's message, clears the mark
    // and returns the step's negative code.
    int OpenNotePdf(platform::db::DataSet* notes);

    // The source drawing (.dwg) of a sheet, or the folder of a multi-file
    // sheet. True when a file was opened or the folder was shown.
    bool OpenSheetDrawing(int listId);
    // The scan (.tif) of a sheet, or the folder of a multi-file sheet; sets
    // the sheet's MARK_TIF when the scan is opened, clears it otherwise.
    bool OpenSheetScan(int listId);

    // The drawing file of the current row of `drawings` (DRAFTS2) in the
    // current position (D2POSIT) of the current project; `kind` chooses the
    // source (.dwg) or the scan (.tif). Falls back to the drawing's folder.
    bool OpenEquipmentDrawing(platform::db::DataSet* positions, platform::db::DataSet* projects, int kind,
                              int bkey, platform::db::DataSet* drawings);

    // The scan of an incoming letter: sets the letter's W_FILE when found (and
    // opens it when `openFile`), clears it otherwise.
    bool OpenIncomingLetter(int objectNumber, bool openFile, const QDate& dateReceived, int invnum,
                            int letvhid);

    // The folder of an explanatory note: build folder (Pad3 of BKEY),
    // project folder (PKEY-PKIND, or the one given alone, with "_" after it
    // first, then the key alone), notes folder, note folder (the inventory
    // number padded as Pad3, then as written; "_" after it first, then the
    // number alone). On success `path` holds the folder with a separator at
    // its end. A failing step shows its message; an unexpected error ends
    // the lookup silently.
    bool FindNoteFolder(int bkey, const QString& pkind, const QString& pkey, int invnum, QString* path);

    // The file of an estimate: in the estimates folder of its project the
    // first entry whose name ends with "(" + ABCNOMER + ").doc", or, without
    // ABCNOMER, holds SNOMER + "." (not right after a digit, so that
    // estimate 5 does not take "15.doc"). Sets the estimate's file mark
    // (W_File) when found and clears it otherwise; a failing step shows its
    // message.
    bool FindSmetFile(int smetId, QString* path);
    // The same walk without the database: the estimate's build, project and
    // numbers given. On failure `message` (when given) holds what to show.
    bool LocateSmetFile(int bkey, const QString& pkey, const QString& pkind, const QString& snomer,
                        const QString& abcnomer, QString* path, QString* message = nullptr) const;
    // The estimates folder of a project (with a separator at its end), or
    // empty when a folder on the way is missing. Shows nothing.
    QString FindSmetsFolder(int bkey, const QString& pkey, const QString& pkind) const;

    // The file of an estimate (FindSmetFile), opened in the desktop; sets the
    // estimate's file mark when found and clears it otherwise. False (after
    // the lookup's message) when it is not found.
    bool OpenSmetFile(int smetId);

    // The name and folder under which an outgoing letter is filed. The
    // folder is that of the letter date's year (today's when the date is not
    // valid), as the letter's lookup reads it; WHOM is cleaned of what a
    // file name cannot hold (CleanFileName). Without a build folder of
    // SHIFRNOM the folder is empty.
    // The addressee also loses "*", "?", "<", ">", "|" and control
    // characters, and is cut so that the name holds at most 255 bytes in
    // UTF-8 (the longest file name). `extension` is the name's end (".doc").
    TLetterTarget OutgoingLetterTarget(const QString& shifrpodr, int shifrnom, const QString& invnum,
                                       const QString& whom, const QDate& letterDate,
                                       const QString& extension = QStringLiteral(".doc")) const;

    // The maker of the folder windows (null: a found folder is handed to
    // the desktop).
    static void SetFolderWindowFactory(TFolderWindowFactory factory);
    static TFolderWindowFactory FolderWindowFactory();

    // The windows that show the sheets and copies (empty: nothing is shown).
    static void SetSheetsWindows(TSheetsWindows windows);

    // The sheets and copies dialogs, modal. `sheets` is the main window's
    // sheets query, which the sheets window edits. An estimate has no copies.
    void ShowSheets(platform::db::Query* sheets);
    void ShowEquipmentSheets();
    void ShowNoteCopies();
    void ShowSmetCopies(int smetId);

private:
    TArchiveApplication();

    enum class SheetFile { Drawing, Scan };
    bool OpenSheet(int listId, SheetFile kind);
    // The project folder in `buildFolder` whose name begins with key + "_",
    // failing that with the key alone (FindEntryByKey).
    static bool FindProjectEntry(const QString& buildFolder, const QString& key, QString* entry);
};
