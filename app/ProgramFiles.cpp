/*
 * Decides where the program reads and writes its configuration and finds its data files.
 * ConfigCandidates builds the ordered list of configuration paths, and both FindConfigFile and
 * WritableConfigFile walk it. FindConfigFile takes the first that exists; WritableConfigFile takes
 * the first that CanWrite accepts, passing over the program's folder under /usr. FindDataFile
 * looks beside the program, then in the XDG data folders.
 */
#include "app/ProgramFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace programfiles {

namespace {

// Whether a file can be written: an existing file must be writable; for a new
// one the nearest folder that exists on its path must be, so that the
// missing folders can be made in it.
bool CanWrite(const QString& fileName) {
    const QFileInfo file(fileName);
    if (file.exists())
        return file.isFile() && file.isWritable();
    QString folder = file.absolutePath();
    // Climbs to the nearest existing ancestor. At the root, absolutePath returns the same path,
    // which ends the climb with false. For example, with .config/archive missing, .config itself
    // is checked.
    while (!QFileInfo::exists(folder)) {
        const QString parent = QFileInfo(folder).absolutePath();
        if (parent == folder)
            return false;
        folder = parent;
    }
    const QFileInfo existing(folder);
    return existing.isDir() && existing.isWritable();
}

} // namespace

QString FolderName() {
    return QStringLiteral("archive");
}

QString ConfigName() {
    return QStringLiteral("archive.ini");
}

QStringList ConfigCandidates(const QString& programDir, const QString& baseName) {
    // The file beside the program is always the first candidate, whatever the XDG folders hold.
    QStringList candidates{QDir(programDir).filePath(baseName + QStringLiteral(".ini"))};
    const QString relative = FolderName() + u'/' + ConfigName();
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation)) {
        // A relative folder in the XDG variables is invalid and ignored.
        if (dir.isEmpty() || QDir::isRelativePath(dir))
            continue;
        const QString candidate = QDir(dir).filePath(relative);
        // A folder listed twice, as the user's and as a system one, gives one candidate.
        if (!candidates.contains(candidate))
            candidates << candidate;
    }
    return candidates;
}

QString FindConfigFile(const QString& programDir, const QString& baseName) {
    for (const QString& candidate : ConfigCandidates(programDir, baseName))
        if (QFileInfo(candidate).isFile())
            return candidate;
    return {};
}

QString WritableConfigFile(const QString& programDir, const QString& baseName) {
    const QStringList candidates = ConfigCandidates(programDir, baseName);
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        // The first candidate is the one beside the program.
        if (i == 0 && IsSystemProgramDir(programDir))
            continue;
        if (CanWrite(candidates[i]))
            return candidates[i];
    }
    return {};
}

QString FindDataFile(const QString& programDir, const QString& name) {
    const QString beside = QDir(programDir).filePath(name);
    if (QFileInfo::exists(beside))
        return beside;
    const QString relative = FolderName() + u'/' + name;
    QString found = QStandardPaths::locate(QStandardPaths::GenericDataLocation, relative);
    if (found.isEmpty())
        found = QStandardPaths::locate(QStandardPaths::GenericDataLocation, relative,
                                       QStandardPaths::LocateDirectory);
    return found;
}

bool IsSystemProgramDir(const QString& programDir) {
    const QFileInfo info(programDir);
    // An existing path is resolved through its links, so a link into /usr counts. A missing path
    // is only cleaned. "/usrlocal" does not match, since only "/usr" itself or a path under
    // "/usr/" does.
    const QString path = info.exists() ? info.canonicalFilePath() : QDir::cleanPath(info.absoluteFilePath());
    return path == u"/usr" || path.startsWith(QStringLiteral("/usr/"));
}

} // namespace programfiles
