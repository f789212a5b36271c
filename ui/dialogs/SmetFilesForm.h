#pragma once

// The estimate files window ("Файлы сметы") over the caller's query of a
// project's estimates: the list starts in the project's estimates folder
// (the document root when there is none); Prior and Next move through the
// estimates and show the folder of the estimate's registered file
// (Directory, under the root and the estimates folder name, or as a whole
// path); "Просмотр" opens the current estimate's file (OpenSmetFile), not
// the one selected in the list. For users with full rights "Назначить"
// closes the window with the Yes result for the file selected in the list.

#include "ui/dialogs/FileBrowsing.h"

#include <memory>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace platform::db {
class DataSet;
class DataSource;
} // namespace platform::db
namespace platform::widgets {
class DBEdit;
}

class TSmetFilesForm : public QDialog {
    Q_OBJECT

public:
    explicit TSmetFilesForm(QWidget* parent = nullptr);
    ~TSmetFilesForm() override;

    // Binds the navigator and the inventory number to the estimates (current
    // on the estimate to show) and lists the project's estimates folder.
    void SetEstimates(platform::db::DataSet* estimates);
    // Lists `folder` and shows it in the memo.
    void SetDirectory(const QString& folder);
    QString Directory() const;
    // The folder of the current estimate's Directory; empty when it has none
    // or that folder does not exist.
    QString EstimateFolder() const;
    // The full path of the file selected in the list (empty when none).
    QString ChosenFile() const;

    void ViewClick();
    void SaveAsClick();
    void AssignClick();

    platform::db::DataSource* DataSource1;
    QLabel* PathLabel; // "Путь к ПЗ:"
    QPlainTextEdit* Memo1;
    TFileListBox* FileListBox1;
    QLabel* FilterLabel; // "Тип раздела "
    TFilterComboBox* FilterComboBox1;
    QPushButton* ViewButton;   // "Просмотр"
    QPushButton* SaveAsButton; // "Сохранить как"
    QPushButton* AssignButton; // "Назначить", full rights only
    TDataNavigator* Navigator;
    QLabel* InvNumLabel; // "Инв. № "
    platform::widgets::DBEdit* InvNumEdit;

private:
    void showEstimateFolder();
    QString text(const QString& field) const;

    std::unique_ptr<platform::db::DataSource> m_source;
};
