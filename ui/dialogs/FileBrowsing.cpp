/*
 * Lets the user walk folders and open or copy the files in them, and steps a data set one row back
 * or forward. The folder tree, file list and filter box keep each entry's full native path in an
 * item role and act on that path, not on the displayed text. TFolderPagesForm joins them in a
 * loop. A change of folder in the tree refills the file list. Activating a folder or ".." in the
 * list moves the tree, which refills the list again. Activating a file opens it. TDataNavigator
 * follows a DataSource and enables its two arrows by where the current row stands.
 */
#include "ui/dialogs/FileBrowsing.h"

#include "app/DocumentStore.h"
#include "db/DataSource.h"
#include "desktop/Interaction.h"
#include "ui/dialogs/DialogSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QStyle>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using platform::db::DataSet;
using platform::db::DataSource;

namespace {

// Tree and list items keep their full native path under kPathRole, and list items keep their
// EntryKind under kKindRole; activation and FileName read these roles.
constexpr int kPathRole = Qt::UserRole;
constexpr int kKindRole = Qt::UserRole + 1;

// ParentEntry is the ".." row. Entries leaves it out, and activating it or a FolderEntry emits
// FolderChosen.
enum EntryKind { ParentEntry, FolderEntry, FileEntry };

// An absolute, clean path with native separators and no separator at its
// end (but for a root).
QString normalFolder(const QString& folder) {
    // For example, on Windows "C:/a/b/../c/" becomes "C:\a\c". Paths are compared in this form, so
    // Choose only matches paths put through the same steps.
    return QDir::toNativeSeparators(QDir::cleanPath(QDir(folder).absolutePath()));
}

// The tree and the list share one case-insensitive name order, so folders show in the same order
// in both.
constexpr QDir::SortFlags kByName = QDir::Name | QDir::IgnoreCase;

} // namespace

// Builds the paths stored in tree and list items and the default target offered by "Сохранить
// как".
QString JoinPath(const QString& folder, const QString& name) {
    return docstore::WithSeparator(folder) + name;
}

// ----------------------------------------------------------- folder tree

TDirectoryListBox::TDirectoryListBox(QWidget* parent)
    : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setIndentation(12);
    connect(this, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) { onActivated(item); });
}

bool TDirectoryListBox::SetDirectory(const QString& folder) {
    // On refusal the tree keeps its previous contents and DirectoryChanged is not emitted.
    if (folder.isEmpty() || !docstore::IsSearchableFolder(folder) || !QFileInfo(folder).isDir())
        return false;
    const QString current = normalFolder(folder);

    // The folders from the root down to the current one.
    QStringList chain;
    // Climbs with cdUp until the root, prepending each folder. "C:\a\b" gives the chain C:\, C:\a,
    // C:\a\b, with the root first.
    QDir up(current);
    for (;;) {
        chain.prepend(QDir::toNativeSeparators(up.absolutePath()));
        if (up.isRoot() || !up.cdUp())
            break;
    }

    // The whole tree is rebuilt on every call, so any item pointer held from before is no longer
    // valid.
    clear();
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    QTreeWidgetItem* parentItem = nullptr;
    for (const QString& path : chain) {
        // A root has an empty fileName, so it shows its full path, such as "C:\".
        const QString name = QDir(path).isRoot() ? path : QFileInfo(path).fileName();
        // Each folder of the chain nests under the one before it, which leaves parentItem at the
        // current folder when the loop ends.
        auto* item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(this);
        item->setText(0, name);
        item->setIcon(0, openIcon);
        item->setData(0, kPathRole, path);
        parentItem = item;
    }
    // Only the direct subfolders of the current folder are listed. Activating one rebuilds the
    // tree around it.
    for (const QString& name : QDir(current).entryList(QDir::Dirs | QDir::NoDotAndDotDot, kByName)) {
        auto* item = new QTreeWidgetItem(parentItem);
        item->setText(0, name);
        item->setIcon(0, folderIcon);
        item->setData(0, kPathRole, JoinPath(current, name));
    }
    expandAll();
    setCurrentItem(parentItem);
    // m_currentItem is kept for Subfolders. It is null until the first accepted SetDirectory.
    m_currentItem = parentItem;

    // Told even when the folder stays: its contents are read again.
    m_directory = current;
    Q_EMIT DirectoryChanged(m_directory);
    return true;
}

// Returns the displayed names of the current folder's children, or an empty list before any folder
// was set.
QStringList TDirectoryListBox::Subfolders() const {
    QStringList names;
    if (m_currentItem)
        for (int i = 0; i < m_currentItem->childCount(); ++i)
            names << m_currentItem->child(i)->text(0);
    return names;
}

// A recursive "*" wildcard match returns every item in the tree. The stored paths are compared
// with the normalized request.
bool TDirectoryListBox::Choose(const QString& path) {
    const QString wanted = normalFolder(path);
    const QList<QTreeWidgetItem*> found =
        findItems(QStringLiteral("*"), Qt::MatchWildcard | Qt::MatchRecursive);
    for (QTreeWidgetItem* item : found) {
        if (item->data(0, kPathRole).toString() == wanted) {
            // onActivated rebuilds the tree and deletes the found items, so the loop must return
            // at once.
            onActivated(item);
            return true;
        }
    }
    return false;
}

// Fires on double click or Enter and moves the tree to the item's folder.
void TDirectoryListBox::onActivated(QTreeWidgetItem* item) {
    if (item)
        SetDirectory(item->data(0, kPathRole).toString());
}

// ------------------------------------------------------------- file list

TFileListBox::TFileListBox(QWidget* parent)
    : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemActivated, this, &TFileListBox::onActivated);
}

void TFileListBox::SetDirectory(const QString& folder) {
    // An empty folder clears the list, because fill returns before adding anything.
    m_directory = folder.isEmpty() ? QString() : normalFolder(folder);
    fill();
}

void TFileListBox::SetMask(const QStringList& patterns) {
    // An empty pattern list falls back to "*", so every file is listed rather than none.
    m_mask = patterns.isEmpty() ? QStringList{QStringLiteral("*")} : patterns;
    fill();
}

void TFileListBox::SetShowParent(bool show) {
    m_showParent = show;
    fill();
}

// The list is rebuilt in the order "..", then folders, then files matching m_mask, each group
// sorted by name. A folder that no longer exists leaves it empty.
void TFileListBox::fill() {
    clear();
    if (m_directory.isEmpty() || !QFileInfo(m_directory).isDir())
        return;
    const QDir dir(m_directory);
    // ".." is left out at a root. Its path is the containing folder, so "C:\a\b" leads to "C:\a".
    if (m_showParent && !dir.isRoot()) {
        auto* item = new QListWidgetItem(QStringLiteral(".."), this);
        item->setIcon(style()->standardIcon(QStyle::SP_FileDialogToParent));
        item->setData(kKindRole, ParentEntry);
        item->setData(kPathRole, QDir::toNativeSeparators(QFileInfo(m_directory).absolutePath()));
    }
    const QIcon folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, kByName)) {
        auto* item = new QListWidgetItem(folderIcon, name, this);
        item->setData(kKindRole, FolderEntry);
        item->setData(kPathRole, JoinPath(m_directory, name));
    }
    const QIcon fileIcon = style()->standardIcon(QStyle::SP_FileIcon);
    // Name filters of QDir ignore the letter case unless told otherwise.
    for (const QString& name : dir.entryList(m_mask, QDir::Files, kByName)) {
        auto* item = new QListWidgetItem(fileIcon, name, this);
        item->setData(kKindRole, FileEntry);
        item->setData(kPathRole, JoinPath(m_directory, name));
    }
}

// Returns folders and files by displayed name, without "..".
QStringList TFileListBox::Entries() const {
    QStringList names;
    for (int i = 0; i < count(); ++i)
        if (item(i)->data(kKindRole).toInt() != ParentEntry)
            names << item(i)->text();
    return names;
}

QStringList TFileListBox::Files() const {
    QStringList names;
    for (int i = 0; i < count(); ++i)
        if (item(i)->data(kKindRole).toInt() == FileEntry)
            names << item(i)->text();
    return names;
}

// Selects the first row whose text equals the name, without emitting anything.
bool TFileListBox::Select(const QString& name) {
    for (int i = 0; i < count(); ++i) {
        if (item(i)->text() == name) {
            setCurrentRow(i);
            return true;
        }
    }
    return false;
}

// Returns a path only when the selected row is a file. A folder, "..", or no selection gives an
// empty string, which CheckFileChosen turns into a message.
QString TFileListBox::FileName() const {
    const QList<QListWidgetItem*> selected = selectedItems();
    if (selected.isEmpty() || selected.first()->data(kKindRole).toInt() != FileEntry)
        return QString();
    return selected.first()->data(kPathRole).toString();
}

// Selects the row, then acts as if the user activated it.
bool TFileListBox::Activate(const QString& name) {
    for (int i = 0; i < count(); ++i) {
        if (item(i)->text() == name) {
            setCurrentRow(i);
            onActivated(item(i));
            return true;
        }
    }
    return false;
}

void TFileListBox::onActivated(QListWidgetItem* item) {
    if (!item)
        return;
    const QString path = item->data(kPathRole).toString();
    if (item->data(kKindRole).toInt() == FileEntry)
        Q_EMIT FileChosen(path);
    else
        Q_EMIT FolderChosen(path);
}

// ------------------------------------------------------------ filter box

TFilterComboBox::TFilterComboBox(QWidget* parent)
    : QComboBox(parent) {
    // "*" rather than "*.*": names without a dot are files too.
    addItem(QStringLiteral("Все (*.*)"), QStringList{QStringLiteral("*")});
    // Each entry's data is its pattern list, and Mask hands that list to the file list's SetMask.
    addItem(QStringLiteral("Документы"), QStringList{QStringLiteral("*.doc"), QStringLiteral("*.docx")});
    addItem(QStringLiteral("Таблицы"), QStringList{QStringLiteral("*.xls"), QStringLiteral("*.xlsx")});
}

QStringList TFilterComboBox::Mask() const {
    return currentData().toStringList();
}

// Applies the current mask at once, then after each change. The list is the connection's context,
// so the connection ends when the list is destroyed.
void TFilterComboBox::Connect(TFileListBox* list) {
    list->SetMask(Mask());
    connect(this, &QComboBox::currentIndexChanged, list, [this, list] { list->SetMask(Mask()); });
}

// ----------------------------------------------------------- file actions

bool CheckFileChosen(const QString& path) {
    // An empty path means nothing is chosen: the user is told and the caller should stop.
    if (!path.isEmpty())
        return true;
    docstore::ShowMessage(QStringLiteral("Выберите файл!"));
    return false;
}

void OpenDocumentFile(const QString& path) {
    if (!path.isEmpty())
        platform::interaction().openPath(path);
}

bool SaveDocumentFileAs(QWidget* parent, const QString& path) {
    if (path.isEmpty())
        return false;
    const QFileInfo source(path);
    // For "report.docx" the filter is "*.docx (*.docx);;Все файлы (*)". A file without a suffix
    // gets only the catch-all filter.
    const QString suffix = source.suffix();
    const QString filter = suffix.isEmpty() ? QStringLiteral("Все файлы (*)")
                                            : QStringLiteral("*.") + suffix + QStringLiteral(" (*.") +
                                                  suffix + QStringLiteral(");;Все файлы (*)");
    QString target = platform::interaction().chooseSaveFile(
        parent, QStringLiteral("Сохранить как"), JoinPath(QDir::homePath(), source.fileName()), filter);
    if (target.isEmpty())
        return false;
    // A target typed without a suffix takes the source's, so "copy" becomes "copy.docx".
    if (!suffix.isEmpty() && QFileInfo(target).suffix().isEmpty())
        target += u'.' + suffix;

    // QFile::copy never overwrites; the existing file is named in the details.
    QString details;
    // An existing target is reported instead of being replaced, and nothing is copied.
    if (QFileInfo::exists(target)) {
        details = QStringLiteral("Файл \"") + target + QStringLiteral("\" уже существует.");
    } else {
        QFile file(path);
        if (file.copy(target))
            return true;
        details = file.errorString();
    }
    // Both failures, existing target and failed copy, end in the same error window naming source
    // and target.
    platform::interaction().showError(parent,
                                      {QStringLiteral("Archive"), QStringLiteral("Ошибка копирования"),
                                       path + QStringLiteral(" -> ") + target + u'\n' + details});
    return false;
}

// ------------------------------------------------------------- navigator

TDataNavigator::TDataNavigator(QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PriorButton = new QToolButton(this);
    PriorButton->setObjectName(QStringLiteral("Prior"));
    PriorButton->setArrowType(Qt::LeftArrow);
    PriorButton->setToolTip(QStringLiteral("Предыдущая запись"));
    NextButton = new QToolButton(this);
    NextButton->setObjectName(QStringLiteral("Next"));
    NextButton->setArrowType(Qt::RightArrow);
    NextButton->setToolTip(QStringLiteral("Следующая запись"));
    layout->addWidget(PriorButton);
    layout->addWidget(NextButton);
    layout->addStretch();
    connect(PriorButton, &QToolButton::clicked, this, &TDataNavigator::PriorClick);
    connect(NextButton, &QToolButton::clicked, this, &TDataNavigator::NextClick);
    updateButtons();
}

void TDataNavigator::SetDataSource(platform::db::DataSource* source) {
    // The old source's connections are dropped first, so a replaced source no longer updates the
    // buttons.
    disconnect(m_scrolled);
    disconnect(m_reset);
    m_source = source;
    if (m_source) {
        m_scrolled =
            connect(m_source, &platform::db::DataSource::dataChanged, this, &TDataNavigator::updateButtons);
        m_reset = connect(m_source, &platform::db::DataSource::dataSetChanged, this,
                          &TDataNavigator::updateButtons);
    }
    updateButtons();
}

void TDataNavigator::PriorClick() {
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds || !ds->isActive())
        return;
    // Moved is emitted only when RunGuarded reports the step succeeded. The buttons are refreshed
    // either way.
    if (RunGuarded([ds] { ds->prior(); }))
        Q_EMIT Moved();
    updateButtons();
}

void TDataNavigator::NextClick() {
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    if (!ds || !ds->isActive())
        return;
    if (RunGuarded([ds] { ds->next(); }))
        Q_EMIT Moved();
    updateButtons();
}

void TDataNavigator::updateButtons() {
    DataSet* ds = m_source ? m_source->dataSet() : nullptr;
    // Both arrows are disabled when there is no data set, it is closed, or it is empty. Prior is
    // enabled when the current row is past the first.
    const bool rows = ds && ds->isActive() && !ds->isEmpty();
    PriorButton->setEnabled(rows && ds->currentRow() > 0);
    bool more = rows && ds->currentRow() < ds->rowCount() - 1;
    // At the last fetched row with more left to fetch, one more row is read to learn whether Next
    // can move. With 50 rows read and the cursor on row 49, fetchMore(1) decides.
    if (rows && !more && !ds->allRowsFetched()) {
        // Whether a row follows the last one read: read one more.
        try {
            more = ds->fetchMore(1) > 0;
        } catch (...) {
            more = true; // the move itself will report the error
        }
    }
    NextButton->setEnabled(more);
}

// ----------------------------------------------------- folder page windows

TFolderPagesForm::TFolderPagesForm(const QString& caption, const QString& foldersPage, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(caption);
    MainLayout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    MainLayout->addWidget(PageControl1);

    TabFolders = new QWidget;
    FoldersLayout = new QVBoxLayout(TabFolders);
    DirectoryListBox1 = new TDirectoryListBox(TabFolders);
    FoldersLayout->addWidget(DirectoryListBox1);
    PageControl1->addTab(TabFolders, foldersPage);

    TabFiles = new QWidget;
    FilesLayout = new QVBoxLayout(TabFiles);
    FileListBox1 = new TFileListBox(TabFiles);
    FilesLayout->addWidget(FileListBox1);
    PageControl1->addTab(TabFiles, QStringLiteral("Файлы раздела"));
    // The files page is shown first, and the folder tree is on the first tab.
    PageControl1->setCurrentWidget(TabFiles);

    // The tree drives the list. Each accepted folder refills the list, then calls DirectoryShown,
    // which does nothing in this class.
    connect(DirectoryListBox1, &TDirectoryListBox::DirectoryChanged, this, [this](const QString& folder) {
        FileListBox1->SetDirectory(folder);
        DirectoryShown(folder);
    });
    // Activating a folder or ".." in the list goes through the tree, which sends the refill back
    // through the connection above.
    connect(FileListBox1, &TFileListBox::FolderChosen, DirectoryListBox1, &TDirectoryListBox::SetDirectory);
    connect(FileListBox1, &TFileListBox::FileChosen, this, &OpenDocumentFile);
    resize(560, 440);
}

// When the tree refuses the folder it keeps its old contents, but the file list is emptied.
bool TFolderPagesForm::SetDirectory(const QString& folder) {
    if (DirectoryListBox1->SetDirectory(folder))
        return true;
    FileListBox1->SetDirectory(QString());
    return false;
}

QString TFolderPagesForm::Directory() const {
    return DirectoryListBox1->Directory();
}

// Does nothing here. It is called after every change of folder with the new folder.
void TFolderPagesForm::DirectoryShown(const QString&) {}
