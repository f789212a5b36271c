/*
 * Builds and runs the engineers' dictionary window over an editable query of the GIP table. The
 * constructor builds the tool bar, grid columns and detail panel, wires both the menu actions and
 * the buttons to the same handlers, opens the query and then restores any saved placement. The
 * window switches between browse mode, where the grid takes input, and edit mode, where the detail
 * panel's edits change the current record. UpdateItems derives every enabled or visible state from
 * m_editing, EditingAllowed and m_menuEnabled. The destructor stores the placement before the data
 * source lets go of the query.
 */
#include "ui/dialogs/GipForm.h"

#include "app/RegistrySettings.h"
#include "db/DataSource.h"
#include "db/RTables.h"
#include "ui/controls/RGrids.h"
#include "widgets/DBWidgets.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using platform::db::Abort;
using platform::widgets::DBEdit;
using platform::widgets::GridColumn;

TGipForm::TGipForm(platform::db::Database* database, QWidget* parent)
    : TReferenceForm(parent)
    , m_query(std::make_unique<TRQuery>(database)) {
    setObjectName(QStringLiteral("GipForm"));
    setWindowTitle(QStringLiteral("Справочник ГИПов"));

    // An engineer without a short name is not listed (a null or blank NAME
    // is not different from '' either).
    m_query->setObjectName(QStringLiteral("qGip"));
    m_query->setSql(QStringLiteral("SELECT * FROM GIP WHERE NAME <> '' ORDER BY NAME"));
    // The query is editable and knows its records by GIPID of table GIP; AfterPostMetod picks what
    // it does after a post.
    m_query->setRequestLive(true);
    m_query->UniqueField = QStringLiteral("GIPID");
    m_query->UniqueFieldTable = QStringLiteral("GIP");
    m_query->AfterPostMetod = apmMaxUniqueValue;

    // This window deletes from its tool bar only.
    N1->removeAction(NDel);
    removeAction(NDel);
    // Setting NDel to null after deleting it keeps the member from pointing at a freed action.
    delete NDel;
    NDel = nullptr;

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    NewButton =
        NewToolButton(ToolBar1, QStringLiteral("NewButton"), QStyle::SP_FileIcon, QStringLiteral("Добавить"));
    EditButton = NewToolButton(ToolBar1, QStringLiteral("EditButton"), QStyle::SP_FileDialogDetailedView,
                               QStringLiteral("Изменить"));
    DeleteButton = NewToolButton(ToolBar1, QStringLiteral("DeleteButton"), QStyle::SP_TrashIcon,
                                 QStringLiteral("Удалить"));
    ToolBar1->addSeparator();
    DetailButton = NewToolButton(ToolBar1, QStringLiteral("DetailButton"), QStyle::SP_FileDialogInfoView,
                                 QStringLiteral("Подробно"));
    // Its checked state is kept in step with m_detail and NDetail by DetailButtonClick.
    DetailButton->setCheckable(true);

    Grid->setColumns({TableColumn("NAME", QStringLiteral("Краткое имя"), 100),
                      TableColumn("FULLNAME", QStringLiteral("Полное имя"), 300)});

    NameEdit = new DBEdit(DetailPanel);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setDataSource(DS);
    NameEdit->setDataField(QStringLiteral("NAME"));
    FullNameEdit = new DBEdit(DetailPanel);
    FullNameEdit->setObjectName(QStringLiteral("FullNameEdit"));
    FullNameEdit->setDataSource(DS);
    FullNameEdit->setDataField(QStringLiteral("FULLNAME"));
    SaveButton = new QPushButton(QStringLiteral("Сохранить"), DetailPanel);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    // Enter in either edit presses Save; Cancel is not auto-default, so Enter never lands on it.
    SaveButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), DetailPanel);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    CancelButton->setAutoDefault(false);
    auto* detail = new QGridLayout(DetailPanel);
    detail->setContentsMargins(6, 4, 6, 4);
    auto* nameLabel = new QLabel(QStringLiteral("Краткое имя"), DetailPanel);
    nameLabel->setBuddy(NameEdit);
    auto* fullLabel = new QLabel(QStringLiteral("Полное имя"), DetailPanel);
    fullLabel->setBuddy(FullNameEdit);
    detail->addWidget(nameLabel, 0, 0);
    detail->addWidget(NameEdit, 0, 1);
    detail->addWidget(SaveButton, 0, 2);
    detail->addWidget(fullLabel, 1, 0);
    detail->addWidget(FullNameEdit, 1, 1);
    detail->addWidget(CancelButton, 1, 2);
    detail->setColumnStretch(1, 1);

    // CreateSelectPanel fills SelectButton through the pointer, so SelectButton is usable only
    // after this line.
    ButtonPanel = CreateSelectPanel(QStringLiteral("ButtonPanel"), &SelectButton);

    QVBoxLayout* layout = FormLayout();
    layout->addWidget(ToolBar1);
    layout->addWidget(MasterPanel, 1);
    layout->addWidget(DetailPanel);
    layout->addWidget(ButtonPanel);

    // Menu actions and buttons call the same handlers, and each handler checks the mode itself, so
    // either path does the same. With NDel gone, only DeleteButton deletes.
    connect(NAdd, &QAction::triggered, this, &TGipForm::NewButtonClick);
    connect(NEdit, &QAction::triggered, this, &TGipForm::EditButtonClick);
    connect(NPost, &QAction::triggered, this, &TGipForm::SaveButtonClick);
    connect(NCancel, &QAction::triggered, this, &TGipForm::CancelButtonClick);
    connect(NDetail, &QAction::triggered, this, &TGipForm::DetailButtonClick);
    connect(NewButton, &QToolButton::clicked, this, &TGipForm::NewButtonClick);
    connect(EditButton, &QToolButton::clicked, this, &TGipForm::EditButtonClick);
    connect(DeleteButton, &QToolButton::clicked, this, &TGipForm::DeleteButtonClick);
    connect(DetailButton, &QToolButton::clicked, this, &TGipForm::DetailButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TGipForm::SaveButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TGipForm::CancelButtonClick);

    // This open is outside any try, so a table that cannot be read throws out of the constructor.
    m_query->open();
    DS->setDataSet(m_query.get());
    // The selection panel and the detail panel start hidden until SetSelectionMode or
    // DetailButtonClick shows them.
    ButtonPanel->setVisible(false);
    SelectButton->setVisible(false);
    DetailPanel->setVisible(false);
    resize(460, 360);

    // Placement and column layout are read only when the key exists; an error while reading is
    // swallowed.
    try {
        TRegistrySettings settings;
        const QString path = PlacementKey(objectName());
        if (settings.NodeExists(path)) {
            ReadWindowPlacement(*this, settings, path);
            Grid->LoadColumnLayout(settings, path);
        }
    } catch (...) {
        // A placement that cannot be read leaves the window as designed.
    }
    // Sets the starting enabled states of every action and button through the browse-mode path.
    RunGuarded([this] { EnterBrowseMode(); });
}

TGipForm::~TGipForm() {
    // The placement is stored first, while the query still exists. DS is then detached before
    // m_query is destroyed after this body, so the data source never holds a freed query.
    SavePlacement();
    DS->setDataSet(nullptr);
}

void TGipForm::SavePlacement() {
    try {
        TRegistrySettings settings;
        const QString path = PlacementKey(objectName());
        WriteWindowPlacement(*this, settings, path);
        // The column layout is saved only while the query is open.
        if (m_query->isActive())
            Grid->SaveColumnLayout(settings, path);
    } catch (...) {
        // The store refused: the placement is not worth an error.
    }
}

int TGipForm::CurrentGipId() const {
    // Gives 0 for a closed query or when no row is current, such as on an empty result.
    if (!m_query->isActive() || m_query->currentRow() < 0)
        return 0;
    return int(m_query->fieldByName(QStringLiteral("GIPID"))->asInteger());
}

void TGipForm::SetSelectionMode(bool selecting) {
    ButtonPanel->setVisible(selecting);
    SelectButton->setVisible(selecting);
}

void TGipForm::SetEditingMenuEnabled(bool enabled) {
    m_menuEnabled = enabled;
    UpdateItems();
}

// ------------------------------------------------------------------- modes

void TGipForm::UpdateItems() {
    // Tool bar buttons need only EditingAllowed, while the menu also needs m_menuEnabled, which
    // starts false. Example: editing allowed, menu not enabled, browsing: NAdd is off but
    // NewButton is on. The detail toggle ignores the permission.
    const bool browsing = !m_editing;
    const bool may = EditingAllowed();
    const bool menu = may && m_menuEnabled;
    TEditMenus::SetMenuEnabled(N1, menu);
    NAdd->setEnabled(menu && browsing);
    NEdit->setEnabled(menu && browsing);
    NPost->setEnabled(menu && !browsing);
    NCancel->setEnabled(menu && !browsing);
    NDetail->setEnabled(browsing);
    NewButton->setEnabled(may && browsing);
    EditButton->setEnabled(may && browsing);
    DeleteButton->setEnabled(may && browsing);
    DetailButton->setEnabled(browsing);
    SaveButton->setVisible(m_editing);
    CancelButton->setVisible(m_editing);
    SaveButton->setEnabled(may);
}

void TGipForm::EnterEditMode() {
    m_editing = true;
    // The detail panel shows in edit mode even when m_detail is off, and the grid is disabled so
    // the current record cannot move while it is edited.
    DetailPanel->setVisible(true);
    DetailPanel->setEnabled(true);
    MasterPanel->setEnabled(false);
    UpdateItems();
    NameEdit->setFocus();
}

void TGipForm::EnterBrowseMode() {
    m_editing = false;
    DetailPanel->setEnabled(false);
    // Visibility goes back to the user's toggle, so a panel that only edit mode opened closes
    // again.
    DetailPanel->setVisible(m_detail);
    MasterPanel->setEnabled(true);
    UpdateItems();
    Grid->setFocus();
    // A record still left in Edit state here is handed to PostLeftOver.
    if (m_query->state() == platform::db::DataSetState::Edit)
        PostLeftOver(m_query.get());
}

// ---------------------------------------------------------------- handlers

void TGipForm::NewButtonClick() {
    // Ignored while a record is already being edited or editing is not allowed.
    if (!EditingAllowed() || m_editing)
        return;
    SafeAppend(m_query.get());
    RunGuarded([this] { EnterEditMode(); });
}

void TGipForm::EditButtonClick() {
    if (!EditingAllowed() || m_editing)
        return;
    SafeEdit(m_query.get());
    RunGuarded([this] { EnterEditMode(); });
}

void TGipForm::SaveButtonClick() {
    if (!m_editing)
        return;
    RunGuarded([this] {
        // A failed save keeps the record and the window editing.
        if (!PostAndLocateReporting(m_query.get(), QStringLiteral("GIPID")) && m_query->isEditing())
            return;
        EnterBrowseMode();
    });
}

void TGipForm::CancelButtonClick() {
    if (!m_editing)
        return;
    RunGuarded([this] {
        // The same rule as saving: a failed cancel that still leaves the query editing keeps edit
        // mode.
        if (!SafeCancel(m_query.get()) && m_query->isEditing())
            return;
        EnterBrowseMode();
    });
}

void TGipForm::DeleteButtonClick() {
    // Deletes only in browse mode with an open, non-empty result; there is no confirmation.
    if (!EditingAllowed() || m_editing || !m_query->isActive() || m_query->isEmpty())
        return;
    bool deleted = false;
    try {
        m_query->ToDo = tsDelete;
        m_query->deleteRecord();
        deleted = true;
    } catch (const Abort&) {
    } catch (...) {
        ShowDataError(QStringLiteral("Ошибка удаления!"), ErrorMessage(std::current_exception()));
    }
    if (deleted)
        RunGuarded(
            [this] {
                // Closing and reopening rereads the table after a delete, with its own error
                // caption.
                m_query->close();
                m_query->open();
            },
            QStringLiteral("Ошибка открытия таблицы!"));
}

void TGipForm::DetailButtonClick() {
    if (m_editing)
        return;
    // Ignored while editing, because edit mode forces the panel visible. Otherwise the flag, the
    // menu check and the button check are switched together.
    m_detail = !m_detail;
    NDetail->setChecked(m_detail);
    DetailButton->setChecked(m_detail);
    DetailPanel->setVisible(m_detail);
}

void TGipForm::keyPressEvent(QKeyEvent* event) {
    // Only a bare Esc while editing goes to the cancel button, through the same guarded path. Any
    // other key, including Esc in browse mode, gets the base handling.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_editing) {
        CancelButton->click();
        return;
    }
    TReferenceForm::keyPressEvent(event);
}
