#pragma once

// The two windows over a found folder of drawings: the equipment drawing
// files ("Просмотр чертежей НО") and the sheet files of a multi-file sheet
// ("Листы чертежа"). Each has a page with the folder tree and the page
// "Файлы раздела" (active at first) with the file list and "  Просмотр",
// which opens the selected file.

#include "ui/dialogs/FileBrowsing.h"

class QPushButton;

class TFolderViewForm : public TFolderPagesForm {
    Q_OBJECT

public:
    TFolderViewForm(const QString& caption, const QString& foldersPage, QWidget* parent = nullptr);

    // "  Просмотр": opens the file selected in the list.
    void ViewClick();

    QPushButton* ViewButton; // "  Просмотр"
};

class TFormDraftsNO : public TFolderViewForm {
    Q_OBJECT

public:
    explicit TFormDraftsNO(QWidget* parent = nullptr);
};

class TListFlsFrm : public TFolderViewForm {
    Q_OBJECT

public:
    explicit TListFlsFrm(QWidget* parent = nullptr);
};
