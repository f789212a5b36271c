/*
 * Sets up the outgoing-letters file window on top of the shared folder-and-files pages.
 * PrepareLetter stores the letter's dataset, date and key, and asks the application for the target
 * file name and folder built from columns of the dataset's current row. The two buttons close the
 * window with results the caller tells apart: FileWindowOk for "Прикрепить" once a file passes
 * CheckFileChosen, FileWindowYes for "Назначить".
 */
#include "ui/dialogs/LetterFls.h"

#include "app/ArchiveApplication.h"
#include "db/DataSet.h"
#include "db/RTables.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>

namespace {

// A column of the current row as text; empty for null or a missing column.
QString columnText(const platform::db::DataSet* ds, const QString& column) {
    // The dataset pointer is checked before findField; the text comes back with trailing blanks
    // removed.
    const platform::db::Field* field = ds ? ds->findField(column) : nullptr;
    if (!field || !ds->isActive() || ds->isEmpty() || field->isNull())
        return QString();
    return TrimTrailingBlanks(field->asString());
}

} // namespace

TLetterFls::TLetterFls(QWidget* parent)
    : TFolderPagesForm(QStringLiteral("Исходящие"), QStringLiteral("Назначить папку"), parent) {
    setObjectName(QStringLiteral("LetterFls"));
    // Both buttons start hidden; SetAttachVisible is the only one of these methods that shows one.
    AssignButton = new QPushButton(QStringLiteral("Назначить"), TabFolders);
    AssignButton->hide();
    FoldersLayout->addWidget(AssignButton, 0, Qt::AlignLeft);
    AttachButton = new QPushButton(QStringLiteral("Прикрепить"), TabFiles);
    AttachButton->hide();
    FilesLayout->addWidget(AttachButton, 0, Qt::AlignLeft);
    // The folder page is shown first.
    PageControl1->setCurrentWidget(TabFolders);
    connect(AssignButton, &QPushButton::clicked, this, &TLetterFls::AssignClick);
    connect(AttachButton, &QPushButton::clicked, this, &TLetterFls::AttachClick);
}

void TLetterFls::SetAttachVisible(bool visible) {
    AttachButton->setVisible(visible);
}

// `letters` is only stored, not owned. The three column values are read from its row at this
// moment, so a later move of its cursor does not change LetterFileName or LetterFolder.
void TLetterFls::PrepareLetter(platform::db::DataSet* letters, int shifrnom, const QDate& letterDate,
                               int letId) {
    m_letters = letters;
    m_letterDate = letterDate;
    m_letterId = letId;
    const TLetterTarget target = TArchiveApplication::Instance().OutgoingLetterTarget(
        columnText(letters, QStringLiteral("SHIFRPODR")), shifrnom,
        columnText(letters, QStringLiteral("INVNUM")), columnText(letters, QStringLiteral("WHOM")),
        letterDate);
    m_letterFileName = target.FileName;
    m_letterFolder = target.Folder;
}

QString TLetterFls::ChosenFile() const {
    return FileListBox1->FileName();
}

void TLetterFls::AttachClick() {
    // When CheckFileChosen rejects the path, the window stays open.
    if (CheckFileChosen(ChosenFile()))
        done(FileWindowOk);
}

void TLetterFls::AssignClick() {
    done(FileWindowYes);
}
