#pragma once

// The inventory-number lists: every document of one kind in the order of its
// inventory number, read-only, with a jump to the listed document in the
// main window.
//
//   TInvNumb    "Инвентарные номера" (notes, or estimates)
//   TInvDrafts  "Инвентарные номера чертежей" (drawing sets), with their sheets
//   TInvPosit   "Инвентарные номера чертежей НО" (equipment positions), with
//               the sheets of their equipment drawings
//
// The grid shows the number ("№") and the name; the caller names the two
// fields (SetNumberField, SetNameField) and gives DS its query. The menu
// "Редактирование" is hidden and stays disabled whatever the user's rights;
// "Сервис" adds "Поиск стройки" (Enter), "В начало " (Home) and "В конец"
// (End). "Поиск стройки" moves the main window's builds, projects and page
// list to the current row's document (IInventoryHost::Locate, all exact):
// the build of the document's project (-1 when the project is gone), the
// project, then, by the page the main window shows, the note, estimate,
// drawing set or position. A locate that finds nothing leaves that cursor
// and the next ones still run; the window stays open.
//
// With "Подробно" ticked, the sheets grid LGrid of TInvDrafts and TInvPosit
// follows the current row: LKEY, NAME and FORMAT of the set's sheets (LISTS,
// by LKEY), or of the position's equipment drawings (DRAFTS2: NUM as LKEY,
// by NUM and OBOZN1).

#include "ui/dialogs/BlankFrm.h"

#include <QString>
#include <QVector>

#include <memory>

class IInventoryHost;
class QAction;
class QLabel;

namespace platform::db {
class Query;
}

namespace platform::widgets {
class DBEdit;
class DBRichEdit;
} // namespace platform::widgets

class TInvNumb : public TBlankFrm {
    Q_OBJECT

public:
    explicit TInvNumb(IInventoryHost& host, QWidget* parent = nullptr);
    ~TInvNumb() override;

    // The number field: the grid's first column and the number edit.
    void SetNumberField(const QString& field);
    // The name field: the grid's second column and the name edit.
    void SetNameField(const QString& field);

    platform::widgets::DBEdit* NumberEdit;   // "№"
    platform::widgets::DBRichEdit* NameEdit; // "Наименование"

    QAction* NFindBuild; // "Поиск стройки" Enter
    QAction* NFirst;     // "В начало " Home
    QAction* NLast;      // "В конец" End

    void EnterBrowseMode() override;

public Q_SLOTS:
    void NEditClick() override;
    void NFindBuildClick();
    void NFirstClick();
    void NLastClick();

protected:
    // The current row's document key and its project's PROJID; false when
    // there is no current row. Database errors reach the caller.
    virtual bool CurrentDocument(int* key, int* projId);
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    IInventoryHost& Host() const { return m_host; }
    // The integer of `field` in DS's current row; 0 when none.
    int CurrentValue(const QString& field) const;

private:
    // Keeps "Редактирование" and its items disabled.
    void LockEditing();
    // The name column takes the grid's width but the number column's and 35.
    void FitNameColumn();
    void ApplyColumns();

    IInventoryHost& m_host;
    QVector<platform::widgets::GridColumn> m_columns;
};

// The lists with the sheets grid under the current row.
class TInvSheetsList : public TInvNumb {
    Q_OBJECT

public:
    ~TInvSheetsList() override;

    TrDBGrid* LGrid;
    platform::db::DataSource* DSList;
    // The sheets query (parameter id); null without a data module.
    platform::db::Query* Sheets() const { return m_sheets.get(); }

    // Reads the sheets of the current row again. Database errors reach the caller.
    void RefreshSheets();

    void DataChanged(platform::db::Field* field) override;

public Q_SLOTS:
    void NEditClick() override;
    void NPostClick() override;
    void NCancelClick() override;

protected:
    // `sheetsSql` reads the sheets of :id; `keyField` is the list's field of that id.
    TInvSheetsList(IInventoryHost& host, const QString& sheetsSql, const QString& keyField, QWidget* parent);
    bool DetailTicked() const;

private:
    QString m_keyField;
    std::unique_ptr<platform::db::Query> m_sheets;
};

class TInvDrafts : public TInvSheetsList {
    Q_OBJECT

public:
    explicit TInvDrafts(IInventoryHost& host, QWidget* parent = nullptr);
    ~TInvDrafts() override;

public Q_SLOTS:
    // Ticked: the sheets of the current set; unticked: the sheets closed.
    void NDetailClick() override;

protected:
    bool CurrentDocument(int* key, int* projId) override;
};

class TInvPosit : public TInvSheetsList {
    Q_OBJECT

public:
    explicit TInvPosit(IInventoryHost& host, QWidget* parent = nullptr);
    ~TInvPosit() override;

public Q_SLOTS:
    // Ticked: the sheets of the current position.
    void NDetailClick() override;

protected:
    // The position's project as the data module finds it in D2POSIT.
    bool CurrentDocument(int* key, int* projId) override;
};
