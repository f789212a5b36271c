/*
 * Builds the explanatory note files window on top of TFolderPagesForm. It adds a path box above
 * the pages, and Назначить and Отменить назначение on the folder page. The files page gets a type
 * filter and Просмотр and Сохранить как, and a status bar names the selected file. The assign page
 * is visible only when m_assignPageWanted is set and m_noteKey is nonzero; SetNoteKey and
 * SetAssignPageVisible keep that rule between them. Both assign buttons go through writeMark,
 * which checks rights, asks, and writes the mark through the data module. Each button then closes
 * the dialog with its own result code, whatever the answer was.
 */
#include "ui/dialogs/NoteFilesForm.h"

#include "app/ArchiveCore.h"
#include "app/DocumentStore.h"
#include "data/DataMod.h"
#include "db/DataSource.h"
#include "desktop/Interaction.h"
#include "ui/dialogs/DialogSupport.h"
#include "widgets/DBWidgets.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>

TNoteFilesForm::TNoteFilesForm(QWidget* parent)
    : TFolderPagesForm(QStringLiteral("Просмотр пояснительных записок"), QStringLiteral("Назначить папку"),
                       parent) {
    // Top: the path.
    auto* top = new QHBoxLayout;
    PathLabel = new QLabel(QStringLiteral("Путь к ПЗ:"), this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(48);
    top->addWidget(PathLabel, 0, Qt::AlignTop);
    top->addWidget(Memo1);
    // Index 0 puts the path row above everything the base already placed in MainLayout.
    MainLayout->insertLayout(0, top);

    // The page "Назначить папку".
    auto* assignButtons = new QHBoxLayout;
    AssignButton = new QPushButton(QStringLiteral("Назначить"), TabFolders);
    UnassignButton = new QPushButton(QStringLiteral("Отменить назначение"), TabFolders);
    assignButtons->addWidget(AssignButton);
    assignButtons->addWidget(UnassignButton);
    assignButtons->addStretch();
    FoldersLayout->addLayout(assignButtons);

    // The page "Файлы раздела".
    auto* filter = new QHBoxLayout;
    FilterLabel = new QLabel(QStringLiteral("Тип раздела "), TabFiles);
    FilterComboBox1 = new TFilterComboBox(TabFiles);
    FilterLabel->setBuddy(FilterComboBox1);
    filter->addWidget(FilterLabel);
    filter->addWidget(FilterComboBox1);
    filter->addStretch();
    FilesLayout->addLayout(filter);
    auto* fileButtons = new QHBoxLayout;
    ViewButton = new QPushButton(QStringLiteral("Просмотр"), TabFiles);
    SaveAsButton = new QPushButton(QStringLiteral("Сохранить как"), TabFiles);
    fileButtons->addWidget(ViewButton);
    fileButtons->addWidget(SaveAsButton);
    fileButtons->addStretch();
    FilesLayout->addLayout(fileButtons);
    FilterComboBox1->Connect(FileListBox1);

    // The note's inventory number and navigator, hidden.
    InvNumEdit = new platform::widgets::DBEdit(this);
    InvNumEdit->setDataField(QStringLiteral("INVNUM"));
    InvNumEdit->setReadOnly(true);
    InvNumEdit->hide();
    Navigator = new TDataNavigator(this);
    Navigator->hide();

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    MainLayout->addWidget(StatusBar1);

    connect(AssignButton, &QPushButton::clicked, this, &TNoteFilesForm::AssignClick);
    connect(UnassignButton, &QPushButton::clicked, this, &TNoteFilesForm::UnassignClick);
    connect(ViewButton, &QPushButton::clicked, this, &TNoteFilesForm::ViewClick);
    connect(SaveAsButton, &QPushButton::clicked, this, &TNoteFilesForm::SaveAsClick);
    // Each newly selected entry puts its file name into the status bar; DirectoryShown clears it
    // when another folder is shown.
    connect(FileListBox1, &QListWidget::currentTextChanged, StatusBar1,
            [this] { StatusBar1->showMessage(FileListBox1->FileName()); });

    // Key 0 hides the assign page until a caller gives a note.
    SetNoteKey(0);
}

void TNoteFilesForm::SetNoteKey(int noteId) {
    m_noteKey = noteId;
    // Applies the stored wish again with the new key, so a page hidden only because the key was 0
    // appears once a key is set.
    SetAssignPageVisible(m_assignPageWanted);
}

void TNoteFilesForm::SetAssignPageVisible(bool visible) {
    // The wish is stored even while the key is 0, so it takes effect when SetNoteKey later gives a
    // key.
    m_assignPageWanted = visible;
    // Without a note there is nothing to mark.
    PageControl1->setTabVisible(PageControl1->indexOf(TabFolders), visible && m_noteKey != 0);
}

bool TNoteFilesForm::AssignPageVisible() const {
    // Reports whether the tab is actually shown, which is false without a key even when the page
    // is wanted.
    return PageControl1->isTabVisible(PageControl1->indexOf(TabFolders));
}

void TNoteFilesForm::SetNotesSource(platform::db::DataSource* notes) {
    InvNumEdit->setDataSource(notes);
    Navigator->SetDataSource(notes);
}

bool TNoteFilesForm::writeMark(const QString& question, bool set) {
    // Returns false without asking when there is no note or the role is not urFull.
    if (m_noteKey == 0 || TArchiveCore::Instance().UserRole() != urFull)
        return false;
    if (!platform::interaction().confirm(this, QGuiApplication::applicationDisplayName(), question, false))
        return false;
    TDM* dm = TArchiveCore::Instance().DataModule();
    if (!dm)
        return false;
    const int noteId = m_noteKey;
    // RunGuarded reports a failure under Ошибка при сохранении, and its result is what writeMark
    // returns.
    return RunGuarded([&] { set ? dm->SetNoteFileMark(noteId) : dm->ClearNoteFileMark(noteId); },
                      QStringLiteral("Ошибка при сохранении"));
}

void TNoteFilesForm::AssignClick() {
    writeMark(QStringLiteral("Вы точно хотите назначить папку?"), true);
    // Closes with FileWindowYes whether or not the mark was written, so callers learn which button
    // was pressed, not whether the write succeeded.
    done(FileWindowYes);
}

void TNoteFilesForm::UnassignClick() {
    writeMark(QStringLiteral("Вы точно хотите отменить папку?"), false);
    // FileWindowOk here tells the caller that Отменить назначение was pressed, whatever writeMark
    // did.
    done(FileWindowOk);
}

void TNoteFilesForm::ViewClick() {
    const QString file = FileListBox1->FileName();
    // Only a name that CheckFileChosen accepts is opened; Сохранить как below uses the same check.
    if (CheckFileChosen(file))
        OpenDocumentFile(file);
}

void TNoteFilesForm::SaveAsClick() {
    const QString file = FileListBox1->FileName();
    if (CheckFileChosen(file))
        SaveDocumentFileAs(this, file);
}

void TNoteFilesForm::DirectoryShown(const QString& folder) {
    // Called by the base for each folder it shows: the path box takes the folder, and the old file
    // name leaves the status bar.
    Memo1->setPlainText(docstore::WithSeparator(folder));
    StatusBar1->clearMessage();
}
