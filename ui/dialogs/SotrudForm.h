#pragma once

// The employees' dictionary ("Справочник сотрудников"): personnel number,
// name and department of every employee of the reference database; the
// department is chosen from the list of departments. In selection mode
// "Выбрать" closes it with the OK result and the caller reads the current
// SOTRID and FIO. The placement (key SotrudForm) is loaded when the window is
// shown and saved when it goes, unless a record is still being edited.

#include "ui/dialogs/ReferenceForm.h"

#include <memory>

class QPushButton;
class TRQuery;

namespace platform::db {
class Database;
class Query;
} // namespace platform::db
namespace platform::widgets {
class DBEdit;
class DBValueComboBox;
} // namespace platform::widgets

class TSotrudForm : public TReferenceForm {
    Q_OBJECT

public:
    // Opens the departments and the employees on `database` (the reference
    // database); throws when they cannot be read.
    explicit TSotrudForm(platform::db::Database* database, QWidget* parent = nullptr);
    ~TSotrudForm() override;

    TRQuery* Query() const { return m_query.get(); }
    platform::db::Query* OtdelList() const { return m_otdel.get(); }
    int CurrentSotrId() const;
    QString CurrentFio() const;
    bool IsEditing() const { return m_editing; }
    // Shows the panel with "Выбрать".
    void SetSelectionMode(bool selecting);

    platform::db::DataSource* DSOtdel;
    platform::widgets::DBEdit* TabNomEdit;          // "Таб.№"
    platform::widgets::DBEdit* FioEdit;             // "ФИО"
    platform::widgets::DBValueComboBox* OtdelCombo; // "Отдел": stores OTDELID
    QFrame* ButtonPanel;
    QPushButton* SelectButton;
    QAction* NClose; // "Закрыть" Esc

public Q_SLOTS:
    void NAddClick();
    void NEditClick();
    void NPostClick();
    void NCancelClick();
    void NDetailClick();
    void NCloseClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void LoadPlacement();
    void SavePlacement();
    void EnterBrowseMode();
    void EnterEditMode();
    void UpdateItems();
    void FillDepartments();

    std::unique_ptr<platform::db::Query> m_otdel;
    std::unique_ptr<TRQuery> m_query;
    bool m_editing = false;
    bool m_detail = false;
    bool m_hasDataSet = true;
};
