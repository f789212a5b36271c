/*
 * Builds the read-only inventory-number windows. TInvNumb fills the number and name grid, hides
 * and disables the editing menu, and adds the "Сервис" commands. TInvSheetsList adds a second grid
 * over its own sheets query, which is read again for the current row while "Подробно" is ticked;
 * TInvDrafts and TInvPosit supply that query and their own CurrentDocument. "Поиск стройки" asks
 * the virtual CurrentDocument for a key and project, then moves the host's builds, projects and
 * page-list cursors in that order. LockEditing runs again after the base class's show, browse and
 * edit handlers, so the editing items end disabled whatever those handlers set.
 */
#include "ui/dialogs/InvNumb.h"

#include "data/DataMod.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/InventoryHost.h"
#include "widgets/DBWidgets.h"

#include <QAction>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>

#include <exception>

using platform::db::DataSet;
using platform::widgets::GridColumn;

namespace {

// Width in pixels of the number column; FitNameColumn subtracts column 0's width, which this sets.
constexpr int kNumberColumnWidth = 45;

// The action belongs to the window and is added to both the menu and the window, so its keys work
// anywhere in the window (WindowShortcut), not only while the menu is open.
QAction* newItem(QWidget* window, QMenu* menu, const char* name, const QString& caption,
                 const QList<QKeySequence>& keys) {
    auto* action = new QAction(caption, window);
    action->setObjectName(QLatin1String(name));
    action->setShortcuts(keys);
    action->setShortcutContext(Qt::WindowShortcut);
    menu->addAction(action);
    window->addAction(action);
    return action;
}

} // namespace

// ================================================================ TInvNumb

TInvNumb::TInvNumb(IInventoryHost& host, QWidget* parent)
    : TBlankFrm(parent)
    , m_host(host) {
    setObjectName(QStringLiteral("InvNumb"));
    setWindowTitle(QStringLiteral("Инвентарные номера"));

    // The lists cannot be edited: "Редактирование" is hidden, and its items
    // have no keys.
    N1->menuAction()->setVisible(false);
    // The keys are cleared as well as the menu being hidden, so no key press reaches these items.
    for (QAction* item : {NAdd, NEdit, NDel, NPost, NCancel})
        item->setShortcuts({});
    LockEditing();

    // Return, Enter, and the keypad's Enter all jump to the current row's document in the main
    // window.
    NFindBuild = newItem(this, N2, "NFindBuild", QStringLiteral("Поиск стройки"),
                         {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter),
                          QKeySequence(Qt::KeypadModifier | Qt::Key_Enter)});
    N2->addSeparator();
    NFirst = newItem(this, N2, "NFirst", QStringLiteral("В начало "), {QKeySequence(Qt::Key_Home)});
    NLast = newItem(this, N2, "NLast", QStringLiteral("В конец"), {QKeySequence(Qt::Key_End)});
    connect(NFindBuild, &QAction::triggered, this, &TInvNumb::NFindBuildClick);
    connect(NFirst, &QAction::triggered, this, &TInvNumb::NFirstClick);
    connect(NLast, &QAction::triggered, this, &TInvNumb::NLastClick);

    // The columns are kept in m_columns so that SetNumberField and SetNameField can fill in a
    // field name later and set the whole list again. The name column gets no width here because
    // FitNameColumn sizes it.
    GridColumn number;
    number.title = QStringLiteral("№");
    number.width = kNumberColumnWidth;
    number.alignment = Qt::AlignCenter;
    GridColumn name;
    name.title = QStringLiteral("Наименование");
    m_columns = {number, name};

    // Both edits are made on DetailPanel and moved into `edits` below, where the grid layout
    // places them.
    NumberEdit = new platform::widgets::DBEdit(DetailPanel);
    NumberEdit->setObjectName(QStringLiteral("NumberEdit"));
    NumberEdit->setDataSource(DS);
    NumberEdit->setMaximumWidth(90);
    NameEdit = new platform::widgets::DBRichEdit(DetailPanel);
    NameEdit->setObjectName(QStringLiteral("NameEdit"));
    NameEdit->setDataSource(DS);

    auto* edits = new QWidget(DetailPanel);
    edits->setObjectName(QStringLiteral("Edits"));
    auto* editsLayout = new QGridLayout(edits);
    editsLayout->setContentsMargins(4, 2, 4, 2);
    editsLayout->setVerticalSpacing(1);
    auto* numberLabel = new QLabel(QStringLiteral("№"), edits);
    numberLabel->setBuddy(NumberEdit);
    auto* nameLabel = new QLabel(QStringLiteral("Наименование"), edits);
    nameLabel->setBuddy(NameEdit);
    NumberEdit->setParent(edits);
    NameEdit->setParent(edits);
    editsLayout->addWidget(numberLabel, 0, 0);
    editsLayout->addWidget(NumberEdit, 1, 0, Qt::AlignTop);
    editsLayout->addWidget(nameLabel, 0, 1);
    editsLayout->addWidget(NameEdit, 1, 1);
    editsLayout->setColumnStretch(1, 1);
    // This grid layout of DetailPanel is the one TInvSheetsList casts to QGridLayout to put LGrid
    // into the same cell (0, 0).
    auto* detail = new QGridLayout(DetailPanel);
    detail->setContentsMargins(0, 0, 0, 0);
    detail->addWidget(edits, 0, 0);

    // The grid's resize events are watched so that the name column follows the grid's width.
    Grid->installEventFilter(this);
    ApplyColumns();
}

TInvNumb::~TInvNumb() = default;

// setColumns replaces the columns, so the name column is fitted again after each call.
void TInvNumb::ApplyColumns() {
    Grid->setColumns(m_columns);
    FitNameColumn();
}

// MakeInventoryList calls this after construction; until then the number column has no field.
void TInvNumb::SetNumberField(const QString& field) {
    m_columns[0].fieldName = field;
    NumberEdit->setDataField(field);
    ApplyColumns();
}

void TInvNumb::SetNameField(const QString& field) {
    m_columns[1].fieldName = field;
    NameEdit->setDataField(field);
    ApplyColumns();
}

// Does nothing while the model has fewer than two columns. Example: a grid 400 wide with a 45-wide
// number column gives 400 − 45 − 35 = 320. A grid narrower than the number column plus 35 leaves
// the name column as it was.
void TInvNumb::FitNameColumn() {
    if (Grid->dataModel()->columnCount() < 2)
        return;
    const int width = Grid->width() - Grid->columnWidth(0) - 35;
    if (width > 0)
        Grid->setColumnWidth(1, width);
}

// The event always goes on to the base filter; a resize is never consumed here.
bool TInvNumb::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Grid && event->type() == QEvent::Resize)
        FitNameColumn();
    return TBlankFrm::eventFilter(watched, event);
}

// Disables the menu N1 itself as well as each of its items.
void TInvNumb::LockEditing() {
    TEditMenus::SetMenuEnabled(N1, false);
    for (QAction* item : {NAdd, NEdit, NDel, NPost, NCancel})
        item->setEnabled(false);
}

void TInvNumb::FormShow() {
    TBlankFrm::FormShow();
    LockEditing();
    FitNameColumn();
}

void TInvNumb::EnterBrowseMode() {
    TBlankFrm::EnterBrowseMode();
    LockEditing();
}

void TInvNumb::NEditClick() {
    TBlankFrm::NEditClick();
    LockEditing();
}

// Gives 0 when there is no dataset, it is closed, there is no current row, the field is missing,
// or the value is null. A real value of 0 looks the same.
int TInvNumb::CurrentValue(const QString& field) const {
    const DataSet* ds = DS->dataSet();
    if (!ds || !ds->isActive() || ds->currentRow() < 0)
        return 0;
    const platform::db::Field* f = ds->findField(field);
    return f && !f->isNull() ? int(f->asInteger()) : 0;
}

// Notes and estimates share this class: the key comes from NOTEID when the query has that field,
// otherwise from SMETID.
bool TInvNumb::CurrentDocument(int* key, int* projId) {
    const DataSet* ds = DS->dataSet();
    if (!ds || !ds->isActive() || ds->currentRow() < 0)
        return false;
    // The notes list or the estimates list: whichever key the query has.
    *key = CurrentValue(ds->findField(QStringLiteral("NOTEID")) ? QStringLiteral("NOTEID")
                                                                : QStringLiteral("SMETID"));
    *projId = CurrentValue(QStringLiteral("PROJID"));
    return true;
}

// Reading the document runs under RunGuarded; an error there, or no current row, ends the command
// before any cursor moves.
void TInvNumb::NFindBuildClick() {
    int key = 0;
    int projId = 0;
    bool found = false;
    if (!RunGuarded([&] { found = CurrentDocument(&key, &projId); }) || !found)
        return;

    // Each step runs whatever became of the one before; the first error is
    // told once all have run.
    std::exception_ptr firstError;
    // Each step's exception is caught so that the later steps still run; only the first is kept.
    auto step = [&](const std::function<void()>& work) {
        try {
            work();
        } catch (...) {
            if (!firstError)
                firstError = std::current_exception();
        }
    };
    // buildId stays -1 when there is no data module or when ReadProject returns a record with
    // ProjId 0.
    step([&] {
        int buildId = -1;
        if (TDM* dm = m_host.DataModule()) {
            const TArchiveProjectRec project = dm->ReadProject(projId);
            if (project.ProjId != 0)
                buildId = project.BuildId;
        }
        // Builds come first, then projects, then the page list. Locate follows each move with the
        // window's master/detail reloads, so each list is searched only after its master has
        // moved.
        m_host.Locate(TInventoryCursor::Builds, QStringLiteral("BUILDID"), buildId);
    });
    step([&] { m_host.Locate(TInventoryCursor::Projects, QStringLiteral("PROJID"), projId); });
    step([&] {
        // The page list is chosen by the main window's current page; a page other than 0 to 3
        // moves nothing more.
        switch (m_host.CurrentPage()) {
        case 0:
            m_host.Locate(TInventoryCursor::Notes, QStringLiteral("NOTEID"), key);
            break;
        case 1:
            m_host.Locate(TInventoryCursor::Smets, QStringLiteral("SMETID"), key);
            break;
        case 2:
            m_host.Locate(TInventoryCursor::Drafts, QStringLiteral("DRAFTID"), key);
            break;
        case 3:
            m_host.Locate(TInventoryCursor::Positions, QStringLiteral("POSITID"), key);
            break;
        default:
            break;
        }
    });
    // The first error is thrown again inside RunGuarded so that it is reported like any other;
    // later errors are dropped.
    if (firstError)
        RunGuarded([&] { std::rethrow_exception(firstError); });
}

// Does nothing when DS has no dataset or it is closed.
void TInvNumb::NFirstClick() {
    RunGuarded([this] {
        if (DataSet* ds = DS->dataSet(); ds && ds->isActive())
            ds->first();
    });
}

void TInvNumb::NLastClick() {
    RunGuarded([this] {
        if (DataSet* ds = DS->dataSet(); ds && ds->isActive())
            ds->last();
    });
}

// ========================================================== TInvSheetsList

TInvSheetsList::TInvSheetsList(IInventoryHost& host, const QString& sheetsSql, const QString& keyField,
                               QWidget* parent)
    : TInvNumb(host, parent)
    , m_keyField(keyField) {
    // A data source of its own lets the sheets grid be bound to m_sheets apart from DS.
    DSList = new platform::db::DataSource(this);
    DSList->setObjectName(QStringLiteral("DSList"));
    // Without a data module, m_sheets stays null and DSList stays empty; RefreshSheets then
    // returns at once.
    if (TDM* dm = host.DataModule()) {
        m_sheets = dm->NewArchiveQuery(sheetsSql);
        DSList->setDataSet(m_sheets.get());
    }
    LGrid = new TrDBGrid(DetailPanel);
    LGrid->setObjectName(QStringLiteral("LGrid"));
    LGrid->setReadOnly(true);
    LGrid->setDataSource(DSList);
    LGrid->setColumns({TableColumn("LKEY", QStringLiteral("Лист")),
                       TableColumn("NAME", QStringLiteral("Наименование"), 228),
                       TableColumn("FORMAT", QStringLiteral("Формат"))});
    // Over the number and name edits, filling the panel.
    static_cast<QGridLayout*>(DetailPanel->layout())->addWidget(LGrid, 0, 0);
    // Both LGrid and the edits fill cell (0, 0); raising LGrid puts it in front, so it is the
    // widget seen.
    LGrid->raise();
    DetailPanel->setFixedHeight(150);
}

// m_sheets is destroyed when this destructor ends, but DSList, a QObject child, is deleted later
// by ~QObject. Detaching it here keeps DSList from holding the freed query.
TInvSheetsList::~TInvSheetsList() {
    DSList->setDataSet(nullptr);
}

bool TInvSheetsList::DetailTicked() const {
    return NDetail->isChecked();
}

// The query is closed before :id is set and opened after. The id is CurrentValue of m_keyField, so
// with no current row the query runs for id 0.
void TInvSheetsList::RefreshSheets() {
    if (!m_sheets)
        return;
    m_sheets->close();
    m_sheets->paramByName(QStringLiteral("id")).setValue(CurrentValue(m_keyField));
    m_sheets->open();
}

// While "Подробно" is ticked, each data change of DS reads the sheets again for the new row.
void TInvSheetsList::DataChanged(platform::db::Field* field) {
    TInvNumb::DataChanged(field);
    if (DetailTicked())
        RefreshSheets();
}

// LGrid is hidden while editing so that the number and name edits under it show; posting or
// cancelling shows it again.
void TInvSheetsList::NEditClick() {
    TInvNumb::NEditClick();
    LGrid->setVisible(false);
}

void TInvSheetsList::NPostClick() {
    TInvNumb::NPostClick();
    LGrid->setVisible(true);
}

void TInvSheetsList::NCancelClick() {
    TInvNumb::NCancelClick();
    LGrid->setVisible(true);
}

// ============================================================== TInvDrafts

TInvDrafts::TInvDrafts(IInventoryHost& host, QWidget* parent)
    : TInvSheetsList(host,
                     QStringLiteral("SELECT LKEY, NAME, FORMAT FROM LISTS WHERE DRAFTID = :id ORDER BY LKEY"),
                     QStringLiteral("DRAFTID"), parent) {
    setObjectName(QStringLiteral("InvDrafts"));
    setWindowTitle(QStringLiteral("Инвентарные номера чертежей"));
}

TInvDrafts::~TInvDrafts() = default;

// The base handler runs first, so DetailTicked reads the new state. Unticking closes the sheets
// query, which leaves LGrid empty.
void TInvDrafts::NDetailClick() {
    TInvSheetsList::NDetailClick();
    RunGuarded([this] {
        if (DetailTicked())
            RefreshSheets();
        else if (Sheets())
            Sheets()->close();
    });
}

// Drawing sets take their key from DRAFTID instead of NOTEID or SMETID.
bool TInvDrafts::CurrentDocument(int* key, int* projId) {
    const DataSet* ds = DS->dataSet();
    if (!ds || !ds->isActive() || ds->currentRow() < 0)
        return false;
    *key = CurrentValue(QStringLiteral("DRAFTID"));
    *projId = CurrentValue(QStringLiteral("PROJID"));
    return true;
}

// =============================================================== TInvPosit

TInvPosit::TInvPosit(IInventoryHost& host, QWidget* parent)
    : TInvSheetsList(host,
                     QStringLiteral("SELECT NUM AS LKEY, NAME, FORMAT FROM DRAFTS2 WHERE POSITID = :id "
                                    "ORDER BY NUM, OBOZN1"),
                     QStringLiteral("POSITID"), parent) {
    setObjectName(QStringLiteral("InvPosit"));
    setWindowTitle(QStringLiteral("Инвентарные номера чертежей НО"));
}

TInvPosit::~TInvPosit() = default;

void TInvPosit::NDetailClick() {
    TInvSheetsList::NDetailClick();
    RunGuarded([this] {
        if (DetailTicked())
            RefreshSheets();
    });
}

// Without a data module projId is 0. NFindBuildClick then finds no data module either, so it
// locates build -1 and project 0.
bool TInvPosit::CurrentDocument(int* key, int* projId) {
    const DataSet* ds = DS->dataSet();
    if (!ds || !ds->isActive() || ds->currentRow() < 0)
        return false;
    *key = CurrentValue(QStringLiteral("POSITID"));
    TDM* dm = Host().DataModule();
    *projId = dm ? dm->PositionLabel(*key, nullptr) : 0;
    return true;
}
