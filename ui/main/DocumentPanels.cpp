/*
 * Builds the six detail panels of the document pages, each in its own constructor, with the
 * helpers of TDetailPanel. A constructor creates its editors, each bound to the dataset field
 * whose name it is given. It then sets the widths of the short fields, places the editors with
 * their labels and names the editor that takes the focus first. Only the notes and drawing-set
 * panels hand a "Сохранить" and "Отмена" pair to SetButtons. TDraft2Panel alone binds four
 * read-only editors to a second data source, the positions', which RebindPosition can swap for
 * another after construction.
 */
#include "ui/main/DocumentPanels.h"

#include "db/DataSource.h"
#include "widgets/DBWidgets.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

using platform::widgets::DBEdit;

namespace {

// Widths of the short fields, in characters.
constexpr int kNumberWidth = 8;
constexpr int kDateWidth = 10;
// Order codes (kod) get the widest of the three widths; the Nkey editor of the notes panel shares
// it.
constexpr int kCodeWidth = 12;

} // namespace

// --------------------------------------------------------------- TNotePanel

TNotePanel::TNotePanel(QWidget* parent)
    : TDetailPanel(parent) {
    // The object names set here are the panel names the header's overview lists.
    setObjectName(QStringLiteral("PanelNotes"));
    SetPairsPerRow(4);

    // A true second argument goes with exactly the fields the header brackets as read-only: here
    // the inventory number and the order code.
    InvNum = NewEdit(QStringLiteral("INVNUM"), true);
    Kod = NewEdit(QStringLiteral("kod"), true);
    Nkey = NewEdit(QStringLiteral("Nkey"));
    Stat = NewStateList(QStringLiteral("STAT"));
    Note = NewEdit(QStringLiteral("NOTE"));
    Data = NewEdit(QStringLiteral("DATA"));
    DateOtpr = NewEdit(QStringLiteral("DATE_OTPR"));
    Naclad = NewEdit(QStringLiteral("NACLAD"));
    PagesCount = NewEdit(QStringLiteral("PAGESCOUNT"));
    NewInvNum = NewEdit(QStringLiteral("NEWINVNUM"));
    OldInvNum = NewEdit(QStringLiteral("OLDINVNUM"));
    DateVyd = NewPlainEdit(QStringLiteral("DateVyd"));
    LocFio = NewEdit(QStringLiteral("LOC_FIO"));
    // The "..." button is later placed together with LocFio as one item, through Beside.
    LocFioBtn = NewDotsButton(QStringLiteral("LocFioBtn"));
    SaveBtn = NewButton(QStringLiteral("Сохранить"), QStringLiteral("SaveBtn"));
    CancelBtn = NewButton(QStringLiteral("Отмена"), QStringLiteral("CancelBtn"));
    SectionsBtn = NewButton(QStringLiteral("Разделы ..."), QStringLiteral("SectionsBtn"));
    // SectionsBtn is hidden as soon as it is made, yet it still goes to PlaceButtons with the
    // other two.
    SectionsBtn->hide();

    // The four numeric fields share kNumberWidth, 8 characters; the casts give the braced list the
    // element type QWidget*.
    for (QWidget* w : {static_cast<QWidget*>(InvNum), static_cast<QWidget*>(NewInvNum),
                       static_cast<QWidget*>(OldInvNum), static_cast<QWidget*>(PagesCount)})
        SetWidthInChars(w, kNumberWidth);
    for (QWidget* w : {Data, DateOtpr})
        SetWidthInChars(w, kDateWidth);
    // DateVyd is a QLineEdit, not a DBEdit, so it gets its date width apart from the braced list
    // of Data and DateOtpr, which must deduce a single element type.
    SetWidthInChars(DateVyd, kDateWidth);
    SetWidthInChars(Kod, kCodeWidth);
    SetWidthInChars(Nkey, kCodeWidth);

    Place(QStringLiteral("Инв.№"), InvNum);
    Place(QStringLiteral("Заказ"), Kod);
    Place(QStringLiteral("Вид"), Nkey);
    Place(QStringLiteral("Состояние"), Stat);
    // The name takes a span of 4, the same value given to SetPairsPerRow; the list, position and
    // drawing panels give their names 2, their own pairs-per-row value.
    Place(QStringLiteral("Наименование"), Note, 4);
    Place(QStringLiteral("Дата"), Data);
    Place(QStringLiteral("Дата отправки"), DateOtpr);
    Place(QStringLiteral("Накладная"), Naclad);
    Place(QStringLiteral("Кол-во страниц"), PagesCount);
    Place(QStringLiteral("Новый инв. №:"), NewInvNum);
    Place(QStringLiteral("Старый инв. №:"), OldInvNum);
    Place(QStringLiteral("Дата выдачи:"), DateVyd);
    Place(QStringLiteral("Кому выдан:"), Beside(LocFio, LocFioBtn));
    PlaceButtons({SectionsBtn, SaveBtn, CancelBtn});

    // Nkey takes the focus first although InvNum and Kod come before it: those two are the
    // read-only ones.
    SetFirstEditor(Nkey);
    // Only this panel and TDraftPanel pass buttons to SetButtons; the other four panels create no
    // save or cancel button.
    SetButtons(SaveBtn, CancelBtn);
}

// --------------------------------------------------------------- TSmetPanel

TSmetPanel::TSmetPanel(QWidget* parent)
    : TDetailPanel(parent) {
    setObjectName(QStringLiteral("PanelSmets"));
    SetPairsPerRow(4);

    Kod = NewEdit(QStringLiteral("kod"), true);
    InvNum = NewEdit(QStringLiteral("InvNum"), true);
    SNomer = NewEdit(QStringLiteral("SNomer"));
    ABCNomer = NewEdit(QStringLiteral("ABCNomer"));
    Smeta = NewEdit(QStringLiteral("Smeta"));
    Data = NewEdit(QStringLiteral("DATA"));
    DateOtpr = NewEdit(QStringLiteral("DATE_OTPR"));
    Naclad = NewEdit(QStringLiteral("NACLAD"));
    Stat = NewStateList(QStringLiteral("STAT"));
    Note = NewEdit(QStringLiteral("NOTE"));
    NewInvNum = NewEdit(QStringLiteral("NEWINVNUM"));
    OldInvNum = NewEdit(QStringLiteral("OLDINVNUM"));
    SectionsBtn = NewButton(QStringLiteral("Разделы"), QStringLiteral("SectionsBtn"));
    // Hidden like the notes' one, and the only button this panel places.
    SectionsBtn->hide();

    // No casts are needed here: all three are DBEdit*, each converted to QWidget* as the loop
    // takes it.
    for (QWidget* w : {InvNum, NewInvNum, OldInvNum})
        SetWidthInChars(w, kNumberWidth);
    for (QWidget* w : {Data, DateOtpr})
        SetWidthInChars(w, kDateWidth);
    SetWidthInChars(Kod, kCodeWidth);

    Place(QStringLiteral("Заказ"), Kod);
    Place(QStringLiteral("Инв.№"), InvNum);
    Place(QStringLiteral("№ сметы"), SNomer);
    Place(QStringLiteral("№ по АВС"), ABCNomer);
    Place(QStringLiteral("Наименование"), Smeta, 4);
    Place(QStringLiteral("Дата"), Data);
    Place(QStringLiteral("Дата отправки"), DateOtpr);
    Place(QStringLiteral("Накладная"), Naclad);
    Place(QStringLiteral("Состояние"), Stat);
    // The remark gets a span of 2, half of the 4 the name takes.
    Place(QStringLiteral("Примечание:"), Note, 2);
    Place(QStringLiteral("Новый инв. №:"), NewInvNum);
    Place(QStringLiteral("Старый инв. №:"), OldInvNum);
    PlaceButtons({SectionsBtn});

    // SNomer is the first editor: Kod and InvNum before it are the read-only ones.
    SetFirstEditor(SNomer);
}

// -------------------------------------------------------------- TDraftPanel

TDraftPanel::TDraftPanel(QWidget* parent)
    : TDetailPanel(parent) {
    setObjectName(QStringLiteral("PanelDrafts1"));
    SetPairsPerRow(4);

    Kod = NewEdit(QStringLiteral("kod"), true);
    InvNum = NewEdit(QStringLiteral("InvNum"), true);
    Nomenclatura = NewEdit(QStringLiteral("NOMENCLATURA"));
    Marka = NewEdit(QStringLiteral("MARKA"));
    Draft = NewEdit(QStringLiteral("Draft"));
    Data = NewEdit(QStringLiteral("DATA"));
    DateOtpr = NewEdit(QStringLiteral("DATE_OTPR"));
    Naclad = NewEdit(QStringLiteral("NACLAD"));
    Cupboard = NewEdit(QStringLiteral("CUPBOARD"));
    Shelf = NewEdit(QStringLiteral("Shelf"));
    Nomer = NewEdit(QStringLiteral("Nomer"));
    Spec = NewEdit(QStringLiteral("Spec"));
    Folder = NewEdit(QStringLiteral("Folder"));
    SaveBtn = NewButton(QStringLiteral("Сохранить"), QStringLiteral("SaveBtn"));
    CancelBtn = NewButton(QStringLiteral("Отмена"), QStringLiteral("CancelBtn"));
    // Both buttons are hidden at once, yet they are placed and given to SetButtons below, like the
    // note panel's visible pair.
    SaveBtn->hide();
    CancelBtn->hide();

    SetWidthInChars(InvNum, kNumberWidth);
    for (QWidget* w : {Data, DateOtpr})
        SetWidthInChars(w, kDateWidth);
    SetWidthInChars(Kod, kCodeWidth);

    Place(QStringLiteral("Заказ"), Kod);
    Place(QStringLiteral("Инв.№"), InvNum);
    Place(QStringLiteral("Вид"), Nomenclatura);
    Place(QStringLiteral("Марка"), Marka);
    Place(QStringLiteral("Наименование"), Draft, 4);
    Place(QStringLiteral("Поступил"), Data);
    Place(QStringLiteral("Отправлен"), DateOtpr);
    Place(QStringLiteral("Накладная"), Naclad);
    // The storage fields (cupboard, shelf, number, specification, folder) start a row of their own
    // and go in through PlaceHidden; they are still created through NewEdit with their field names
    // like the shown ones.
    NewRow();
    PlaceHidden(QStringLiteral("Шкаф"), Cupboard);
    PlaceHidden(QStringLiteral("Полка"), Shelf);
    PlaceHidden(QStringLiteral("№ "), Nomer);
    PlaceHidden(QStringLiteral("Спец."), Spec);
    PlaceHidden(QStringLiteral("Папка"), Folder);
    PlaceButtons({SaveBtn, CancelBtn});

    SetFirstEditor(Nomenclatura);
    SetButtons(SaveBtn, CancelBtn);
}

// --------------------------------------------------------------- TListPanel

TListPanel::TListPanel(QWidget* parent)
    : TDetailPanel(parent) {
    setObjectName(QStringLiteral("PanelLists"));
    SetPairsPerRow(2);

    // Four read-only fields here: the sheet total, the order code, the sheet id and the scan mark.
    All = NewEdit(QStringLiteral("All"), true);
    Kod = NewEdit(QStringLiteral("kod"), true);
    ListId = NewEdit(QStringLiteral("LISTID"), true);
    MarkTif = NewEdit(QStringLiteral("MARK_TIF"), true);
    Lkey = NewEdit(QStringLiteral("LKEY"));
    Format = NewEdit(QStringLiteral("FORMAT"));
    // The sheet name is the one editor of the six panels made by NewRichEdit.
    Name = NewRichEdit(QStringLiteral("NAME"));
    Stat = NewStateList(QStringLiteral("STAT"));
    Indication = NewEdit(QStringLiteral("INDICATION"));
    NumLists = NewEdit(QStringLiteral("NUMLISTS"));

    for (QWidget* w : {All, ListId, Lkey, NumLists})
        SetWidthInChars(w, kNumberWidth);
    // The scan mark takes a literal 2 characters rather than one of the width constants.
    SetWidthInChars(MarkTif, 2);

    Place(QStringLiteral("Всего листов"), All);
    Place(QStringLiteral("Заказ"), Kod);
    Place(QStringLiteral("ID"), ListId);
    // MarkTif goes in with an empty label, as PosName does in TDraft2Panel.
    Place(QString(), MarkTif);
    Place(QStringLiteral("Номер"), Lkey);
    Place(QStringLiteral("Формат"), Format);
    Place(QStringLiteral("Наименование"), Name, 2);
    Place(QStringLiteral("Состояние"), Stat);
    Place(QStringLiteral("Обозначение"), Indication);
    Place(QStringLiteral("Количество листов"), NumLists);

    SetFirstEditor(Lkey);
}

// ----------------------------------------------------------- TPositionPanel

TPositionPanel::TPositionPanel(QWidget* parent)
    : TDetailPanel(parent) {
    setObjectName(QStringLiteral("PanelPos"));
    SetPairsPerRow(2);

    Kod = NewEdit(QStringLiteral("kod"), true);
    InvNum = NewEdit(QStringLiteral("invnum"), true);
    Naznach = NewEdit(QStringLiteral("Naznach"));
    Posit = NewEdit(QStringLiteral("POSIT"));
    Name = NewEdit(QStringLiteral("Name"));
    Data = NewEdit(QStringLiteral("DATA"));
    DataOtpr = NewEdit(QStringLiteral("DATA_OTPR"));
    Naclad = NewEdit(QStringLiteral("NACLAD"));

    SetWidthInChars(InvNum, kNumberWidth);
    SetWidthInChars(Kod, kCodeWidth);
    // The purpose and position codes are short and get the number width.
    for (QWidget* w : {Naznach, Posit})
        SetWidthInChars(w, kNumberWidth);
    for (QWidget* w : {Data, DataOtpr})
        SetWidthInChars(w, kDateWidth);

    Place(QStringLiteral("Заказ"), Kod);
    Place(QStringLiteral("Инв.№ :"), InvNum);
    Place(QStringLiteral("Назн"), Naznach);
    Place(QStringLiteral("Поз"), Posit);
    Place(QStringLiteral("Наименование"), Name, 2);
    Place(QStringLiteral("Поступил"), Data);
    Place(QStringLiteral("Отправлен"), DataOtpr);
    Place(QStringLiteral("Накладная"), Naclad);

    SetFirstEditor(Naznach);
}

// ------------------------------------------------------------- TDraft2Panel

TDraft2Panel::TDraft2Panel(platform::db::DataSource* positionSource, QWidget* parent)
    : TDetailPanel(parent)
    , m_positionSource(positionSource) {
    // m_positionSource is already set by the initializer list before the body runs, so the four
    // position editors made below are bound to it from their creation.
    setObjectName(QStringLiteral("PanelDrafts2"));
    SetPairsPerRow(2);

    PosKod = NewPositionEdit(QStringLiteral("PosKod"), QStringLiteral("kod"));
    PosNaznach = NewPositionEdit(QStringLiteral("PosNaznach"), QStringLiteral("Naznach"));
    PosPosit = NewPositionEdit(QStringLiteral("PosPosit"), QStringLiteral("POSIT"));
    PosName = NewPositionEdit(QStringLiteral("PosName"), QStringLiteral("NAME"));
    Obozn1 = NewEdit(QStringLiteral("OBOZN1"));
    Obozn2 = NewEdit(QStringLiteral("OBOZN2"));
    Num = NewEdit(QStringLiteral("NUM"));
    Name = NewEdit(QStringLiteral("NAME"));
    Format = NewEdit(QStringLiteral("FORMAT"));
    Stat = NewStateList(QStringLiteral("STAT"));
    NumList = NewEdit(QStringLiteral("NUMLIST"));
    InvNum = NewEdit(QStringLiteral("InvNum"));
    Naclad = NewEdit(QStringLiteral("NACLAD"));
    Cupboard = NewEdit(QStringLiteral("Cupboard"));
    Shelf = NewEdit(QStringLiteral("Shelf"));
    Folder = NewEdit(QStringLiteral("Folder"));
    Data = NewEdit(QStringLiteral("DATA"));
    DataOtpr = NewEdit(QStringLiteral("DATA_OTPR"));

    SetWidthInChars(PosKod, kCodeWidth);
    for (QWidget* w : {PosNaznach, PosPosit, Num, NumList})
        SetWidthInChars(w, kNumberWidth);
    SetWidthInChars(Obozn2, kNumberWidth);

    Place(QStringLiteral("Заказ"), PosKod);
    Place(QStringLiteral("Назн"), PosNaznach);
    Place(QStringLiteral("Поз"), PosPosit);
    // The position's name follows the three coded position fields without a label.
    Place(QString(), PosName);
    Place(QStringLiteral("Обозн"), Beside(Obozn1, Obozn2));
    Place(QStringLiteral("№п/п:"), Num);
    Place(QStringLiteral("Наименование"), Name, 2);
    Place(QStringLiteral("Формат"), Format);
    Place(QStringLiteral("Состояние"), Stat);
    Place(QStringLiteral("Кол-во листов:"), NumList);
    // Every drawing field not shown sits on a new row, placed hidden with an empty label.
    NewRow();
    for (DBEdit* hidden : {InvNum, Naclad, Cupboard, Shelf, Folder, Data, DataOtpr})
        PlaceHidden(QString(), hidden);

    // Obozn1 is first: the four position fields before it are read-only and take no Tab focus.
    SetFirstEditor(Obozn1);
}

// Builds the editor directly rather than through NewEdit, because its source is the positions' and
// not the panel's own; read-only with ClickFocus keeps it out of typing and of the Tab order. Each
// one is remembered in m_positionEdits for RebindPosition.
DBEdit* TDraft2Panel::NewPositionEdit(const QString& name, const QString& field) {
    auto* edit = new DBEdit(this);
    edit->setObjectName(name);
    edit->setDataField(field);
    edit->setDataSource(m_positionSource);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    m_positionEdits << edit;
    return edit;
}

// m_positionSource is a QPointer, so this returns null once the source object has been destroyed.
platform::db::DataSource* TDraft2Panel::PositionSource() const {
    return m_positionSource;
}

// Rebinds all four editors kept in m_positionEdits; whatever pointer is given is also what
// PositionSource returns afterwards.
void TDraft2Panel::RebindPosition(platform::db::DataSource* positionSource) {
    m_positionSource = positionSource;
    for (DBEdit* edit : m_positionEdits)
        edit->setDataSource(positionSource);
}
