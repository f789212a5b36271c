/*
 * Lists the files of a project's estimates folder beside a navigator over the caller's estimates
 * query, and keeps the listed folder in step with the current estimate. SetEstimates binds the
 * shared data source to the query and lists the project's folder found through the application, or
 * the document root when that is empty. Each navigator move calls showEstimateFolder, which lists
 * EstimateFolder when it resolves to an existing folder and otherwise leaves the list as it was.
 * View acts on the current estimate record; save-as and assign act on the file selected in the
 * list.
 */
#include "ui/dialogs/SmetFilesForm.h"

#include "app/ArchiveApplication.h"
#include "app/ArchiveCore.h"
#include "app/DocumentStore.h"
#include "data/DataMod.h"
#include "db/DataSource.h"
#include "db/RTables.h"
#include "ui/dialogs/DialogSupport.h"
#include "widgets/DBWidgets.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using platform::db::DataSet;

TSmetFilesForm::TSmetFilesForm(QWidget* parent)
    : QDialog(parent)
    , m_source(std::make_unique<platform::db::DataSource>()) {
    // A plain pointer to the owned source, so the navigator and the inventory edit bind to the
    // same source the query is set on.
    DataSource1 = m_source.get();
    setWindowTitle(QStringLiteral("Файлы сметы"));
    auto* layout = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    PathLabel = new QLabel(QStringLiteral("Путь к ПЗ:"), this);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    Memo1->setMaximumHeight(48);
    top->addWidget(PathLabel, 0, Qt::AlignTop);
    top->addWidget(Memo1);
    layout->addLayout(top);

    auto* body = new QHBoxLayout;
    FileListBox1 = new TFileListBox(this);
    // No folder tree here: the list itself leads up and down.
    FileListBox1->SetShowParent(true);
    body->addWidget(FileListBox1, 1);

    auto* panel = new QVBoxLayout;
    FilterLabel = new QLabel(QStringLiteral("Тип раздела "), this);
    FilterComboBox1 = new TFilterComboBox(this);
    FilterLabel->setBuddy(FilterComboBox1);
    ViewButton = new QPushButton(QStringLiteral("Просмотр"), this);
    SaveAsButton = new QPushButton(QStringLiteral("Сохранить как"), this);
    AssignButton = new QPushButton(QStringLiteral("Назначить"), this);
    // Hidden for other roles; AssignClick checks the role again, so the rule holds whatever the
    // button's visibility.
    AssignButton->setVisible(TArchiveCore::Instance().UserRole() == urFull);
    Navigator = new TDataNavigator(this);
    Navigator->SetDataSource(DataSource1);
    auto* invnum = new QHBoxLayout;
    InvNumLabel = new QLabel(QStringLiteral("Инв. № "), this);
    InvNumEdit = new platform::widgets::DBEdit(this);
    InvNumEdit->setDataSource(DataSource1);
    InvNumEdit->setDataField(QStringLiteral("INVNUM"));
    InvNumEdit->setReadOnly(true);
    InvNumLabel->setBuddy(InvNumEdit);
    invnum->addWidget(InvNumLabel);
    invnum->addWidget(InvNumEdit);
    panel->addWidget(FilterLabel);
    panel->addWidget(FilterComboBox1);
    panel->addWidget(ViewButton);
    panel->addWidget(SaveAsButton);
    panel->addWidget(AssignButton);
    panel->addStretch();
    panel->addWidget(Navigator);
    panel->addLayout(invnum);
    body->addLayout(panel);
    layout->addLayout(body, 1);

    FilterComboBox1->Connect(FileListBox1);
    connect(FileListBox1, &TFileListBox::FolderChosen, this, &TSmetFilesForm::SetDirectory);
    // A file chosen in the list is opened directly by the document opener, with no step through
    // this form.
    connect(FileListBox1, &TFileListBox::FileChosen, this, &OpenDocumentFile);
    connect(ViewButton, &QPushButton::clicked, this, &TSmetFilesForm::ViewClick);
    connect(SaveAsButton, &QPushButton::clicked, this, &TSmetFilesForm::SaveAsClick);
    connect(AssignButton, &QPushButton::clicked, this, &TSmetFilesForm::AssignClick);
    // Every move of the navigator re-lists the folder of the newly current estimate.
    connect(Navigator, &TDataNavigator::Moved, this, &TSmetFilesForm::showEstimateFolder);
    resize(640, 440);
}

TSmetFilesForm::~TSmetFilesForm() {
    // The controls let go of the caller's query before the source goes.
    m_source->setDataSet(nullptr);
}

QString TSmetFilesForm::text(const QString& field) const {
    const DataSet* ds = DataSource1->dataSet();
    // Empty when there is no data set, it is closed, it has no records or it lacks the field, so
    // callers read any field without checks; trailing blanks of padded values are dropped.
    const platform::db::Field* f = ds && ds->isActive() && !ds->isEmpty() ? ds->findField(field) : nullptr;
    return f ? TrimTrailingBlanks(f->asString()) : QString();
}

void TSmetFilesForm::SetEstimates(DataSet* estimates) {
    DataSource1->setDataSet(estimates);
    // A missing or non-numeric BKEY reads as 0.
    const QString folder = TArchiveApplication::Instance().FindSmetsFolder(
        text(QStringLiteral("BKEY")).toInt(), text(QStringLiteral("PKEY")), text(QStringLiteral("PKIND")));
    SetDirectory(folder.isEmpty() ? TArchiveCore::Instance().GetDocumentRoot() : folder);
}

void TSmetFilesForm::SetDirectory(const QString& folder) {
    // A folder that does not exist is listed as empty and leaves the memo empty; an existing one
    // is shown with a trailing separator.
    FileListBox1->SetDirectory(docstore::FolderExists(folder) ? folder : QString());
    Memo1->setPlainText(
        FileListBox1->Directory().isEmpty() ? QString() : docstore::WithSeparator(FileListBox1->Directory()));
}

QString TSmetFilesForm::Directory() const {
    return FileListBox1->Directory();
}

QString TSmetFilesForm::EstimateFolder() const {
    QString file = text(QStringLiteral("DIRECTORY"));
    if (file.isEmpty())
        return QString();
    // Written on either system: both separators.
    file.replace(u'\\', u'/');
    const TArchiveCore& core = TArchiveCore::Instance();
    // Under the root and the estimates folder name, as assigning stores it;
    // a path that did not lie there is kept whole.
    QString relative = file;
    // Leading slashes are stripped so the stored path joins under the root instead of standing
    // alone: a DIRECTORY of \P1\a.xls becomes P1/a.xls, and the candidate folder is that of
    // <root><estimates folder>/P1/a.xls, that is, the P1 folder.
    while (relative.startsWith(u'/'))
        relative.remove(0, 1);
    const QString under =
        QFileInfo(QDir::fromNativeSeparators(core.GetDocumentRoot() + core.SmetsFolder()) + u'/' + relative)
            .path();
    if (docstore::FolderExists(under))
        return QDir::toNativeSeparators(under);
    // The fallback is the file's own folder, taken only when the stored path is absolute.
    const QString whole = QFileInfo(file).path();
    if (QDir::isAbsolutePath(file) && docstore::FolderExists(whole))
        return QDir::toNativeSeparators(whole);
    return QString();
}

QString TSmetFilesForm::ChosenFile() const {
    return FileListBox1->FileName();
}

void TSmetFilesForm::showEstimateFolder() {
    const QString folder = EstimateFolder();
    if (!folder.isEmpty())
        SetDirectory(folder);
}

void TSmetFilesForm::ViewClick() {
    // A missing or non-numeric SMETID gives 0, and nothing is opened.
    const int smetId = text(QStringLiteral("SMETID")).toInt();
    if (smetId != 0)
        RunGuarded([smetId] { TArchiveApplication::Instance().OpenSmetFile(smetId); });
}

void TSmetFilesForm::SaveAsClick() {
    const QString file = ChosenFile();
    if (CheckFileChosen(file))
        SaveDocumentFileAs(this, file);
}

void TSmetFilesForm::AssignClick() {
    if (TArchiveCore::Instance().UserRole() != urFull)
        return;
    // The Yes result carries no path; the caller reads ChosenFile after the dialog returns.
    if (CheckFileChosen(ChosenFile()))
        done(FileWindowYes);
}
