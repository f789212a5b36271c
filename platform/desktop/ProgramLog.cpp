/*
 * Writes timestamped UTF-8 entries to standard error and appends them to a log file. writeLog gets
 * the file from logFilePath, which prefers a path set through setLogFilePath and otherwise uses
 * the application's data folder. Before each append it trims the file, so the log stays near a
 * fixed size.
 */
#include "desktop/ProgramLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace platform {

namespace {

// 4 MiB. Once the file is larger, trim cuts it down to its last 2 MiB.
constexpr qint64 kLimit = 4 * 1024 * 1024;

QString& customPath() {
    // An empty path means no custom file is set, so logFilePath falls back to the default.
    static QString path;
    return path;
}

// Keeps the newer half of a log that grew beyond the limit.
void trim(const QString& path) {
    QFile file(path);
    if (file.size() <= kLimit || !file.open(QIODevice::ReadOnly))
        return;
    // Example: for a 5,000,000-byte file, reading starts at byte 2,902,848. The partial line up to
    // the first newline is then dropped, and a tail with no newline at all is kept whole.
    file.seek(file.size() - kLimit / 2);
    QByteArray tail = file.readAll();
    file.close();
    const qsizetype lineStart = tail.indexOf('\n');
    if (lineStart >= 0)
        tail.remove(0, lineStart + 1);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(tail);
}

} // namespace

QString logFilePath() {
    if (!customPath().isEmpty())
        return customPath();
    return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) +
           QStringLiteral("/archive.log");
}

void setLogFilePath(const QString& path) {
    customPath() = path;
}

void writeLog(const QString& text) {
    try {
        const QString entry =
            QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss ")) + text + u'\n';
        const QByteArray bytes = entry.toUtf8();
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        std::fflush(stderr);
        const QString path = logFilePath();
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The file is trimmed before the append, so it exceeds the limit by at most the entry
        // written now.
        trim(path);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Append))
            file.write(bytes);
    } catch (...) {
        // The log is the last resort; it has nowhere to report to.
    }
}

} // namespace platform
