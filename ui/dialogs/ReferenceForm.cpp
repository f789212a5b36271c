#include "ui/dialogs/ReferenceForm.h"

#include "db/DataSource.h"
#include "ui/controls/RGrids.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

using platform::db::DataSetState;
using platform::db::DataSource;

TReferenceForm::TReferenceForm(QWidget* parent)
    : QDialog(parent)
    , m_editingAllowed(::EditingAllowed()) {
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

    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->setMenuBar(MainMenu1);

    m_search = std::make_unique<TGridSearch>(Grid, DS, NRepeatSearch);
    connect(NSearch, &QAction::triggered, this, &TReferenceForm::NSearchClick);
    connect(NRepeatSearch, &QAction::triggered, this, &TReferenceForm::NRepeatSearchClick);
}

TReferenceForm::~TReferenceForm() = default;

QFrame* TReferenceForm::CreateSelectPanel(const QString& panelName, QPushButton** selectButton) {
    auto* panel = new QFrame(this);
    panel->setObjectName(panelName);
    auto* button = new QPushButton(QStringLiteral("Выбрать"), panel);
    button->setObjectName(QStringLiteral("SelectButton"));
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addStretch();
    layout->addWidget(button);
    *selectButton = button;
    return panel;
}

void TReferenceForm::NSearchClick() {
    RunGuarded([this] { m_search->Search(this); });
}

void TReferenceForm::NRepeatSearchClick() {
    RunGuarded([this] { m_search->RepeatSearch(); });
}

bool TReferenceForm::FormCloseQuery() const {
    for (const DataSource* source : findChildren<DataSource*>()) {
        const DataSetState state = source->state();
        if (state == DataSetState::Edit || state == DataSetState::Insert)
            return false;
    }
    return true;
}

void TReferenceForm::done(int result) {
    if (!FormCloseQuery())
        return;
    RunGuarded([this] { FormClose(); });
    QDialog::done(result);
}
