/*
 * Edits the employees table of a reference database in a master grid and a detail panel, showing
 * each department by name through a lookup field on the departments query. The constructor opens
 * the departments before the employees, fills the department combo from them and binds the
 * inherited data source. Each non-spontaneous show runs FormShow, which loads the saved placement
 * and enters browse mode. Add and Edit put the query into insert or edit and switch to edit mode,
 * with the detail enabled and the grid disabled. Post and Cancel return to browse mode unless the
 * record is still being edited. UpdateItems recomputes the menu items from m_editing, m_hasDataSet
 * and EditingAllowed.
 */
#include "ui/dialogs/SotrudForm.h"

#include "app/RegistrySettings.h"
#include "db/DataSource.h"
#include "db/RTables.h"
#include "ui/controls/RGrids.h"
#include "widgets/DBWidgets.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using platform::db::DataSet;
using platform::db::DataSetState;
using platform::db::FieldDef;
using platform::db::FieldKind;
using platform::db::FieldType;
using platform::widgets::DBEdit;
using platform::widgets::DBValueComboBox;
using platform::widgets::GridColumn;

TSotrudForm::TSotrudForm(platform::db::Database* database, QWidget* parent)
    : TReferenceForm(parent)
    , m_otdel(std::make_unique<platform::db::Query>(database))
    , m_query(std::make_unique<TRQuery>(database)) {
    setObjectName(QStringLiteral("SotrudForm"));
    setWindowTitle(QStringLiteral("Справочник сотрудников"));

    m_otdel->setObjectName(QStringLiteral("qOtdel"));
    m_otdel->setSql(QStringLiteral("SELECT * FROM Otdel ORDER BY OTDELID"));
    m_query->setObjectName(QStringLiteral("qSotrud"));
    m_query->setSql(QStringLiteral("SELECT * FROM Sotrud ORDER BY FIO"));
    // Live, so the grid and the detail editors can change the table through this query.
    m_query->setRequestLive(true);
    m_query->UniqueField = QStringLiteral("SOTRID");
    m_query->UniqueFieldTable = QStringLiteral("SOTRUD");
    m_query->AfterPostMetod = apmMaxUniqueValue;
    // OTDEL is a lookup: each employee's OTDELID is matched against OTDELID in qOtdel, and that
    // row's OTDEL is shown, so the grid's department column needs qOtdel open.
    FieldDef otdel;
    otdel.name = QStringLiteral("OTDEL");
    otdel.kind = FieldKind::Lookup;
    otdel.type = FieldType::String;
    otdel.size = 255;
    otdel.displayLabel = QStringLiteral("Отдел");
    otdel.lookupDataSet = m_otdel.get();
    otdel.lookupKeyFields = QStringLiteral("OTDELID");
    otdel.lookupResultField = QStringLiteral("OTDEL");
    otdel.keyFields = QStringLiteral("OTDELID");
    m_query->addField(otdel);

    // DSOtdel is parented to the form; DS, Grid, the panels and the N menus come from
    // TReferenceForm.
    DSOtdel = new platform::db::DataSource(this);
    DSOtdel->setObjectName(QStringLiteral("DSOtdel"));

    // No deleting employees here.
    NDel->setVisible(false);
    NDel->setEnabled(false);
    N2->addSeparator();
    NClose = new QAction(QStringLiteral("Закрыть"), this);
    NClose->setObjectName(QStringLiteral("NClose"));
    NClose->setShortcut(QKeySequence(Qt::Key_Escape));
    N2->addAction(NClose);
    // Adding the action to the form as well lets Esc work wherever the focus is inside the window.
    addAction(NClose);

    Grid->setColumns({TableColumn("TABNOM", QStringLiteral("Таб.№"), 44),
                      TableColumn("FIO", QStringLiteral("ФИО"), 200),
                      TableColumn("OTDEL", QStringLiteral("Отдел"))});

    TabNomEdit = new DBEdit(DetailPanel);
    TabNomEdit->setObjectName(QStringLiteral("TabNomEdit"));
    TabNomEdit->setDataSource(DS);
    TabNomEdit->setDataField(QStringLiteral("TABNOM"));
    FioEdit = new DBEdit(DetailPanel);
    FioEdit->setObjectName(QStringLiteral("FioEdit"));
    FioEdit->setDataSource(DS);
    FioEdit->setDataField(QStringLiteral("FIO"));
    OtdelCombo = new DBValueComboBox(DetailPanel);
    OtdelCombo->setObjectName(QStringLiteral("OtdelCombo"));
    OtdelCombo->setDataSource(DS);
    OtdelCombo->setDataField(QStringLiteral("OTDELID"));
    auto* detail = new QGridLayout(DetailPanel);
    detail->setContentsMargins(6, 4, 6, 4);
    const struct {
        QString caption;
        QWidget* edit;
    } rows[] = {{QStringLiteral("Таб.№"), TabNomEdit},
                {QStringLiteral("ФИО"), FioEdit},
                {QStringLiteral("Отдел"), OtdelCombo}};
    // Each caption label is the buddy of its editor, so the label's mnemonic moves the focus to
    // that editor.
    for (int i = 0; i < 3; ++i) {
        auto* label = new QLabel(rows[i].caption, DetailPanel);
        label->setBuddy(rows[i].edit);
        detail->addWidget(label, i, 0);
        detail->addWidget(rows[i].edit, i, 1);
    }
    detail->setColumnStretch(1, 1);
    TabNomEdit->setMaximumWidth(100);

    // Hidden until SetSelectionMode turns it on.
    ButtonPanel = CreateSelectPanel(QStringLiteral("ButtonPanel"), &SelectButton);
    ButtonPanel->setVisible(false);
    SelectButton->setVisible(false);

    QVBoxLayout* layout = FormLayout();
    layout->addWidget(MasterPanel, 1);
    layout->addWidget(DetailPanel);
    layout->addWidget(ButtonPanel);

    connect(NAdd, &QAction::triggered, this, &TSotrudForm::NAddClick);
    connect(NEdit, &QAction::triggered, this, &TSotrudForm::NEditClick);
    connect(NPost, &QAction::triggered, this, &TSotrudForm::NPostClick);
    connect(NCancel, &QAction::triggered, this, &TSotrudForm::NCancelClick);
    connect(NDetail, &QAction::triggered, this, &TSotrudForm::NDetailClick);
    connect(NClose, &QAction::triggered, this, &TSotrudForm::NCloseClick);

    // The department list first: the employees' department names come from it.
    m_otdel->open();
    m_query->open();
    DS->setDataSet(m_query.get());
    DSOtdel->setDataSet(m_otdel.get());
    // The combo is filled only here, from the department rows read at construction.
    FillDepartments();
    resize(440, 400);
    // This runs with m_hasDataSet still at its default true, before FormShow has checked the data
    // set.
    UpdateItems();
}

TSotrudForm::~TSotrudForm() {
    // An edit nobody finished leaves the placement as it was.
    if (!m_query->isEditing())
        SavePlacement();
    // Members are destroyed after this body, but the parented DSOtdel goes only with the base, so
    // both sources must drop their queries here or they would point at freed data sets.
    DS->setDataSet(nullptr);
    DSOtdel->setDataSet(nullptr);
}

void TSotrudForm::FillDepartments() {
    QStringList names;
    QStringList ids;
    DataSet* list = m_otdel.get();
    // A closed list leaves the combo empty. Values and items are matched by index: row N's OTDELID
    // pairs with row N's name.
    if (list->isActive()) {
        const platform::db::Field* id = list->fieldByName(QStringLiteral("OTDELID"));
        const platform::db::Field* name = list->fieldByName(QStringLiteral("OTDEL"));
        const int rows = list->recordCount();
        for (int row = 0; row < rows; ++row) {
            ids << list->valueAt(row, id).toString();
            names << list->valueAt(row, name).toString();
        }
    }
    OtdelCombo->setValues(ids);
    OtdelCombo->setItems(names);
}

int TSotrudForm::CurrentSotrId() const {
    // With no open query or no current row, the result is 0.
    if (!m_query->isActive() || m_query->currentRow() < 0)
        return 0;
    return int(m_query->fieldByName(QStringLiteral("SOTRID"))->asInteger());
}

QString TSotrudForm::CurrentFio() const {
    if (!m_query->isActive() || m_query->currentRow() < 0)
        return QString();
    return m_query->fieldByName(QStringLiteral("FIO"))->asString();
}

void TSotrudForm::SetSelectionMode(bool selecting) {
    ButtonPanel->setVisible(selecting);
    SelectButton->setVisible(selecting);
}

// --------------------------------------------------------------- placement

void TSotrudForm::LoadPlacement() {
    try {
        TRegistrySettings settings;
        const QString path = PlacementKey(objectName());
        // No stored node means nothing has been saved yet, so the designed size stays.
        if (!settings.NodeExists(path))
            return;
        ReadWindowPlacement(*this, settings, path);
        // The column layout is applied only while the query is open.
        if (m_query->isActive())
            Grid->LoadColumnLayout(settings, path);
    } catch (...) {
        // A placement that cannot be read leaves the window as designed.
    }
}

void TSotrudForm::SavePlacement() {
    try {
        TRegistrySettings settings;
        const QString path = PlacementKey(objectName());
        WriteWindowPlacement(*this, settings, path);
        if (m_query->isActive())
            Grid->SaveColumnLayout(settings, path);
    } catch (...) {
        // The store refused: the placement is not worth an error.
    }
}

// ------------------------------------------------------------------- modes

void TSotrudForm::FormShow() {
    DataSet* ds = DS->dataSet();
    m_hasDataSet = ds != nullptr;
    if (ds) {
        // A data set that fails to open shows the error and sets m_hasDataSet to false, which
        // disables the menus and skips both the placement and browse mode.
        if (!ds->isActive() && !RunGuarded([ds] { ds->open(); }, QStringLiteral("Ошибка открытия таблицы!")))
            m_hasDataSet = false;
        if (m_hasDataSet) {
            LoadPlacement();
            // Designed unticked with the panel shown: ticked from here on.
            m_detail = !m_detail;
            NDetail->setChecked(m_detail);
            DetailPanel->setVisible(m_detail);
            EnterBrowseMode();
        }
    }
    UpdateItems();
}

void TSotrudForm::UpdateItems() {
    const bool browsing = !m_editing;
    // For example, with rights while editing: Add and Edit are off, Post and Cancel are on, and
    // Detail is off; without a data set only Close stays on.
    const bool may = EditingAllowed() && m_hasDataSet;
    TEditMenus::SetMenuEnabled(N1, may);
    TEditMenus::SetMenuEnabled(N2, m_hasDataSet);
    NAdd->setEnabled(may && browsing);
    NEdit->setEnabled(may && browsing);
    NPost->setEnabled(may && !browsing);
    NCancel->setEnabled(may && !browsing);
    NDetail->setEnabled(m_hasDataSet && browsing);
    NClose->setEnabled(true);
}

void TSotrudForm::EnterBrowseMode() {
    m_editing = false;
    DetailPanel->setEnabled(false);
    MasterPanel->setEnabled(true);
    UpdateItems();
    Grid->setFocus();
    // A record left in the edit state when browse mode is entered is posted by PostLeftOver.
    if (m_query->state() == DataSetState::Edit)
        PostLeftOver(m_query.get());
}

void TSotrudForm::EnterEditMode() {
    m_editing = true;
    DetailPanel->setEnabled(true);
    MasterPanel->setEnabled(false);
    UpdateItems();
    // isHidden is true only after an explicit hide by the detail toggle, so the focus is still set
    // while the window itself is not yet visible.
    if (!DetailPanel->isHidden())
        TabNomEdit->setFocus();
}

// ---------------------------------------------------------------- handlers

void TSotrudForm::NAddClick() {
    // Refusing while already editing keeps a second insert or edit from starting on top of an
    // unsaved record.
    if (!EditingAllowed() || m_editing)
        return;
    SafeAppend(m_query.get());
    RunGuarded([this] { EnterEditMode(); });
}

void TSotrudForm::NEditClick() {
    if (!EditingAllowed() || m_editing)
        return;
    SafeEdit(m_query.get());
    RunGuarded([this] { EnterEditMode(); });
}

void TSotrudForm::NPostClick() {
    if (!m_editing)
        return;
    // The window stays editing only when the save failed and the query is still editing; a failure
    // that left the editing state still returns to browse mode.
    RunGuarded([this] {
        // Found again by its key (the first field), which the server gives
        // a new employee; a failed save keeps the record and the window editing.
        if (!PostAndLocateReporting(m_query.get(), FirstFieldName(m_query.get())) && m_query->isEditing())
            return;
        EnterBrowseMode();
    });
}

void TSotrudForm::NCancelClick() {
    if (!m_editing)
        return;
    RunGuarded([this] {
        // Same rule as posting: a failed cancel that leaves the query editing keeps edit mode.
        if (!SafeCancel(m_query.get()) && m_query->isEditing())
            return;
        EnterBrowseMode();
    });
}

void TSotrudForm::NDetailClick() {
    // Only the panel's visibility changes; its enabled state stays with the current mode.
    m_detail = !m_detail;
    NDetail->setChecked(m_detail);
    DetailPanel->setVisible(m_detail);
    Grid->setFocus();
}

void TSotrudForm::NCloseClick() {
    close();
}

void TSotrudForm::showEvent(QShowEvent* event) {
    TReferenceForm::showEvent(event);
    // FormShow flips m_detail and reloads the placement, so it runs for shows the program causes,
    // not for those the window system sends.
    if (!event->spontaneous())
        RunGuarded([this] { FormShow(); });
}
