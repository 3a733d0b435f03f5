#pragma once

#include "core/database/migration.h"
#include "core/database/sqlite_connection.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>

namespace korvane {

// A connection that opens nothing until its first statement. It holds the opener (which finds
// the file's path and makes the real connection) and remembers the opener's outcome for the run.
class LazyConnection {
public:
    using Opener = std::function<std::shared_ptr<SqliteConnection>()>;
    enum class OpenerState { NotRun, Running, Succeeded, Failed };

    explicit LazyConnection(Opener opener) : m_opener(std::move(opener)) {}

    // Makes sure the file is open and at the schema's version, then hands out the real
    // connection. Throws the opener's remembered failure, the version protocol's remembered
    // failure, or the failure to open the file (which the next call tries again).
    SqliteConnection& ensureOpen(DatabaseSchema& schema);

    // Closes the file if it was open; every later statement fails.
    void close();
    bool isClosed() const { return m_closed; }

    OpenerState openerState() const { return m_state; }
    const char* dialect() const { return "sqlite"; }

    // Test seam: sees every statement SQLite runs once the file is open (protocol included).
    void setStatementObserver(std::function<void(const QString&)> observer);
    // Test seam: how long a statement waits for another program's lock (1 s).
    void setBusyTimeoutMs(int ms);

private:
    Opener m_opener;
    OpenerState m_state = OpenerState::NotRun;
    std::exception_ptr m_openerFailure;
    std::shared_ptr<SqliteConnection> m_connection;
    std::function<void(const QString&)> m_observer;
    bool m_closed = false;
    bool m_protocolDone = false;
    int m_busyTimeoutMs = SqliteConnection::defaultBusyTimeoutMs;
};

// The console's connection: korvane.db in the folder korvane under the user's Documents folder.
// Touches no file and writes no line until the first statement.
std::shared_ptr<LazyConnection> _openConnection();
// Test seam: the Documents folder comes from documentsFolder instead of the platform.
std::shared_ptr<LazyConnection> _openConnection(std::function<QString()> documentsFolder);

} // namespace korvane
