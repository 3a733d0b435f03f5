#include "core/platform/network_module.h"

#include "core/engine/dynamic_library.h"
#include "core/foundation/errors.h"

#include <QCoreApplication>
#include <dlfcn.h>

namespace korvane {

const NetworkModule* loadNetworkModule(QString* error)
{
    using Entry = const NetworkModule* (*)();
    if (auto entry = reinterpret_cast<Entry>(dlsym(RTLD_DEFAULT, networkModuleEntry)))
        return entry();
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(networkModuleFile);
    QString reason;
    // Opening an open library only counts it again; it is never closed.
    const std::optional<DynamicLibrary> library = DynamicLibrary::open(path, &reason);
    try {
        if (library)
            return library->lookupFunction<Entry>(networkModuleEntry)();
    } catch (...) {
        reason = errorText(std::current_exception());
    }
    if (error)
        *error = QStringLiteral("Could not load %1: %2").arg(path, reason);
    return nullptr;
}

} // namespace korvane
