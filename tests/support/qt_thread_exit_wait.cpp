// A Qt thread drops the last reference to its thread data in its own thread-exit handler, after
// its owner has already joined it: Qt Test's watchdog when the run ends, the global pool's
// workers (image conversions, look-ups) when the pool is destroyed at exit. On a busy machine the
// process could reach LeakSanitizer's exit check before that handler ran, and the check reported
// the thread data (152 bytes from Qt Core) as leaked. At exit, before the check, this waits until
// those threads are gone (at most two seconds; they are already ending). Threads that live until
// the process ends (a network manager's, GLib's) are not waited for.

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <string>
#include <thread>

namespace {

bool endingQtThreadAlive()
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
        if (std::getline(comm, name) && (name == "QtTest Watchdog" || name == "Thread (pooled)")) {
            alive = true;
            break;
        }
    }
    ::closedir(tasks);
    return alive;
}

struct QtThreadExitWait {
    ~QtThreadExitWait()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (endingQtThreadAlive() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// Destroyed at exit, before the sanitizer's leak check (registered at its start-up, so run last).
const QtThreadExitWait waitAtExit;

} // namespace
