#pragma once

// Packing a document's files into volumes and handing each volume to the
// desktop's mail composer.
//
// The archiver is `rar` when it is on the search path, else 7-Zip's `7zz`.
// Both are started directly with an argument list (never through a shell),
// so names from the data reach them as they are, one argument each. Every
// run writes into a new empty folder of its own inside the archive folder,
// so that only this run's volumes are mailed and deleted.
//
// Mail goes through a composer command ("MailCommand", default `xdg-email`)
// that takes xdg-email's options: one composer per volume, the volume
// attached.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace archmail {

// The per-user key of the archiving settings and its values.
QString SettingsKey();        // "\Software\Archive\Main"
QString ArchivePathValue();   // "ArchivePath"
QString MailCommandValue();   // "MailCommand"
QString DefaultArchivePath(); // "c:\ATemp" on Windows, "~/ATemp" elsewhere
QString DefaultMailCommand(); // "xdg-email"

// The archive folder as the settings hold it ("" when none is stored).
QString ReadArchivePath();
void WriteArchivePath(const QString& path);
// The composer command; the default when none is stored.
QString ReadMailCommand();

// A folder as typed: a leading "~" is the user's home; relative folders are
// taken from the current folder. Empty stays empty.
QString ExpandFolder(const QString& text);

// The volume choices of the window's list, in order.
QStringList VolumeChoices(); // "2 Мб", "1 Мб", "Одним файлом"

// The volume size of a choice in kilobytes: 1950 for "2 Мб", 950 for
// "1 Мб", 0 (one file) for "Одним файлом", a typed positive whole number as
// it stands. -1 for anything else.
int VolumeKilobytes(const QString& choice);

enum class ArchiverKind { None, Rar, SevenZip };

// The archiver to use and its program path: `rar` on the search path, else
// `7zz`; None when neither is there.
ArchiverKind FindArchiver(QString* program);

struct ArchiverCommand {
    QString program;
    QStringList arguments;
};

// The archiver's arguments for packing `source` (a folder or file; a
// separator at its end is dropped so names are relative to its parent) into
// `folder`/`name`, in volumes of `volumeKb` kilobytes (0: one file):
//   rar a -ep1 [-vNk] FOLDER/NAME SOURCE
//   7zz a [-vNk] FOLDER/NAME.7z SOURCE
ArchiverCommand BuildArchiverCommand(ArchiverKind kind, const QString& program, const QString& folder,
                                     const QString& name, const QString& source, int volumeKb);

// The name an archive gets: the name from the data made safe for a file
// name (SafeFileName), or `fallback` (the inventory number) when empty.
QString ArchiveName(const QString& name, const QString& fallback);

// The composer's options for a message made of name=value pairs: "to" (an
// address), "subject", "body" and "attachment0", "attachment1", ... (up to
// the first missing number), as xdg-email takes them.
QStringList MailArguments(const QList<QPair<QString, QString>>& pairs);

// The last lines of a program's output (at most `maxLines`), for the error
// window's details.
QString OutputTail(const QByteArray& output, int maxLines = 20);

} // namespace archmail
