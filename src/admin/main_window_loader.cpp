#include "admin/main_window_loader.h"

#include "admin/features/auth/widgets/startup_error_screen.h"
#include "core/engine/dynamic_library.h"
#include "core/foundation/errors.h"
#include "core/platform/debug_console.h"

#include <QCoreApplication>
#include <dlfcn.h>

namespace korvane {

QString MainWindowLoader::defaultPath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(mainWindowModuleFile);
}

bool MainWindowLoader::load()
{
    if (m_create)
        return true;
    // A program linked with the pages (the tests) has the entry already.
    if ((m_create = reinterpret_cast<CreateMainWindow>(dlsym(RTLD_DEFAULT, mainWindowModuleEntry))))
        return true;
    QString reason;
    // Every symbol is bound on opening, so a module that does not fit this executable fails here.
    const std::optional<DynamicLibrary> library = DynamicLibrary::open(m_path, &reason);
    if (!library) {
        m_error = QStringLiteral("Could not load %1: %2").arg(m_path, reason);
        return false;
    }
    try {
        m_create = library->lookupFunction<CreateMainWindow>(mainWindowModuleEntry);
    } catch (...) {
        m_error = QStringLiteral("Could not load %1: %2").arg(m_path, errorText(std::current_exception()));
        return false;
    }
    m_error.clear();
    return true;
}

QWidget* MainWindowLoader::create(state::ProviderContainer& container, std::function<void()> onLogout, QWidget* parent)
{
    if (load())
        return m_create(container, std::move(onLogout), parent);
    debugPrint(QStringLiteral("Main window failed: ") + m_error);
    return new StartupErrorScreen(m_error, StartupErrorScreen::reinstallHint(), parent);
}

} // namespace korvane
