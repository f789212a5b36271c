#pragma once

// The main window's search, all-documents lists and go-to-build:
//   Search, RepeatSearch   the value of the selected column of the current
//                          grid (the position dialog for POSIT, the kind and
//                          mark of drawing sets), found from the first row or
//                          the one after the current; never wrapping around
//   AllDocuments           the page's documents of all projects (builds)
//   GoToBuild              from a row of such a list to its build, project
//                          and row in the per-project (per-build) list; a
//                          double click on a document grid does the same
//   InventoryList          the inventory list of the page's documents
// Made with the window (ConnectSearchAndLists), which owns it; it sets the
// window's hooks.

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class TMainForm;
class TrDBGrid;

namespace platform::db {
class DataSet;
class Field;
} // namespace platform::db

class TSearchAndLists : public QObject {
    Q_OBJECT

public:
    explicit TSearchAndLists(TMainForm& form);

    void Search();
    void RepeatSearch();
    void AllDocuments();
    void GoToBuild();
    void InventoryList();

    // The search loop over the dataset of the remembered field, from the
    // first row or the one after the current. A text that does not read as
    // the field's type ends it on the row it moved to. Returns whether it
    // stopped on a match.
    bool RunSearch(bool fromFirst);
    // The drawing sets whose kind followed by their mark holds the search
    // text; from the first row or the one after the current.
    bool RunKindAndMarkSearch(bool fromFirst);
    // Whether the last confirmed search was one of kind and mark.
    bool KindAndMark() const { return m_kindAndMark; }

    // Where the inventory-list windows are opened (page 0 to 3, the window
    // as the lists' host); set by the part that makes them.
    static std::function<void(TMainForm& form, int page)>& InventoryListOpener();

private:
    void PositionSearch();
    // The grid of the current kind and its dataset when it is browsing.
    TrDBGrid* BrowsingGrid() const;
    // Ends the protocols' list of all builds at the build of the current protocol.
    void GoToProtocolBuild();
    // Moves to the build of the current letter of the list of all builds and to the letter.
    void GoToLetterBuild(bool outgoing);
    void RunGuarded(const std::function<void()>& work);

    TMainForm& m_form;
    bool m_kindAndMark = false;
};

// Makes the window's search and lists part and sets its hooks.
TSearchAndLists* ConnectSearchAndLists(TMainForm& form);

// The estimates page leaves its list of all estimates: the live statement of
// the current project's estimates (joined with their project and build) is
// restored and opened.
void LeaveAllSmets(TMainForm& form);
// The notes panel's caption "Заказ", hidden while the notes of all projects are shown.
void ShowNotesOrderLabel(TMainForm& form, bool shown);
