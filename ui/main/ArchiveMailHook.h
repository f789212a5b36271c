#pragma once

// Sets the main window's "Заархивировать и отправить по  e-mail" hook: the
// document selected on the current page is looked up in the document store
// and handed to the archiving window, which the window keeps while it exists.

class TMainForm;
class TArchiveRarForm;

void ConnectArchiveAndMail(TMainForm& form);

// The archiving window the main window holds now (null when there is none).
TArchiveRarForm* CurrentArchiveWindow(TMainForm& form);
