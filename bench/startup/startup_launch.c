// Starts one program for the start-up benchmark and reports on it: the launch time goes to the
// program in KORVANE_STARTUP_T0_NS (CLOCK_MONOTONIC), so its probe measures from the moment
// before exec to the microsecond (the kernel's process start time counts in 10 ms ticks), and
// the program's peak RSS is printed as "rss <kB>" once it has ended.
// Usage: startup-launch <program> [args...]
#define _GNU_SOURCE
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static volatile sig_atomic_t timedOut = 0;

static void onAlarm(int signal)
{
    (void)signal;
    timedOut = 1;
}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s <program> [args...]\n", argv[0]);
        return 2;
    }
    struct sigaction alarmAction = {0};
    alarmAction.sa_handler = onAlarm; // no SA_RESTART: the wait below returns
    sigaction(SIGALRM, &alarmAction, NULL);
    struct timespec t0;
    clock_gettime(CLOCK_MONOTONIC, &t0);
    char value[32];
    snprintf(value, sizeof value, "%lld", (long long)t0.tv_sec * 1000000000LL + t0.tv_nsec);
    setenv("KORVANE_STARTUP_T0_NS", value, 1);
    pid_t child;
    if (posix_spawn(&child, argv[1], NULL, NULL, argv + 1, environ) != 0) {
        perror(argv[1]);
        return 1;
    }
    // A program that never paints must not hang the benchmark.
    alarm(30);
    int status;
    struct rusage usage;
    while (wait4(child, &status, 0, &usage) < 0) {
        if (!timedOut)
            continue;
        kill(child, SIGKILL);
        fprintf(stderr, "%s: no first frame in 30 s\n", argv[1]);
        return 1;
    }
    fflush(stdout);
    printf("rss %ld\n", usage.ru_maxrss);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
