#pragma once

// Sets the main window's "Статистика" hook: the statistics window of the
// build and project current in the window, owned by the window.

class TMainForm;

void ConnectStatistics(TMainForm& form);
