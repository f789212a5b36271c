/*
 * The archiving window. It checks the typed volume size, the source and the archive folder, makes
 * a fresh run folder, and starts the archiver without waiting for it. When the archiver ends, it
 * lists the volumes in natural order, offers each one to the mail composer and asks whether to
 * delete them. m_process is set only while the archiver runs; it is what IsRunning reports and
 * what StopArchiver or ArchiverFinished take over. m_runFolder names the run's folder for removal.
 * A run ends with RunEnded. A successful run, or Cancel, frees the window through deleteLater.
 */
#include "mail/ArchiveRarForm.h"

#include "mail/ArchiveRar.h"

#include "desktop/Interaction.h"
#include "desktop/ProgramLog.h"
#include "desktop/SafeApplication.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shared by every window and changed only by SetComposerWait. It is the number of milliseconds
// MailOne watches a composer.
int g_composerWaitMs = 3000;

const QChar kQuote = u'"';

QString caption() {
    return QGuiApplication::applicationDisplayName();
}

// Compares names with runs of digits taken as numbers.
bool naturalLess(const QString& a, const QString& b) {
    // Example: "part2" and "part10" meet the digit runs "2" and "10". Their lengths, 1 and 2,
    // decide, so part2 comes first.
    int i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            int ei = i, ej = j;
            while (ei < a.size() && a.at(ei).isDigit())
                ++ei;
            while (ej < b.size() && b.at(ej).isDigit())
                ++ej;
            // Leading zeros aside, the longer run is the larger number.
            QStringView na = QStringView(a).mid(i, ei - i);
            QStringView nb = QStringView(b).mid(j, ej - j);
            // Example: "007" and "7" both become "7". A lone "0" keeps its digit, so an all-zero
            // run still compares.
            while (na.size() > 1 && na.front() == u'0')
                na = na.mid(1);
            while (nb.size() > 1 && nb.front() == u'0')
                nb = nb.mid(1);
            if (na.size() != nb.size())
                return na.size() < nb.size();
            const int c = na.compare(nb);
            if (c != 0)
                return c < 0;
            i = ei;
            j = ej;
            continue;
        }
        // Other characters compare by code unit, so case matters: "B" sorts before "a".
        if (a.at(i) != b.at(j))
            return a.at(i) < b.at(j);
        ++i;
        ++j;
    }
    // When one name is a prefix of the other, the shorter comes first. Names that differ only in
    // leading zeros, such as "v007" and "v7", compare as equal.
    return a.size() - i < b.size() - j;
}

} // namespace

QStringList ArchiveVolumes(const QString& folder) {
    // NoSort, because naturalLess sets the order below. Hidden and system files are listed too, so
    // every file in the run folder counts as a volume.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
    std::sort(names.begin(), names.end(), naturalLess);
    QStringList paths;
    for (const QString& name : std::as_const(names))
        paths << QDir::toNativeSeparators(QDir(folder).absoluteFilePath(name));
    return paths;
}

void TArchiveRarForm::SetComposerWait(int milliseconds) {
    g_composerWaitMs = milliseconds;
}

TArchiveRarForm::TArchiveRarForm(QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("ArchiveRarForm"));
    setWindowTitle(QStringLiteral("Архивирование"));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Путь к архивируемому файлу:"), this));
    auto* folderRow = new QHBoxLayout;
    m_folderEdit = new QLineEdit(this);
    m_folderEdit->setMinimumWidth(280);
    m_browseButton = new QPushButton(QStringLiteral("..."), this);
    m_browseButton->setFixedWidth(30);
    folderRow->addWidget(m_folderEdit, 1);
    folderRow->addWidget(m_browseButton);
    layout->addLayout(folderRow);

    auto* volumeRow = new QGridLayout;
    volumeRow->addWidget(new QLabel(QStringLiteral("Разделить на тома размером:"), this), 0, 0);
    // The typed number is taken in kilobytes.
    m_unitLabel = new QLabel(QStringLiteral("(в килобайтах)"), this);
    volumeRow->addWidget(m_unitLabel, 1, 0);
    m_volumeBox = new QComboBox(this);
    m_volumeBox->setEditable(true);
    // NoInsert keeps a typed size out of the list, while currentText still returns it for
    // VolumeKilobytes.
    m_volumeBox->setInsertPolicy(QComboBox::NoInsert);
    m_volumeBox->addItems(archmail::VolumeChoices());
    m_volumeBox->setCurrentIndex(0);
    volumeRow->addWidget(m_volumeBox, 0, 1, 2, 1);
    layout->addLayout(volumeRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setDefault(true);
    m_cancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(m_okButton);
    buttons->addWidget(m_cancelButton);
    layout->addLayout(buttons);

    connect(m_okButton, &QPushButton::clicked, this, &TArchiveRarForm::OkClick);
    connect(m_cancelButton, &QPushButton::clicked, this, &TArchiveRarForm::CancelClick);
    connect(m_browseButton, &QPushButton::clicked, this, &TArchiveRarForm::BrowseClick);

    // A store that cannot be read gives the default.
    QString folder;
    try {
        // Thrown errors from the settings store are swallowed here, so the window can always be
        // built.
        folder = archmail::ReadArchivePath();
    } catch (...) {
        folder.clear();
    }
    m_folderEdit->setText(folder.isEmpty() ? archmail::DefaultArchivePath() : folder);
}

TArchiveRarForm::~TArchiveRarForm() {
    StopArchiver();
}

void TArchiveRarForm::StopArchiver() {
    if (!m_process)
        return;
    // Nothing of this window may hear from the process any more.
    m_process->disconnect(this);
    m_process->kill();
    // The wait is limited to 5 seconds, and reset then deletes the process object whether or not
    // it has ended.
    m_process->waitForFinished(5000);
    m_process.reset();
    // What the stopped archiver left is no archive.
    RemoveRunFolder();
}

void TArchiveRarForm::RemoveRunFolder() {
    // Removes the run folder with every volume in it. Before the first run the name is empty and
    // nothing happens.
    if (!m_runFolder.isEmpty())
        QDir(m_runFolder).removeRecursively();
}

void TArchiveRarForm::Message(const QString& text) {
    platform::interaction().message(this, caption(), text, platform::MessageIcon::Information);
}

void TArchiveRarForm::showEvent(QShowEvent* event) {
    // The window is reused after hiding, so a blank folder is filled in again on each show.
    if (m_folderEdit->text().trimmed().isEmpty())
        m_folderEdit->setText(archmail::DefaultArchivePath());
    QWidget::showEvent(event);
}

void TArchiveRarForm::closeEvent(QCloseEvent* event) {
    // The close box hides the window and keeps it for the next command.
    try {
        // The folder is stored on every close so the next run starts from it. A failing store is
        // only logged, so closing always goes through.
        archmail::WriteArchivePath(m_folderEdit->text());
    } catch (...) {
        platform::writeLog(QStringLiteral("Папка архивов не записана: ") +
                           platform::exceptionText(std::current_exception()));
    }
    event->accept();
}

void TArchiveRarForm::BrowseClick() {
    const QString folder = platform::interaction().chooseFolder(this, QString(), QString());
    // A cancelled chooser keeps what the edit holds.
    if (!folder.isEmpty())
        m_folderEdit->setText(QDir::toNativeSeparators(folder));
}

void TArchiveRarForm::CancelClick() {
    // The buttons are disabled while the archiver runs; this guard also covers direct calls.
    if (IsRunning())
        return;
    Free();
}

void TArchiveRarForm::Free() {
    // deleteLater lets the caller's slot return before the window goes. m_freed marks it as gone
    // in the meantime.
    m_freed = true;
    hide();
    deleteLater();
}

void TArchiveRarForm::SetRunning(bool running) {
    m_okButton->setEnabled(!running);
    m_cancelButton->setEnabled(!running);
    m_browseButton->setEnabled(!running);
}

void TArchiveRarForm::OkClick() {
    if (IsRunning())
        return;
    // If starting throws, any process already started is stopped and its run folder removed, and
    // the buttons are enabled again before the error shows.
    try {
        StartArchiving();
    } catch (...) {
        StopArchiver();
        SetRunning(false);
        platform::interaction().showError(this, {caption(), QStringLiteral("Архивирование отклонено!"),
                                                 platform::exceptionText(std::current_exception())});
    }
}

void TArchiveRarForm::StartArchiving() {
    // Each check returns with a message before anything is started. Only mkpath may already have
    // made the archive folder.
    const int volumeKb = archmail::VolumeKilobytes(m_volumeBox->currentText());
    if (volumeKb < 0) {
        Message(QStringLiteral("Размер тома должен быть целым положительным числом (в килобайтах)!"));
        return;
    }
    if (m_source.isEmpty() || !QFileInfo::exists(m_source)) {
        Message(QStringLiteral("Директория с документами не найдена!"));
        return;
    }
    if (m_folderEdit->text().trimmed().isEmpty())
        m_folderEdit->setText(archmail::DefaultArchivePath());
    const QString folder = archmail::ExpandFolder(m_folderEdit->text());
    // mkpath also succeeds when the folder already exists. The isDir check then confirms it is a
    // folder.
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        Message(QStringLiteral("Не удалось создать папку ") + kQuote + folder + kQuote + u'!');
        return;
    }

    QString program;
    const archmail::ArchiverKind kind = archmail::FindArchiver(&program);
    if (kind == archmail::ArchiverKind::None) {
        platform::interaction().showError(this, {caption(), QStringLiteral("Архивирование отклонено!"),
                                                 QStringLiteral("Не найден архиватор (rar или 7zz).")});
        return;
    }

    // A folder of this run's own: only its volumes are mailed and deleted,
    // and nothing is added to an archive left from before.
    const QString name = archmail::ArchiveName(m_archiveName, QStringLiteral("archive"));
    // The XXXXXX part is replaced by random characters, for example "archive-k3Fq9Z", so no two
    // runs share a folder.
    QTemporaryDir run(QDir(folder).filePath(name + QStringLiteral("-XXXXXX")));
    if (!run.isValid()) {
        Message(QStringLiteral("Не удалось создать папку ") + kQuote + folder + kQuote + u'!');
        return;
    }
    // Without this, QTemporaryDir would delete the folder when `run` goes out of scope at the end
    // of this method.
    run.setAutoRemove(false);
    m_runFolder = QDir::toNativeSeparators(run.path());

    const archmail::ArchiverCommand command =
        archmail::BuildArchiverCommand(kind, program, m_runFolder, name, m_source, volumeKb);
    QProcess* process =
        platform::interaction().startProgram(command.program, command.arguments, m_runFolder, nullptr);
    if (!process) {
        RemoveRunFolder();
        platform::interaction().showError(this,
                                          {caption(), QStringLiteral("Архивирование отклонено!"),
                                           QStringLiteral("Архиватор не запустился: ") + command.program});
        Q_EMIT RunEnded(false);
        return;
    }
    // From here IsRunning is true until ArchiverFinished or StopArchiver takes m_process.
    m_process.reset(process);
    connect(process, &QProcess::finished, this, &TArchiveRarForm::ArchiverFinished);
    SetRunning(true);
}

void TArchiveRarForm::Refuse(const QString& details) {
    platform::interaction().showError(this, {caption(), QStringLiteral("Архивирование отклонено!"), details});
}

void TArchiveRarForm::ArchiverFinished(int exitCode, QProcess::ExitStatus status) {
    // Slots of a process's signal: nothing may leave here.
    bool archived = false;
    try {
        // Taking m_process first makes IsRunning false and hides the process from StopArchiver,
        // even if a later step throws.
        std::unique_ptr<QProcess> process = std::move(m_process);
        const QByteArray output = process ? process->readAll() : QByteArray();
        if (process)
            process->disconnect(this);
        SetRunning(false);
        if (status != QProcess::NormalExit || exitCode != 0) {
            // 7zz ends with 1 and still writes an archive when a source is
            // missing: anything but 0 is a refusal, and what it wrote goes.
            RemoveRunFolder();
            // Example: exit code 2 gives "Код завершения архиватора: 2.", followed by up to the
            // last 20 lines of output.
            QString details = status != QProcess::NormalExit
                                  ? QStringLiteral("Архиватор завершился аварийно.")
                                  : QStringLiteral("Код завершения архиватора: %1.").arg(exitCode);
            const QString tail = archmail::OutputTail(output);
            if (!tail.isEmpty())
                details += u'\n' + tail;
            Refuse(details);
            if (process)
                process.release()->deleteLater();
            Q_EMIT RunEnded(false);
            // The window stays open after a refusal, so the user can change the settings and press
            // OK again.
            return;
        }
        if (process)
            process.release()->deleteLater();
        archived = true;
        Message(QStringLiteral("Архивирование завершено!"));

        // Only files of this run's folder are mailed, in natural order: a.part1.rar, a.part2.rar,
        // and so on up to a.part10.rar.
        const QStringList volumes = ArchiveVolumes(m_runFolder);
        if (MailVolumes(volumes)) {
            // The composers read their files later: the volumes go only when
            // the user says they are sent.
            const QString question =
                QStringLiteral("Удалить тома архива из папки ") + kQuote + m_runFolder + kQuote + u'?';
            // The question defaults to no. After a mail failure nothing is asked, so the volumes
            // stay on disk.
            if (platform::interaction().confirm(this, caption(), question, false))
                RemoveRunFolder();
        }
        archmail::WriteArchivePath(m_folderEdit->text());
    } catch (...) {
        SetRunning(false);
        platform::interaction().showError(this, {caption(), QStringLiteral("Архивирование отклонено!"),
                                                 platform::exceptionText(std::current_exception())});
    }
    // Reached after success or after a caught exception. Once the archive exists, the window is
    // freed even if mailing or storing the path threw.
    Q_EMIT RunEnded(archived);
    if (archived)
        Free();
}

bool TArchiveRarForm::MailVolumes(const QStringList& volumes) {
    for (const QString& volume : volumes) {
        if (!MailOne(volume)) {
            platform::interaction().message(this, QStringLiteral("Error"),
                                            QStringLiteral("Error while trying to send email"),
                                            platform::MessageIcon::Critical);
            // Volumes after the failed one are not offered.
            return false;
        }
    }
    return true;
}

bool TArchiveRarForm::MailOne(const QString& volume) {
    // splitCommand honours quotes. A stored "\"/opt/my mail\" --x" gives the program /opt/my mail
    // with --x placed before the composer's options.
    QStringList command = QProcess::splitCommand(archmail::ReadMailCommand());
    if (command.isEmpty())
        return false;
    const QString program = command.takeFirst();
    // For a single volume this adds --utf8 --attach VOLUME.
    command << archmail::MailArguments({{QStringLiteral("attachment0"), volume}});
    QProcess* process = platform::interaction().startProgram(program, command, QString(), nullptr);
    if (!process)
        return false;

    // The composer may not return until the mail program closes: watch it
    // for a while for an early failure, then leave it running.
    if (process->state() != QProcess::NotRunning) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        connect(process, &QProcess::finished, &loop, &QEventLoop::quit);
        timer.start(g_composerWaitMs);
        // This second check runs after the connections, so a composer that has already ended skips
        // the loop instead of waiting out the timer.
        if (process->state() != QProcess::NotRunning)
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (process->state() != QProcess::NotRunning) {
        // A composer still running after the wait is left to delete itself when it ends. Its
        // result is not checked after this point.
        connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
    // A composer that ended within the wait counts as sent only on a normal exit with code 0.
    const bool ok = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    if (!ok)
        platform::writeLog(QStringLiteral("Почтовая программа: ") + archmail::OutputTail(process->readAll()));
    delete process;
    return ok;
}
