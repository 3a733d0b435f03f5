#pragma once

#include "core/database/result_row.h"
#include "core/database/table.h"

#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace korvane {

class SqliteConnection;

// One prepared statement with its parameters bound; step() fills row() with the next result row.
class SqliteStatement {
public:
    SqliteStatement(SqliteConnection& connection, const QString& sql, const std::vector<SqlValue>& args);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    // False when the statement is done; throws SqliteException on failure.
    bool step();
    // As step(), leaving row() as it was: the caller reads the values from handle().
    bool advance();
    sqlite3_stmt* handle() const { return m_stmt; }
    const ResultRow& row() const { return m_row; }
    std::vector<QString> columnNames() const { return m_row.size() ? m_row.layout().names() : std::vector<QString>{}; }

private:
    SqliteConnection& m_connection;
    QString m_sql;
    sqlite3_stmt* m_stmt = nullptr;
    ResultRow m_row;
};

// The real connection to one database file: opened once, kept until closed. Every call is
// synchronous and runs on the caller's (the event loop's) thread.
class SqliteConnection {
public:
    // How long a statement waits while another program holds the file locked. The wait blocks
    // the event loop, so it stays short; the next action tries the file again.
    static constexpr int defaultBusyTimeoutMs = 1000;

    explicit SqliteConnection(QString path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    const QString& path() const { return m_path; }
    bool isOpen() const { return m_db != nullptr; }
    bool isClosed() const { return m_closed; }

    // Creates the file's folder when missing and opens the file for reading and writing,
    // creating it when missing. On failure nothing stays open and the error is thrown.
    void openFile();
    void setBusyTimeoutMs(int ms);
    // Closes the handle; the connection is never reopened.
    void close();

    // The failure of the version protocol, remembered for the rest of the run.
    std::exception_ptr protocolFailure() const { return m_protocolFailure; }
    void rememberProtocolFailure(std::exception_ptr failure) { m_protocolFailure = std::move(failure); }

    // Sees every statement SQLite runs on this connection, as text with "?" placeholders.
    void setStatementObserver(std::function<void(const QString&)> observer);

    void execute(const QString& sql, const std::vector<SqlValue>& args = {});
    // Runs an INSERT; SQLite's row number of the new row.
    std::int64_t executeInsert(const QString& sql, const std::vector<SqlValue>& args);
    // Runs an UPDATE or DELETE; the number of rows it changed.
    int executeChanges(const QString& sql, const std::vector<SqlValue>& args);

    // Every result row read with the table's row reader, columns found by name.
    template <class Row>
    std::vector<Row> selectRows(const Table<Row>& table, const QString& sql, const std::vector<SqlValue>& args)
    {
        SqliteStatement st(*this, sql, args);
        std::vector<Row> rows;
        if (!st.step())
            return rows;
        const auto reader = table.reader(st.row().layout());
        do {
            rows.push_back(reader.read(st.row()));
        } while (st.step());
        return rows;
    }

    // True when table has a column of that name.
    bool hasColumn(const QString& table, const QString& column) { return columnNotNull(table, column).has_value(); }
    // Whether the file declares the column NOT NULL; none when the column is not there.
    std::optional<bool> columnNotNull(const QString& table, const QString& column);
    // The table's columns in the file's order (the statement is prepared, never run).
    std::vector<QString> columnNames(const QString& table);

    sqlite3* handle() const { return m_db; }
    [[noreturn]] void throwLastError(const QString& sql) const;

private:
    static int traceCallback(unsigned type, void* context, void* p, void* x);

    QString m_path;
    sqlite3* m_db = nullptr;
    bool m_closed = false;
    int m_busyTimeoutMs = defaultBusyTimeoutMs;
    std::exception_ptr m_protocolFailure;
    std::function<void(const QString&)> m_observer;
};

} // namespace korvane
