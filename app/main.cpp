#include "app/CommandLine.h"
#include "app/ProgramRun.h"

int main(int argc, char* argv[]) {
    // --help, --version and a wrong command line end here, before the
    // application object (which needs a display) exists.
    const int exitCode = HandleCommandLine(argc, argv);
    if (exitCode >= 0)
        return exitCode;
    return RunArchive(argc, argv);
}
