#include "core/database/lazy_connection.h"

#include "core/platform/debug_console.h"
#include "core/platform/documents_folder.h"
#include "core/platform/stack_trace.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <sqlite3.h>

namespace korvane {

namespace {

const QString kConnectionPrefix = QStringLiteral("[Korvane DB] ");

std::shared_ptr<SqliteConnection> openDatabase(const std::function<QString()>& documentsFolderSource)
{
    try {
        debugPrint(kConnectionPrefix + QStringLiteral("Getting documents directory..."));
        const QString documents = documentsFolderSource();
        if (documents.isEmpty())
            throw Exception(QStringLiteral("The user's Documents folder is not known"));
        debugPrint(kConnectionPrefix + QStringLiteral("Documents: ") + documents);
        const QString path = QDir::toNativeSeparators(documents + QStringLiteral("/korvane/korvane.db"));
        debugPrint(kConnectionPrefix + QStringLiteral("DB path: ") + path);
        const QString folder = QFileInfo(path).absolutePath();
        if (!QFileInfo(folder).isDir()) {
            debugPrint(kConnectionPrefix + QStringLiteral("Creating directory..."));
            if (!QDir().mkpath(folder))
                throw Exception(QStringLiteral("Cannot create the folder %1").arg(QDir::toNativeSeparators(folder)));
            debugPrint(kConnectionPrefix + QStringLiteral("Directory created."));
        }
        debugPrint(kConnectionPrefix + QStringLiteral("Opening database..."));
        auto connection = std::make_shared<SqliteConnection>(path);
        debugPrint(kConnectionPrefix + QStringLiteral("Database opened successfully."));
        return connection;
    } catch (...) {
        debugPrint(kConnectionPrefix + QStringLiteral("Error: ") + errorText(std::current_exception()));
        debugPrint(kConnectionPrefix + QStringLiteral("Stack: ") + stackTrace());
        throw;
    }
}

bool isBusy(const SqliteException& e)
{
    return e.primaryCode() == SQLITE_BUSY || e.primaryCode() == SQLITE_LOCKED;
}

} // namespace

SqliteConnection& LazyConnection::ensureOpen(DatabaseSchema& schema)
{
    if (m_closed)
        throw StateError(QStringLiteral("The database has been closed"));
    switch (m_state) {
    case OpenerState::NotRun:
        m_state = OpenerState::Running;
        try {
            m_connection = m_opener();
            if (m_observer)
                m_connection->setStatementObserver(m_observer);
            m_connection->setBusyTimeoutMs(m_busyTimeoutMs);
            m_state = OpenerState::Succeeded;
        } catch (...) {
            m_openerFailure = std::current_exception();
            m_state = OpenerState::Failed;
            throw;
        }
        break;
    case OpenerState::Running:
        // Everything runs on one thread and the opener does not wait on the event loop, so
        // only a re-entrant call from inside the opener gets here.
        throw StateError(QStringLiteral("The database is being opened"));
    case OpenerState::Failed:
        std::rethrow_exception(m_openerFailure);
    case OpenerState::Succeeded:
        break;
    }

    SqliteConnection& c = *m_connection;
    if (c.isClosed())
        throw StateError(QStringLiteral("The database has been closed"));
    if (c.protocolFailure())
        std::rethrow_exception(c.protocolFailure());
    if (c.isOpen() && m_protocolDone)
        return c;

    if (!c.isOpen())
        c.openFile(); // a failure here is not remembered: the next statement tries again
    try {
        runVersionProtocol(c, schema);
        m_protocolDone = true;
    } catch (const SqliteException& e) {
        // Another program holding the file past the busy time-out is not a fault of the file:
        // the next statement runs the protocol again.
        if (!isBusy(e))
            c.rememberProtocolFailure(std::current_exception());
        throw;
    } catch (...) {
        c.rememberProtocolFailure(std::current_exception());
        throw;
    }
    return c;
}

void LazyConnection::setBusyTimeoutMs(int ms)
{
    m_busyTimeoutMs = ms;
    if (m_connection)
        m_connection->setBusyTimeoutMs(ms);
}

void LazyConnection::close()
{
    m_closed = true;
    if (m_connection)
        m_connection->close();
}

void LazyConnection::setStatementObserver(std::function<void(const QString&)> observer)
{
    m_observer = std::move(observer);
    if (m_connection)
        m_connection->setStatementObserver(m_observer);
}

std::shared_ptr<LazyConnection> _openConnection()
{
    return _openConnection([] { return documentsFolder(); });
}

std::shared_ptr<LazyConnection> _openConnection(std::function<QString()> documentsFolderSource)
{
    return std::make_shared<LazyConnection>(
        [source = std::move(documentsFolderSource)] { return openDatabase(source); });
}

} // namespace korvane
