#pragma once

#include "admin/main_window_module.h"

#include <QString>

namespace korvane {

// Opens the main window module on first use, by absolute path from the executable's own folder
// (never a search path), and keeps it loaded for the rest of the run. A missing or unloadable
// module gives an error view in place of the main window.
class MainWindowLoader {
public:
    // The module file in the executable's folder.
    static QString defaultPath();

    explicit MainWindowLoader(QString path = defaultPath()) : m_path(std::move(path)) {}

    // The main window, or a view saying why it could not be loaded.
    QWidget* create(state::ProviderContainer& container, std::function<void()> onLogout, QWidget* parent);

    // Why the module could not be loaded; empty while it has not failed.
    QString error() const { return m_error; }

private:
    bool load();

    QString m_path;
    CreateMainWindow m_create = nullptr;
    QString m_error;
};

} // namespace korvane
