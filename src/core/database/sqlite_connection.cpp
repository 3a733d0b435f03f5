#include "core/database/sqlite_connection.h"

#include <QDir>
#include <QFileInfo>
#include <sqlite3.h>

namespace korvane {

SqliteStatement::SqliteStatement(SqliteConnection& connection, const QString& sql, const std::vector<SqlValue>& args)
    : m_connection(connection), m_sql(sql)
{
    sqlite3* db = connection.handle();
    if (!db)
        throw StateError(QStringLiteral("The database is not open"));
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(db, text.constData(), int(text.size()), &m_stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(m_stmt);
        m_stmt = nullptr;
        connection.throwLastError(sql);
    }
    for (int i = 0; i < int(args.size()); ++i) {
        const SqlValue& v = args[std::size_t(i)];
        int rc = SQLITE_OK;
        switch (v.index()) {
        case 1:
            rc = sqlite3_bind_int64(m_stmt, i + 1, std::get<std::int64_t>(v));
            break;
        case 2:
            rc = sqlite3_bind_double(m_stmt, i + 1, std::get<double>(v));
            break;
        case 3: {
            const QByteArray bytes = std::get<QString>(v).toUtf8();
            rc = sqlite3_bind_text(m_stmt, i + 1, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default:
            rc = sqlite3_bind_null(m_stmt, i + 1);
        }
        if (rc != SQLITE_OK) {
            sqlite3_finalize(m_stmt);
            m_stmt = nullptr;
            connection.throwLastError(sql);
        }
    }
    const int n = sqlite3_column_count(m_stmt);
    if (n > 0) {
        std::vector<QString> names;
        names.reserve(std::size_t(n));
        for (int i = 0; i < n; ++i)
            names.push_back(QString::fromUtf8(sqlite3_column_name(m_stmt, i)));
        m_row = ResultRow(std::make_shared<const ColumnLayout>(std::move(names)));
    }
}

SqliteStatement::~SqliteStatement()
{
    sqlite3_finalize(m_stmt);
}

bool SqliteStatement::advance()
{
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_DONE)
        return false;
    if (rc != SQLITE_ROW)
        m_connection.throwLastError(m_sql);
    return true;
}

bool SqliteStatement::step()
{
    if (!advance())
        return false;
    auto& values = m_row.values();
    for (int i = 0; i < int(values.size()); ++i) {
        SqlValue& v = values[std::size_t(i)];
        switch (sqlite3_column_type(m_stmt, i)) {
        case SQLITE_INTEGER:
            v = std::int64_t(sqlite3_column_int64(m_stmt, i));
            break;
        case SQLITE_FLOAT:
            v = sqlite3_column_double(m_stmt, i);
            break;
        case SQLITE_TEXT:
        case SQLITE_BLOB: {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i));
            v = QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, i));
            break;
        }
        default:
            v = std::monostate{};
        }
    }
    return true;
}

SqliteConnection::SqliteConnection(QString path) : m_path(std::move(path)) {}

SqliteConnection::~SqliteConnection()
{
    if (m_db)
        sqlite3_close_v2(m_db);
}

void SqliteConnection::openFile()
{
    if (m_db)
        return;
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        throw Exception(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));

    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(m_path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        const QString message = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        const int code = db ? sqlite3_extended_errcode(db) : rc;
        sqlite3_close_v2(db);
        throw SqliteException(code, message + QStringLiteral(" (") + m_path + QLatin1Char(')'));
    }
    sqlite3_extended_result_codes(db, 1);
    // A brief lock by another program (a backup, a browser of the file) is waited out.
    sqlite3_busy_timeout(db, m_busyTimeoutMs);
    m_db = db;
    if (m_observer)
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &SqliteConnection::traceCallback, this);
}

void SqliteConnection::setBusyTimeoutMs(int ms)
{
    m_busyTimeoutMs = ms;
    if (m_db)
        sqlite3_busy_timeout(m_db, ms);
}

void SqliteConnection::close()
{
    m_closed = true;
    if (m_db) {
        sqlite3_close_v2(m_db);
        m_db = nullptr;
    }
}

void SqliteConnection::setStatementObserver(std::function<void(const QString&)> observer)
{
    m_observer = std::move(observer);
    if (m_db)
        sqlite3_trace_v2(m_db, m_observer ? SQLITE_TRACE_STMT : 0, &SqliteConnection::traceCallback, this);
}

int SqliteConnection::traceCallback(unsigned type, void* context, void*, void* x)
{
    auto* self = static_cast<SqliteConnection*>(context);
    if (type == SQLITE_TRACE_STMT && self->m_observer)
        self->m_observer(QString::fromUtf8(static_cast<const char*>(x)));
    return 0;
}

void SqliteConnection::execute(const QString& sql, const std::vector<SqlValue>& args)
{
    SqliteStatement st(*this, sql, args);
    while (st.step()) {
    }
}

std::int64_t SqliteConnection::executeInsert(const QString& sql, const std::vector<SqlValue>& args)
{
    execute(sql, args);
    return sqlite3_last_insert_rowid(m_db);
}

int SqliteConnection::executeChanges(const QString& sql, const std::vector<SqlValue>& args)
{
    execute(sql, args);
    return sqlite3_changes(m_db);
}

std::optional<bool> SqliteConnection::columnNotNull(const QString& table, const QString& column)
{
    if (!m_db)
        throw StateError(QStringLiteral("The database is not open"));
    // Asks the schema directly: no statement runs.
    int notNull = 0;
    const int rc = sqlite3_table_column_metadata(m_db, "main", table.toUtf8().constData(), column.toUtf8().constData(),
                                                 nullptr, nullptr, &notNull, nullptr, nullptr);
    if (rc == SQLITE_OK)
        return notNull != 0;
    const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
    if (message.startsWith(QStringLiteral("no such table column")))
        return std::nullopt;
    throwLastError(QStringLiteral("(column look-up)"));
}

std::vector<QString> SqliteConnection::columnNames(const QString& table)
{
    // table is a name from the descriptors, never outside input.
    SqliteStatement st(*this, QStringLiteral("SELECT * FROM \"%1\" LIMIT 0").arg(table), {});
    return st.columnNames();
}

void SqliteConnection::throwLastError(const QString& sql) const
{
    if (!m_db)
        throw StateError(QStringLiteral("The database is not open"));
    throw SqliteException(sqlite3_extended_errcode(m_db), QString::fromUtf8(sqlite3_errmsg(m_db)), sql);
}

} // namespace korvane
