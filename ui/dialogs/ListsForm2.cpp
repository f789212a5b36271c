/*
 * Builds the equipment drawing sheets window on the data module's qLists2 query and keeps that
 * query in step with the host's current equipment drawing. The constructor binds the data source
 * and sets the grid columns and a detail panel of four captioned edits. ReadSheets reopens the
 * query with parameter ID set to the host's drawing, and returns to the previous LISTID when the
 * drawing has not changed. FormShow reads once before the base class shows the window. Each
 * WindowActivate of a visible window reads again through RunGuarded, so ParentKey follows the
 * drawing last requested.
 */
#include "ui/dialogs/ListsForm2.h"

#include "data/DataMod.h"
#include "db/DataSource.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/SheetsHost.h"
#include "widgets/DBWidgets.h"

#include <QEvent>
#include <QGridLayout>
#include <QLabel>

using platform::db::DataSet;
using platform::widgets::DBEdit;

namespace {

// Makes a DBEdit bound to one field of source. A read-only one also gets ClickFocus, so Tab passes
// over it and only the mouse can focus it.
DBEdit* newEdit(QWidget* parent, platform::db::DataSource* source, const char* name, const char* field,
                bool readOnly = false) {
    auto* edit = new DBEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDataSource(source);
    edit->setDataField(QLatin1String(field));
    if (readOnly) {
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::ClickFocus);
    }
    return edit;
}

} // namespace

TListsForm2::TListsForm2(ISheetsHost& host, QWidget* parent)
    : TChildListForm(QStringLiteral("DRAFTID"), QStringLiteral("LISTID"), parent)
    , m_host(host) {
    setObjectName(QStringLiteral("ListsForm2"));
    setWindowTitle(QStringLiteral("Листы чертежа Н.О."));
    // Without a data module DS gets no dataset, and ReadSheets then returns at once because the
    // cast finds no Query.
    if (TDM* dm = host.DataModule())
        DS->setDataSet(dm->qLists2());

    Grid->setColumns({TableColumn("LKEY", QStringLiteral("Номер")),
                      TableColumn("NAME", QStringLiteral("Наименование"), 379)});

    // All and kod are shown for the sheet but cannot be typed into.
    AllEdit = newEdit(DetailPanel, DS, "AllEdit", "All", true);
    KodEdit = newEdit(DetailPanel, DS, "KodEdit", "kod", true);
    LkeyEdit = newEdit(DetailPanel, DS, "LkeyEdit", "LKEY");
    NameEdit = newEdit(DetailPanel, DS, "NameEdit", "NAME");

    auto* detail = new QGridLayout(DetailPanel);
    detail->setContentsMargins(6, 2, 6, 2);
    detail->setVerticalSpacing(1);
    // Each caption goes in row 0 above its editor in row 1, one column per pair, and the label is
    // made the editor's buddy.
    const std::pair<const char16_t*, QWidget*> editors[] = {
        {u"Всего листов", AllEdit}, {u"Заказ", KodEdit}, {u"Номер", LkeyEdit}, {u"Наименование", NameEdit}};
    int column = 0;
    for (const auto& [caption, editor] : editors) {
        auto* label = new QLabel(QString::fromUtf16(caption), DetailPanel);
        label->setBuddy(editor);
        detail->addWidget(label, 0, column);
        detail->addWidget(editor, 1, column);
        ++column;
    }
    // Column 3 (Наименование) takes the spare width and row 2 the spare height, which keeps the
    // edits at the top of the panel.
    detail->setColumnStretch(3, 1);
    detail->setRowStretch(2, 1);
    for (DBEdit* edit : {AllEdit, LkeyEdit})
        edit->setMaximumWidth(80);

    resize(520, 400);
}

TListsForm2::~TListsForm2() = default;

void TListsForm2::ReadSheets() {
    DataSet* ds = DS->dataSet();
    auto* sheets = qobject_cast<platform::db::Query*>(ds);
    // Skipped while the form or the query is editing a row, so a reopen never throws away a typed
    // row. Also skipped when the dataset is not a Query.
    if (!sheets || IsEditing() || sheets->isEditing())
        return;
    const qint64 drawingId = m_host.CurrentEquipmentDrawingId();
    // The same drawing read again keeps its current sheet.
    QVariant current;
    // Example: drawing 12 is read again while sheet LISTID 40 is current. current becomes 40, and
    // locate goes back to it after the reopen. Drawing 13 instead leaves current null.
    if (drawingId == m_drawingId && sheets->isActive() && sheets->currentRow() >= 0)
        current = sheets->fieldByName(QStringLiteral("LISTID"))->value();
    sheets->close();
    // Set before the open, so ParentKey, and with it a new sheet's parent, is the drawing now
    // requested.
    m_drawingId = drawingId;
    sheets->paramByName(QStringLiteral("ID")).setValue(QVariant(qlonglong(drawingId)));
    sheets->open();
    // Null when the drawing changed or no row was current; the reopened query then stays where
    // open left it.
    if (!current.isNull())
        sheets->locate(QStringLiteral("LISTID"), current);
}

void TListsForm2::FormShow() {
    try {
        ReadSheets();
    } catch (...) {
        // The sheets stay closed: the base opens them and reports the failure once.
    }
    TChildListForm::FormShow();
}

bool TListsForm2::event(QEvent* event) {
    // isVisible keeps activations before the first show out; FormShow does that first read itself.
    if (event->type() == QEvent::WindowActivate && isVisible())
        RunGuarded([this] { ReadSheets(); }, QStringLiteral("Ошибка открытия таблицы!"));
    return TChildListForm::event(event);
}
