#pragma once

// The windows over a document's files in the document store, as the main
// window uses them: a note's folder, a note's sections, the files of an
// estimate.

#include <QString>

class QWidget;

namespace platform::db {
class DataSource;
class Query;
} // namespace platform::db

// "Просмотр исходного документа" of a note: the note files window on the
// note's folder (found by FindNoteFolder). False, after the lookup's message,
// when the folder is not found. The window has no note key on this path.
bool ShowNoteFolder(QWidget* parent, int bkey, const QString& pkind, const QString& pkey, int invnum);

// "Разделы ..." of the notes panel: the note files window bound to the notes
// source, for the note `noteId`; its page "Назначить папку" only for users
// with full rights.
void ShowNoteSections(QWidget* parent, platform::db::DataSource* notes, int noteId);

// The estimate files window over `estimates` (the project's estimates,
// opened by the caller, current on the estimate to show). True when it
// closed with "Назначить" (Yes): `chosenFile` then holds the full path of
// the file chosen in its list.
bool ChooseSmetFile(QWidget* parent, platform::db::Query* estimates, QString* chosenFile);

// Registers the folder windows (sheet files, equipment drawing files) with
// the document-file object (TArchiveApplication::SetFolderWindowFactory).
// The program does it at start; so does a test that shows them.
void RegisterDocumentFileWindows();
