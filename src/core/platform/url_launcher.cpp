#include "core/platform/url_launcher.h"

#include <QDesktopServices>

namespace korvane {

namespace {
UrlLauncher::Opener& opener()
{
    static UrlLauncher::Opener o;
    return o;
}
} // namespace

bool UrlLauncher::canLaunch(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // A link with user information ("https://127.0.0.1@host/x") reads as one host and opens another.
    if (url.userInfo().isEmpty() && url.authority().contains(QLatin1Char('@')))
        return false;
    return url.isValid() && !url.host().isEmpty() && url.userInfo().isEmpty() &&
           (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}

bool UrlLauncher::launch(const QUrl& url)
{
    if (!canLaunch(url))
        return false;
    if (const auto& o = opener())
        return o(url);
    return QDesktopServices::openUrl(url);
}

void UrlLauncher::setOpener(Opener o)
{
    opener() = std::move(o);
}

} // namespace korvane
