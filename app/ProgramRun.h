#pragma once

// The program's run, from the application object to the end of the event
// loop: what main() does, as a function that a test program can call too.

#include <functional>

class TMainForm;

struct TProgramHooks {
    // Once the application object exists, before the core and the window
    // are made (a test installs its interaction service and configuration).
    std::function<void()> beforeStart;
    // Once the window runs: the start succeeded, the signal handlers are in
    // force and the event loop is about to start.
    std::function<void(TMainForm&)> running;
};

// Runs the program and returns its exit code: that of a start that ended
// early (TMainForm::Startup), else that of the event loop. On SIGTERM,
// SIGINT or SIGHUP the window ends the program with exit code 0
// (TMainForm::EndOnSignal).
int RunArchive(int& argc, char** argv, const TProgramHooks& hooks = {});
