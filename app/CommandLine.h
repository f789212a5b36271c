#pragma once

// The program's command line. It is read before the application object
// exists, so that --help and --version work without a display:
//
//     archive [-debug] [Qt's own options: -platform NAME, -style NAME, ...]
//     archive --help | --version
//
// The switch DEBUG is written with a minus or a slash, in any letter case
// ("-debug", "/DEBUG"; TArchiveCore::IsDebugSwitch). Qt's own options are
// let through to the application object. Words that are not options are
// ignored, as they always were; an option the program does not know is
// refused.

#include <QString>
#include <QStringList>

struct TCommandLine {
    enum TAction { Run, ShowHelp, ShowVersion, Refuse };

    // The exit code of a refused command line.
    static constexpr int ExitBadCommandLine = 2;

    TAction Action = Run;
    bool Debug = false;
    // What to print: the help, the version line, or why the command line is
    // refused.
    QString Text;
};

// The program's version ("0.1.0").
QString ProgramVersion();

// Reads a command line (arguments[0] is the program).
TCommandLine ParseCommandLine(const QStringList& arguments);

// The first step of main(): prints the help or the version to standard
// output, or the refusal to standard error. Returns the exit code to end
// with (0 after the help or the version, ExitBadCommandLine for a refused
// command line), or -1 when the program is to run.
int HandleCommandLine(int argc, char** argv);
