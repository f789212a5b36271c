#pragma once

// The note files window ("Просмотр пояснительных записок"): the files of an
// explanatory note's folder, to open or to save a copy of, and, on the page
// "Назначить папку", the marking of the note as one that has files
// ("Назначить" writes W_FILE "+", "Отменить назначение" clears it; the
// folder itself is stored nowhere).
//
// Only users with full rights write the mark; others close the window
// without a question. Without a note key (0, the default) the page is hidden
// and nothing is ever written.

#include "ui/dialogs/FileBrowsing.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QStatusBar;

namespace platform::widgets {
class DBEdit;
}

class TNoteFilesForm : public TFolderPagesForm {
    Q_OBJECT

public:
    explicit TNoteFilesForm(QWidget* parent = nullptr);

    // The note whose mark the page "Назначить папку" writes. A key other
    // than 0 shows the page (SetAssignPageVisible can hide it again), 0
    // hides it.
    void SetNoteKey(int noteId);
    int NoteKey() const { return m_noteKey; }
    // Shows or hides the page "Назначить папку"; it stays hidden without a
    // note key.
    void SetAssignPageVisible(bool visible);
    bool AssignPageVisible() const;

    // Binds the hidden inventory number field and navigator to the notes.
    void SetNotesSource(platform::db::DataSource* notes);

    // "Назначить": unless the user may not change data, asks "Вы точно
    // хотите назначить папку?" and on Yes marks the note; closes with the
    // Yes result in any case.
    void AssignClick();
    // "Отменить назначение": the same with "Вы точно хотите отменить
    // папку?", clearing the mark; closes with the OK result.
    void UnassignClick();
    // "Просмотр": opens the file selected in the list.
    void ViewClick();
    // "Сохранить как": a copy of the selected file (never over an existing one).
    void SaveAsClick();

    QLabel* PathLabel; // "Путь к ПЗ:"
    QPlainTextEdit* Memo1;
    QPushButton* AssignButton;   // "Назначить"
    QPushButton* UnassignButton; // "Отменить назначение"
    QLabel* FilterLabel;         // "Тип раздела "
    TFilterComboBox* FilterComboBox1;
    QPushButton* ViewButton;   // "Просмотр"
    QPushButton* SaveAsButton; // "Сохранить как"
    platform::widgets::DBEdit* InvNumEdit;
    TDataNavigator* Navigator;
    QStatusBar* StatusBar1;

protected:
    void DirectoryShown(const QString& folder) override;

private:
    // Writes the note's mark when the user may and confirms; false otherwise.
    bool writeMark(const QString& question, bool set);

    int m_noteKey = 0;
    bool m_assignPageWanted = true;
};
