#pragma once

// Browsing and editing in the main window: the edit mode and what it
// enables, entering and leaving the editing of a record with its detail
// panel, saving it, showing and hiding the detail panels.

#include "data/MainWindowState.h"

#include <QString>

class QWidget;
class TMainForm;
class TDetailPanel;

namespace platform::db {
class DataSet;
}

class TMainEditing {
public:
    explicit TMainEditing(TMainForm& form);

    // Stores the mode. Changing or adding: "Добавить", "Изменить", "Удалить"
    // off, "Сохранить изменения" and "Отменить изменения" on, "Отчеты",
    // "Справочники" and "Сервис" off, the notes panel's buttons shown.
    // Browsing: the reverse, and status panel 1 "Просмотр".
    void SetEditMode(TEditMode mode);
    // Locks the build panel and the projects, shows and enables the panel,
    // focuses the editor and inserts a record (SafeInsert). The mode is the
    // caller's.
    bool BeginInsert(platform::db::DataSet* dataSet, QWidget* panel, QWidget* firstEditor);
    // Changing mode, build panel and projects locked, the panel shown and
    // focused, the list locked, the record in edit state (SafeEditWithDetails).
    bool BeginEdit(platform::db::DataSet* dataSet, QWidget* panel, QWidget* listControl);
    // Cancels a pending insert or edit and returns to browsing.
    void LeaveEdit(platform::db::DataSet* dataSet, QWidget* panel, QWidget* listControl);
    // Posts the record and finds it again by `keyField` (the dataset's first
    // field when empty), then returns to browsing. A post the database
    // refuses shows the error window ("Archive", "Ошибка при сохранении",
    // the server's message) and leaves everything as it was: the record in
    // its editing state with the typed values, the window in its editing
    // mode. Returns whether the record was saved.
    bool PostAndLeave(platform::db::DataSet* dataSet, QWidget* panel, const QString& keyField,
                      QWidget* listControl);
    // The grid's dataset has no rows: "Выберите документ!" and true.
    bool NeedRow(QWidget* grid);
    // A record of one of the window's lists is being inserted or changed.
    bool IsEditing() const;
    // Cancels every record of the window's lists being inserted or changed.
    void CancelAll();

    // Binds a detail panel to the data source of its grid.
    void RebindPanel(TDetailPanel* panel, QWidget* grid);
    void ShowDetails();
    void HideDetails();
    // "Показать детали элементов" is checked.
    bool DetailsShown() const;

private:
    void LockMasters(bool locked);

    TMainForm& m_form;
};
