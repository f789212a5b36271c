/*
 * Shows the Otdel table in a grid over a live query and edits the current row through two
 * data-aware edits in a detail panel. NAdd and NEdit put the query into insert or edit and switch
 * the form's mode. NPost posts, reopens the query and moves back to the department saved when
 * editing began, and NCancel cancels. SetMode is where the panels' enabled state and the status
 * text change, and UpdateItems derives the menu actions' enabled state from the mode and the
 * editing right.
 */
#include "ui/dialogs/OtdelForm.h"

#include "db/DataSource.h"
#include "db/Query.h"
#include "db/RTables.h"
#include "ui/controls/RGrids.h"
#include "widgets/DBWidgets.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using platform::db::Abort;
using platform::db::DataSetState;
using platform::widgets::DBEdit;
using platform::widgets::GridColumn;

namespace {

// The key field: CurrentKey reads it, and NPostClick locates by it after reopening.
const QString kKey = QStringLiteral("OTDELID");

} // namespace

TOtdelForm::TOtdelForm(platform::db::Database* database, QWidget* parent)
    : TReferenceForm(parent)
    , m_query(std::make_unique<platform::db::Query>(database)) {
    setObjectName(QStringLiteral("OtdelForm"));
    setWindowTitle(QStringLiteral("Справочник отделов"));

    m_query->setObjectName(QStringLiteral("qOtdel"));
    m_query->setSql(QStringLiteral("SELECT * FROM Otdel ORDER BY OTDELID"));
    m_query->setRequestLive(true);

    // No deleting departments here.
    NDel->setVisible(false);
    NDel->setEnabled(false);

    // Both edits are bound through DS to the OTDEL and BOSS fields, so typing into them changes
    // the query's current record while it is in insert or edit.
    OtdelEdit = new DBEdit(DetailPanel);
    OtdelEdit->setObjectName(QStringLiteral("OtdelEdit"));
    OtdelEdit->setDataSource(DS);
    OtdelEdit->setDataField(QStringLiteral("OTDEL"));
    BossEdit = new DBEdit(DetailPanel);
    BossEdit->setObjectName(QStringLiteral("BossEdit"));
    BossEdit->setDataSource(DS);
    BossEdit->setDataField(QStringLiteral("BOSS"));
    auto* detail = new QGridLayout(DetailPanel);
    detail->setContentsMargins(6, 4, 6, 4);
    auto* otdelLabel = new QLabel(QStringLiteral("Отдел"), DetailPanel);
    otdelLabel->setBuddy(OtdelEdit);
    auto* bossLabel = new QLabel(QStringLiteral("Начальник"), DetailPanel);
    bossLabel->setBuddy(BossEdit);
    detail->addWidget(otdelLabel, 0, 0);
    detail->addWidget(OtdelEdit, 0, 1);
    detail->addWidget(bossLabel, 1, 0);
    detail->addWidget(BossEdit, 1, 1);
    detail->setColumnStretch(1, 1);

    ButtonsPanel = CreateSelectPanel(QStringLiteral("ButtonsPanel"), &SelectButton);
    ButtonsPanel->setVisible(false);
    SelectButton->setVisible(false);

    StatusBar1 = new TStatusPanels(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->AddPanel(QStringLiteral("Просмотр"), 73, true);
    StatusBar1->AddPanel(QStringLiteral("Кратко"), 70);
    StatusBar1->AddPanel(QString(), 50);
    // Each panel is drawn by DrawStatusPanel with the text held for its index, so SetPanelText is
    // what changes the display. Panel 0 carries the mode and panel 1 the detail setting.
    StatusBar1->onDrawPanel = [this](QPainter& painter, int index, const QRect& rect) {
        DrawStatusPanel(painter, rect, index, StatusBar1->PanelText(index), StatusBar1->palette());
    };

    QVBoxLayout* layout = FormLayout();
    layout->addWidget(MasterPanel, 1);
    layout->addWidget(DetailPanel);
    layout->addWidget(ButtonsPanel);
    layout->addWidget(StatusBar1);

    connect(NAdd, &QAction::triggered, this, &TOtdelForm::NAddClick);
    connect(NEdit, &QAction::triggered, this, &TOtdelForm::NEditClick);
    connect(NPost, &QAction::triggered, this, &TOtdelForm::NPostClick);
    connect(NCancel, &QAction::triggered, this, &TOtdelForm::NCancelClick);
    connect(NDetail, &QAction::triggered, this, &TOtdelForm::NDetailClick);

    // Opening comes before DS is attached and the columns are set; a failure here throws out of
    // the constructor.
    m_query->open();
    DS->setDataSet(m_query.get());
    Grid->setColumns({TableColumn("OTDELID", QStringLiteral("Номер")),
                      TableColumn("OTDEL", QStringLiteral("Отдел")),
                      TableColumn("BOSS", QStringLiteral("Начальник отдела"))});
    // Changes go through the menu; users who may not change data cannot type into the grid either.
    Grid->setReadOnly(!EditingAllowed());
    // The filter catches the grid's resize events, so FitColumns runs on every width change.
    Grid->installEventFilter(this);
    // Starts hidden and disabled; SetMode shows and enables it only for adding or editing.
    DetailPanel->setVisible(false);
    DetailPanel->setEnabled(false);
    UpdateItems();
    resize(560, 380);
}

TOtdelForm::~TOtdelForm() {
    // m_query is destroyed after this body runs, so the data source is detached while the query
    // still exists.
    DS->setDataSet(nullptr);
}

QVariant TOtdelForm::CurrentKey() const {
    // A closed query or one with no current row gives a null QVariant. CurrentOtdelId turns that
    // into 0, and NPostClick takes it as nowhere to return to.
    if (!m_query->isActive() || m_query->currentRow() < 0)
        return QVariant();
    return m_query->fieldByName(kKey)->value();
}

int TOtdelForm::CurrentOtdelId() const {
    const QVariant key = CurrentKey();
    return key.isNull() ? 0 : key.toInt();
}

void TOtdelForm::SetSelectionMode(bool selecting) {
    ButtonsPanel->setVisible(selecting);
    SelectButton->setVisible(selecting);
}

void TOtdelForm::FitColumns() {
    const int available = Grid->width();
    const struct {
        const char* field;
        int minimum, maximum;
        double share;
    } rules[] = {{"OTDELID", 50, 100, 0.1}, {"OTDEL", 100, 500, 0.5}, {"BOSS", 100, 300, 0.4}};
    for (const auto& rule : rules) {
        const int c = Grid->columnOfField(QLatin1String(rule.field));
        if (c >= 0)
            Grid->setColumnWidth(c, FitColumnWidth(available, rule.minimum, rule.maximum, rule.share));
    }
}

bool TOtdelForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grid && event->type() == QEvent::Resize)
        FitColumns();
    return TReferenceForm::eventFilter(watched, event);
}

// ------------------------------------------------------------------- modes

void TOtdelForm::UpdateItems() {
    const bool browsing = m_mode == omBrowse;
    const bool may = EditingAllowed();
    // Without the right the whole N1 menu is disabled. With it, add and edit work only in browse,
    // and post and cancel only outside it; Detail follows the mode alone.
    TEditMenus::SetMenuEnabled(N1, may);
    NAdd->setEnabled(may && browsing);
    NEdit->setEnabled(may && browsing);
    NPost->setEnabled(may && !browsing);
    NCancel->setEnabled(may && !browsing);
    NDetail->setEnabled(browsing);
}

void TOtdelForm::SetMode(TMode mode) {
    m_mode = mode;
    // Back to browse: the panel hides unless detail view is on, focus returns to the grid, and a
    // record still in Edit state is handed to PostLeftOver.
    if (mode == omBrowse) {
        StatusBar1->SetPanelText(0, QStringLiteral(" Просмотр"));
        DetailPanel->setEnabled(false);
        MasterPanel->setEnabled(true);
        UpdateItems();
        if (!m_detail)
            DetailPanel->setVisible(false);
        Grid->setFocus();
        if (m_query->state() == DataSetState::Edit)
            PostLeftOver(m_query.get());
        return;
    }
    // While adding or editing, the master panel is locked, so the cursor cannot leave the record
    // until post or cancel.
    StatusBar1->SetPanelText(0, mode == omAdd ? QStringLiteral(" Добавление") : QStringLiteral(" Изменение"));
    DetailPanel->setVisible(true);
    DetailPanel->setEnabled(true);
    MasterPanel->setEnabled(false);
    UpdateItems();
    OtdelEdit->setFocus();
}

// ---------------------------------------------------------------- handlers

void TOtdelForm::NAddClick() {
    // Ignored without the right or outside browse, so a second insert cannot start on top of an
    // open one. The saved key is the row current before the insert.
    if (!EditingAllowed() || m_mode != omBrowse)
        return;
    RunGuarded(
        [this] {
            m_key = CurrentKey();
            m_query->insert();
            SetMode(omAdd);
        },
        QStringLiteral("Ошибка добавления!"));
}

void TOtdelForm::NEditClick() {
    if (!EditingAllowed() || m_mode != omBrowse)
        return;
    RunGuarded(
        [this] {
            m_key = CurrentKey();
            m_query->edit();
            SetMode(omEdit);
        },
        QStringLiteral("Ошибка изменения!"));
}

void TOtdelForm::NPostClick() {
    if (m_mode == omBrowse)
        return;
    // An Abort ends the post quietly. Any other failure is reported and leaves the query and the
    // mode as they are.
    try {
        m_query->post();
    } catch (const Abort&) {
        return;
    } catch (...) {
        // The record and the mode stay for the clerk to correct or cancel.
        ShowErrorWindow(QStringLiteral("Archive"), QStringLiteral("Ошибка при сохранении"),
                        ErrorMessage(std::current_exception()));
        return;
    }
    // After a successful post the query is reopened to show the stored rows, then moved to m_key.
    // Browse is restored in a separate step, so it happens even when reopening fails.
    RunGuarded(
        [this] {
            m_query->close();
            m_query->open();
            if (!m_key.isNull())
                m_query->locate(kKey, m_key);
        },
        QStringLiteral("Ошибка открытия таблицы!"));
    RunGuarded([this] { SetMode(omBrowse); });
}

void TOtdelForm::NCancelClick() {
    if (m_mode == omBrowse)
        return;
    // If cancel fails (RunGuarded returns false) and the query is still editing, the form keeps
    // its mode. If the query left editing despite the error, browse is restored.
    if (!RunGuarded([this] { m_query->cancel(); }, QStringLiteral("Ошибка отмены!")) && m_query->isEditing())
        return;
    RunGuarded([this] { SetMode(omBrowse); });
}

void TOtdelForm::NDetailClick() {
    // Toggling shows or hides nothing at once. It decides whether SetMode keeps the detail panel
    // visible on the return to browse, and it updates status panel 1.
    m_detail = !m_detail;
    NDetail->setChecked(m_detail);
    Grid->setFocus();
    StatusBar1->SetPanelText(1, m_detail ? QStringLiteral("Подробно") : QStringLiteral("Кратко"));
}
