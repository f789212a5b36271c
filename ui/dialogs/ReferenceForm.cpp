/*
 * Gives the reference windows their common frame: a vertical layout with no margins or gaps, with
 * the inherited main menu as its menu bar, and the search actions routed to the inherited record
 * search. Its done override first asks FormCloseQuery, and only when that allows the close does it
 * run the window's FormClose and then close.
 */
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
    : TTableForm(parent)
    , m_editingAllowed(::EditingAllowed()) {
    // Subclasses add their parts to this layout through FormLayout, so the order of their calls is
    // the order on screen.
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->setMenuBar(MainMenu1);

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
    // The button accepts through the virtual done, so choosing is refused in the same way as
    // closing while a data source edits or inserts.
    connect(button, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->addStretch();
    layout->addWidget(button);
    *selectButton = button;
    // The caller's pointer must not be null; it gets the button before the panel is returned.
    return panel;
}

void TReferenceForm::NSearchClick() {
    SearchRecord();
}

void TReferenceForm::NRepeatSearchClick() {
    RepeatSearchRecord();
}

bool TReferenceForm::FormCloseQuery() const {
    return NoSourceEditing();
}

void TReferenceForm::done(int result) {
    // A refused close returns here, so the window stays open, FormClose does not run and the
    // result is not set.
    if (!FormCloseQuery())
        return;
    RunGuarded([this] { FormClose(); });
    QDialog::done(result);
}
