#include "core/engine/native_engine.h"

#include <QDir>
#include <algorithm>
#include <cstring>

namespace korvane {

namespace {
constexpr intptr_t keyLength = 32;

#ifdef _WIN32
const char* const libraryName = "korvane_engine.dll";
const char* const candidates[] = {"korvane_engine.dll", "windows/korvane_engine.dll",
                                  "build/windows/runner/Release/korvane_engine.dll"};
#else
const char* const libraryName = "libkorvane_engine.so";
const char* const candidates[] = {"libkorvane_engine.so", "linux/libkorvane_engine.so",
                                  "build/linux/x64/release/bundle/lib/libkorvane_engine.so"};
#endif
} // namespace

std::shared_ptr<NativeEngine> NativeEngine::s_instance;
QString NativeEngine::s_libraryFolder;

std::shared_ptr<NativeEngine> NativeEngine::instance()
{
    if (!s_instance)
        s_instance = std::shared_ptr<NativeEngine>(new NativeEngine());
    return s_instance;
}

QString NativeEngine::libraryFileName()
{
    return QString::fromLatin1(libraryName);
}

QStringList NativeEngine::libraryCandidates()
{
    QStringList list;
    for (const char* c : candidates)
        list << QString::fromLatin1(c);
    return list;
}

QCoro::Task<> NativeEngine::initialize()
{
    if (m_isInitialized)
        co_return;
    // Kept before binding: a failed bind leaves the handle (and what was bound) in place.
    m_library = _loadLibrary();
    _bindFunctions();
    if (m_init() != 0)
        throw EngineException(QStringLiteral("Failed to initialize engine"), QStringLiteral("INIT_FAILED"));
    m_isInitialized = true;
}

void NativeEngine::setLibraryFolder(const QString& absoluteFolder)
{
    s_libraryFolder = absoluteFolder;
}

QString NativeEngine::libraryFolder()
{
    return s_libraryFolder.isEmpty() ? DynamicLibrary::executableFolder() : s_libraryFolder;
}

QStringList NativeEngine::libraryCandidatePaths()
{
    QStringList list;
    const QString folder = libraryFolder();
    if (folder.isEmpty())
        return list; // nowhere safe to look
    for (const QString& candidate : libraryCandidates())
        list << QDir(folder).filePath(candidate);
    return list;
}

DynamicLibrary NativeEngine::_loadLibrary()
{
    // Only below the executable's folder, by absolute path: a library planted in the working
    // directory or on a search path is never opened (a relative folder would be refused too).
    for (const QString& path : libraryCandidatePaths()) {
        if (auto library = DynamicLibrary::open(path))
            return *library;
    }
    const QStringList tried = libraryCandidates();
    throw EngineException(QStringLiteral("Could not load %1. Tried: %2")
                              .arg(QString::fromLatin1(libraryName), tried.join(QStringLiteral(", "))),
                          QStringLiteral("LIB_NOT_FOUND"));
}

void NativeEngine::_bindFunctions()
{
    const DynamicLibrary& lib = *m_library;
    // All ten must exist, looked up in this order; a missing one stops the binding there.
    m_version = lib.lookupFunction<korvane_version_fn>("korvane_version");
    m_init = lib.lookupFunction<korvane_init_fn>("korvane_init");
    m_generateKey = lib.lookupFunction<korvane_generate_key_fn>("korvane_generate_key");
    lib.lookupFunction<korvane_derive_key_fn>("korvane_derive_key");
    lib.lookupFunction<korvane_analyze_photo_fn>("korvane_analyze_photo");
    lib.lookupFunction<korvane_create_zrc_fn>("korvane_create_zrc");
    lib.lookupFunction<korvane_read_zrc_vision_fn>("korvane_read_zrc_vision");
    m_freeString = lib.lookupFunction<korvane_free_string_fn>("korvane_free_string");
    m_storageUsed = lib.lookupFunction<korvane_storage_used_fn>("korvane_storage_used");
    m_cleanupTemp = lib.lookupFunction<korvane_cleanup_temp_fn>("korvane_cleanup_temp");
}

void NativeEngine::_ensureInitialized() const
{
    if (!m_isInitialized)
        throw EngineNotInitializedException();
}

QString NativeEngine::version() const
{
    if (!m_version)
        return QStringLiteral("unknown");
    char* text = m_version();
    if (!text)
        return QStringLiteral("unknown");
    // The library's text goes to labels and log lines: read no more than the bound needs (four
    // bytes a character at most), and cut there, not inside a surrogate pair.
    const size_t readBytes = size_t(kMaxVersionLength) * 4 + 4;
    const size_t length = strnlen(text, readBytes);
    QString copy = QString::fromUtf8(text, qsizetype(length));
    if (m_freeString)
        m_freeString(text);
    if (copy.size() > kMaxVersionLength || length == readBytes) {
        qsizetype keep = std::min<qsizetype>(copy.size(), kMaxVersionLength);
        if (keep > 0 && copy.at(keep - 1).isHighSurrogate())
            --keep;
        copy = copy.left(keep) + QStringLiteral("...");
    }
    return copy;
}

QByteArray NativeEngine::generateKey()
{
    _ensureInitialized();
    // Owned here and released on every path, the failing one included.
    auto buffer = std::make_unique<uint8_t[]>(keyLength);
    if (m_generateKey(buffer.get(), keyLength) != 0)
        throw EngineOperationFailedException(QStringLiteral("generateKey failed"));
    return QByteArray(reinterpret_cast<const char*>(buffer.get()), keyLength);
}

qint64 NativeEngine::getStorageUsed()
{
    _ensureInitialized();
    const int64_t bytes = m_storageUsed();
    if (bytes < 0)
        throw EngineOperationFailedException(QStringLiteral("getStorageUsed failed"));
    return bytes;
}

qint64 NativeEngine::cleanupTemp()
{
    _ensureInitialized();
    const int64_t bytes = m_cleanupTemp();
    if (bytes < 0)
        throw EngineOperationFailedException(QStringLiteral("cleanupTemp failed"));
    return bytes;
}

void NativeEngine::dispose()
{
    m_isInitialized = false;
    m_library.reset();
    if (s_instance.get() == this)
        s_instance.reset();
}

} // namespace korvane
