#pragma once

// What every window over one table shares: its data source DS, the grid on
// the master panel, the detail panel below it, the menus "Редактирование"
// and "Сервис" with their items, and the record search. The editable-table
// window (TBlankFrm) and the chief engineers', employees' and departments'
// windows (TReferenceForm) build their modes on it.

#include "ui/dialogs/GridSearch.h"

#include <QDialog>

#include <memory>

class QAction;
class QFrame;
class QMenu;
class QMenuBar;
class TrDBGrid;

namespace platform::db {
class DataSource;
}

class TTableForm : public QDialog {
    Q_OBJECT

public:
    ~TTableForm() override;

    platform::db::DataSource* DS;
    QFrame* MasterPanel; // holds Grid
    TrDBGrid* Grid;
    QFrame* DetailPanel;
    QMenuBar* MainMenu1;
    QMenu* N1; // "Редактирование"
    QMenu* N2; // "Сервис"
    QAction* NAdd;
    QAction* NEdit;
    QAction* NDel;
    QAction* NPost;
    QAction* NCancel;
    QAction* NDetail;
    QAction* NSearch;
    QAction* NRepeatSearch;

    // The search state: the value last confirmed and the field searched.
    TGridSearch& Search() { return *m_search; }

protected:
    explicit TTableForm(QWidget* parent);

    // "Поиск" and "Повтор поиска" over the grid; errors go to the error window.
    void SearchRecord();
    void RepeatSearchRecord();
    // Whether no data source of the window edits or inserts (a close is
    // refused, silently, while one does).
    bool NoSourceEditing() const;

private:
    std::unique_ptr<TGridSearch> m_search;
};
