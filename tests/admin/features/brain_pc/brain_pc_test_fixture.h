#pragma once

// Shared set-up of the Brain PC page tests: the in-process simulator on 127.0.0.1, the real
// providers pointed at it, a connector read from a file of the test, and small helpers.

#include "tests/fixtures/brain_pc_simulator/brain_pc_simulator.h"
#include "tests/fixtures/brain_pc_simulator/simulated_service.h"
#include "admin/features/brain_pc/providers/brain_pc_providers.h"
#include "tests/support/test_env.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <chrono>
#include <memory>

namespace korvane::test {

using Route = sim::BrainPcSimulator::Route;

// Restores an environment variable when it goes.
class EnvGuard {
public:
    explicit EnvGuard(const char* name) : m_name(name), m_set(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name))
    {
    }
    ~EnvGuard()
    {
        if (m_set)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    bool m_set;
    QByteArray m_value;
};

inline int requestsTo(const sim::BrainPcSimulator& sim, Route route)
{
    int n = 0;
    for (const auto& r : sim.requests())
        n += r.route == route ? 1 : 0;
    return n;
}

inline QList<sim::BrainPcSimulator::RecordedRequest> requestsOf(const sim::BrainPcSimulator& sim, Route route)
{
    QList<sim::BrainPcSimulator::RecordedRequest> out;
    for (const auto& r : sim.requests())
        if (r.route == route)
            out << r;
    return out;
}

// The page's reload and refresh delays, short so that no test sits out the product's seconds.
inline state::Override pageTimings(std::chrono::milliseconds reload = std::chrono::milliseconds(40),
                                   std::chrono::milliseconds ageRefresh = std::chrono::milliseconds(5000))
{
    BrainPcPageTimings timings;
    timings.dockerReload = reload;
    timings.servicesReload = reload;
    timings.ageRefresh = ageRefresh;
    return brainPcPageTimingsProvider.overrideWithValue(timings);
}

// A configuration for the connector: ssh to 127.0.0.1, Wake-on-LAN to 127.0.0.1.
inline QByteArray connectorConfig(const QString& mac = QStringLiteral("00:11:22:33:44:55"))
{
    Json root = {{"brain_pc",
                  {{"host", "127.0.0.1"},
                   {"port", 22},
                   {"username", "admin"},
                   {"ssh_key_path", "~/.ssh/id_ed25519"},
                   {"api_port", 8080},
                   {"api_protocol", "http"},
                   {"connection_timeout", 10},
                   {"retry_attempts", 3},
                   {"retry_delay", 5},
                   {"mac_address", mac.toStdString()},
                   {"broadcast_ip", "127.0.0.1"}}}};
    return QByteArray::fromStdString(root.dump());
}

// The connector loaded from dir/brain_pc_config.json holding contents; none at all when empty.
inline state::Override connectorFrom(const QTemporaryDir& dir, const QByteArray& contents)
{
    const QString asset = dir.filePath(QStringLiteral("brain_pc_config.json"));
    QFile::remove(asset);
    if (!contents.isEmpty()) {
        QFile f(asset);
        f.open(QIODevice::WriteOnly);
        f.write(contents);
    }
    const QString cwd = dir.filePath(QStringLiteral("cwd"));
    QDir().mkpath(cwd);
    return brainPCConnectorProvider.overrideWith(
        [asset, cwd](state::Ref) { return BrainPCConnector::loadFrom(asset, cwd); });
}

// One metrics frame as the server sends it, from the simulator's next one with changes.
inline QString frameText(sim::BrainPcSimulator& sim, const std::function<void(Json&)>& edit = {})
{
    Json frame = sim.nextFrame();
    if (edit)
        edit(frame);
    return QString::fromStdString(frame.dump());
}

// True when some label under root shows text, and every such label shows it literally: as plain
// text, laid out at the width of its characters (rich text would draw "<b>x</b>" as a bold x).
inline bool shownLiterally(const QWidget* root, const QString& text)
{
    bool found = false;
    for (const QLabel* l : root->findChildren<QLabel*>()) {
        if (l->text() != text)
            continue;
        found = true;
        const bool plain =
            l->textFormat() == Qt::PlainText || (l->textFormat() == Qt::AutoText && !Qt::mightBeRichText(text));
        if (!plain || (!l->wordWrap() && l->sizeHint().width() < l->fontMetrics().horizontalAdvance(text)))
            return false;
    }
    return found;
}

} // namespace korvane::test
