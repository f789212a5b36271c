/*
 * Free helpers for the archiving window: the archive folder and mail command settings, folder
 * expansion, volume size parsing, finding the archiver and building its arguments, the composer's
 * options, and trimming program output. No function keeps state. The window calls FindArchiver,
 * passes its result to BuildArchiverCommand, then calls MailArguments once for each volume and
 * OutputTail on a failed program's output.
 */
#include "mail/ArchiveRar.h"

#include "app/DocumentStore.h"
#include "app/RegistrySettings.h"

#include <QDir>
#include <QStandardPaths>

namespace archmail {

QString SettingsKey() {
    return QStringLiteral("\\Software\\Archive\\Main");
}

QString ArchivePathValue() {
    return QStringLiteral("ArchivePath");
}

QString MailCommandValue() {
    return QStringLiteral("MailCommand");
}

QString DefaultArchivePath() {
#ifdef Q_OS_WIN
    return QStringLiteral("c:\\ATemp");
#else
    return QStringLiteral("~/ATemp");
#endif
}

QString DefaultMailCommand() {
    return QStringLiteral("xdg-email");
}

QString ReadArchivePath() {
    TRegistrySettings settings;
    // The empty default lets the caller tell "nothing stored" from a stored path and pick
    // DefaultArchivePath itself.
    return settings.ReadString(SettingsKey(), ArchivePathValue(), QString());
}

void WriteArchivePath(const QString& path) {
    TRegistrySettings settings;
    settings.WriteString(SettingsKey(), ArchivePathValue(), path);
}

QString ReadMailCommand() {
    TRegistrySettings settings;
    const QString command = settings.ReadString(SettingsKey(), MailCommandValue(), QString()).trimmed();
    // A stored value of only blanks also gives the default, so the command returned here is never
    // empty.
    return command.isEmpty() ? DefaultMailCommand() : command;
}

QString ExpandFolder(const QString& text) {
    QString folder = text.trimmed();
    if (folder.isEmpty())
        return folder;
    // Example: "~" becomes the home folder and "~/mail" becomes home + "/mail". "~user" stays as
    // typed and is taken as a relative name.
    if (folder == u'~')
        folder = QDir::homePath();
    else if (folder.startsWith(QStringLiteral("~/")) || folder.startsWith(QStringLiteral("~\\")))
        folder = QDir::homePath() + folder.mid(1);
    // absoluteFilePath keeps an absolute folder and joins a relative one to the current folder.
    // cleanPath then folds "." and "..", so "a/../b" under /home/u gives /home/u/b.
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(folder)));
}

QStringList VolumeChoices() {
    return {QStringLiteral("2 Мб"), QStringLiteral("1 Мб"), QStringLiteral("Одним файлом")};
}

int VolumeKilobytes(const QString& choice) {
    const QStringList choices = VolumeChoices();
    if (choice == choices.at(0))
        return 1950;
    if (choice == choices.at(1))
        return 950;
    if (choice == choices.at(2))
        return 0;
    const QString typed = choice.trimmed();
    // Digits only: no sign, no blanks inside, nothing the archiver would read
    // as a unit or another switch.
    for (const QChar c : typed) {
        if (c < u'0' || c > u'9')
            return -1;
    }
    // Example: "500" gives 500. "0" parses but is not positive. "" and numbers too large for int
    // fail toInt. "1.5", "5 0" and "-5" stop at the digit check. Each of these failures gives -1.
    bool ok = false;
    const int size = typed.toInt(&ok);
    return ok && size > 0 ? size : -1;
}

ArchiverKind FindArchiver(QString* program) {
    QString found = QStandardPaths::findExecutable(QStringLiteral("rar"));
    ArchiverKind kind = ArchiverKind::Rar;
    // rar wins when both are present. If neither is found, *program is set to an empty string and
    // the kind is None.
    if (found.isEmpty()) {
        found = QStandardPaths::findExecutable(QStringLiteral("7zz"));
        kind = ArchiverKind::SevenZip;
    }
    if (found.isEmpty())
        kind = ArchiverKind::None;
    if (program)
        *program = found;
    return kind;
}

ArchiverCommand BuildArchiverCommand(ArchiverKind kind, const QString& program, const QString& folder,
                                     const QString& name, const QString& source, int volumeKb) {
    ArchiverCommand command;
    command.program = program;
    QString src = QDir::toNativeSeparators(source);
    // Stripping stops at one character, so a root such as "/" is kept.
    while (src.size() > 1 && (src.endsWith(u'/') || src.endsWith(u'\\')))
        src.chop(1);
    const QString target = docstore::WithSeparator(QDir::toNativeSeparators(folder)) + name;
    // Example: 1950 gives "-v1950k". 0 gives no switch and a single archive.
    const QString volumes = volumeKb > 0 ? QStringLiteral("-v%1k").arg(volumeKb) : QString();
    switch (kind) {
    case ArchiverKind::Rar:
        command.arguments << QStringLiteral("a") << QStringLiteral("-ep1");
        if (!volumes.isEmpty())
            command.arguments << volumes;
        command.arguments << target << src;
        break;
    case ArchiverKind::SevenZip:
        command.arguments << QStringLiteral("a");
        if (!volumes.isEmpty())
            command.arguments << volumes;
        command.arguments << target + QStringLiteral(".7z") << src;
        break;
    case ArchiverKind::None:
        break;
    }
    return command;
}

QString ArchiveName(const QString& name, const QString& fallback) {
    const QString safe = docstore::SafeFileName(name.trimmed());
    return safe.isEmpty() ? docstore::SafeFileName(fallback.trimmed()) : safe;
}

QStringList MailArguments(const QList<QPair<QString, QString>>& pairs) {
    auto value = [&pairs](const QString& name, bool* present = nullptr) {
        for (const auto& pair : pairs) {
            // Names match case-insensitively, and the first pair with the name wins.
            if (pair.first.compare(name, Qt::CaseInsensitive) == 0) {
                if (present)
                    *present = true;
                return pair.second;
            }
        }
        if (present)
            *present = false;
        return QString();
    };
    QStringList arguments{QStringLiteral("--utf8")};
    const QString subject = value(QStringLiteral("subject"));
    if (!subject.isEmpty())
        arguments << QStringLiteral("--subject") << subject;
    const QString body = value(QStringLiteral("body"));
    if (!body.isEmpty())
        arguments << QStringLiteral("--body") << body;
    // Numbers must run on from 0: with only attachment0 and attachment2, just the first is passed.
    // A present attachment with an empty value is still passed.
    for (int i = 0;; ++i) {
        bool present = false;
        const QString path = value(QStringLiteral("attachment%1").arg(i), &present);
        if (!present)
            break;
        arguments << QStringLiteral("--attach") << path;
    }
    // Example: {{"attachment0", "v.part1.rar"}} alone gives --utf8 --attach v.part1.rar.
    const QString to = value(QStringLiteral("to"));
    if (!to.isEmpty())
        arguments << to;
    return arguments;
}

QString OutputTail(const QByteArray& output, int maxLines) {
    QStringList lines = QString::fromLocal8Bit(output).split(u'\n');
    for (QString& line : lines) {
        // Progress indicators redraw a line with carriage returns: keep what
        // the line finally showed.
        const int cr = line.lastIndexOf(u'\r', line.size() - 2);
        if (cr >= 0)
            line = line.mid(cr + 1);
        line = line.trimmed();
    }
    // Trailing blank lines are dropped before counting, so the last maxLines lines end with text.
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    if (lines.size() > maxLines)
        lines = lines.mid(lines.size() - maxLines);
    return lines.join(u'\n');
}

} // namespace archmail
