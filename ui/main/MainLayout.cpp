/*
 * Saves the main window's layout under the registry key that Key() returns, and restores it piece
 * by piece as each part becomes ready. The constructor hooks the model reset of eight grids and
 * the first Show of three splitters and the project detail panel. A grid's column layout is loaded
 * the first time its dataset is active. Load reads the splitter and panel sizes into optionals,
 * and ApplySplitter applies them on the splitter's first Show. Save writes back the current size
 * of each part shown this run and the value it read for the others, and writes column layouts only
 * for grids that were restored.
 */
#include "ui/main/MainLayout.h"

#include "app/ArchiveCore.h"
#include "app/RegistrySettings.h"
#include "ui/controls/RGrids.h"
#include "ui/main/MainCommands.h"
#include "ui/main/MainForm.h"
#include "ui/main/Notebook.h"
#include "ui/main/ProjectPanel.h"

#include <QAction>
#include <QEvent>
#include <QSplitter>
#include <QToolBar>

#include <limits>

namespace {

// The smallest int is the default for a read, so a stored 0 or a negative size is told apart from
// an absent name; a stored value equal to it is also treated as absent.
constexpr int kMissing = std::numeric_limits<int>::min();

std::optional<int> readSize(const TRegistrySettings& registry, const QString& name) {
    const int value = registry.ReadInteger(TMainLayout::Key(), name, kMissing);
    if (value == kMissing)
        return std::nullopt;
    return value;
}

} // namespace

TMainLayout::TMainLayout(TMainForm& form)
    : QObject(&form)
    , m_form(form) {
    const TMainView& v = form.View();
    // The order in which the layouts are written.
    TrDBGrid* grids[8] = {v.PrjGrid, v.NGrid,   v.SGrid,      v.D2Grid,
                          v.DGrid,   v.PosGrid, v.LetIshGrid, v.LetVhGrid};
    for (int i = 0; i < 8; ++i) {
        m_grids[i].grid = grids[i];
        // The lambda keeps a pointer into the member array, which stays valid as long as this
        // object lives, and the connection's context object is this.
        Restored* entry = &m_grids[i];
        // modelReset fires on every reopen; the entry's done flag limits the restore to the first
        // time the model is active.
        connect(grids[i]->dataModel(), &QAbstractItemModel::modelReset, this,
                [this, entry] { RestoreGridWhenOpen(*entry); });
    }
    for (QSplitter* splitter : {v.Splitter, v.DraftSplitter, v.PosSplitter})
        splitter->installEventFilter(this);
    // The project panel is the only watched object that is not a splitter, so in eventFilter any
    // Show that does not come from a splitter counts as the panel's.
    v.DetPanProj->installEventFilter(this);
}

QString TMainLayout::Key() {
    return QStringLiteral("\\Software\\Archive\\Main");
}

void TMainLayout::Load() {
    TRegistrySettings registry;
    TArchiveCore& core = TArchiveCore::Instance();
    const TMainView& v = m_form.View();
    m_draftLists = readSize(registry, QStringLiteral("DraftLists"));
    m_posSplit = readSize(registry, QStringLiteral("PosSplit"));
    m_splitter = readSize(registry, QStringLiteral("Splitter"));
    m_panProj = readSize(registry, QStringLiteral("PanProj"));
    // Only a positive stored height fixes the panel's height, and it is applied at once rather
    // than on Show; an absent, 0 or negative value leaves the panel as built.
    if (m_panProj && *m_panProj > 0)
        v.DetPanProj->setFixedHeight(*m_panProj);
    m_bookMark = registry.ReadInteger(Key(), QStringLiteral("BookMark"), 0);
    core.SetLastUser(registry.ReadString(Key(), QStringLiteral("LastUser"), QString()));
    // With no stored value, AutoLogin is on.
    core.UserSettings().AutoLogin = registry.ReadBool(Key(), QStringLiteral("AutoLogin"), true);
    const bool toolBar = registry.ReadBool(Key(), QStringLiteral("ToolBar"), true);
    // The menu item's check and the tool bar's visibility are set from the same value, so they
    // start in agreement.
    m_form.Commands().ToolBarItem()->setChecked(toolBar);
    m_form.Commands().ToolBar()->setVisible(toolBar);
    // A grid whose dataset is already open gets its layout now.
    for (Restored& entry : m_grids)
        RestoreGridWhenOpen(entry);
}

void TMainLayout::RestoreGridWhenOpen(Restored& entry) {
    if (entry.done || !entry.grid->dataModel()->isActive())
        return;
    // Setting done also marks the grid for Save, so a grid whose dataset never became active keeps
    // its stored layout untouched.
    entry.done = true;
    TRegistrySettings registry;
    entry.grid->LoadColumnLayout(registry, Key());
}

bool TMainLayout::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show) {
        if (auto* splitter = qobject_cast<QSplitter*>(watched))
            ApplySplitter(splitter);
        else
            m_panProjShown = true;
    }
    // The filter never consumes an event; Show always continues to the watched object.
    return QObject::eventFilter(watched, event);
}

void TMainLayout::ApplySplitter(QSplitter* splitter) {
    const TMainView& v = m_form.View();
    // The stored size belongs to the pane that keeps it when the window
    // grows: the projects above, the side lists on the right.
    auto apply = [splitter](const std::optional<int>& size, bool fixedFirst, bool& shown) {
        // The flag is set even when there is no stored size, so Save then writes the splitter's
        // current size, and any later Show leaves the user's sizes alone.
        if (shown)
            return;
        shown = true;
        if (!size || *size <= 0)
            return;
        // Example: a horizontal DraftSplitter 1000 wide, with 300 stored and a handle of 5, gets
        // {695, 300}. A stored size larger than the total leaves the other pane at 1.
        const int total = splitter->orientation() == Qt::Vertical ? splitter->height() : splitter->width();
        const int rest = std::max(1, total - *size - splitter->handleWidth());
        splitter->setSizes(fixedFirst ? QList<int>{*size, rest} : QList<int>{rest, *size});
    };
    if (splitter == v.Splitter)
        apply(m_splitter, true, m_splitterShown);
    else if (splitter == v.DraftSplitter)
        apply(m_draftLists, false, m_draftListsShown);
    else if (splitter == v.PosSplitter)
        apply(m_posSplit, false, m_posSplitShown);
}

void TMainLayout::Save() {
    TRegistrySettings registry;
    const TMainView& v = m_form.View();
    for (const Restored& entry : m_grids)
        if (entry.done)
            entry.grid->SaveColumnLayout(registry, Key());
    // A size never shown this run is written back as it was read.
    auto writeSize = [&registry](const QString& name, bool shown, int current,
                                 const std::optional<int>& read) {
        if (shown)
            registry.WriteInteger(Key(), name, current);
        else if (read)
            registry.WriteInteger(Key(), name, *read);
    };
    // Each size is measured on the pane that ApplySplitter treats as the kept one: D2Grid and
    // GridLists are the right panes, and PanelProjMain is the top pane.
    writeSize(QStringLiteral("PosSplit"), m_posSplitShown, v.D2Grid->width(), m_posSplit);
    writeSize(QStringLiteral("Splitter"), m_splitterShown, v.PanelProjMain->height(), m_splitter);
    // BookMark, LastUser and ToolBar are written on every save, whether or not anything changed.
    registry.WriteInteger(Key(), QStringLiteral("BookMark"), v.Notebook->currentIndex());
    writeSize(QStringLiteral("PanProj"), m_panProjShown, v.DetPanProj->height(), m_panProj);
    registry.WriteString(Key(), QStringLiteral("LastUser"), TArchiveCore::Instance().LastUser());
    registry.WriteBool(Key(), QStringLiteral("ToolBar"), m_form.Commands().ToolBarItem()->isChecked());
    writeSize(QStringLiteral("DraftLists"), m_draftListsShown, v.GridLists->width(), m_draftLists);
}
