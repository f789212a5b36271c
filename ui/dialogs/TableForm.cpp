/*
 * Builds the frame that table windows share: the data source, the edit and service menus, a grid
 * bound to that source on a sunken master panel, an empty detail panel, and a record search over
 * the grid. Both search calls run through RunGuarded.
 */
#include "ui/dialogs/TableForm.h"

#include "db/DataSource.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/DialogSupport.h"

#include <QFrame>
#include <QVBoxLayout>

using platform::db::DataSetState;
using platform::db::DataSource;

TTableForm::TTableForm(QWidget* parent)
    : QDialog(parent) {
    // Keeps the dialog's existing flags and adds the minimize and maximize buttons.
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    DS = new DataSource(this);
    DS->setObjectName(QStringLiteral("DS"));

    const TEditMenus menus = TEditMenus::Create(this);
    MainMenu1 = menus.MainMenu1;
    N1 = menus.N1;
    N2 = menus.N2;
    NAdd = menus.NAdd;
    NEdit = menus.NEdit;
    NDel = menus.NDel;
    NPost = menus.NPost;
    NCancel = menus.NCancel;
    NDetail = menus.NDetail;
    NSearch = menus.NSearch;
    NRepeatSearch = menus.NRepeatSearch;

    MasterPanel = new QFrame(this);
    MasterPanel->setObjectName(QStringLiteral("MasterPanel"));
    MasterPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Grid = new TrDBGrid(MasterPanel);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setFrameShape(QFrame::NoFrame);
    Grid->setDataSource(DS);
    auto* master = new QVBoxLayout(MasterPanel);
    master->setContentsMargins(2, 2, 2, 2);
    master->addWidget(Grid);

    DetailPanel = new QFrame(this);
    DetailPanel->setObjectName(QStringLiteral("DetailPanel"));
    DetailPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);

    // Made last because it takes the grid, the data source and the repeat-search action, and all
    // three must already exist.
    m_search = std::make_unique<TGridSearch>(Grid, DS, NRepeatSearch);
}

TTableForm::~TTableForm() = default;

void TTableForm::SearchRecord() {
    RunGuarded([this] { m_search->Search(this); });
}

void TTableForm::RepeatSearchRecord() {
    RunGuarded([this] { m_search->RepeatSearch(); });
}

bool TTableForm::NoSourceEditing() const {
    // Every DataSource child of the window is checked, not only DS, so a detail source in Edit or
    // Insert state also makes the result false.
    for (const DataSource* source : findChildren<DataSource*>()) {
        const DataSetState state = source->state();
        if (state == DataSetState::Edit || state == DataSetState::Insert)
            return false;
    }
    return true;
}
