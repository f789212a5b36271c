/*
 * Builds the three correspondence detail panels. Each constructor names the panel, sets four
 * label–editor pairs per row, and makes its editors by field name through the TDetailPanel
 * helpers. It then sizes the date and number editors in characters and places everything under
 * captions in the order of the Place calls. Only the outgoing panel has the "Сохранить" and
 * "Отмена" buttons and hands them to the base panel. Editors made with a second argument of true
 * are the ones the header marks read-only.
 */
#include "ui/main/LetterPanels.h"

#include "db/DataSource.h"
#include "widgets/DBWidgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using platform::widgets::DBComboBox;

namespace {

// Widths in characters: 8 for the number editors (INVNUM, ID) and 10 for the date editors of all
// three panels.
constexpr int kNumberWidth = 8;
constexpr int kDateWidth = 10;

} // namespace

// ---------------------------------------------------------- TLetterOutPanel

QStringList TLetterOutPanel::DispatchKinds() {
    // The four kinds in the order the VIDOTPR list shows them; a fresh list is returned on each
    // call.
    return {QStringLiteral("Почта"), QStringLiteral("Нарочный"), QStringLiteral("Факс"),
            QStringLiteral("Эл. почта")};
}

TLetterOutPanel::TLetterOutPanel(QWidget* parent)
    : TDetailPanel(parent) {
    setObjectName(QStringLiteral("PanelISH"));
    SetPairsPerRow(4);

    Data = NewEdit(QStringLiteral("DATA"));
    ShifrPodr = NewEdit(QStringLiteral("SHIFRPODR"));
    ShifrPodrBtn = NewDotsButton(QStringLiteral("ShifrPodrBtn"));
    ShifrNom = NewEdit(QStringLiteral("SHIFRNOM"));
    ShifrNomBtn = NewDotsButton(QStringLiteral("ShifrNomBtn"));
    // The true argument makes INVNUM read-only here, while the incoming panel's INVNUM is made
    // without it.
    InvNum = NewEdit(QStringLiteral("INVNUM"), true);
    Ispolnit = NewEdit(QStringLiteral("ISPOLNIT"));
    Whom = NewEdit(QStringLiteral("WHOM"));
    // An editable list: a kind written before the list had it still shows.
    VidOtpr = new DBComboBox(this);
    // The combo box is made directly rather than through NewEdit, so it is filled first and then
    // bound to VIDOTPR by AddEditor.
    VidOtpr->setEditable(true);
    VidOtpr->addItems(DispatchKinds());
    AddEditor(VidOtpr, QStringLiteral("VIDOTPR"));
    DateSend = NewEdit(QStringLiteral("DATE_SEND"));
    // The content is a rich edit limited to kNameLength (255) characters.
    Name = NewRichEdit(QStringLiteral("NAME"), kNameLength);
    Id = NewEdit(QStringLiteral("LETID"), true);
    // A plain edit, not bound to a field; the window writes the organization's number and name
    // into it.
    Organization = NewPlainEdit(QStringLiteral("organization"));
    OrganizationBtn = NewDotsButton(QStringLiteral("OrganizationBtn"));
    SaveBtn = NewButton(QStringLiteral("Сохранить"), QStringLiteral("SaveBtn"));
    CancelBtn = NewButton(QStringLiteral("Отмена"), QStringLiteral("CancelBtn"));
    // Both buttons start hidden and are shown only while a letter is edited.
    SaveBtn->hide();
    CancelBtn->hide();

    for (QWidget* w : {Data, DateSend})
        SetWidthInChars(w, kDateWidth);
    for (QWidget* w : {InvNum, Id})
        SetWidthInChars(w, kNumberWidth);

    // The order of these calls is the order of the pairs on the panel, four pairs per row.
    Place(QStringLiteral("Дата:"), Data);
    Place(QStringLiteral("Отдел:"), Beside(ShifrPodr, ShifrPodrBtn));
    Place(QStringLiteral("Объект:"), Beside(ShifrNom, ShifrNomBtn));
    Place(QStringLiteral("№№ п/п"), InvNum);
    Place(QStringLiteral("Исполнитель:"), Ispolnit);
    Place(QStringLiteral("Кому:"), Whom);
    Place(QStringLiteral("Вид отправки:"), VidOtpr);
    Place(QStringLiteral("Дата отправки:"), DateSend);
    Place(QString(), Name, 4);
    Place(QStringLiteral("ID"), Id);
    Place(QStringLiteral("Организация"), Beside(Organization, OrganizationBtn), 3);
    PlaceButtons({SaveBtn, CancelBtn});

    // Ispolnit is the first editor even though it is placed fifth; SetButtons gives the base panel
    // the Save and Cancel buttons.
    SetFirstEditor(Ispolnit);
    SetButtons(SaveBtn, CancelBtn);
}

// ----------------------------------------------------------- TLetterInPanel

TLetterInPanel::TLetterInPanel(QWidget* parent)
    : TDetailPanel(parent) {
    setObjectName(QStringLiteral("PanelVH"));
    SetPairsPerRow(4);

    // The incoming panel binds to the _VH fields and gets no Save and Cancel buttons and no
    // SetButtons call.
    DateRecive = NewEdit(QStringLiteral("DATE_RECIVE"));
    ShifrNom = NewEdit(QStringLiteral("SHIFRNOM_VH"));
    ShifrNomBtn = NewDotsButton(QStringLiteral("ShifrNomBtn"));
    InvNum = NewEdit(QStringLiteral("INVNUM"));
    Id = NewEdit(QStringLiteral("LETVHID"), true);
    Contents = NewRichEdit(QStringLiteral("CONTENTS_VH"), kContentsLength);
    IndexDoc = NewEdit(QStringLiteral("INDEX_DOC"));
    DateSend = NewEdit(QStringLiteral("DATE_SEND"));
    Sender = NewEdit(QStringLiteral("SENDER_VH"));
    Whom = NewEdit(QStringLiteral("WHOM_VH"));
    Mark = NewEdit(QStringLiteral("MARK_VH"));
    Organization = NewPlainEdit(QStringLiteral("organization"));
    OrganizationBtn = NewDotsButton(QStringLiteral("OrganizationBtn"));

    SetWidthInChars(DateRecive, kDateWidth);
    for (QWidget* w : {InvNum, Id})
        SetWidthInChars(w, kNumberWidth);

    Place(QStringLiteral("Дата получения:"), DateRecive);
    Place(QStringLiteral("Объект:"), Beside(ShifrNom, ShifrNomBtn));
    Place(QStringLiteral("№№ п/п :"), InvNum);
    Place(QStringLiteral("ID"), Id);
    Place(QStringLiteral("Содержание"), Contents, 4);
    // The newline splits the caption over two lines.
    Place(QStringLiteral("Индекс поступившего \nдокумента"), IndexDoc);
    Place(QStringLiteral("Дата отправки\nпоступившего документа"), DateSend);
    Place(QStringLiteral("Отправитель:"), Sender, 2);
    Place(QStringLiteral("Резолюция:"), Whom, 2);
    Place(QStringLiteral("Отметка об исполнении:"), Mark, 2);
    Place(QStringLiteral("Организация"), Beside(Organization, OrganizationBtn), 2);

    // IndexDoc is the first editor, though it is placed after date, object, number, ID and
    // content.
    SetFirstEditor(IndexDoc);
}

// ----------------------------------------------------------- TProtocolPanel

TProtocolPanel::TProtocolPanel(QWidget* parent)
    : TDetailPanel(parent) {
    setObjectName(QStringLiteral("PanelProt"));
    SetPairsPerRow(4);

    // The protocol fields are lower-case except BKEY; both invnum and BKEY are read-only, so the
    // object changes only through ObjectBtn.
    InvNum = NewEdit(QStringLiteral("invnum"), true);
    Data = NewEdit(QStringLiteral("data"));
    Bkey = NewEdit(QStringLiteral("BKEY"), true);
    ObjectBtn = NewDotsButton(QStringLiteral("ObjectBtn"));
    Type = NewEdit(QStringLiteral("type"));
    // Unlike the letter panels, no length limit is given for the protocol's content.
    Contents = NewRichEdit(QStringLiteral("contents"));
    // A plain QLineEdit that is not bound to a field, placed hidden; the window writes the build
    // key into it while a protocol is edited.
    BuildKeyEdit = new QLineEdit(this);
    BuildKeyEdit->setObjectName(QStringLiteral("BuildKeyEdit"));

    SetWidthInChars(InvNum, kNumberWidth);
    SetWidthInChars(Data, kDateWidth);

    Place(QStringLiteral("№№ п/п :"), InvNum);
    Place(QStringLiteral("Дата:"), Data);
    Place(QStringLiteral("Объект:"), Beside(Bkey, ObjectBtn));
    Place(QStringLiteral("Инв.№ ПЗ:"), Type);
    Place(QStringLiteral("Содержание:"), Contents, 4);
    PlaceHidden(QString(), BuildKeyEdit);

    SetFirstEditor(Data);
}
