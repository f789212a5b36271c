#pragma once

// The outgoing letter files window ("Исходящие"), from which an existing
// letter file is attached to a registered outgoing letter: the page
// "Назначить папку" (active at first) with the folder tree, the page
// "Файлы раздела" with the file list. "Прикрепить" (hidden until the caller
// shows it) closes the window with the OK result for the selected file;
// PrepareLetter gives the name and folder the caller copies it to.

#include "ui/dialogs/FileBrowsing.h"

#include <QDate>

class QPushButton;

namespace platform::db {
class DataSet;
}

class TLetterFls : public TFolderPagesForm {
    Q_OBJECT

public:
    explicit TLetterFls(QWidget* parent = nullptr);

    // Shows "Прикрепить".
    void SetAttachVisible(bool visible);

    // From the letter dataset's current row (SHIFRPODR, INVNUM, WHOM) and
    // the letter's number of the build, date and key: LetterFileName and
    // LetterFolder (TArchiveApplication::OutgoingLetterTarget). The date
    // and key stay with the window for the caller.
    void PrepareLetter(platform::db::DataSet* letters, int shifrnom, const QDate& letterDate, int letId);

    platform::db::DataSet* Letters() const { return m_letters; }
    QString LetterFileName() const { return m_letterFileName; }
    QString LetterFolder() const { return m_letterFolder; }
    QDate LetterDate() const { return m_letterDate; }
    int LetterId() const { return m_letterId; }
    // The full path of the file selected in the list (empty when none).
    QString ChosenFile() const;

    // "Прикрепить": the OK result when a file is selected.
    void AttachClick();
    // "Назначить" (hidden): the Yes result.
    void AssignClick();

    QPushButton* AssignButton; // "Назначить", hidden
    QPushButton* AttachButton; // "Прикрепить", hidden at first

private:
    platform::db::DataSet* m_letters = nullptr;
    QString m_letterFileName;
    QString m_letterFolder;
    QDate m_letterDate;
    int m_letterId = 0;
};
