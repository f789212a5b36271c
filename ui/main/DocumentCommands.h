#pragma once

// The side commands of document editing in the main window: the issue of a
// note to an employee ("..." beside "Кому выдан:") and its clearing
// ("Убрать задолженность"), the project's chief engineer ("..." beside
// "ГИП") and "Старый проект", a note's sections ("Разделы ..."), a note's
// folder and an estimate's file (the source view of pages 0 and 1, and
// "Разделы" of the estimates panel) with the assignment of a file to an
// estimate, and the build of a protocol (the button beside "Объект:").
// The file windows are those of ui/dialogs/DocumentFiles.h.

#include <QObject>
#include <QString>

class QAbstractButton;
class TDocumentEditing;
class TMainForm;

namespace platform::db {
class DataSet;
}

// The Directory of an estimate whose file is `file`: the path without its
// leading `smetsRoot` (the document root and the estimates folder) when the
// file lies inside that folder; otherwise the whole path.
QString SmetDirectory(const QString& file, const QString& smetsRoot);

class TDocumentCommands : public QObject {
    Q_OBJECT

public:
    TDocumentCommands(TMainForm& form, TDocumentEditing& editing);

    // The employees dictionary in selection mode; the chosen employee takes
    // the current note (LOCATION, LOC_FIO), which is saved at once. A note
    // being added or changed is saved only when the note's checks allow it.
    void IssueNote();
    // Clears the current note's issue (LOCATION, LOC_FIO, DATE_VYD) and saves it.
    void RemoveDebt();
    // The chief engineers dictionary in selection mode; the chosen
    // engineer's name goes into the project's GIP.
    void ChooseChiefEngineer();
    // "Старый проект" clicked while a project is added or changed: ISOLD.
    void OldProjectClicked(bool checked);
    // The note files window over the current note; the notes are read again afterwards.
    void NoteSections();
    // Opens the current estimate's file; when there is none, the estimate
    // files window, and a file chosen there ("Назначить") may be assigned to
    // the estimate.
    void SmetFiles();
    // Assigns `file` to the current estimate of `smets`: Directory (see
    // SmetDirectory); PROJID := `projId` and InvNum := the next number only
    // where the estimate has none. Saves it. A Directory the column cannot
    // hold is refused with a message; a failed save shows the error window.
    // Returns whether the estimate was saved.
    bool AssignSmetFile(platform::db::DataSet* smets, int projId, const QString& file);
    // The builds dictionary for the protocol being edited.
    void ChooseProtocolBuild();

private:
    // Saves a change of the current note made by one of the commands; a
    // failure is shown, and a note that was not being edited before is put back.
    bool PostNote(platform::db::DataSet* notes, bool wasEditing);
    // Connects a button's click to a command.
    void Bind(QAbstractButton* button, void (TDocumentCommands::*command)());

    TMainForm& m_form;
    TDocumentEditing& m_editing;
};
