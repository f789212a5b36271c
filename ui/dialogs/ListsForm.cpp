/*
 * Sets up the drawing-sheets window: a list of a set's sheets with detail edits, bound to a query
 * the caller gives through SetSheets. It adds two commands that open a sheet's scan or source
 * drawing by LISTID. After the scan is opened the list is read again and put back on the same
 * sheet. Both commands first get the key from CurrentListId, which tells the user to choose a row
 * when there is none. The window keeps no placement.
 */
#include "ui/dialogs/ListsForm.h"

#include "app/ArchiveApplication.h"
#include "db/DataSource.h"
#include "db/Query.h"
#include "db/RTables.h"
#include "desktop/Interaction.h"
#include "ui/controls/RGrids.h"
#include "widgets/DBWidgets.h"

#include <QAction>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>

using platform::db::DataSet;
using platform::db::DataSetState;
using platform::widgets::DBEdit;
using platform::widgets::DBValueComboBox;

namespace {

// Makes a DBEdit bound to `field` of `source`; the caller places it in the layout.
DBEdit* newEdit(QWidget* parent, platform::db::DataSource* source, const char* name, const char* field) {
    auto* edit = new DBEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDataSource(source);
    edit->setDataField(QLatin1String(field));
    return edit;
}

} // namespace

TListsForm::TListsForm(QWidget* parent)
    : TChildListForm(QStringLiteral("DRAFTID"), QStringLiteral("LISTID"), parent) {
    setObjectName(QStringLiteral("ListsForm"));
    setWindowTitle(QStringLiteral("Листы чертежа"));

    Grid->setColumns({TableColumn("LKEY", QStringLiteral("Код"), 34),
                      TableColumn("INDICATION", QStringLiteral("Обознач."), 52),
                      TableColumn("NAME", QStringLiteral("Наименование"), 333),
                      TableColumn("NUMLISTS", QStringLiteral("Кол-во листов")),
                      TableColumn("FORMAT", QStringLiteral("Формат"), 57)});

    // The viewing commands come first in "Сервис".
    NViewScan = new QAction(QStringLiteral("Просмотр сканированного документа"), this);
    NViewScan->setObjectName(QStringLiteral("NViewScan"));
    NViewScan->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F2));
    NViewSource = new QAction(QStringLiteral("Просмотр исходного документа"), this);
    NViewSource->setObjectName(QStringLiteral("NViewSource"));
    NViewSource->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F3));
    // Added to the window as well as to the menu, so Alt+F2 and Alt+F3 work while any part of the
    // window has focus.
    for (QAction* item : {NViewScan, NViewSource}) {
        item->setShortcutContext(Qt::WindowShortcut);
        addAction(item);
    }
    // They are inserted before NDetail, with a separator between them and NDetail.
    N2->insertActions(NDetail, {NViewScan, NViewSource});
    N2->insertSeparator(NDetail);
    connect(NViewScan, &QAction::triggered, this, &TListsForm::NViewScanClick);
    connect(NViewSource, &QAction::triggered, this, &TListsForm::NViewSourceClick);

    LkeyEdit = newEdit(DetailPanel, DS, "LkeyEdit", "LKEY");
    StatCombo = new DBValueComboBox(DetailPanel);
    StatCombo->setObjectName(QStringLiteral("StatCombo"));
    StatCombo->setItems(
        {QStringLiteral("Действующий "), QStringLiteral("Изменен"), QStringLiteral("Анулирован")});
    // Values pair with items by index: choosing "Изменен" stores "1" in STAT, and "Анулирован"
    // stores "2".
    StatCombo->setValues({QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")});
    StatCombo->setDataSource(DS);
    StatCombo->setDataField(QStringLiteral("STAT"));
    FormatEdit = newEdit(DetailPanel, DS, "FormatEdit", "FORMAT");
    IndicationEdit = newEdit(DetailPanel, DS, "IndicationEdit", "INDICATION");
    NumListsEdit = newEdit(DetailPanel, DS, "NumListsEdit", "NUMLISTS");
    NameEdit = newEdit(DetailPanel, DS, "NameEdit", "NAME");

    auto* detail = new QGridLayout(DetailPanel);
    detail->setContentsMargins(6, 2, 6, 2);
    detail->setVerticalSpacing(1);
    // Each pair becomes a label in row 0 and an editor in row 1, one column each. After the loop
    // `column` is 5, so the name edit in row 3 spans all five columns.
    const std::pair<const char16_t*, QWidget*> top[] = {{u"Номер", LkeyEdit},
                                                        {u"Состояние", StatCombo},
                                                        {u"Формат", FormatEdit},
                                                        {u"Обозначение", IndicationEdit},
                                                        {u"Количество листов", NumListsEdit}};
    int column = 0;
    for (const auto& [caption, editor] : top) {
        auto* label = new QLabel(QString::fromUtf16(caption), DetailPanel);
        label->setBuddy(editor);
        detail->addWidget(label, 0, column);
        detail->addWidget(editor, 1, column);
        ++column;
    }
    auto* nameLabel = new QLabel(QStringLiteral("Наименование"), DetailPanel);
    nameLabel->setBuddy(NameEdit);
    detail->addWidget(nameLabel, 2, 0);
    detail->addWidget(NameEdit, 3, 0, 1, column);
    // Only column 3, the designation, takes the extra width.
    detail->setColumnStretch(3, 1);
    LkeyEdit->setMaximumWidth(80);
    NumListsEdit->setMaximumWidth(80);

    resize(640, 420);
}

TListsForm::~TListsForm() = default;

void TListsForm::SetSheets(platform::db::Query* sheets) {
    DS->setDataSet(sheets);
}

// The sheets query's ID parameter; 0 when DS has no dataset, the dataset is not a Query, or it has
// no such parameter.
qint64 TListsForm::ParentKey() const {
    auto* sheets = qobject_cast<platform::db::Query*>(DS->dataSet());
    const platform::db::Param* id = sheets ? sheets->findParam(QStringLiteral("ID")) : nullptr;
    return id ? id->asInteger() : 0;
}

// The sheets window keeps no placement of its own.
void TListsForm::LoadPlacement() {}

void TListsForm::SavePlacement() {}

// STAT is set to 0 ("Действующий ") only when the base handler really left the dataset inserting a
// row.
void TListsForm::NAddClick() {
    TChildListForm::NAddClick();
    RunGuarded([this] {
        DataSet* ds = DS->dataSet();
        if (ds && ds->state() == DataSetState::Insert)
            ds->fieldByName(QStringLiteral("STAT"))->setAsInteger(0);
        LkeyEdit->setFocus();
    });
}

void TListsForm::NEditClick() {
    TChildListForm::NEditClick();
    LkeyEdit->setFocus();
}

// When there is no current row or LISTID is null, the user is told to choose a document and 0 is
// returned; both commands treat 0 as nothing to open.
int TListsForm::CurrentListId() {
    const DataSet* ds = DS->dataSet();
    const platform::db::Field* id =
        ds && ds->isActive() && ds->currentRow() >= 0 ? ds->findField(QStringLiteral("LISTID")) : nullptr;
    if (!id || id->isNull()) {
        platform::interaction().message(this, QGuiApplication::applicationDisplayName(),
                                        QStringLiteral("Выберите документ!"),
                                        platform::MessageIcon::Information);
        return 0;
    }
    return int(id->asInteger());
}

void TListsForm::NViewScanClick() {
    RunGuarded([this] {
        const int listId = CurrentListId();
        if (listId == 0)
            return;
        TArchiveApplication::Instance().OpenSheetScan(listId);
        // The scan's mark has changed in the database: show it as the main window does.
        DataSet* ds = DS->dataSet();
        // The refresh runs only in browse state, so a row being inserted or edited is not read
        // again underneath the user.
        if (ds->state() == DataSetState::Browse)
            RefreshAndLocate(ds, QStringLiteral("LISTID"));
    });
}

// Unlike the scan, opening the source drawing is not followed by a refresh.
void TListsForm::NViewSourceClick() {
    RunGuarded([this] {
        if (const int listId = CurrentListId())
            TArchiveApplication::Instance().OpenSheetDrawing(listId);
    });
}
