#pragma once

// The controls of the document file windows: a folder tree, a file list, the
// filter box and a navigator; what the windows do with a chosen file (open
// it in the desktop, save a copy of it); and the base of the windows with a
// page of folders and a page of files.
//
// Folders are read with QDir when they are shown, all at once, so the lists
// are complete as soon as a folder is set. Paths use the native separator.

#include <QComboBox>
#include <QDialog>
#include <QListWidget>
#include <QString>
#include <QStringList>
#include <QTreeWidget>

class QTabWidget;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace platform::db {
class DataSource;
}

// The results the file windows close with besides QDialog::Rejected.
enum TFileWindowResult {
    FileWindowOk = 1, // QDialog::Accepted
    FileWindowYes = 6
};

// The folder tree: one line for every folder from the file system's root
// down to the current folder, then one for each subfolder of the current
// folder (by name), indented by depth. Choosing a line (double click,
// Enter) makes its folder current.
class TDirectoryListBox : public QTreeWidget {
    Q_OBJECT

public:
    explicit TDirectoryListBox(QWidget* parent = nullptr);

    // The current folder (without a separator at its end, but for a root).
    QString Directory() const { return m_directory; }
    // Makes `folder` current; a folder that does not exist changes nothing
    // and gives false.
    bool SetDirectory(const QString& folder);
    // The subfolders of the current folder as listed.
    QStringList Subfolders() const;
    // Chooses the line of `path` (an ancestor or a subfolder); false when
    // the tree shows no such line.
    bool Choose(const QString& path);

Q_SIGNALS:
    void DirectoryChanged(const QString& folder);

private:
    void onActivated(QTreeWidgetItem* item);

    QString m_directory;
    QTreeWidgetItem* m_currentItem = nullptr; // the line of the current folder
};

// The file list of one folder: its subfolders (shown with a folder icon)
// and then its files that match the mask, each group by name, case
// ignored; hidden entries are left out. A double click or Enter on a
// subfolder asks to show that folder (FolderChosen), on a file to open it
// (FileChosen).
class TFileListBox : public QListWidget {
    Q_OBJECT

public:
    explicit TFileListBox(QWidget* parent = nullptr);

    QString Directory() const { return m_directory; }
    // Lists `folder` (nothing when it does not exist).
    void SetDirectory(const QString& folder);
    // Name patterns the files must match (any letter case); "*" lists every
    // file, with or without an extension.
    void SetMask(const QStringList& patterns);
    QStringList Mask() const { return m_mask; }
    // A line ".." that chooses the parent folder (for windows without a tree).
    void SetShowParent(bool show);

    // The names listed (subfolders first; ".." not included).
    QStringList Entries() const;
    QStringList Files() const;
    // Selects the entry of that name; false when it is not listed.
    bool Select(const QString& name);
    // The full path of the selected file; empty when no file is selected.
    QString FileName() const;
    // Acts on the entry of that name as a double click does; false when it
    // is not listed.
    bool Activate(const QString& name);

Q_SIGNALS:
    void FolderChosen(const QString& folder);
    void FileChosen(const QString& path);

private:
    void fill();
    void onActivated(QListWidgetItem* item);

    QString m_directory;
    QStringList m_mask{QStringLiteral("*")};
    bool m_showParent = false;
};

// The filter box of the file windows: "Все (*.*)" (every file, names
// without a dot too), "Документы" (*.doc, *.docx), "Таблицы" (*.xls,
// *.xlsx). The list's mask follows the box.
class TFilterComboBox : public QComboBox {
    Q_OBJECT

public:
    explicit TFilterComboBox(QWidget* parent = nullptr);

    QStringList Mask() const;
    // Makes `list` follow the box, starting with its present entry.
    void Connect(TFileListBox* list);
};

// The full path of `folder` + `name` with one separator between.
QString JoinPath(const QString& folder, const QString& name);

// False, after the message "Выберите файл!", when no file is chosen.
bool CheckFileChosen(const QString& path);

// Opens a file in the desktop (the shell's default action); nothing when
// `path` is empty.
void OpenDocumentFile(const QString& path);

// "Сохранить как": asks where to save a copy of `path` (starting in the home
// folder with the file's name; a name without an extension gets the file's)
// and copies it there. An existing target is never overwritten: that, like
// any failed copy, shows the error window "Archive", "Ошибка копирования".
// Returns whether a copy was made.
bool SaveDocumentFileAs(QWidget* parent, const QString& path);

// ------------------------------------------------------------------ windows

// Prior and Next over a data source's dataset. Moved() follows a move the
// user made; a failed move shows the error window.
class TDataNavigator : public QWidget {
    Q_OBJECT

public:
    explicit TDataNavigator(QWidget* parent = nullptr);

    void SetDataSource(platform::db::DataSource* source);
    platform::db::DataSource* DataSource() const { return m_source; }

    void PriorClick();
    void NextClick();

    QToolButton* PriorButton;
    QToolButton* NextButton;

Q_SIGNALS:
    void Moved();

private:
    void updateButtons();

    platform::db::DataSource* m_source = nullptr;
    QMetaObject::Connection m_scrolled;
    QMetaObject::Connection m_reset;
};

// A window with a page of folders (the tree) and the page "Файлы раздела"
// (the list of the tree's folder), the files page active at first. A
// subfolder chosen in the list moves the tree there; a file chosen in the
// list opens in the desktop.
class TFolderPagesForm : public QDialog {
    Q_OBJECT

public:
    TFolderPagesForm(const QString& caption, const QString& foldersPage, QWidget* parent = nullptr);

    // The tree (and with it the list) on `folder`; false when it is not a folder.
    bool SetDirectory(const QString& folder);
    QString Directory() const;

    QVBoxLayout* MainLayout;
    QTabWidget* PageControl1;
    QWidget* TabFolders;
    QWidget* TabFiles;
    QVBoxLayout* FoldersLayout;
    QVBoxLayout* FilesLayout;
    TDirectoryListBox* DirectoryListBox1;
    TFileListBox* FileListBox1;

protected:
    // The list now shows `folder`.
    virtual void DirectoryShown(const QString& folder);
};
