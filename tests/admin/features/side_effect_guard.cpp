// Counts the internet-socket connection attempts and datagrams this test process makes, by standing in
// for the C library's connect, sendto and sendmsg (the executable's definitions take precedence
// over the C library's for every library loaded into it). Loopback traffic counts too: the
// console's defaults point at loopback, so it is what a stray request would use in a test.

#include "side_effect_guard.h"

#include <dlfcn.h>
#include <sys/socket.h>

#include <atomic>

namespace {
std::atomic<int> g_inetCalls{0};

bool isInet(const struct sockaddr* addr)
{
    return addr && (addr->sa_family == AF_INET || addr->sa_family == AF_INET6);
}

template <class Fn> Fn next(const char* name)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}
} // namespace

int korvane::test::SideEffectGuard::inetSocketCalls()
{
    return g_inetCalls.load();
}

extern "C" int connect(int fd, const struct sockaddr* addr, socklen_t len)
{
    static const auto real = next<int (*)(int, const struct sockaddr*, socklen_t)>("connect");
    if (isInet(addr))
        ++g_inetCalls;
    return real(fd, addr, len);
}

extern "C" ssize_t sendto(int fd, const void* buf, size_t n, int flags, const struct sockaddr* addr, socklen_t len)
{
    static const auto real =
        next<ssize_t (*)(int, const void*, size_t, int, const struct sockaddr*, socklen_t)>("sendto");
    if (isInet(addr))
        ++g_inetCalls;
    return real(fd, buf, n, flags, addr, len);
}

extern "C" ssize_t sendmsg(int fd, const struct msghdr* msg, int flags)
{
    static const auto real = next<ssize_t (*)(int, const struct msghdr*, int)>("sendmsg");
    if (msg && isInet(static_cast<const struct sockaddr*>(msg->msg_name)))
        ++g_inetCalls;
    return real(fd, msg, flags);
}
