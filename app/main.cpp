#include "app/ProgramRun.h"

int main(int argc, char* argv[]) {
    return RunArchive(argc, argv);
}
