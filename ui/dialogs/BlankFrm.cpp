/*
 * A table-browsing dialog built on TTableForm, with a grid panel, a detail panel used for editing
 * and a three-part status bar, all driven by the menu actions. Two flags decide what the menu
 * allows: m_hasDataSet, settled in FormShow once the dataset is open, and m_editingAllowed from
 * EditingAllowed; UpdateItems recomputes the actions from them and from m_editing. Add and Edit
 * switch to edit mode. Post, Cancel and Delete return to browse mode, except when a failed save or
 * cancel leaves the dataset editing. Window placement and grid column layout are read when the
 * form is shown and written when it closes, both under PlacementPath.
 */
#include "ui/dialogs/BlankFrm.h"

#include "app/RegistrySettings.h"
#include "db/DataSource.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "ui/controls/RGrids.h"

#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QVBoxLayout>

using platform::db::DataSet;
using platform::db::DataSetState;
using platform::db::DataSource;

TBlankFrm::TBlankFrm(QWidget* parent)
    : TTableForm(parent) {
    // Hidden and disabled until edit mode or the Detail toggle shows it.
    DetailPanel->setContentsMargins(2, 2, 2, 2);
    DetailPanel->setFixedHeight(96);
    DetailPanel->setVisible(false);
    DetailPanel->setEnabled(false);

    StatusBar1 = new TStatusPanels(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->AddPanel(QStringLiteral("Просмотр"), 73, true);
    StatusBar1->AddPanel(QStringLiteral("Кратко"), 70);
    StatusBar1->AddPanel(QString(), 50);
    // Each panel is drawn by DrawStatusPanel with that panel's text and the status bar's palette.
    StatusBar1->onDrawPanel = [this](QPainter& painter, int index, const QRect& rect) {
        DrawStatusPanel(painter, rect, index, StatusBar1->PanelText(index), StatusBar1->palette());
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // setMenuBar puts the menu above every widget in the layout.
    layout->setMenuBar(MainMenu1);
    // Stretch 1 gives all spare height to the grid panel; the detail panel keeps its fixed 96
    // pixels.
    layout->addWidget(MasterPanel, 1);
    layout->addWidget(DetailPanel);
    layout->addWidget(StatusBar1);

    connect(NAdd, &QAction::triggered, this, &TBlankFrm::NAddClick);
    connect(NEdit, &QAction::triggered, this, &TBlankFrm::NEditClick);
    connect(NDel, &QAction::triggered, this, &TBlankFrm::NDelClick);
    connect(NPost, &QAction::triggered, this, &TBlankFrm::NPostClick);
    connect(NCancel, &QAction::triggered, this, &TBlankFrm::NCancelClick);
    connect(NDetail, &QAction::triggered, this, &TBlankFrm::NDetailClick);
    connect(NSearch, &QAction::triggered, this, &TBlankFrm::NSearchClick);
    connect(NRepeatSearch, &QAction::triggered, this, &TBlankFrm::NRepeatSearchClick);
    connect(DS, &DataSource::dataChanged, this,
            [this](platform::db::Field* field) { RunGuarded([&] { DataChanged(field); }); });

    // Runs before FormShow, so the actions reflect the flags' initial values.
    UpdateItems();
    resize(560, 400);
}

TBlankFrm::~TBlankFrm() = default;

QString TBlankFrm::PlacementPath() const {
    // The key is derived from objectName only, so forms with the same object name share one
    // placement.
    return PlacementKey(objectName());
}

void TBlankFrm::RunSearch(bool fromFirst) {
    RunGuarded([&] { Search().RunSearch(fromFirst); });
}

// ---------------------------------------------------------------- virtuals

void TBlankFrm::DataChanged(platform::db::Field*) {}

void TBlankFrm::LoadPlacement() {
    try {
        TRegistrySettings settings;
        const QString path = PlacementPath();
        // A form that has never saved a placement reads nothing and keeps its designed geometry.
        if (settings.NodeExists(path))
            LoadPlacementFrom(settings, path);
    } catch (...) {
        // A placement that cannot be read leaves the window as designed.
    }
}

void TBlankFrm::SavePlacementTo(ISettings& settings, const QString& path) {
    WriteWindowPlacement(*this, settings, path);
    // The column layout is written only when the grid shows this form's own DS and that dataset is
    // open.
    if (Grid->dataSource() == DS && DS->dataSet() && DS->dataSet()->isActive())
        Grid->SaveColumnLayout(settings, path);
}

void TBlankFrm::SavePlacement() {
    try {
        TRegistrySettings settings;
        SavePlacementTo(settings, PlacementPath());
    } catch (...) {
        // The store refused: the placement is not worth an error.
    }
}

void TBlankFrm::EnterBrowseMode() {
    m_editing = false;
    DetailPanel->setEnabled(false);
    // Outside edit mode the detail panel stays visible only while Detail is switched on.
    DetailPanel->setVisible(m_detail);
    MasterPanel->setEnabled(true);
    UpdateItems();
    Grid->setFocus();
    DataSet* ds = DS->dataSet();
    // A dataset still in edit state after the mode switch is passed to PostLeftOver.
    if (ds && ds->state() == DataSetState::Edit)
        PostLeftOver(ds);
}

void TBlankFrm::LoadPlacementFrom(ISettings& settings, const QString& path) {
    ReadWindowPlacement(*this, settings, path);
    if (Grid->dataSource() == DS && DS->dataSet() && DS->dataSet()->isActive())
        Grid->LoadColumnLayout(settings, path);
}

// ------------------------------------------------------------------- modes

void TBlankFrm::EnterEditMode() {
    m_editing = true;
    DetailPanel->setVisible(true);
    DetailPanel->setEnabled(true);
    MasterPanel->setEnabled(false);
    UpdateItems();
}

void TBlankFrm::UpdateItems() {
    const bool browsing = !m_editing;
    // Edit actions need a dataset and permission. In browse mode they allow Add, Edit and Delete;
    // in edit mode they allow only Post and Cancel. Detail is offered in browse mode only.
    const bool editing = m_hasDataSet && m_editingAllowed;
    TEditMenus::SetMenuEnabled(N1, editing);
    TEditMenus::SetMenuEnabled(N2, m_hasDataSet);
    NAdd->setEnabled(editing && browsing);
    NEdit->setEnabled(editing && browsing);
    NDel->setEnabled(editing && browsing);
    NPost->setEnabled(editing && !browsing);
    NCancel->setEnabled(editing && !browsing);
    NDetail->setEnabled(m_hasDataSet && browsing);
    NSearch->setEnabled(m_hasDataSet);
    // Repeat search is only switched off here; with a dataset its state is left as it was.
    if (!m_hasDataSet)
        NRepeatSearch->setEnabled(false);
}

// ---------------------------------------------------------------- handlers

void TBlankFrm::NAddClick() {
    // The append runs outside RunGuarded; only the mode switch is guarded.
    if (DataSet* ds = DS->dataSet())
        SafeAppend(ds);
    RunGuarded([this] { EnterEditMode(); });
}

void TBlankFrm::NEditClick() {
    if (DataSet* ds = DS->dataSet())
        SafeEdit(ds);
    RunGuarded([this] { EnterEditMode(); });
}

void TBlankFrm::NDelClick() {
    RunGuarded([this] {
        DataSet* ds = DS->dataSet();
        // Deletes only from an open, non-empty dataset and only after the user confirms; the form
        // returns to browse mode either way.
        if (ds && ds->isActive() && !ds->isEmpty() &&
            platform::interaction().confirm(this, QGuiApplication::applicationDisplayName(),
                                            QStringLiteral("Вы хотите удалить ?"), false))
            SafeDelete(ds);
        EnterBrowseMode();
    });
}

void TBlankFrm::NPostClick() {
    RunGuarded([this] {
        DataSet* ds = DS->dataSet();
        // A failed save keeps the record and the window editing, so that
        // the clerk can correct it or cancel.
        if (ds && ds->isActive() && !PostAndLocateReporting(ds, FirstFieldName(ds)) && ds->isEditing())
            return;
        EnterBrowseMode();
    });
}

void TBlankFrm::NCancelClick() {
    RunGuarded([this] {
        DataSet* ds = DS->dataSet();
        // Same rule as Post: edit mode is kept only while a failed cancel leaves the dataset
        // editing.
        if (ds && ds->isActive() && !SafeCancel(ds) && ds->isEditing())
            return;
        EnterBrowseMode();
    });
}

void TBlankFrm::NDetailClick() {
    // The check mark on the action is kept in step with the flag.
    m_detail = !m_detail;
    NDetail->setChecked(m_detail);
    DetailPanel->setVisible(m_detail);
}

void TBlankFrm::NSearchClick() {
    SearchRecord();
}

void TBlankFrm::NRepeatSearchClick() {
    RepeatSearchRecord();
}

// --------------------------------------------------------------- lifecycle

void TBlankFrm::FormShow() {
    // Editing permission is read again on every program-initiated show.
    m_editingAllowed = EditingAllowed();
    DataSet* ds = DS->dataSet();
    m_hasDataSet = ds != nullptr;
    if (ds) {
        // A dataset that fails to open is reported and then treated as absent, so no placement is
        // loaded and every dataset action stays off.
        if (!ds->isActive() && !RunGuarded([ds] { ds->open(); }, QStringLiteral("Ошибка открытия таблицы!")))
            m_hasDataSet = false;
        if (m_hasDataSet) {
            LoadPlacement();
            EnterBrowseMode();
        }
    }
    // Also covers the paths where EnterBrowseMode did not run.
    UpdateItems();
}

bool TBlankFrm::FormCloseQuery() {
    // NoSourceEditing decides whether closing may go ahead.
    return NoSourceEditing();
}

void TBlankFrm::FormClose() {
    // The Detail toggle is switched off, which hides the panel before the placement is written.
    if (m_detail)
        NDetailClick();
    SavePlacement();
}

void TBlankFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only shows made by the program run FormShow; spontaneous shows from the window system do
    // not.
    if (!event->spontaneous())
        RunGuarded([this] { FormShow(); });
}

void TBlankFrm::done(int result) {
    // accept, reject and closing the window all reach done, so a refusal here keeps the dialog
    // open on every path.
    if (!FormCloseQuery())
        return;
    // FormClose is guarded, so a failure while saving the placement does not stop the dialog from
    // closing.
    RunGuarded([this] { FormClose(); });
    QDialog::done(result);
}
