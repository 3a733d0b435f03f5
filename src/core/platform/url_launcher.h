#pragma once

#include <QString>
#include <QUrl>
#include <functional>

namespace korvane {

// Opens links in the system's default browser. Only http and https links are opened; any
// other scheme (file:, javascript:, custom handlers) is refused as "cannot open".
class UrlLauncher {
public:
    static bool canLaunch(const QUrl& url);
    // False when the link is refused or the system could not open it.
    static bool launch(const QUrl& url);

    // Tests replace the system browser; empty restores it.
    using Opener = std::function<bool(const QUrl&)>;
    static void setOpener(Opener opener);
    // The system browser, given by the desktop program; without one, launch opens nothing.
    static void setSystemOpener(Opener opener);
};

} // namespace korvane
