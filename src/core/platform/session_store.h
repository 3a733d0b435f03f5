#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QHash>
#include <QString>
#include <memory>
#include <optional>

namespace korvane {

// Where the sign-in session is kept between runs. Values are small (a Windows credential holds
// at most 2,560 bytes). Operations never throw: a store that cannot work degrades to memory.
class SessionStore {
public:
    virtual ~SessionStore() = default;
    virtual QCoro::Task<std::optional<QByteArray>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QByteArray value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// Keeps values for the life of the object only (tests, and the fallback without a secret store).
class MemorySessionStore : public SessionStore {
public:
    QCoro::Task<std::optional<QByteArray>> read(QString key) override;
    QCoro::Task<void> write(QString key, QByteArray value) override;
    QCoro::Task<void> remove(QString key) override;

    bool contains(const QString& key) const { return m_values.contains(key); }
    QByteArray value(const QString& key) const { return m_values.value(key); }
    void set(const QString& key, const QByteArray& value) { m_values.insert(key, value); }

private:
    QHash<QString, QByteArray> m_values;
};

// The operating system's per-user secret store through QtKeychain (Windows: credentials protected
// with DPAPI; Linux: the Secret Service). QtKeychain's plaintext fallback is never used. When no
// secret store answers, values live in memory only and one debug line says so.
class KeychainSessionStore : public SessionStore {
public:
    explicit KeychainSessionStore(QString service = QStringLiteral("Korvane Admin"));
    ~KeychainSessionStore() override;

    QCoro::Task<std::optional<QByteArray>> read(QString key) override;
    QCoro::Task<void> write(QString key, QByteArray value) override;
    QCoro::Task<void> remove(QString key) override;

    // True once the secret store failed to answer and values are kept in memory instead.
    bool isMemoryOnly() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace korvane
