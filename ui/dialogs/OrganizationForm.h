#pragma once

// The organizations' dictionary ("Справочник организаций"): the organizations
// of the archive database that letters are exchanged with. A read-only grid,
// a tool bar (new, edit, detail) and a detail panel whose name edit is not
// bound to the dataset: "Сохранить" writes the name alone (the server gives a
// new organization its ID) and reads the list again. In selection mode
// "Выбрать" closes it with the OK result and the caller reads CurrentId()
// and CurrentName(). The window keeps no placement.

#include <QDialog>
#include <QString>

#include <memory>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolBar;
class QToolButton;

namespace platform::db {
class Database;
class DataSource;
class Query;
} // namespace platform::db
namespace platform::widgets {
class DBGrid;
}

class TOrganizationForm : public QDialog {
    Q_OBJECT

public:
    enum TMode { omBrowse, omEdit, omNew };

    // Opens the organizations on `database` (the archive database); throws
    // when they cannot be read. The ID is shown in debug mode only.
    explicit TOrganizationForm(platform::db::Database* database, QWidget* parent = nullptr);
    TOrganizationForm(platform::db::Database* database, bool debugMode, QWidget* parent = nullptr);
    ~TOrganizationForm() override;

    platform::db::Query* Query() const { return m_query.get(); }
    TMode Mode() const { return m_mode; }
    // The ID and NAME of the current record (0 and empty when there is none).
    int CurrentId() const;
    QString CurrentName() const;
    // Shows "Выбрать".
    void SetSelectionMode(bool selecting);
    bool EditingAllowed() const { return m_editingAllowed; }

    platform::db::DataSource* DS;
    platform::widgets::DBGrid* Grid;
    QToolBar* ToolBar1;
    QToolButton* NewButton;
    QToolButton* EditButton;
    QToolButton* DetailButton;
    QFrame* DetailPanel;
    QLabel* IdLabel;
    QLineEdit* IdEdit;
    QLineEdit* NameEdit; // "Название"
    QPushButton* SaveButton;
    QPushButton* CancelButton;
    QFrame* ButtonsPanel;
    QPushButton* SelectButton;

public Q_SLOTS:
    void NewButtonClick();
    void EditButtonClick();
    void SaveButtonClick();
    void CancelButtonClick();
    void DetailButtonClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Esc answers "Отмена" while it shows.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ShowCurrent();
    void BeginEditing(TMode mode);
    void EndEditing();
    void UpdateItems();
    void FitColumns();

    std::unique_ptr<platform::db::Query> m_query;
    TMode m_mode = omBrowse;
    bool m_editingAllowed;
    bool m_enterPressed = false;
};
