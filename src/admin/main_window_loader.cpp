#include "admin/main_window_loader.h"

#include "admin/features/auth/widgets/startup_error_screen.h"
#include "core/engine/dynamic_library.h"
#include "core/platform/debug_console.h"

#include <QCoreApplication>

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
    m_create = reinterpret_cast<CreateMainWindow>(DynamicLibrary::moduleEntry(m_path, mainWindowModuleEntry, &m_error));
    if (m_create)
        m_error.clear();
    return m_create != nullptr;
}

QWidget* MainWindowLoader::create(state::ProviderContainer& container, std::function<void()> onLogout, QWidget* parent)
{
    if (load())
        return m_create(container, std::move(onLogout), parent);
    debugPrint(QStringLiteral("Main window failed: ") + m_error);
    return new StartupErrorScreen(m_error, StartupErrorScreen::reinstallHint(), parent);
}

} // namespace korvane
