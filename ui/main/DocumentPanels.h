#pragma once

// The detail panels of the document pages: explanatory notes (PanelNotes),
// estimates (PanelSmets), drawing sets (PanelDrafts1) and their sheets
// (PanelLists), equipment positions (PanelPos) and equipment drawings
// (PanelDrafts2). Bracketed items of the lists below are read-only.

#include "ui/main/DetailPanel.h"

// [INVNUM], [kod], NKEY, NOTE, DATA, DATE_OTPR, NACLAD, STAT, NEWINVNUM,
// OLDINVNUM, the issue date (plain), LOC_FIO with "...", PAGESCOUNT;
// "Сохранить", "Отмена" and the hidden "Разделы ...".
class TNotePanel : public TDetailPanel {
    Q_OBJECT

public:
    explicit TNotePanel(QWidget* parent = nullptr);

    platform::widgets::DBEdit* InvNum;        // "Инв.№"
    platform::widgets::DBEdit* Kod;           // "Заказ"
    platform::widgets::DBEdit* Nkey;          // "Вид", the first editor
    platform::widgets::DBEdit* Note;          // "Наименование"
    platform::widgets::DBEdit* Data;          // "Дата"
    platform::widgets::DBEdit* DateOtpr;      // "Дата отправки"
    platform::widgets::DBEdit* Naclad;        // "Накладная"
    platform::widgets::DBValueComboBox* Stat; // "Состояние"
    platform::widgets::DBEdit* NewInvNum;     // "Новый инв. №:"
    platform::widgets::DBEdit* OldInvNum;     // "Старый инв. №:"
    // "Дата выдачи:": a plain read-only edit; the window puts DATE_VYD into it.
    QLineEdit* DateVyd;
    platform::widgets::DBEdit* LocFio;     // "Кому выдан:"
    QToolButton* LocFioBtn;                // "..." beside "Кому выдан:"
    platform::widgets::DBEdit* PagesCount; // "Кол-во страниц"
    QPushButton* SaveBtn;                  // "Сохранить", the default button
    QPushButton* CancelBtn;                // "Отмена", the cancel button
    QPushButton* SectionsBtn;              // "Разделы ...", hidden
};

// [kod], [InvNum], Smeta, SNomer, ABCNomer, DATA, DATE_OTPR, NACLAD, NOTE,
// STAT, NEWINVNUM, OLDINVNUM; the hidden "Разделы".
class TSmetPanel : public TDetailPanel {
    Q_OBJECT

public:
    explicit TSmetPanel(QWidget* parent = nullptr);

    platform::widgets::DBEdit* Kod;           // "Заказ"
    platform::widgets::DBEdit* InvNum;        // "Инв.№"
    platform::widgets::DBEdit* SNomer;        // "№ сметы", the first editor
    platform::widgets::DBEdit* ABCNomer;      // "№ по АВС"
    platform::widgets::DBEdit* Smeta;         // "Наименование"
    platform::widgets::DBEdit* Data;          // "Дата"
    platform::widgets::DBEdit* DateOtpr;      // "Дата отправки"
    platform::widgets::DBEdit* Naclad;        // "Накладная"
    platform::widgets::DBValueComboBox* Stat; // "Состояние"
    platform::widgets::DBEdit* Note;          // "Примечание:"
    platform::widgets::DBEdit* NewInvNum;     // "Новый инв. №:"
    platform::widgets::DBEdit* OldInvNum;     // "Старый инв. №:"
    QPushButton* SectionsBtn;                 // "Разделы", hidden
};

// [kod], [InvNum], Draft, NOMENCLATURA, MARKA, NACLAD, DATA, DATE_OTPR;
// hidden: CUPBOARD, Shelf, Nomer, Spec, Folder and the buttons "Сохранить"
// and "Отмена".
class TDraftPanel : public TDetailPanel {
    Q_OBJECT

public:
    explicit TDraftPanel(QWidget* parent = nullptr);

    platform::widgets::DBEdit* Kod;          // "Заказ"
    platform::widgets::DBEdit* InvNum;       // "Инв.№"
    platform::widgets::DBEdit* Nomenclatura; // "Вид", the first editor
    platform::widgets::DBEdit* Marka;        // "Марка"
    platform::widgets::DBEdit* Draft;        // "Наименование"
    platform::widgets::DBEdit* Data;         // "Поступил"
    platform::widgets::DBEdit* DateOtpr;     // "Отправлен"
    platform::widgets::DBEdit* Naclad;       // "Накладная"
    platform::widgets::DBEdit* Cupboard;     // "Шкаф", hidden
    platform::widgets::DBEdit* Shelf;        // "Полка", hidden
    platform::widgets::DBEdit* Nomer;        // "№ ", hidden
    platform::widgets::DBEdit* Spec;         // "Спец.", hidden
    platform::widgets::DBEdit* Folder;       // "Папка", hidden
    QPushButton* SaveBtn;                    // "Сохранить", hidden
    QPushButton* CancelBtn;                  // "Отмена", hidden
};

// [All], [kod], [LISTID], [MARK_TIF], LKEY, NAME, FORMAT, STAT, INDICATION, NUMLISTS.
class TListPanel : public TDetailPanel {
    Q_OBJECT

public:
    explicit TListPanel(QWidget* parent = nullptr);

    platform::widgets::DBEdit* All;           // "Всего листов"
    platform::widgets::DBEdit* Kod;           // "Заказ"
    platform::widgets::DBEdit* ListId;        // "ID"
    platform::widgets::DBEdit* MarkTif;       // the scan mark
    platform::widgets::DBEdit* Lkey;          // "Номер", the first editor
    platform::widgets::DBEdit* Format;        // "Формат"
    platform::widgets::DBRichEdit* Name;      // "Наименование"
    platform::widgets::DBValueComboBox* Stat; // "Состояние"
    platform::widgets::DBEdit* Indication;    // "Обозначение"
    platform::widgets::DBEdit* NumLists;      // "Количество листов"
};

// [kod], [invnum], Naznach, POSIT, Name, DATA, DATA_OTPR, NACLAD.
class TPositionPanel : public TDetailPanel {
    Q_OBJECT

public:
    explicit TPositionPanel(QWidget* parent = nullptr);

    platform::widgets::DBEdit* Kod;      // "Заказ"
    platform::widgets::DBEdit* InvNum;   // "Инв.№ :"
    platform::widgets::DBEdit* Naznach;  // "Назн", the first editor
    platform::widgets::DBEdit* Posit;    // "Поз"
    platform::widgets::DBEdit* Name;     // "Наименование"
    platform::widgets::DBEdit* Data;     // "Поступил"
    platform::widgets::DBEdit* DataOtpr; // "Отправлен"
    platform::widgets::DBEdit* Naclad;   // "Накладная"
};

// The position's [kod], [Naznach], [POSIT], [NAME] from the positions' data
// source; the drawing's OBOZN1, OBOZN2, NAME, FORMAT, STAT, NUMLIST, NUM;
// hidden: InvNum, NACLAD, Cupboard, Shelf, Folder, DATA, DATA_OTPR.
class TDraft2Panel : public TDetailPanel {
    Q_OBJECT

public:
    // `positionSource` feeds the read-only position fields.
    explicit TDraft2Panel(platform::db::DataSource* positionSource, QWidget* parent = nullptr);

    // Binds the position fields to another source of positions.
    void RebindPosition(platform::db::DataSource* positionSource);
    platform::db::DataSource* PositionSource() const;

    // The position's fields, named "PosKod", "PosNaznach", "PosPosit", "PosName".
    platform::widgets::DBEdit* PosKod;     // "Заказ"
    platform::widgets::DBEdit* PosNaznach; // "Назн"
    platform::widgets::DBEdit* PosPosit;   // "Поз"
    platform::widgets::DBEdit* PosName;
    // The drawing's.
    platform::widgets::DBEdit* Obozn1; // "Обозн", the first editor
    platform::widgets::DBEdit* Obozn2;
    platform::widgets::DBEdit* Num;           // "№п/п:"
    platform::widgets::DBEdit* Name;          // "Наименование"
    platform::widgets::DBEdit* Format;        // "Формат"
    platform::widgets::DBValueComboBox* Stat; // "Состояние"
    platform::widgets::DBEdit* NumList;       // "Кол-во листов:"
    platform::widgets::DBEdit* InvNum;        // hidden
    platform::widgets::DBEdit* Naclad;        // hidden
    platform::widgets::DBEdit* Cupboard;      // hidden
    platform::widgets::DBEdit* Shelf;         // hidden
    platform::widgets::DBEdit* Folder;        // hidden
    platform::widgets::DBEdit* Data;          // hidden
    platform::widgets::DBEdit* DataOtpr;      // hidden

private:
    platform::widgets::DBEdit* NewPositionEdit(const QString& name, const QString& field);

    QPointer<platform::db::DataSource> m_positionSource;
    QList<platform::widgets::DBEdit*> m_positionEdits;
};
