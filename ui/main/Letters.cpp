#include "ui/main/Letters.h"

#include "ui/main/LetterCommands.h"
#include "ui/main/LetterEditing.h"
#include "ui/main/MainForm.h"
#include "ui/main/OrdersPage.h"

void InstallLetters(TMainForm& form) {
    // Each is a child of the window, which frees it.
    new TLetterEditing(form);
    new TLetterCommands(form);
    new TOrdersPage(form);
}
