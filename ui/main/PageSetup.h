#pragma once

// What a change of the main window's page does: the new page's element
// kind, the commands it enables, and the reload of its list from the
// current build or project (unless the page shows an all-documents list).
// The status bar names the page when the page control takes the focus, and
// the area a grid is when a grid takes it.

#include <QDate>
#include <QObject>

class TMainForm;
class TDM;
struct TMainView;

namespace platform::db {
class DataSet;
class Query;
} // namespace platform::db

class TPageSetup : public QObject {
    Q_OBJECT

public:
    explicit TPageSetup(TMainForm& form);

    // Pages are set up from the window's creation step 5 on; a page the
    // program selects before (the remembered page at login) waits.
    bool Ready() const { return m_ready; }
    void SetReady(bool ready) { m_ready = ready; }

    // After the page control changed its page: set up and reload.
    void PageChanged(int page);
    // The two steps of a page change.
    void SetUp(int page);
    void Reload(int page);

    // The reloads of the per-project and per-build lists.
    void ReloadNotes();
    void ReloadSmets();
    void ReloadDrafts();
    void ReloadPositions();
    void ReloadDrafts2();
    void ReloadLettersOut();
    void ReloadLettersIn();
    void ReloadProtocols();

    // The first and last day of the current year (from the window's date).
    QDate YearStart() const;
    QDate YearEnd() const;

    // Whether a grid shows the data module's all-documents query instead of
    // its per-project (per-build) list.
    bool NotesShowAll() const;
    bool DraftsShowAll() const;
    bool LettersOutShowAll() const;
    bool LettersInShowAll() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void EnableCommands(int page);
    void GridFocused(QObject* grid);

    TMainForm& m_form;
    bool m_ready = false;
};

class TrDBGrid;

// Sizes the first columns of the incoming letters' grid (ten) or the orders'
// grid (three, when it has them) to the available width by FitColumnWidth.
void FitColumns(TrDBGrid* grid, int availableWidth);

// Closes a detail query, sets its parameter ID to the master's current
// value of `keyField` (0 when the master is closed or empty) and opens it.
void ReloadDetail(platform::db::DataSet* master, platform::db::Query* detail, const QString& keyField);
