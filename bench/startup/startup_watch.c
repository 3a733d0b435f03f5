// Starts one program on an X display and watches it from outside: the time from the launch to
// the first top-level window it maps, and its peak RSS. Nothing inside the program takes part.
//
// Usage: startup-watch <program> [args...]
// Prints on stdout, once the program has ended:
//   map-ms <ms from the launch to the first MapNotify of a top-level of the program>
//   cpu-ms <CPU time the program (all its threads) had used by then: steadier on a busy machine>
//   rss-kb <peak RSS of the program, from wait4>
//   end closed|terminated|killed
// Exits 0 when a window was mapped, 1 otherwise.
//
// $DISPLAY must name an X server that only the benchmark uses, without a window manager: the
// watcher selects SubstructureNotify on the root window, so every top-level map reaches it
// (override-redirect windows, such as tooltips and splash screens, are not counted). A window whose
// _NET_WM_PID names another process is ignored.
//
// After the map the watcher waits until the program's CPU time nearly stops growing (its first
// frames are drawn and it idles), so the peak RSS covers its start-up on screen, then closes the
// window as a window manager would (WM_DELETE_WINDOW), and terminates the program if it does not
// end.
#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

extern char** environ;

enum {
    kMapDeadlineMs = 30000, // a program that shows nothing must not hang the benchmark
    kSettleQuietMs = 100,   // at most kSettleQuietCpuMs of CPU time used in this long: it idles
    kSettleQuietCpuMs = 2,
    kSettleDeadlineMs = 5000,
    kCloseDeadlineMs = 5000, // after WM_DELETE_WINDOW, then SIGTERM, then SIGKILL
};

static double nowMs(void)
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static xcb_atom_t internAtom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    const xcb_atom_t atom = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return atom;
}

// The _NET_WM_PID of window, or 0 when it has none.
static pid_t windowPid(xcb_connection_t* c, xcb_window_t window, xcb_atom_t netWmPid)
{
    xcb_get_property_reply_t* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, window, netWmPid, XCB_ATOM_CARDINAL, 0, 1), NULL);
    pid_t pid = 0;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        pid = (pid_t) * (uint32_t*)xcb_get_property_value(reply);
    free(reply);
    return pid;
}

// The CPU time the program has used, all threads, or -1.
static double cpuTimeMs(clockid_t cpuClock)
{
    struct timespec t;
    if (cpuClock == (clockid_t)-1 || clock_gettime(cpuClock, &t) != 0)
        return -1;
    return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

// Waits up to ms for the child to end; true (with its usage) when it has.
static int waitChild(pid_t child, int ms, struct rusage* usage)
{
    const double until = nowMs() + ms;
    for (;;) {
        int status;
        if (wait4(child, &status, WNOHANG, usage) == child)
            return 1;
        if (nowMs() >= until)
            return 0;
        usleep(5000);
    }
}

static void closeWindow(xcb_connection_t* c, xcb_window_t window, xcb_atom_t protocols, xcb_atom_t deleteWindow)
{
    xcb_client_message_event_t event;
    memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = protocols;
    event.data.data32[0] = deleteWindow;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(c, 0, window, XCB_EVENT_MASK_NO_EVENT, (const char*)&event);
    xcb_flush(c);
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s <program> [args...]\n", argv[0]);
        return 2;
    }
    alarm(10); // a display that does not answer ends the watcher before it starts anything
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "startup-watch: cannot open the display\n");
        return 2;
    }
    fcntl(xcb_get_file_descriptor(c), F_SETFD, FD_CLOEXEC);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t netWmPid = internAtom(c, "_NET_WM_PID");
    const xcb_atom_t protocols = internAtom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = internAtom(c, "WM_DELETE_WINDOW");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // Checked, so the selection is in force before the program starts.
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask));
    if (error) {
        fprintf(stderr, "startup-watch: cannot watch the root window\n");
        return 2;
    }
    alarm(0);

    const double launched = nowMs();
    // The program's own output goes to stderr: stdout carries only the figures.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
    pid_t child;
    const int spawned = posix_spawn(&child, argv[1], &actions, NULL, argv + 1, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        fprintf(stderr, "%s: %s\n", argv[1], strerror(spawned));
        return 1;
    }

    // The program's CPU-time clock, read at the map: the launch costs what it costs however busy the
    // machine is, while the wall time waits for the CPU.
    clockid_t cpuClock;
    if (clock_getcpuclockid(child, &cpuClock) != 0)
        cpuClock = (clockid_t)-1;
    double mapMs = -1, cpuMs = -1;
    xcb_window_t window = XCB_WINDOW_NONE;
    struct rusage usage;
    int ended = 0;
    struct pollfd fd = {.fd = xcb_get_file_descriptor(c), .events = POLLIN};
    while (window == XCB_WINDOW_NONE && !ended) {
        xcb_generic_event_t* event;
        while (window == XCB_WINDOW_NONE && (event = xcb_poll_for_event(c))) {
            const double at = nowMs();
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const xcb_map_notify_event_t* map = (const xcb_map_notify_event_t*)event;
                if (map->event == root && !map->override_redirect) {
                    const double cpuAt = cpuTimeMs(cpuClock);
                    const pid_t owner = windowPid(c, map->window, netWmPid);
                    if (owner == 0 || owner == child) {
                        window = map->window;
                        mapMs = at - launched;
                        cpuMs = cpuAt;
                    }
                }
            }
            free(event);
        }
        if (window != XCB_WINDOW_NONE)
            break;
        if (xcb_connection_has_error(c)) {
            fprintf(stderr, "startup-watch: lost the display\n");
            kill(child, SIGKILL);
            waitChild(child, kCloseDeadlineMs, &usage);
            return 1;
        }
        int status;
        if (wait4(child, &status, WNOHANG, &usage) == child) {
            ended = 1;
            break;
        }
        if (nowMs() - launched > kMapDeadlineMs) {
            fprintf(stderr, "%s: no window mapped in %d s\n", argv[1], kMapDeadlineMs / 1000);
            kill(child, SIGKILL);
            waitChild(child, kCloseDeadlineMs, &usage);
            printf("rss-kb %ld\nend killed\n", usage.ru_maxrss);
            return 1;
        }
        poll(&fd, 1, 20); // short, to notice an early exit too
    }
    if (ended) {
        fprintf(stderr, "%s: ended before mapping a window\n", argv[1]);
        printf("rss-kb %ld\nend exited\n", usage.ru_maxrss);
        return 1;
    }

    // Settle: wait until the program has used next to no CPU time for a while.
    double quietSince = nowMs(), quietCpu = cpuTimeMs(cpuClock);
    const double settleUntil = quietSince + kSettleDeadlineMs;
    while (nowMs() < settleUntil && nowMs() - quietSince < kSettleQuietMs) {
        usleep(10000);
        const double cpu = cpuTimeMs(cpuClock);
        if (cpu - quietCpu > kSettleQuietCpuMs) {
            quietSince = nowMs();
            quietCpu = cpu;
        }
    }

    const char* how = "closed";
    closeWindow(c, window, protocols, deleteWindow);
    if (!waitChild(child, kCloseDeadlineMs, &usage)) {
        how = "terminated";
        kill(child, SIGTERM);
        if (!waitChild(child, kCloseDeadlineMs, &usage)) {
            how = "killed";
            kill(child, SIGKILL);
            waitChild(child, kCloseDeadlineMs, &usage);
        }
    }
    xcb_disconnect(c);
    printf("map-ms %.2f\ncpu-ms %.2f\nrss-kb %ld\nend %s\n", mapMs, cpuMs, usage.ru_maxrss, how);
    return 0;
}
