#pragma once

// The registration journals as .xlsx workbooks: explanatory notes,
// estimates, drawing sets with and without their sheets, the drawing sets of
// one project and the drawings of non-standard equipment.
//
// Each routine walks an opened query from its first row to its last and
// writes the journal: landscape, margins 30/30/40/30 pt, the header row
// repeated on every printed page, gridlines printed; the title in row 1 with
// today's date; the header in row 2; data from row 3 (row 4 for the
// equipment drawings). Integer fields are written as numbers, date fields as
// dates (shown in the reader's short date form), the rest as text exactly as
// it stands; a null writes nothing.
//
// The workbook goes to JournalFolder(), named by the journal and the date and
// time, written under a temporary name and renamed once complete; then it is
// opened in the desktop (interaction service, openPath). A journal that runs
// longer than half a second shows its progress ("Записано строк: N") with
// "Отмена", which stops it and leaves no file. Any failure (a field the
// statement lacks, the database, the file) is shown in the error window
// ("Ошибка формирования журнала", with the file and the message) and leaves no
// file. No routine throws, and none changes the database.

#include <QString>

class QWidget;

namespace platform::db {
class Query;
}

enum class TJournalOutcome { Written, Cancelled, Failed };

struct TJournalResult {
    TJournalOutcome outcome = TJournalOutcome::Failed;
    QString path; // the journal's file (written, or the one it was to be)
};

// Option bit of the notes journal: the page-count column "Кол-во страниц".
constexpr int JournalPageCountBit = 16;

// Explanatory notes, grouped by build. The page count is the row's
// PAGESCOUNT when the statement has it, else it is looked up in NOTES by
// NOTEID (0 for a null, -1 for a note that is not there).
TJournalResult ExcelJournalNotes(platform::db::Query& query, int options, QWidget* parent = nullptr);
// Estimates; `showDate` adds the receipt date column.
TJournalResult ExcelJournalSmets(platform::db::Query& query, bool showDate, QWidget* parent = nullptr);
// Drawing sets with a line per sheet (rows of one set together), grouped by build.
TJournalResult ExcelJournalDraftsLists(platform::db::Query& query, bool showDate, QWidget* parent = nullptr);
// Drawing sets, one line per inventory number, grouped by build.
TJournalResult ExcelJournalDrafts(platform::db::Query& query, bool showDate, QWidget* parent = nullptr);
// Drawing sets of one project: the designation starts with the project's kind and code.
TJournalResult ExcelJournalDraftsByProject(platform::db::Query& query, const QString& projectKind,
                                           const QString& projectCode, bool showDate,
                                           QWidget* parent = nullptr);
// Drawings of non-standard equipment (title in B1, data from row 4). The
// drawing's name is DRAFT, or NAME when the statement has no DRAFT.
TJournalResult ExcelJournalDrafts2(platform::db::Query& query, QWidget* parent = nullptr);

// The folder of the journals: "Журналы" in the user's documents folder
// (created when missing), unless another one is set (an empty path brings
// the default back).
QString JournalFolder();
void SetJournalFolder(const QString& folder);

// When the progress window appears and how often it is updated at most
// (milliseconds; 500 and 100 unless set).
void SetJournalProgressTiming(int delayMs, int intervalMs);
