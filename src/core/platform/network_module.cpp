#include "core/platform/network_module.h"

#include "core/engine/dynamic_library.h"

#include <QCoreApplication>

namespace korvane {

const NetworkModule* loadNetworkModule(QString* error)
{
    using Entry = const NetworkModule* (*)();
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(networkModuleFile);
    const auto entry = reinterpret_cast<Entry>(DynamicLibrary::moduleEntry(path, networkModuleEntry, error));
    return entry ? entry() : nullptr;
}

} // namespace korvane
