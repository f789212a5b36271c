#pragma once

// Document editing in the main window: the five commands of
// "Редактирование" ("Добавить", "Изменить", "Сохранить изменения",
// "Отменить изменения", "Удалить") for the kind of element the window acts
// on (CurrentKind), and the "Сохранить" and "Отмена" buttons of the notes,
// drawing-set and outgoing-letter panels. The window's editing operations
// (MainEditing) enter and leave editing; the data module gives the defaults
// of new rows and most duplicate tests. The window makes this part after its
// other parts; it sets the window's editing hooks and makes the panels' side
// commands (DocumentCommands). Adding and changing are in DocumentEditing.cpp,
// saving, cancelling and deleting in DocumentSaving.cpp.
//
// A command refused by a check shows its message: an add or change then
// returns to browsing, a save leaves the record editing with what was typed.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class QWidget;
class TDetailPanel;
class TDocumentCommands;
class TMainForm;
class TrDBGrid;

namespace platform::db {
class DataSet;
}

class TDocumentEditing : public QObject {
    Q_OBJECT

public:
    explicit TDocumentEditing(TMainForm& form);
    ~TDocumentEditing() override;

    // The commands, for the kind in CurrentKind.
    void Add();
    void Change();
    void Save();
    void Cancel();
    void Delete();
    // Save and cancel of one kind (the panels' buttons act on their own kind).
    void SaveKind(int kind);
    void CancelKind(int kind);

    // The check a note's save runs before posting: no other note of the
    // note's own project has its kind (NKEY) and name (NOTE). Shows the
    // message and returns false when there is one; true when the notes are
    // not being edited.
    bool NoteMayBeSaved();
    // Whether a note of the project other than `excludeNoteId` has this kind and name.
    bool NoteExists(int projId, const QString& nkey, const QString& note,
                    std::optional<int> excludeNoteId = std::nullopt);
    // The documents (notes, estimates, drawing sets, positions) of a project.
    int ProjectDocumentCount(int projId);

    TDocumentCommands& Commands() const { return *m_commands; }

    // Runs the work of a panel's button: nothing it throws leaves the slot
    // (a database error is shown in the error window).
    static void Guarded(const std::function<void()>& work);

private:
    // What a kind is edited with: its dataset (the one its grid shows), its
    // panel, the list control locked while editing, and its grid.
    struct Parts {
        platform::db::DataSet* dataSet = nullptr;
        TDetailPanel* panel = nullptr;
        QWidget* list = nullptr;
        TrDBGrid* grid = nullptr;
    };
    Parts PartsOf(int kind) const;

    void AddProject();
    void AddNote();
    void AddSmeta();
    void AddDraft();
    void AddDraft2();
    void AddPosition();
    void AddProtocol();
    void AddList();
    // Inserts a record of the kind through the window's BeginInsert; a
    // refused insert returns to browsing.
    bool Insert(const Parts& parts, QWidget* firstEditor);
    // Starts changing the record of the kind; a refused edit returns to browsing.
    bool Edit(const Parts& parts);
    void ChangeProject();

    void SaveProject();
    void SaveNote();
    void SaveSmeta();
    void SaveDraft();
    void SavePosition();
    void SaveList();
    void SaveLetterOut();
    void SaveLetterIn();
    void CancelLetterOut();
    // Leaves the editing of a project: the project panel closes, the
    // projects, the pages and the build panel come back.
    void LeaveProject();

    // Message and back to browsing.
    void Refuse(const QString& text);
    void Message(const QString& text);
    void ErrorDialog(const QString& text);
    bool ProjectsEmpty() const;
    // The grid's selected column shows one of `fields`: its editor of
    // `panel` takes the focus with the whole text selected.
    void FocusByColumn(TrDBGrid* grid, TDetailPanel* panel, const QStringList& fields);
    void FocusProjectEditor();
    void ShowLetterButtons(bool shown);

    TMainForm& m_form;
    std::unique_ptr<TDocumentCommands> m_commands;
};
