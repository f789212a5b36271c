#include "ui/dialogs/DocumentFiles.h"

// The windows come with the document file dialogs; until then nothing is found.

bool ShowNoteFolder(QWidget*, int, const QString&, const QString&, int) {
    return false;
}

void ShowNoteSections(QWidget*, platform::db::DataSource*, int) {}

bool ChooseSmetFile(QWidget*, platform::db::Query*, QString*) {
    return false;
}
