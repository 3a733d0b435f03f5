#include "core/platform/url_launcher.h"

namespace korvane {

namespace {
UrlLauncher::Opener& opener()
{
    static UrlLauncher::Opener o;
    return o;
}
UrlLauncher::Opener& systemOpener()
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
    const auto& system = systemOpener();
    return system && system(url);
}

void UrlLauncher::setOpener(Opener o)
{
    opener() = std::move(o);
}

void UrlLauncher::setSystemOpener(Opener o)
{
    systemOpener() = std::move(o);
}

} // namespace korvane
