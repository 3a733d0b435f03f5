#include "core/engine/dynamic_library.h"

#include "core/foundation/errors.h"

#ifdef _WIN32
#include <QDir>
#include <windows.h>
#else
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace korvane {

#ifdef _WIN32

namespace {
QString lastErrorText()
{
    const DWORD code = GetLastError();
    wchar_t* buffer = nullptr;
    const DWORD n =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    QString text = n ? QString::fromWCharArray(buffer, int(n)).trimmed() : QString();
    if (buffer)
        LocalFree(buffer);
    return QStringLiteral("error code %1%2").arg(code).arg(text.isEmpty() ? QString() : QStringLiteral(": ") + text);
}
} // namespace

std::optional<DynamicLibrary> DynamicLibrary::open(const QString& path, QString* reason)
{
    HMODULE module = nullptr;
    if (!path.contains(QLatin1Char('/')) && !path.contains(QLatin1Char('\\'))) {
        // A bare name: only the application's folder and System32, never the working
        // directory or PATH, so a planted DLL of the same name is not picked up.
        module = LoadLibraryExW(reinterpret_cast<LPCWSTR>(path.utf16()), nullptr,
                                LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    } else {
        // LoadLibrary would search its standard order for a relative path too; resolve it
        // against the working directory first, as intended.
        const QString absolute = QDir::toNativeSeparators(QDir::current().absoluteFilePath(path));
        module = LoadLibraryExW(reinterpret_cast<LPCWSTR>(absolute.utf16()), nullptr,
                                LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    }
    if (!module) {
        if (reason)
            *reason = lastErrorText();
        return std::nullopt;
    }
    return DynamicLibrary(module);
}

void* DynamicLibrary::lookup(const char* symbol) const
{
    FARPROC address = GetProcAddress(static_cast<HMODULE>(m_handle), symbol);
    if (!address)
        throw ArgumentError(
            QStringLiteral("Failed to lookup symbol '%1': %2").arg(QString::fromLatin1(symbol), lastErrorText()));
    return reinterpret_cast<void*>(address);
}

#else

namespace {
// The folder of the running executable, or empty when it cannot be told.
QString executableFolder()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return QString();
    return QFileInfo(QFile::decodeName(QByteArray(buffer, int(n)))).absolutePath();
}
} // namespace

std::optional<DynamicLibrary> DynamicLibrary::open(const QString& path, QString* reason)
{
    void* handle = nullptr;
    if (!path.contains(QLatin1Char('/'))) {
        // A bare name: the executable's own folder first (where the library ships, as on
        // Windows), then the loader's system search. The working directory is never searched.
        const QString folder = executableFolder();
        if (!folder.isEmpty())
            handle = dlopen(QFile::encodeName(folder + QLatin1Char('/') + path).constData(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!handle) {
        // A relative path goes to the loader resolved against the working directory: the loader
        // matches names it has seen before as plain strings, so an unresolved relative path could
        // yield a library loaded earlier from another directory.
        const QString file = path.contains(QLatin1Char('/')) ? QDir::current().absoluteFilePath(path) : path;
        handle = dlopen(QFile::encodeName(file).constData(), RTLD_NOW | RTLD_LOCAL);
    }
    if (!handle) {
        if (reason) {
            const char* text = dlerror();
            *reason = text ? QString::fromLocal8Bit(text) : QString();
        }
        return std::nullopt;
    }
    return DynamicLibrary(handle);
}

void* DynamicLibrary::lookup(const char* symbol) const
{
    dlerror();
    void* address = dlsym(m_handle, symbol);
    const char* text = dlerror();
    if (text || !address)
        throw ArgumentError(QStringLiteral("Failed to lookup symbol '%1': %2")
                                .arg(QString::fromLatin1(symbol),
                                     text ? QString::fromLocal8Bit(text) : QStringLiteral("null address")));
    return address;
}

#endif

} // namespace korvane
