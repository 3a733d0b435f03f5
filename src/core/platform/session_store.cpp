#include "core/platform/session_store.h"

#include "core/platform/debug_console.h"

#include <QCoroSignal>
#include <QFileInfo>
#include <qt6keychain/keychain.h>

namespace korvane {

QCoro::Task<std::optional<QByteArray>> MemorySessionStore::read(QString key)
{
    auto it = m_values.constFind(key);
    if (it == m_values.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> MemorySessionStore::write(QString key, QByteArray value)
{
    m_values.insert(key, value);
    co_return;
}

QCoro::Task<void> MemorySessionStore::remove(QString key)
{
    m_values.remove(key);
    co_return;
}

namespace {

#ifdef Q_OS_LINUX
// The Secret Service answers on the D-Bus session bus. Without its address, the per-user bus
// socket or an X display to start one from, no bus can be reached and a job can only fail, after
// loading libsecret and GIO for nothing.
bool sessionBusReachable()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") || !qEnvironmentVariableIsEmpty("DISPLAY"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}
#else
bool sessionBusReachable()
{
    return true;
}
#endif

} // namespace

struct KeychainSessionStore::State {
    QString service;
    bool memoryOnly = false;
    bool busChecked = false;
    MemorySessionStore memory;

    // Switches to memory for good; the one debug line names the reason, never a value.
    void fallBack(const QString& reason)
    {
        if (memoryOnly)
            return;
        memoryOnly = true;
        debugPrint(
            QStringLiteral("[Auth] No secret store is available (%1); the session is kept in memory only").arg(reason));
    }

    // Once per store: without a bus the store is memory only from the start.
    void checkBus()
    {
        if (busChecked)
            return;
        busChecked = true;
        if (!sessionBusReachable())
            fallBack(QStringLiteral("no D-Bus session bus"));
    }
};

namespace {

// Runs a prepared job to its end. Jobs of QtKeychain are queued by the library and run in order.
QCoro::Task<void> runJob(QKeychain::Job* job)
{
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
}

} // namespace

KeychainSessionStore::KeychainSessionStore(QString service) : m_state(std::make_shared<State>())
{
    m_state->service = std::move(service);
}

KeychainSessionStore::~KeychainSessionStore() = default;

bool KeychainSessionStore::isMemoryOnly() const
{
    return m_state->memoryOnly;
}

QCoro::Task<std::optional<QByteArray>> KeychainSessionStore::read(QString key)
{
    auto state = m_state;
    state->checkBus();
    if (state->memoryOnly)
        co_return co_await state->memory.read(key);
    auto* job = new QKeychain::ReadPasswordJob(state->service);
    job->setKey(key);
    co_await runJob(job);
    std::optional<QByteArray> value;
    switch (job->error()) {
    case QKeychain::NoError:
        value = job->binaryData();
        break;
    case QKeychain::EntryNotFound:
        break;
    default:
        state->fallBack(job->errorString());
        value = co_await state->memory.read(key);
        break;
    }
    job->deleteLater();
    co_return value;
}

QCoro::Task<void> KeychainSessionStore::write(QString key, QByteArray value)
{
    auto state = m_state;
    state->checkBus();
    if (state->memoryOnly) {
        co_await state->memory.write(key, value);
        co_return;
    }
    auto* job = new QKeychain::WritePasswordJob(state->service);
    job->setKey(key);
    job->setBinaryData(value);
    co_await runJob(job);
    if (job->error() != QKeychain::NoError) {
        state->fallBack(job->errorString());
        co_await state->memory.write(key, value);
    }
    job->deleteLater();
}

QCoro::Task<void> KeychainSessionStore::remove(QString key)
{
    auto state = m_state;
    state->checkBus();
    co_await state->memory.remove(key);
    if (state->memoryOnly)
        co_return;
    auto* job = new QKeychain::DeletePasswordJob(state->service);
    job->setKey(key);
    co_await runJob(job);
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        state->fallBack(job->errorString());
    job->deleteLater();
}

} // namespace korvane
