#pragma once

// The main window's layout kept in the per-user store under
// "\Software\Archive\Main": the column layouts of eight grids, the sizes of
// the projects area and the side lists, the page, the last user, the
// AutoLogin flag and the tool bar.
//
// A grid rebuilds its columns when its dataset first opens, so its layout
// is restored then, not at start. A grid whose dataset never opened this
// run, and a splitter never shown, leave their stored values as they are.
// Stored splitter sizes are applied when the splitter is first shown, after
// the window took its maximised size.

#include <QObject>

#include <optional>

class TMainForm;
class TrDBGrid;
class QSplitter;

class TMainLayout : public QObject {
    Q_OBJECT

public:
    explicit TMainLayout(TMainForm& form);

    static QString Key();

    // At start, after the data module exists.
    void Load();
    // At every close, whatever closes the window.
    void Save();

    // The page stored as "BookMark" (0 when none).
    int BookMark() const { return m_bookMark; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Restored {
        TrDBGrid* grid = nullptr;
        bool done = false;
    };

    void RestoreGridWhenOpen(Restored& entry);
    void ApplySplitter(QSplitter* splitter);

    TMainForm& m_form;
    Restored m_grids[8];
    std::optional<int> m_draftLists;
    std::optional<int> m_posSplit;
    std::optional<int> m_splitter;
    std::optional<int> m_panProj;
    bool m_draftListsShown = false;
    bool m_posSplitShown = false;
    bool m_splitterShown = false;
    bool m_panProjShown = false;
    int m_bookMark = 0;
};
