#pragma once

// Where the program finds its own files.
//
// A build tree, and every installation made before the package, keeps the
// configuration file and the data files beside the program. An installed
// package keeps the configuration in the XDG configuration folders (the
// user's $XDG_CONFIG_HOME/archive/, then each of $XDG_CONFIG_DIRS, by default
// /etc/xdg/archive/) and its data files (schema scripts, letter templates,
// help) in /usr/share/archive/. Beside the program always comes first, so an
// existing installation goes on as before.

#include <QString>
#include <QStringList>

namespace programfiles {

// The folder of the program's files under the XDG configuration and data
// folders, and the name of the configuration file there.
QString FolderName();
QString ConfigName();

// Every place a configuration file is looked for, in order: beside the
// program (its base name with ".ini"), then archive/archive.ini in the user's
// and in each of the system's configuration folders.
QStringList ConfigCandidates(const QString& programDir, const QString& baseName);

// The first of the candidates that exists; empty when there is none.
QString FindConfigFile(const QString& programDir, const QString& baseName);

// Where a new configuration file goes: the first candidate that can be
// written (an existing writable file, or one whose folder exists or can be
// made and is writable). Beside the program counts only when the program is
// not installed under /usr, whose files belong to the package manager.
// Empty when no candidate can be written.
QString WritableConfigFile(const QString& programDir, const QString& baseName);

// A data file or folder by its name within the data folder ("db/archive.sql",
// "templates", "ArchiveHelp.hlp"): beside the program first, then
// archive/<name> in the XDG data folders (the user's, then /usr/local/share
// and /usr/share). Empty when it is found nowhere.
QString FindDataFile(const QString& programDir, const QString& name);

// Whether a program folder is one of the system's (under /usr), where the
// package manager, not the program, keeps files.
bool IsSystemProgramDir(const QString& programDir);

} // namespace programfiles
