#pragma once

// Helpers shared by the database tests: a database in a temporary Documents folder, a raw
// SQLite handle for preparing and inspecting files behind the typed layer, and awaiting tasks.

#include "core/database/app_database.h"

#include <QCoroTask>
#include <QDir>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <exception>
#include <memory>
#include <optional>
#include <sqlite3.h>

namespace korvane::test {

// Runs a task to its end on a nested event loop; rethrows its failure.
template <class T> struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
};

template <class T> QCoro::Task<Outcome<T>> captureOutcome(QCoro::Task<T> task)
{
    Outcome<T> out;
    try {
        out.value = co_await task;
    } catch (...) {
        out.error = std::current_exception();
    }
    co_return out;
}

template <class T> T await(QCoro::Task<T> task)
{
    auto out = QCoro::waitFor(captureOutcome(std::move(task)));
    if (out.error)
        std::rethrow_exception(out.error);
    return std::move(*out.value);
}

// The failure of a task, or nullptr when it succeeded.
template <class T> std::exception_ptr failureOf(QCoro::Task<T> task)
{
    return QCoro::waitFor(captureOutcome(std::move(task))).error;
}

// The extended SQLite code of a failure, or -1 when it is not SQLite's.
inline int sqliteCode(const std::exception_ptr& e)
{
    try {
        std::rethrow_exception(e);
    } catch (const SqliteException& s) {
        return s.extendedCode();
    } catch (...) {
        return -1;
    }
}

// A plain SQLite handle on a file, for building old schemas and reading what the layer wrote.
class RawDb {
public:
    explicit RawDb(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
    }
    ~RawDb() { sqlite3_close_v2(m_db); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    void exec(const QString& sql)
    {
        char* err = nullptr;
        if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString message = QString::fromUtf8(err);
            sqlite3_free(err);
            qFatal("SQL failed: %s\n%s", qPrintable(message), qPrintable(sql));
        }
    }
    // The first column of every row, as text (NULL as "NULL").
    QStringList column(const QString& sql)
    {
        QStringList out;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
            qFatal("prepare failed: %s", sqlite3_errmsg(m_db));
        while (sqlite3_step(st) == SQLITE_ROW) {
            if (sqlite3_column_type(st, 0) == SQLITE_NULL)
                out << QStringLiteral("NULL");
            else
                out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        }
        sqlite3_finalize(st);
        return out;
    }
    QString scalar(const QString& sql)
    {
        const QStringList c = column(sql);
        return c.isEmpty() ? QString() : c.first();
    }
    int userVersion() { return scalar(QStringLiteral("PRAGMA user_version")).toInt(); }
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// An AppDatabase whose Documents folder is a temporary folder; the file is at dbPath().
class TempDatabase {
    QTemporaryDir m_dir;
    QString m_documents;
    std::shared_ptr<LazyConnection> m_connection;
    QStringList m_statements;

public:
    // base: the folder to make the temporary folder in; the system's temporary folder when empty.
    explicit TempDatabase(const QString& base = {})
        : m_dir(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/korvane-db-XXXXXX")
                               : base + QStringLiteral("/korvane-db-XXXXXX")),
          m_documents(m_dir.path() + QStringLiteral("/Documents"))
    {
        QDir().mkpath(m_documents);
        const QString docs = m_documents;
        m_connection = _openConnection([docs] { return docs; });
        m_connection->setStatementObserver([this](const QString& s) { m_statements << s; });
        db = std::make_unique<AppDatabase>(m_connection);
    }
    const QString& documents() const { return m_documents; }
    QString dbPath() const { return m_documents + QStringLiteral("/korvane/korvane.db"); }
    // Statements SQLite ran on the database's connection.
    QStringList& statements() { return m_statements; }

    // Declared last, so it closes before the folder goes.
    std::unique_ptr<AppDatabase> db;
};

} // namespace korvane::test
