/*
 * Finds the files of archived documents by walking the document store one folder at a time from
 * the root that TArchiveCore gives. The walk goes through the build folder (Pad3 of the build
 * key), then the project folder (key and stage), then a kind folder (notes, drafts, positions,
 * estimates, letters), then the document's own folder or file. Each command reads what it needs
 * from the database or from a dataset's current row, and shows a message at the first missing
 * step. For notes, sheet scans, incoming letters and estimates it also writes or clears the
 * document's found-file mark. A found file goes to the desktop; a found folder goes to the
 * registered folder window maker, or to the desktop when there is none. The window maker and the
 * sheets windows are file-level globals set through static setters, so each stays empty until the
 * user interface registers it.
 */
#include "app/ArchiveApplication.h"

#include "app/ArchiveCore.h"
#include "app/DocumentStore.h"
#include "data/DataMod.h"
#include "db/Query.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "desktop/ProgramLog.h"
#include "desktop/SafeApplication.h"

#include <QDialog>

using namespace docstore;
using platform::db::DataSet;

namespace {

const QChar kQuote(u'"');

// Null until the user interface registers a maker; browseFolder then hands folders to the desktop
// instead.
TFolderWindowFactory g_folderWindowFactory = nullptr;
// Each member stays empty until SetSheetsWindows; every Show command checks its member before
// calling it, so an empty one shows nothing.
TSheetsWindows g_sheetsWindows;

// "Путь "<path>" не найден."
QString pathNotFound(const QString& path) {
    return QStringLiteral("Путь ") + kQuote + path + kQuote + QStringLiteral(" не найден.");
}

// "Директория "<path>" не найдена!"
QString folderNotFound(const QString& path) {
    return QStringLiteral("Директория ") + kQuote + path + kQuote + QStringLiteral(" не найдена!");
}

// "Файл "<path>" не найден!"
QString fileNotFound(const QString& path) {
    return QStringLiteral("Файл ") + kQuote + path + kQuote + QStringLiteral(" не найден!");
}

// A text column as the program compares it: CHAR columns come blank-padded.
QString text(const DataSet* ds, const QString& column) {
    return TrimTrailingBlanks(ds->fieldByName(column)->asString());
}

// The column's integer value narrowed to int, as the lookups and the UPDATE parameters use it.
int integer(const DataSet* ds, const QString& column) {
    return int(ds->fieldByName(column)->asInteger());
}

// Writes the note's F_PDF through the dataset (an armed edit and post) and
// finds the note again; a dataset that accepts no edits gets the column
// written directly and is read again.
void writeNotePdfMark(DataSet* notes, const QString& value) {
    if (notes->canModify()) {
        // If the edit cannot start, the mark is left as it was.
        if (!SafeEditWithDetails(notes))
            return;
        notes->fieldByName(QStringLiteral("F_PDF"))->setAsString(value);
        // A failed post that leaves the dataset editing is cancelled, so the next operation on the
        // notes does not find it still in edit state.
        if (!PostAndLocate(notes, QStringLiteral("NOTEID")) && notes->isEditing())
            SafeCancel(notes);
        return;
    }
    TDM* dm = TArchiveCore::Instance().DataModule();
    // Parameters bind in order: the value for F_PDF first, then the current row's NOTEID.
    dm->Base()->execute(QStringLiteral("UPDATE NOTES SET F_PDF = ? WHERE NOTEID = ?"),
                        {value, integer(notes, QStringLiteral("NOTEID"))});
    // The dataset is read again so it shows the new mark, and it is put back on the same NOTEID.
    RefreshAndLocate(notes, QStringLiteral("NOTEID"));
}

// Writes "+" to the letter's W_FILE when its file was found and an empty string otherwise, keyed
// by LETVHID.
void setIncomingLetterMark(int letvhid, bool found) {
    TDM* dm = TArchiveCore::Instance().DataModule();
    dm->Base()->execute(QStringLiteral("UPDATE LETTERVH SET W_FILE = ? WHERE LETVHID = ?"),
                        {found ? QStringLiteral("+") : QString(), letvhid});
}

// Shows a folder in the program's window of that kind, modally; without the
// windows (a program that registered none) the desktop shows it.
void browseFolder(TFolderWindow kind, const QString& folder) {
    if (g_folderWindowFactory) {
        // A maker that returns no window also falls through to the desktop below.
        if (std::unique_ptr<QDialog> window = g_folderWindowFactory(kind, folder)) {
            platform::interaction().execDialog(window.get());
            return;
        }
    }
    platform::interaction().openPath(folder);
}

// Whether `name` holds `number` + "." at a place where the number is not
// the end of a longer one: estimate 5 is in "Смета 5.doc" and "5.xls", not
// in "15.doc".
bool holdsEstimateNumber(const QString& name, const QString& number) {
    // With number "5" the needle is "5."; in "15.doc" it sits at index 1, right after the digit 1,
    // so the search resumes at 2, finds nothing and returns false.
    const QString needle = number + u'.';
    // number must not be empty, because front() is read; the only caller passes a non-empty
    // SNOMER. A number that does not start with a digit, such as "A5", matches after anything.
    const bool afterDigit = number.front().isDigit();
    for (qsizetype at = name.indexOf(needle, 0, Qt::CaseInsensitive); at >= 0;
         at = name.indexOf(needle, at + 1, Qt::CaseInsensitive)) {
        // A match counts at the start of the name or after a non-digit; otherwise the next
        // occurrence is sought from at + 1.
        if (!afterDigit || at == 0 || !name.at(at - 1).isDigit())
            return true;
    }
    return false;
}

} // namespace

// Touching the core here ensures it exists before the first document command runs.
TArchiveApplication::TArchiveApplication() {
    TArchiveCore::Instance();
}

// Function-local static: it is built on the first call and shared afterwards.
TArchiveApplication& TArchiveApplication::Instance() {
    static TArchiveApplication application;
    return application;
}

// ------------------------------------------------------------------- notes

int TArchiveApplication::OpenNotePdf(DataSet* notes) {
    // No dataset, a closed one or no current row: nothing is shown and no mark is written.
    if (!notes || !notes->isActive() || notes->isEmpty())
        return NotePdfNoNote;
    TArchiveCore& core = TArchiveCore::Instance();
    TDM* dm = core.DataModule();

    // The note's project and inventory number start the walk; INVNUM as decimal text names both
    // the note folder and the PDF.
    const int projId = integer(notes, QStringLiteral("PROJID"));
    const QString inv = QString::number(integer(notes, QStringLiteral("INVNUM")));
    const TArchiveProjectRec project = dm->ReadProject(projId);
    // CHAR columns come blank-padded, so the key and stage are trimmed before they build folder
    // names.
    const QString pkey = TrimTrailingBlanks(project.PKey);
    const QString pkind = TrimTrailingBlanks(project.PKind);

    // Every failing step shows its message, clears F_PDF in the current note row and returns that
    // step's negative code.
    auto fail = [&](const QString& message, int code) {
        ShowMessage(message);
        writeNotePdfMark(notes, QString());
        return code;
    };

    // r grows by one folder per step and always ends with a separator, so the next search and each
    // failure message build on it.
    QString r = core.GetDocumentRoot();
    const QString b = Pad3(dm->BuildKey(project.BuildId));
    QString entry;
    if (!FindEntryByKey(r, b, &entry))
        return fail(folderNotFound(r + b + u'*'), NotePdfNoBuildFolder);

    r += entry + Separator();
    // An empty prefix means the project has neither key nor stage; the search would then match any
    // folder, so this step fails before it.
    const QString k = ProjectFolderPrefix(pkind, pkey);
    if (k.isEmpty())
        return fail(QStringLiteral("Не задан ProjectKey и ProjectKind."), NotePdfNoProjectKey);
    if (!FindEntryByPrefix(r, k, &entry))
        return fail(folderNotFound(r + k + u'*'), NotePdfNoProjectFolder);

    r += entry + Separator() + core.NotesFolder() + Separator();
    // The note folder named inv + "_" is tried first, then one found by the number as a key; for
    // INVNUM 12 that is "12_…" and then FindEntryByKey with "12".
    if (!FindEntryByPrefix(r, inv + u'_', &entry) && !FindEntryByKey(r, inv, &entry))
        return fail(folderNotFound(r + inv + u'*'), NotePdfNoNoteFolder);

    r += entry + Separator();
    // For INVNUM 12 the mask is "*_12.pdf", and the first matching entry is opened.
    const QString mask = QStringLiteral("*_") + inv + QStringLiteral(".pdf");
    if (!FindFirstMatch(r, mask, &entry, EntryKinds::Any))
        return fail(fileNotFound(r + mask), NotePdfNoFile);

    // F_PDF becomes "+" only after the file has been handed to the desktop.
    platform::interaction().openPath(r + entry);
    writeNotePdfMark(notes, QStringLiteral("+"));
    return NotePdfOpened;
}

// ------------------------------------------------------------------ sheets

bool TArchiveApplication::OpenSheetDrawing(int listId) {
    return OpenSheet(listId, SheetFile::Drawing);
}

bool TArchiveApplication::OpenSheetScan(int listId) {
    return OpenSheet(listId, SheetFile::Scan);
}

bool TArchiveApplication::OpenSheet(int listId, SheetFile kind) {
    TArchiveCore& core = TArchiveCore::Instance();
    TDM* dm = core.DataModule();
    // Only the scan path touches the sheet's scan mark; opening a drawing never writes to the
    // database.
    const bool scan = kind == SheetFile::Scan;

    // The sheet.
    QString indication;
    QVariant lkey;
    bool multiFile = false;
    {
        // The scope closes the query before the folder walk. An unknown LISTID leaves indication
        // empty, lkey null and multiFile false.
        platform::db::Query q(dm->Base());
        q.setSql(QStringLiteral("SELECT INDICATION, LKEY, NUMLISTS FROM LISTS WHERE LISTID = :ID"));
        q.paramByName(QStringLiteral("ID")).setAsInteger(listId);
        q.open();
        if (!q.isEmpty()) {
            indication = text(&q, QStringLiteral("INDICATION"));
            lkey = q.fieldByName(QStringLiteral("LKEY"))->value();
            const QVariant sheets = q.fieldByName(QStringLiteral("NUMLISTS"))->value();
            // A NULL NUMLISTS counts as one file; any other count but 1 makes the sheet a folder
            // of files.
            multiFile = !sheets.isNull() && sheets.toInt() != 1;
        }
        q.close();
    }
    // LKEY 3 gives "3"; a NULL LKEY gives an empty string.
    const QString lkeyText = lkey.isNull() ? QString() : QString::number(lkey.toLongLong());

    // Its drawing set, project and build.
    const int draftId = dm->SheetDraft(listId);
    // The sheet's drawing set leads to its project; the build key, project key, stage and the
    // set's inventory number find the drafts folder.
    const TArchiveProjectRec project = dm->ReadProject(dm->DraftProject(draftId));
    QString error;
    const QString folder =
        core.FindDraftFolder(dm->BuildKey(project.BuildId), TrimTrailingBlanks(project.PKey),
                             dm->DraftInvNum(draftId), TrimTrailingBlanks(project.PKind), &error);
    // An error from FindDraftFolder is shown first; the general message below follows it when no
    // folder came back.
    if (!error.isEmpty())
        ShowMessage(error);
    // An empty result or a folder that no longer exists clears the scan mark, and nothing is
    // opened.
    if (folder.isEmpty() || !FolderExists(folder)) {
        if (scan)
            dm->ClearSheetScanMark(listId);
        ShowMessage(QStringLiteral("Файл не найден! директории не существует!"));
        return false;
    }

    if (multiFile) {
        // A multi-file sheet's folder is named by its indication made safe for a file name;
        // without an indication it is "лист " + LKEY, so LKEY 3 gives "лист 3".
        const QString sheetFolder =
            folder + (indication.isEmpty() ? QStringLiteral("лист ") + lkeyText : SafeFileName(indication));
        const bool found = FolderExists(sheetFolder);
        if (found)
            browseFolder(TFolderWindow::SheetFiles, sheetFolder);
        else
            ShowMessage(QStringLiteral("Путь не найден!"));
        // The scan mark is cleared whether or not the folder was found, because a multi-file sheet
        // has no single scan file.
        if (scan)
            dm->ClearSheetScanMark(listId);
        return found;
    }

    const QString extension = scan ? QStringLiteral(".tif") : QStringLiteral(".dwg");
    // Scans are named without a space before the number and drawings with one: LKEY 3 gives
    // "лист3.tif" or "лист 3.dwg".
    const QString byNumber = scan ? QStringLiteral("лист") : QStringLiteral("лист ");
    // The indication names the file when it is set, or when there is no LKEY to number it by; only
    // a sheet with an LKEY and no indication is named by number.
    const QString file = (lkey.isNull() || !indication.isEmpty())
                             ? QString(folder + SafeFileName(indication) + extension)
                             : QString(folder + byNumber + lkeyText + extension);
    if (!FileExists(file)) {
        if (scan)
            dm->ClearSheetScanMark(listId);
        ShowMessage(fileNotFound(file));
        return false;
    }
    // The scan mark is set only once the file exists, just before the file is opened.
    if (scan)
        dm->SetSheetScanMark(listId);
    platform::interaction().openPath(file);
    return true;
}

// ------------------------------------------------------- equipment drawings

bool TArchiveApplication::OpenEquipmentDrawing(DataSet* positions, DataSet* projects, int kind, int bkey,
                                               DataSet* drawings) {
    // Without a current drawing row nothing is looked up or shown.
    if (!drawings || !drawings->isActive() || drawings->isEmpty())
        return false;
    TArchiveCore& core = TArchiveCore::Instance();

    QString r = core.GetDocumentRoot();
    const QString b = Pad3(bkey);
    QString entry;
    if (!FindEntryByKey(r, b, &entry)) {
        ShowMessage(pathNotFound(r + b + u'*'));
        return false;
    }

    r += entry + Separator();
    // The prefix is PKEY-PKIND_, tried first with a second "_" and then as is: PKEY A and PKIND P
    // give "A-P__" and then "A-P_".
    const QString k =
        text(projects, QStringLiteral("PKEY")) + u'-' + text(projects, QStringLiteral("PKIND")) + u'_';
    if (!FindEntryByPrefix(r, k + u'_', &entry) && !FindEntryByPrefix(r, k, &entry)) {
        ShowMessage(pathNotFound(r + k + u'*'));
        return false;
    }

    // The position folder, inside the positions folder, is NAZNACH_POSIT_INVNUM with the slashes
    // of POSIT turned to underscores: N, 1/2 and 4 give "N_1_2_4".
    r += entry + Separator() + core.PositionsFolder() + Separator() +
         text(positions, QStringLiteral("NAZNACH")) + u'_' +
         SlashesToUnderscores(text(positions, QStringLiteral("POSIT"))) + u'_' +
         QString::number(integer(positions, QStringLiteral("INVNUM"))) + Separator();
    // OBOZN1 and OBOZN2 joined name both the drawing's file and its fallback folder.
    const QString name = text(drawings, QStringLiteral("OBOZN1")) + text(drawings, QStringLiteral("OBOZN2"));
    // Any kind other than EquipmentScan looks for the .dwg source.
    const QString file = r + name + (kind == EquipmentScan ? QStringLiteral(".tif") : QStringLiteral(".dwg"));
    if (FileExists(file)) {
        platform::interaction().openPath(file);
        return true;
    }
    // When there is no file, a folder of the same name is shown instead, and that also returns
    // true.
    if (FolderExists(r + name)) {
        browseFolder(TFolderWindow::EquipmentDrawingFiles, r + name);
        return true;
    }
    ShowMessage(QStringLiteral("Файл не найден!"));
    return false;
}

// --------------------------------------------------------- incoming letters

bool TArchiveApplication::OpenIncomingLetter(int objectNumber, bool openFile, const QDate& dateReceived,
                                             int invnum, int letvhid) {
    TArchiveCore& core = TArchiveCore::Instance();

    QString r = core.GetDocumentRoot();
    const QString b = Pad3(objectNumber);
    QString entry;
    if (!FindEntryByKey(r, b, &entry)) {
        ShowMessage(pathNotFound(r + b + u'*'));
        // Every failing step clears W_FILE before it returns.
        setIncomingLetterMark(letvhid, false);
        return false;
    }

    // Letters sit under the incoming-letters folder, then the folder that DocumentsFolderName
    // gives for the date received.
    r += entry + Separator() + core.InLettersFolder() + Separator() + DocumentsFolderName(dateReceived) +
         Separator();
    // Object 7 and inventory 15 give the pattern "7-15_*"; here the object number is written
    // plainly, while the build folder above used Pad3.
    const QString x = QString::number(objectNumber) + u'-' + QString::number(invnum) + u'_';
    if (!FindFirstMatch(r, x + u'*', &entry, EntryKinds::Any)) {
        ShowMessage(QStringLiteral("Файл ") + kQuote + r + x + u'*' + kQuote + QStringLiteral(" не найден."));
        setIncomingLetterMark(letvhid, false);
        return false;
    }

    const QString file = r + entry;
    // FindFirstMatch takes any kind of entry, so a matching folder is caught here as not found.
    if (!FileExists(file)) {
        ShowMessage(fileNotFound(file));
        setIncomingLetterMark(letvhid, false);
        return false;
    }
    // W_FILE is set whether or not the file is opened, so a lookup with openFile false still
    // records it.
    setIncomingLetterMark(letvhid, true);
    if (openFile)
        platform::interaction().openPath(file);
    return true;
}

// ------------------------------------------------------- sheets and copies

void TArchiveApplication::SetSheetsWindows(TSheetsWindows windows) {
    // All three callbacks are replaced at once; a member left empty turns its command off.
    g_sheetsWindows = std::move(windows);
}

void TArchiveApplication::ShowSheets(platform::db::Query* sheets) {
    if (g_sheetsWindows.Sheets)
        g_sheetsWindows.Sheets(sheets);
}

void TArchiveApplication::ShowEquipmentSheets() {
    if (g_sheetsWindows.EquipmentSheets)
        g_sheetsWindows.EquipmentSheets();
}

void TArchiveApplication::ShowNoteCopies() {
    if (g_sheetsWindows.NoteCopies)
        g_sheetsWindows.NoteCopies();
}

void TArchiveApplication::ShowSmetCopies(int smetId) {
    Q_UNUSED(smetId);
}

// ----------------------------------------------------------- note folders

bool TArchiveApplication::FindProjectEntry(const QString& buildFolder, const QString& key, QString* entry) {
    // An empty key would take whatever folder comes first.
    if (key.isEmpty())
        return false;
    // key + "_" is tried before the key alone, so a folder named "12_…" wins over one that
    // FindEntryByKey would take for "12".
    return FindEntryByPrefix(buildFolder, key + u'_', entry) || FindEntryByKey(buildFolder, key, entry);
}

bool TArchiveApplication::FindNoteFolder(int bkey, const QString& pkind, const QString& pkey, int invnum,
                                         QString* path) {
    // Any exception on the walk is logged and ends the lookup with false, without showing a
    // message.
    try {
        TArchiveCore& core = TArchiveCore::Instance();
        QString r = core.GetDocumentRoot();
        const QString b = Pad3(bkey);
        QString entry;
        if (!FindEntryByKey(r, b, &entry)) {
            ShowMessage(pathNotFound(r + b + u'*'));
            return false;
        }

        r += entry + Separator();
        const QString key = TrimTrailingBlanks(pkey);
        const QString stage = TrimTrailingBlanks(pkind);
        // A project without a stage is named by its key, one without a key
        // by its stage, as the project folders are.
        const QString k = stage.isEmpty() ? key : key.isEmpty() ? stage : key + u'-' + stage;
        if (!FindProjectEntry(r, k, &entry)) {
            ShowMessage(pathNotFound(r + k + u'*'));
            return false;
        }

        // Note folders are named by the inventory number padded to three
        // digits or as written: both are found, the padded one first.
        r += entry + Separator() + core.NotesFolder() + Separator();
        // When Pad3 leaves the number as written, the two forms are equal and the plain search is
        // skipped. Otherwise the plain form is tried only after the padded one fails. The message
        // names the padded form.
        const QString padded = Pad3(invnum);
        const QString plain = QString::number(invnum);
        if (!FindProjectEntry(r, padded, &entry) &&
            (plain == padded || !FindProjectEntry(r, plain, &entry))) {
            ShowMessage(pathNotFound(r + padded + u'*'));
            return false;
        }

        r += entry + Separator();
        // Even with an entry matched, the path must exist as a folder before it is returned.
        if (!FolderExists(r)) {
            ShowMessage(QStringLiteral("Пояснительная записка не найдена!"));
            return false;
        }
        // path may be null when only the yes/no answer is wanted.
        if (path)
            *path = r;
        return true;
    } catch (...) {
        platform::writeLog(QStringLiteral("Поиск папки пояснительной записки: ") +
                           platform::exceptionText(std::current_exception()));
        return false;
    }
}

// ---------------------------------------------------------------- estimates

QString TArchiveApplication::FindSmetsFolder(int bkey, const QString& pkey, const QString& pkind) const {
    // Each missing step returns an empty string, and nothing is shown.
    const TArchiveCore& core = TArchiveCore::Instance();
    QString r = core.GetDocumentRoot();
    QString entry;
    if (!FindEntryByKey(r, Pad3(bkey), &entry))
        return QString();
    r += entry + Separator();
    // Here the project is always PKEY-PKIND, even when one part is empty: PKEY A with an empty
    // PKIND searches for "A-".
    if (!FindProjectEntry(r, TrimTrailingBlanks(pkey) + u'-' + TrimTrailingBlanks(pkind), &entry))
        return QString();
    r += entry + Separator() + core.SmetsFolder() + Separator();
    // The folder keeps its trailing separator, so a file name can be appended directly.
    return FolderExists(r) ? r : QString();
}

bool TArchiveApplication::LocateSmetFile(int bkey, const QString& pkey, const QString& pkind,
                                         const QString& snomer, const QString& abcnomer, QString* path,
                                         QString* message) const {
    // Failures only fill message; nothing is shown here, and FindSmetFile decides what to show.
    auto fail = [&](const QString& text) {
        if (message)
            *message = text;
        return false;
    };
    const TArchiveCore& core = TArchiveCore::Instance();
    QString r = core.GetDocumentRoot();
    const QString b = Pad3(bkey);
    QString entry;
    if (!FindEntryByKey(r, b, &entry))
        return fail(pathNotFound(r + b + u'*'));

    r += entry + Separator();
    const QString k = TrimTrailingBlanks(pkey) + u'-' + TrimTrailingBlanks(pkind);
    if (!FindProjectEntry(r, k, &entry))
        return fail(pathNotFound(r + k + u'*'));

    r += entry + Separator() + core.SmetsFolder() + Separator();
    const QString abc = TrimTrailingBlanks(abcnomer);
    const QString number = TrimTrailingBlanks(snomer);
    bool found = false;
    // ABCNOMER wins when both numbers are set; WildcardLiteral keeps its characters from acting as
    // wildcards, so "12а" gives "*(12а).doc".
    if (!abc.isEmpty()) {
        found = FindFirstMatch(r, QStringLiteral("*(") + WildcardLiteral(abc) + QStringLiteral(").doc"),
                               &entry, EntryKinds::Any);
    } else if (!number.isEmpty()) {
        // "*5.*" still lists "15.doc", so holdsEstimateNumber filters the listing and drops a
        // number that ends a longer one.
        found =
            FindFirstMatch(r, u'*' + WildcardLiteral(number) + QStringLiteral(".*"), &entry, EntryKinds::Any,
                           [&](const QString& name) { return holdsEstimateNumber(name, number); });
    }
    // An estimate without a number names no file (its pattern would take
    // the first file of the folder).
    if (!found)
        return fail(QStringLiteral("Файл не найден!"));
    if (path)
        *path = r + entry;
    return true;
}

bool TArchiveApplication::FindSmetFile(int smetId, QString* path) {
    TDM* dm = TArchiveCore::Instance().DataModule();
    // An unknown SMETID leaves exists false: the not-found message is shown and neither file mark
    // is touched.
    int projId = 0;
    QString snomer;
    QString abcnomer;
    bool exists = false;
    {
        platform::db::Query q(dm->Base());
        q.setSql(QStringLiteral("SELECT PROJID, SNOMER, ABCNOMER FROM SMETS2 WHERE SMETID = :ID"));
        q.paramByName(QStringLiteral("ID")).setAsInteger(smetId);
        q.open();
        if (!q.isEmpty()) {
            exists = true;
            projId = integer(&q, QStringLiteral("PROJID"));
            snomer = text(&q, QStringLiteral("SNOMER"));
            abcnomer = text(&q, QStringLiteral("ABCNOMER"));
        }
        q.close();
    }
    if (!exists) {
        ShowMessage(QStringLiteral("Файл не найден!"));
        return false;
    }
    const TArchiveProjectRec project = dm->ReadProject(projId);
    QString message;
    // LocateSmetFile trims PKEY and PKIND itself, so the raw project fields are passed.
    if (!LocateSmetFile(dm->BuildKey(project.BuildId), project.PKey, project.PKind, snomer, abcnomer, path,
                        &message)) {
        ShowMessage(message);
        // The mark is cleared on every failed walk and set only on success, below.
        dm->ClearSmetFileMark(smetId);
        return false;
    }
    dm->SetSmetFileMark(smetId);
    return true;
}

bool TArchiveApplication::OpenSmetFile(int smetId) {
    QString path;
    if (!FindSmetFile(smetId, &path))
        return false;
    platform::interaction().openPath(path);
    return true;
}

// --------------------------------------------------------- outgoing letters

TLetterTarget TArchiveApplication::OutgoingLetterTarget(const QString& shifrpodr, int shifrnom,
                                                        const QString& invnum, const QString& whom,
                                                        const QDate& letterDate,
                                                        const QString& extension) const {
    const TArchiveCore& core = TArchiveCore::Instance();
    TLetterTarget target;
    // SHIFRPODR "AB", SHIFRNOM 7 and INVNUM "15" give the head "Письмо_AB-7-15_".
    const QString head =
        QStringLiteral("Письмо_") + shifrpodr + u'-' + QString::number(shifrnom) + u'-' + invnum + u'_';
    QString addressee = CleanFileName(TrimTrailingBlanks(whom));
    // Whatever CleanFileName leaves of "*", "?", "<", ">", "|" and control characters becomes a
    // blank, so the file name keeps its length.
    for (QChar& c : addressee)
        if (c == u'*' || c == u'?' || c == u'<' || c == u'>' || c == u'|' || c.unicode() < 0x20)
            c = u' ';
    // The longest file name is 255 bytes: the addressee gives way, whole characters at a time.
    constexpr int maxNameBytes = 255;
    // The head and extension are never cut; only the addressee shrinks.
    const int fixedBytes = int((head + extension).toUtf8().size());
    // Bytes are counted in UTF-8, where a Cyrillic letter takes two: with a 40-byte fixed part the
    // addressee keeps at most 215 bytes, about 107 Cyrillic letters.
    while (!addressee.isEmpty() && fixedBytes + addressee.toUtf8().size() > maxNameBytes) {
        addressee.chop(1);
        // A character outside the BMP is dropped whole: cutting its low surrogate exposes the high
        // one, which goes too.
        if (!addressee.isEmpty() && addressee.back().isHighSurrogate())
            addressee.chop(1);
    }
    target.FileName = head + addressee + extension;
    const QString root = core.GetDocumentRoot();
    QString entry;
    if (FindEntryByKey(root, Pad3(shifrnom), &entry)) {
        // The year of the letter, under which the letter's lookup reads it.
        const QDate date = letterDate.isValid() ? letterDate : QDate::currentDate();
        // Unlike the other store paths, this folder has no trailing separator.
        target.Folder =
            root + entry + Separator() + core.OutLettersFolder() + Separator() + DocumentsFolderName(date);
    }
    return target;
}

// ------------------------------------------------------------ folder windows

void TArchiveApplication::SetFolderWindowFactory(TFolderWindowFactory factory) {
    // The maker lives in a file-level global, shared by every caller and read each time
    // browseFolder runs.
    g_folderWindowFactory = factory;
}

TFolderWindowFactory TArchiveApplication::FolderWindowFactory() {
    return g_folderWindowFactory;
}
