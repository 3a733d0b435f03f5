#pragma once

#include <QString>
#include <memory>

namespace korvane {

class HttpTransport;
class LocalChannel;

// What needs QtNetwork: HTTP for the backend client and the single-instance socket. It is a module
// next to the executable, so that QtNetwork and the libraries it brings (Kerberos, libproxy, …)
// are loaded after the first frame, not before it.
struct NetworkModule {
    std::unique_ptr<HttpTransport> (*httpTransport)();
    std::unique_ptr<LocalChannel> (*localChannel)();
};

inline constexpr char networkModuleFile[] = "libkorvane_network.so";
inline constexpr char networkModuleEntry[] = "korvane_network_module";

// The module's functions: from the process when the program links them (tests, helpers), else
// from the module in the executable's folder (never a search path), which stays loaded. Null when
// it cannot be loaded; *error then says why.
const NetworkModule* loadNetworkModule(QString* error = nullptr);

} // namespace korvane

extern "C" const korvane::NetworkModule* korvane_network_module();
