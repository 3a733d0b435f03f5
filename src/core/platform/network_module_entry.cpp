// The network module's entry: linked into the module the console loads, and into the programs
// that use the network directly (tests and their helpers).
#include "core/backend/network_transport.h"
#include "core/platform/local_socket_channel.h"
#include "core/platform/network_module.h"

extern "C" const korvane::NetworkModule* korvane_network_module()
{
    static const korvane::NetworkModule module{
        [] { return std::unique_ptr<korvane::HttpTransport>(std::make_unique<korvane::NetworkTransport>()); },
        [] { return std::unique_ptr<korvane::LocalChannel>(std::make_unique<korvane::LocalSocketChannel>()); },
    };
    return &module;
}
