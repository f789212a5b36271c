/*
 * Builds the organization directory dialog over its own live query on ORGANIZATION: a toolbar, a
 * read-only grid, a detail panel for ID and Название, and an optional Выбрать button. m_mode is
 * browse, new or edit. BeginEditing fills and shows the panel and disables the grid.
 * SaveButtonClick inserts or edits the row, writes NAME, posts and reopens the query, and
 * EndEditing returns to browsing. UpdateItems sets each button's enabled state from the mode and
 * the editing right read at construction. An event filter on the grid fits the column widths on
 * resize and refreshes the panel on each key release. In selection mode it also turns a complete
 * Enter press into Выбрать.
 */
#include "ui/dialogs/OrganizationForm.h"

#include "app/ArchiveCore.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "db/RTables.h"
#include "ui/dialogs/DialogSupport.h"
#include "widgets/DBGrid.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using platform::db::Abort;
using platform::widgets::DBGrid;
using platform::widgets::GridColumn;

TOrganizationForm::TOrganizationForm(platform::db::Database* database, QWidget* parent)
    : TOrganizationForm(database, TArchiveCore::Instance().DebugMode(), parent) {}

TOrganizationForm::TOrganizationForm(platform::db::Database* database, bool debugMode, QWidget* parent)
    : QDialog(parent)
    , m_query(std::make_unique<platform::db::Query>(database))
    , m_editingAllowed(::EditingAllowed()) {
    setObjectName(QStringLiteral("OrganizationForm"));
    setWindowTitle(QStringLiteral("Справочник организаций"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    m_query->setObjectName(QStringLiteral("qOrganization"));
    m_query->setSql(QStringLiteral("SELECT * FROM ORGANIZATION"));
    m_query->setRequestLive(true);
    // DS is a child of the dialog, while m_query owns the query; the destructor deals with that
    // order.
    DS = new platform::db::DataSource(this);
    DS->setObjectName(QStringLiteral("DS"));

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    NewButton =
        NewToolButton(ToolBar1, QStringLiteral("NewButton"), QStyle::SP_FileIcon, QStringLiteral("New"));
    EditButton = NewToolButton(ToolBar1, QStringLiteral("EditButton"), QStyle::SP_FileDialogDetailedView,
                               QStringLiteral("Edit"));
    ToolBar1->addSeparator();
    DetailButton = NewToolButton(ToolBar1, QStringLiteral("DetailButton"), QStyle::SP_FileDialogInfoView,
                                 QStringLiteral("Detail"));
    DetailButton->setCheckable(true);

    Grid = new DBGrid(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    Grid->setReadOnly(true);
    Grid->setDataSource(DS);

    DetailPanel = new QFrame(this);
    DetailPanel->setObjectName(QStringLiteral("DetailPanel"));
    DetailPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    IdLabel = new QLabel(QStringLiteral("ID"), DetailPanel);
    IdEdit = new QLineEdit(DetailPanel);
    IdEdit->setObjectName(QStringLiteral("IdEdit"));
    IdEdit->setReadOnly(true);
    // IdEdit gets the window colour as its base colour, so the read-only box looks different from
    // NameEdit.
    QPalette grey = IdEdit->palette();
    grey.setColor(QPalette::Base, grey.color(QPalette::Window));
    IdEdit->setPalette(grey);
    IdEdit->setMaximumWidth(100);
    IdLabel->setBuddy(IdEdit);
    auto* nameLabel = new QLabel(QStringLiteral("Название"), DetailPanel);
    NameEdit = new QLineEdit(DetailPanel);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    nameLabel->setBuddy(NameEdit);
    SaveButton = new QPushButton(QStringLiteral("Сохранить"), DetailPanel);
    SaveButton->setObjectName(QStringLiteral("SaveButton"));
    SaveButton->setDefault(true);
    CancelButton = new QPushButton(QStringLiteral("Отмена"), DetailPanel);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    // Not auto-default, so Enter in NameEdit presses the default Сохранить rather than Отмена.
    CancelButton->setAutoDefault(false);
    auto* detail = new QGridLayout(DetailPanel);
    detail->setContentsMargins(6, 4, 6, 4);
    detail->addWidget(IdLabel, 0, 0);
    detail->addWidget(IdEdit, 0, 1, Qt::AlignLeft);
    detail->addWidget(SaveButton, 0, 2);
    detail->addWidget(nameLabel, 1, 0);
    detail->addWidget(NameEdit, 1, 1);
    detail->addWidget(CancelButton, 1, 2);
    detail->setColumnStretch(1, 1);

    ButtonsPanel = new QFrame(this);
    ButtonsPanel->setObjectName(QStringLiteral("ButtonsPanel"));
    SelectButton = new QPushButton(QStringLiteral("Выбрать"), ButtonsPanel);
    SelectButton->setObjectName(QStringLiteral("SelectButton"));
    // Not auto-default either, so Enter while editing still reaches Сохранить. In the grid, only
    // the event filter turns Enter into Выбрать.
    SelectButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout(ButtonsPanel);
    buttons->setContentsMargins(6, 4, 6, 4);
    buttons->addStretch();
    buttons->addWidget(SelectButton);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(Grid, 1);
    layout->addWidget(DetailPanel);
    layout->addWidget(ButtonsPanel);

    connect(NewButton, &QToolButton::clicked, this, &TOrganizationForm::NewButtonClick);
    connect(EditButton, &QToolButton::clicked, this, &TOrganizationForm::EditButtonClick);
    connect(DetailButton, &QToolButton::clicked, this, &TOrganizationForm::DetailButtonClick);
    connect(SaveButton, &QPushButton::clicked, this, &TOrganizationForm::SaveButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &TOrganizationForm::CancelButtonClick);
    connect(SelectButton, &QPushButton::clicked, this, &QDialog::accept);
    // A click on a row refreshes the panel; RunGuarded reports a failed read instead of letting it
    // escape the slot.
    connect(Grid, &DBGrid::clicked, this, [this] { RunGuarded([this] { ShowCurrent(); }); });
    // The grid's resize and key events pass through eventFilter before the grid handles them.
    Grid->installEventFilter(this);

    // Opened with no guard, so a database error here leaves the constructor.
    m_query->open();
    DS->setDataSet(m_query.get());
    // A positive size of NAME caps the typed length at the column size; a size of 0 or less leaves
    // the edit unlimited.
    if (const platform::db::Field* name = m_query->findField(QStringLiteral("NAME"));
        name && name->size() > 0)
        NameEdit->setMaxLength(name->size());
    IdLabel->setVisible(debugMode);
    IdEdit->setVisible(debugMode);
    // The dialog starts in browse mode with the panel and its buttons hidden; only DetailButton or
    // editing shows the panel.
    DetailPanel->setVisible(false);
    SaveButton->setVisible(false);
    CancelButton->setVisible(false);
    SelectButton->setVisible(false);
    Grid->setColumns(
        {TableColumn("ID", QStringLiteral("Номер")), TableColumn("NAME", QStringLiteral("Название"))});
    // Enables the buttons for browse mode before the first show.
    UpdateItems();
    resize(530, 380);
}

TOrganizationForm::~TOrganizationForm() {
    // The query in m_query is destroyed before the QDialog base deletes its child DS, so DS is
    // unbound here first.
    DS->setDataSet(nullptr);
}

int TOrganizationForm::CurrentId() const {
    // 0 when the query is closed or has no current row; CurrentName gives an empty string in the
    // same case.
    if (!m_query->isActive() || m_query->currentRow() < 0)
        return 0;
    return int(m_query->fieldByName(QStringLiteral("ID"))->asInteger());
}

QString TOrganizationForm::CurrentName() const {
    if (!m_query->isActive() || m_query->currentRow() < 0)
        return QString();
    return m_query->fieldByName(QStringLiteral("NAME"))->asString();
}

void TOrganizationForm::SetSelectionMode(bool selecting) {
    SelectButton->setVisible(selecting);
}

// A column the grid does not show (index -1) keeps its width. ID and NAME get widths from
// FitColumnWidth, based on the grid's current width.
void TOrganizationForm::FitColumns() {
    const int available = Grid->width();
    const int id = Grid->columnOfField(QStringLiteral("ID"));
    const int name = Grid->columnOfField(QStringLiteral("NAME"));
    if (id >= 0)
        Grid->setColumnWidth(id, FitColumnWidth(available, 30, 100, 0.2));
    if (name >= 0)
        Grid->setColumnWidth(name, FitColumnWidth(available, 150, 1000, 0.8));
}

void TOrganizationForm::ShowCurrent() {
    // Only while browsing with the panel open: in new or edit mode the panel holds the user's
    // typing, which a refresh would overwrite.
    if (DetailPanel->isHidden() || m_mode != omBrowse)
        return;
    const int id = CurrentId();
    // ID 0 means no current row and shows an empty box.
    IdEdit->setText(id ? QString::number(id) : QString());
    NameEdit->setText(CurrentName());
}

bool TOrganizationForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grid) {
        if (event->type() == QEvent::Resize) {
            FitColumns();
        } else if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            if (event->type() == QEvent::KeyPress) {
                // Remembers whether this press was a fresh Enter; an auto-repeated press, or any
                // other key, clears the flag.
                m_enterPressed = enter && !key->isAutoRepeat();
            } else {
                // Every key release refreshes the panel, because keys such as the arrows move the
                // current row.
                RunGuarded([this] { ShowCurrent(); });
                // Only an Enter pressed in the grid chooses (not the release
                // of the key that opened the window).
                if (enter && m_enterPressed && !key->isAutoRepeat() && !SelectButton->isHidden()) {
                    m_enterPressed = false;
                    SelectButton->click();
                    // The release is consumed here so that nothing else handles it.
                    return true;
                }
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TOrganizationForm::keyPressEvent(QKeyEvent* event) {
    // Escape with no modifier cancels an edit instead of closing the dialog. In browse mode it
    // falls through to QDialog.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_mode != omBrowse) {
        CancelButton->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ------------------------------------------------------------------- modes

void TOrganizationForm::UpdateItems() {
    // Example: in edit mode with the right, New, Edit and Detail are disabled and Save is enabled.
    // Without the right, Save is disabled in every mode.
    const bool browsing = m_mode == omBrowse;
    NewButton->setEnabled(m_editingAllowed && browsing);
    EditButton->setEnabled(m_editingAllowed && browsing);
    DetailButton->setEnabled(browsing);
    SaveButton->setEnabled(m_editingAllowed);
}

void TOrganizationForm::BeginEditing(TMode mode) {
    m_mode = mode;
    // New clears both boxes; edit copies the current row's id and name into them.
    if (mode == omNew) {
        IdEdit->clear();
        NameEdit->clear();
    } else {
        const int id = CurrentId();
        IdEdit->setText(id ? QString::number(id) : QString());
        NameEdit->setText(CurrentName());
    }
    DetailPanel->setVisible(true);
    SaveButton->setVisible(true);
    CancelButton->setVisible(true);
    // Disabled so that the current row, which edit mode will change, cannot move under the edit.
    Grid->setEnabled(false);
    UpdateItems();
    NameEdit->setFocus();
}

void TOrganizationForm::EndEditing() {
    m_mode = omBrowse;
    SaveButton->setVisible(false);
    CancelButton->setVisible(false);
    // A checked DetailButton keeps the panel open after editing ends.
    if (!DetailButton->isChecked())
        DetailPanel->setVisible(false);
    Grid->setEnabled(true);
    UpdateItems();
}

// ---------------------------------------------------------------- handlers

void TOrganizationForm::NewButtonClick() {
    if (!m_editingAllowed || m_mode != omBrowse)
        return;
    BeginEditing(omNew);
}

void TOrganizationForm::EditButtonClick() {
    // Edit also needs an open query with at least one row.
    if (!m_editingAllowed || m_mode != omBrowse || !m_query->isActive() || m_query->isEmpty())
        return;
    BeginEditing(omEdit);
}

void TOrganizationForm::SaveButtonClick() {
    if (!m_editingAllowed || m_mode == omBrowse)
        return;
    try {
        // A record a failed save left inserting or editing is saved again as it is.
        if (!m_query->isEditing()) {
            if (m_mode == omNew)
                m_query->insert();
            else
                m_query->edit();
        }
        // This is the only place the typed name reaches the row, so cancelling before Сохранить
        // writes nothing.
        m_query->fieldByName(QStringLiteral("NAME"))->setAsString(NameEdit->text());
        m_query->post();
    } catch (const Abort&) {
        return;
    } catch (...) {
        // The typed name and the mode stay for the clerk to correct or cancel.
        ShowErrorWindow(QStringLiteral("Archive"), QStringLiteral("Ошибка при сохранении"),
                        ErrorMessage(std::current_exception()));
        return;
    }
    RunGuarded(
        [this] {
            // Reopening reloads the table after the post. A failure is reported, and editing still
            // ends below.
            m_query->close();
            m_query->open();
        },
        QStringLiteral("Ошибка открытия таблицы!"));
    EndEditing();
}

void TOrganizationForm::CancelButtonClick() {
    if (m_mode == omBrowse)
        return;
    // Nothing is written before "Сохранить"; only a failed save leaves a record to cancel.
    if (m_query->isEditing() &&
        !RunGuarded([this] { m_query->cancel(); }, QStringLiteral("Ошибка отмены!")) && m_query->isEditing())
        return;
    EndEditing();
}

void TOrganizationForm::DetailButtonClick() {
    // While editing, the click only sets the button's checked state back to match the panel, which
    // stays shown.
    if (m_mode != omBrowse) {
        DetailButton->setChecked(!DetailPanel->isHidden());
        return;
    }
    // Toggles the panel and the button together. On show, ShowCurrent fills the panel from the
    // current row.
    const bool show = DetailPanel->isHidden();
    DetailPanel->setVisible(show);
    DetailButton->setChecked(show);
    RunGuarded([this] { ShowCurrent(); });
}
