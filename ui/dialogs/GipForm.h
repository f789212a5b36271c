#pragma once

// The chief project engineers' dictionary ("Справочник ГИПов"): the engineers
// of the reference database that have a short name, with a tool bar (new,
// edit, delete at once without a question, detail) and the editing menu.
// In selection mode "Выбрать" closes it with the OK result and the caller
// reads CurrentGipId(). The placement (key GipForm) is loaded when the window
// is made and saved when it goes.

#include "ui/dialogs/ReferenceForm.h"

#include <memory>

class QPushButton;
class QToolBar;
class QToolButton;
class TRQuery;

namespace platform::db {
class Database;
}
namespace platform::widgets {
class DBEdit;
}

class TGipForm : public TReferenceForm {
    Q_OBJECT

public:
    // Opens the engineers on `database` (the reference database); throws
    // when they cannot be read.
    explicit TGipForm(platform::db::Database* database, QWidget* parent = nullptr);
    ~TGipForm() override;

    TRQuery* Query() const { return m_query.get(); }
    // The GIPID of the current record; 0 when there is none.
    int CurrentGipId() const;
    bool IsEditing() const { return m_editing; }

    // Shows the panel with "Выбрать".
    void SetSelectionMode(bool selecting);
    // The editing menu is disabled as designed; the main window's "ГИПы"
    // enables it (for users who may change the dictionary).
    void SetEditingMenuEnabled(bool enabled);

    QToolBar* ToolBar1;
    QToolButton* NewButton;
    QToolButton* EditButton;
    QToolButton* DeleteButton;
    QToolButton* DetailButton;
    platform::widgets::DBEdit* NameEdit;     // "Краткое имя"
    platform::widgets::DBEdit* FullNameEdit; // "Полное имя"
    QPushButton* SaveButton;
    QPushButton* CancelButton;
    QFrame* ButtonPanel;
    QPushButton* SelectButton;

public Q_SLOTS:
    void NewButtonClick();
    void EditButtonClick();
    void SaveButtonClick();
    void CancelButtonClick();
    void DeleteButtonClick();
    void DetailButtonClick();

protected:
    // Esc answers the cancel button while a record is edited.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void EnterBrowseMode();
    void EnterEditMode();
    void UpdateItems();
    void SavePlacement();

    std::unique_ptr<TRQuery> m_query;
    bool m_editing = false;
    bool m_detail = false;
    bool m_menuEnabled = false;
};
