/*
 * Builds the two drawing-folder windows on the folder-pages base. Each puts a row with the view
 * button under the list on the files page, and that button opens the list's selected file in the
 * desktop. The two subclasses differ only in caption, folder-page title and object name.
 */
#include "ui/dialogs/FolderFilesForms.h"

#include <QHBoxLayout>
#include <QPushButton>

TFolderViewForm::TFolderViewForm(const QString& caption, const QString& foldersPage, QWidget* parent)
    : TFolderPagesForm(caption, foldersPage, parent) {
    auto* buttons = new QHBoxLayout;
    ViewButton = new QPushButton(QStringLiteral("  Просмотр"), TabFiles);
    buttons->addWidget(ViewButton);
    buttons->addStretch();
    FilesLayout->addLayout(buttons);
    connect(ViewButton, &QPushButton::clicked, this, &TFolderViewForm::ViewClick);
}

void TFolderViewForm::ViewClick() {
    const QString file = FileListBox1->FileName();
    // CheckFileChosen warns and gives false for an empty path, so nothing opens while no file is
    // selected.
    if (CheckFileChosen(file))
        OpenDocumentFile(file);
}

TFormDraftsNO::TFormDraftsNO(QWidget* parent)
    : TFolderViewForm(QStringLiteral("Просмотр чертежей НО"), QStringLiteral("Папки чертежей НО"), parent) {
    setObjectName(QStringLiteral("FormDraftsNO"));
}

TListFlsFrm::TListFlsFrm(QWidget* parent)
    : TFolderViewForm(QStringLiteral("Листы чертежа"), QStringLiteral("Папки"), parent) {
    setObjectName(QStringLiteral("ListFlsFrm"));
}
