/*
 * Builds the copies window for one note: a grid of COPIES rows and a detail panel whose Где
 * находится value comes from the employee chooser rather than from typing. The constructor takes
 * the host's current note id once, then creates a live TRQuery of its own on the data module's
 * database with parameter ID bound to that id, and opens it. The window therefore stays on that
 * note for its whole life. FormShow enables the chooser button by the editing right. WhereBtnClick
 * puts the current copy into editing when needed and writes the chosen name into WHEREIS. The
 * destructor unbinds DS before the query is freed.
 */
#include "ui/dialogs/NCopy.h"

#include "data/DataMod.h"
#include "db/DataSource.h"
#include "db/Errors.h"
#include "db/RTables.h"
#include "ui/controls/RGrids.h"
#include "ui/dialogs/Dictionaries.h"
#include "ui/dialogs/SheetsHost.h"
#include "widgets/DBWidgets.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

using platform::db::DataSet;
using platform::widgets::DBEdit;

namespace {

// Every edit made here is writable; only WhereIsEdit later loses Tab focus.
DBEdit* newEdit(QWidget* parent, platform::db::DataSource* source, const char* name, const char* field) {
    auto* edit = new DBEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setDataSource(source);
    edit->setDataField(QLatin1String(field));
    return edit;
}

} // namespace

TNCopy::TNCopy(ISheetsHost& host, QWidget* parent)
    : TChildListForm(QStringLiteral("NOTEID"), QStringLiteral("COPYID"), parent)
    , m_host(host) {
    setObjectName(QStringLiteral("NCopy"));
    setWindowTitle(QStringLiteral("Экземпляры записки"));

    Grid->setColumns({TableColumn("COPY", QStringLiteral("Экз."), 81),
                      TableColumn("kod", QStringLiteral("Код"), 50),
                      TableColumn("DTPRIEMA", QStringLiteral("Дата приема"), 76),
                      TableColumn("DTOTPR", QStringLiteral("Дата отправки"), 85),
                      TableColumn("WHEREIS", QStringLiteral("Где находится"), 210),
                      TableColumn("NACLAD", QStringLiteral("Накладная"), 99)});

    CopyEdit = newEdit(DetailPanel, DS, "CopyEdit", "COPY");
    DtPriemaEdit = newEdit(DetailPanel, DS, "DtPriemaEdit", "DTPRIEMA");
    WhereIsEdit = newEdit(DetailPanel, DS, "WhereIsEdit", "WHEREIS");
    // Tab passes it by: the place is chosen with "...".
    WhereIsEdit->setFocusPolicy(Qt::ClickFocus);
    WhereBtn = new QToolButton(DetailPanel);
    WhereBtn->setObjectName(QStringLiteral("WhereBtn"));
    WhereBtn->setText(QStringLiteral("..."));
    NacladEdit = newEdit(DetailPanel, DS, "NacladEdit", "NACLAD");
    DtOtprEdit = newEdit(DetailPanel, DS, "DtOtprEdit", "DTOTPR");
    connect(WhereBtn, &QToolButton::clicked, this, &TNCopy::WhereBtnClick);

    // WhereIsEdit and the "..." button share one grid cell through this container.
    auto* where = new QWidget(DetailPanel);
    auto* whereRow = new QHBoxLayout(where);
    whereRow->setContentsMargins(0, 0, 0, 0);
    whereRow->setSpacing(2);
    whereRow->addWidget(WhereIsEdit, 1);
    whereRow->addWidget(WhereBtn);

    auto* detail = new QGridLayout(DetailPanel);
    detail->setContentsMargins(6, 2, 6, 2);
    detail->setVerticalSpacing(1);
    const std::pair<const char16_t*, QWidget*> top[] = {
        {u"Экземпляр", CopyEdit}, {u"Дата приема", DtPriemaEdit}, {u"Где находится", where}};
    const std::pair<const char16_t*, QWidget*> bottom[] = {{u"Накладная", NacladEdit},
                                                           {u"Дата отправки", DtOtprEdit}};
    int column = 0;
    for (const auto& [caption, editor] : top) {
        auto* label = new QLabel(QString::fromUtf16(caption), DetailPanel);
        // The container is not the widget that holds the text, so the Где находится label is
        // buddied to the edit inside it.
        label->setBuddy(editor == where ? static_cast<QWidget*>(WhereIsEdit) : editor);
        detail->addWidget(label, 0, column);
        detail->addWidget(editor, 1, column);
        ++column;
    }
    column = 0;
    for (const auto& [caption, editor] : bottom) {
        auto* label = new QLabel(QString::fromUtf16(caption), DetailPanel);
        label->setBuddy(editor);
        detail->addWidget(label, 2, column);
        detail->addWidget(editor, 3, column);
        ++column;
    }
    // Column 2 takes the spare width of the panel.
    detail->setColumnStretch(2, 1);
    // Tab goes from DtPriemaEdit to WhereBtn, skipping the ClickFocus WhereIsEdit, and from the
    // button on to the second row.
    setTabOrder(CopyEdit, DtPriemaEdit);
    setTabOrder(DtPriemaEdit, WhereBtn);
    setTabOrder(WhereBtn, NacladEdit);
    setTabOrder(NacladEdit, DtOtprEdit);

    // The copies of the note current now, whatever becomes current later.
    m_noteId = host.CurrentNoteId();
    TDM* dm = host.DataModule();
    if (!dm)
        throw platform::db::DataSetError(QStringLiteral("Модуль данных не создан"));
    m_copies = std::make_unique<TRQuery>(dm->Base());
    m_copies->setObjectName(QStringLiteral("qCopies"));
    m_copies->setSql(QStringLiteral("SELECT * FROM COPIES WHERE NOTEID = :ID ORDER BY COPYID"));
    m_copies->setRequestLive(true);
    // COPYID of table COPIES is named as the row's unique field; AfterPostMetod sets how the query
    // uses it after a post.
    m_copies->UniqueField = QStringLiteral("COPYID");
    m_copies->UniqueFieldTable = QStringLiteral("COPIES");
    m_copies->AfterPostMetod = apmMaxUniqueValue;
    // Bound to the id taken above. A later change of the host's current note does not move this
    // window.
    m_copies->paramByName(QStringLiteral("ID")).setValue(QVariant(m_noteId));
    DS->setDataSet(m_copies.get());
    m_copies->open();

    resize(640, 400);
}

TNCopy::~TNCopy() {
    // The grid and the edits let go of the query before it goes.
    DS->setDataSet(nullptr);
}

void TNCopy::FormShow() {
    TChildListForm::FormShow();
    // Called after the base show. Users without the editing right get a disabled button.
    WhereBtn->setEnabled(EditingAllowed());
}

void TNCopy::WhereBtnClick() {
    // Checked here as well, because the slot can be called directly even when the button is
    // disabled.
    if (!EditingAllowed())
        return;
    RunGuarded([this] {
        DataSet* copies = DS->dataSet();
        TDM* dm = m_host.DataModule();
        // Does nothing without an open query or a data module.
        if (!copies || !copies->isActive() || !dm)
            return;
        int sotrId = 0;
        QString fio;
        // Cancelling the chooser leaves the copy as it was, not put into editing.
        if (!SelectSotrud(this, *dm, sotrId, fio))
            return;
        // A copy shown only is changed as "Изменить" would change it.
        if (!copies->isEditing()) {
            // NEditClick may leave the query browsing, so editing is checked again before the
            // field is written.
            NEditClick();
            if (!copies->isEditing())
                return;
        }
        // Only the row buffer changes here; nothing is posted, so the copy is saved together with
        // the user's other edits.
        copies->fieldByName(QStringLiteral("WHEREIS"))->setAsString(fio);
        // Focus moves past the ClickFocus WhereIsEdit to the next field to type in.
        NacladEdit->setFocus();
    });
}
