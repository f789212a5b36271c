#pragma once

// The letters' parts of the main window: their editing (LetterEditing),
// their files and commands (LetterCommands) and the orders page
// (OrdersPage), made with the window and owned by it.

class TMainForm;

void InstallLetters(TMainForm& form);
