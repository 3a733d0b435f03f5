// Qt Test's watchdog thread drops the last reference to its thread data in its own thread-exit
// handler, after the test run has already joined it. On a busy machine the process could reach
// LeakSanitizer's exit check before that handler ran, and the check reported the thread data
// (152 bytes from Qt Core) as leaked. At exit, before the check, this waits until the watchdog
// thread is gone (at most two seconds; it is already ending).

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <string>
#include <thread>

namespace {

bool watchdogThreadAlive()
{
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return false;
    bool alive = false;
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name) && name.rfind("QtTest Watchdog", 0) == 0) {
            alive = true;
            break;
        }
    }
    ::closedir(tasks);
    return alive;
}

struct WatchdogExitWait {
    ~WatchdogExitWait()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (watchdogThreadAlive() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// Destroyed at exit, before the sanitizer's leak check (registered at its start-up, so run last).
const WatchdogExitWait waitAtExit;

} // namespace
