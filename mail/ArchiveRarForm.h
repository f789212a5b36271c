#pragma once

// The archiving window ("Архивирование"): packs the source (a document's
// folder or file) into volumes in a new folder of its own inside the archive
// folder, hands each volume to the mail composer and, when the user agrees,
// deletes the volumes again.
//
// The window is not modal. The main window keeps it while it exists and
// reuses it: its close box only hides it, OK and Cancel free it. While the
// archiver runs the user interface stays usable; OK, Cancel and "..." are
// disabled then, and freeing the window (closing the program) stops the
// archiver.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QWidget>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TArchiveRarForm : public QWidget {
    Q_OBJECT

public:
    explicit TArchiveRarForm(QWidget* parent = nullptr);
    ~TArchiveRarForm() override;

    // What to archive: the full path of a folder or file, and the archive's
    // name without extension.
    void SetSource(const QString& source) { m_source = source; }
    const QString& Source() const { return m_source; }
    void SetArchiveName(const QString& name) { m_archiveName = name; }
    const QString& ArchiveName() const { return m_archiveName; }

    // Whether the archiver is running (and the window is waiting for it).
    bool IsRunning() const { return m_process != nullptr; }
    // Whether OK or Cancel freed the window (it goes once events are handled).
    bool IsFreed() const { return m_freed; }
    // The folder of the current or last run.
    const QString& RunFolder() const { return m_runFolder; }

    QLineEdit* FolderEdit() const { return m_folderEdit; }
    QComboBox* VolumeBox() const { return m_volumeBox; }
    QPushButton* OkButton() const { return m_okButton; }
    QPushButton* CancelButton() const { return m_cancelButton; }
    QPushButton* BrowseButton() const { return m_browseButton; }

    // The buttons' work.
    void OkClick();
    void CancelClick();
    void BrowseClick();

    // How long a composer is watched for an early failure before it is left
    // running (xdg-email may wait for the mail program it started).
    static void SetComposerWait(int milliseconds);

Q_SIGNALS:
    // A run has ended: refused, or archived and mailed.
    void RunEnded(bool archived);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void StartArchiving();
    void ArchiverFinished(int exitCode, QProcess::ExitStatus status);
    void Refuse(const QString& details);
    // Offers every volume to the composer, in name order; false after the
    // first failure (already reported).
    bool MailVolumes(const QStringList& volumes);
    bool MailOne(const QString& volume);
    void SetRunning(bool running);
    void StopArchiver();
    void RemoveRunFolder();
    void Message(const QString& text);
    void Free();

    QString m_source;
    QString m_archiveName;
    QString m_runFolder;
    std::unique_ptr<QProcess> m_process;
    bool m_freed = false;

    QLineEdit* m_folderEdit = nullptr;
    QPushButton* m_browseButton = nullptr;
    QComboBox* m_volumeBox = nullptr;
    QLabel* m_unitLabel = nullptr;
    QPushButton* m_okButton = nullptr;
    QPushButton* m_cancelButton = nullptr;
};

// The volumes of a run folder (its files), in name order with numbers
// compared as numbers ("part2" before "part10").
QStringList ArchiveVolumes(const QString& folder);
