#pragma once

// The detail panels of the correspondence pages: outgoing letters
// (PanelISH), incoming letters (PanelVH) and protocols (PanelProt).

#include "ui/main/DetailPanel.h"

class QComboBox;

namespace platform::widgets {
class DBComboBox;
} // namespace platform::widgets

// DATA, SHIFRPODR with "...", SHIFRNOM with "...", [INVNUM], ISPOLNIT, WHOM,
// VIDOTPR, DATE_SEND, NAME, [LETID], [the organization with "..."]; the
// buttons "Сохранить" and "Отмена", hidden except while editing.
class TLetterOutPanel : public TDetailPanel {
    Q_OBJECT

public:
    explicit TLetterOutPanel(QWidget* parent = nullptr);

    // The dispatch kinds of the list "Вид отправки:".
    static QStringList DispatchKinds();
    // Most characters of the letter's content.
    static constexpr int kNameLength = 255;

    platform::widgets::DBEdit* Data;        // "Дата:"
    platform::widgets::DBEdit* ShifrPodr;   // "Отдел:"
    QToolButton* ShifrPodrBtn;              // "..." beside "Отдел:"
    platform::widgets::DBEdit* ShifrNom;    // "Объект:"
    QToolButton* ShifrNomBtn;               // "..." beside "Объект:"
    platform::widgets::DBEdit* InvNum;      // "№№ п/п", read-only
    platform::widgets::DBEdit* Ispolnit;    // "Исполнитель:", the first editor
    platform::widgets::DBEdit* Whom;        // "Кому:"
    platform::widgets::DBComboBox* VidOtpr; // "Вид отправки:"
    platform::widgets::DBEdit* DateSend;    // "Дата отправки:"
    platform::widgets::DBRichEdit* Name;    // the content, at most kNameLength characters
    platform::widgets::DBEdit* Id;          // "ID" (LETID), read-only
    // "Организация": a plain read-only edit; the window shows the number and the name.
    QLineEdit* Organization;
    QToolButton* OrganizationBtn; // "..." beside "Организация"
    QPushButton* SaveBtn;         // "Сохранить", hidden
    QPushButton* CancelBtn;       // "Отмена", hidden
};

// DATE_RECIVE, CONTENTS_VH, SHIFRNOM_VH with "...", INVNUM, SENDER_VH,
// WHOM_VH, INDEX_DOC, DATE_SEND, MARK_VH, [LETVHID], [the organization with "..."].
class TLetterInPanel : public TDetailPanel {
    Q_OBJECT

public:
    explicit TLetterInPanel(QWidget* parent = nullptr);

    // Most characters of the letter's content.
    static constexpr int kContentsLength = 255;

    platform::widgets::DBEdit* DateRecive;   // "Дата получения:"
    platform::widgets::DBEdit* ShifrNom;     // "Объект:"
    QToolButton* ShifrNomBtn;                // "..." beside "Объект:"
    platform::widgets::DBEdit* InvNum;       // "№№ п/п :"
    platform::widgets::DBEdit* Id;           // "ID" (LETVHID), read-only
    platform::widgets::DBRichEdit* Contents; // "Содержание", at most kContentsLength characters
    platform::widgets::DBEdit* IndexDoc; // "Индекс поступившего документа", the first editor
    platform::widgets::DBEdit* DateSend; // "Дата отправки поступившего документа"
    platform::widgets::DBEdit* Sender; // "Отправитель:"
    platform::widgets::DBEdit* Whom;   // "Резолюция:"
    platform::widgets::DBEdit* Mark;   // "Отметка об исполнении:"
    // "Организация": a plain read-only edit; the window shows the number and the name.
    QLineEdit* Organization;
    QToolButton* OrganizationBtn; // "..." beside "Организация"
};

// [invnum], data, [BKEY] with a button, type, contents, and a hidden plain
// edit for the build key.
class TProtocolPanel : public TDetailPanel {
    Q_OBJECT

public:
    explicit TProtocolPanel(QWidget* parent = nullptr);

    platform::widgets::DBEdit* InvNum;       // "№№ п/п :", read-only
    platform::widgets::DBEdit* Data;         // "Дата:", the first editor
    platform::widgets::DBEdit* Bkey;         // "Объект:", read-only
    QToolButton* ObjectBtn;                  // the builds button beside "Объект:"
    platform::widgets::DBEdit* Type;         // "Инв.№ ПЗ:"
    platform::widgets::DBRichEdit* Contents; // "Содержание:"
    // The build key the window writes while a protocol is edited; hidden.
    QLineEdit* BuildKeyEdit;
};
