#pragma once

// Sets the main window's folder maintenance hooks: "Создать папку на
// сервере", "Проверка наличия док-ов ПЗ", "Удалить ссылку", "Проверка
// целостности", "Перенести док-т в другой проект/стройку" and, in debug mode
// only, the hidden maintenance commands (shortening folder names, renaming
// project folders, the estimate number correction), which are shown then.
// The work itself is app/FolderMaintenance.h; this part reads the window's
// current document and reopens its list afterwards.

#include <QString>

#include <functional>

class QWidget;
class TMainForm;

// The build and project chooser of the transfer: opens positioned on
// buildId/projectId, modal; true only on OK, with the chosen ids.
using TProjectChooser = std::function<bool(QWidget* parent, const QString& caption, int buildId,
                                           int projectId, int* chosenBuildId, int* chosenProjectId)>;

// The chooser the transfer uses (set by the program at start, by tests to
// answer it); without one the transfer does nothing.
void SetProjectChooser(TProjectChooser chooser);

void ConnectFolderCommands(TMainForm& form);
