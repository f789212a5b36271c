#pragma once

// Sets the main window's hooks of the journals ("Отчеты", by menu path, for
// the build and project current in the window), "Параметры архива" and
// "О программе".

class TMainForm;

void ConnectJournals(TMainForm& form);
