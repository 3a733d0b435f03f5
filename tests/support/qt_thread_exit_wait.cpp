// A Qt thread drops the last reference to its thread data in its own thread-exit handler, after
// its owner has joined it and gone on: a network manager's thread when the manager is destroyed,
// the D-Bus connection thread and the global pool's workers when their owners are destroyed at
// exit, Qt Test's watchdog when the run ends. When the program exited at that moment, Qt Core's
// exit code deleted the thread-data key first, the thread's handler never ran, and LeakSanitizer's
// check at exit reported the thread data (152 bytes allocated inside Qt Core). At exit, after the
// owners above and before Qt Core's own exit code, this waits for the threads Qt named to be gone
// (at most a second; they are already ending).

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Qt names its threads after the thread object's name or class: "QNetworkAccessM(anager thread)",
// "QDBusConnection", "QtTest Watchdog", "QThread"; a pool's workers are "Thread (pooled)". Neither
// GLib's threads nor the main thread are waited for.
bool isQtThread(const std::string& name)
{
    return (!name.empty() && name[0] == 'Q') || name == "Thread (pooled)";
}

// A Qt thread is ending while one runs (or waits to run); one left idle in its event loop until
// the process ends (a manager never destroyed) sleeps, and is not waited for past a few ms.
enum class QtThreads { None, Sleeping, Running };

QtThreads qtThreads()
{
    DIR* tasks = ::opendir("/proc/self/task");
    if (!tasks)
        return QtThreads::None;
    const std::string self = std::to_string(::getpid());
    QtThreads found = QtThreads::None;
    while (const dirent* entry = ::readdir(tasks)) {
        if (entry->d_name[0] == '.' || self == entry->d_name)
            continue;
        const std::string task = std::string("/proc/self/task/") + entry->d_name;
        std::ifstream comm(task + "/comm");
        std::string name;
        if (!std::getline(comm, name) || !isQtThread(name))
            continue;
        found = QtThreads::Sleeping;
        std::ifstream statFile(task + "/stat");
        std::string stat;
        std::getline(statFile, stat);
        const auto close = stat.rfind(')');
        if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] != 'S') {
            found = QtThreads::Running;
            break;
        }
    }
    ::closedir(tasks);
    return found;
}

struct QtThreadExitWait {
    ~QtThreadExitWait()
    {
        using namespace std::chrono;
        const auto deadline = steady_clock::now() + seconds(1);
        auto sleepingSince = steady_clock::now();
        for (;;) {
            const QtThreads threads = qtThreads();
            const auto now = steady_clock::now();
            if (threads == QtThreads::None || now >= deadline)
                return;
            if (threads == QtThreads::Running)
                sleepingSince = now;
            else if (now - sleepingSince >= milliseconds(20))
                return;
            std::this_thread::sleep_for(microseconds(500));
        }
    }
};

// Made before main, so destroyed after everything made during the run (the exit handlers run in
// reverse order) and before Qt Core's exit code, made when Qt Core was loaded.
const QtThreadExitWait waitAtExit;

} // namespace
