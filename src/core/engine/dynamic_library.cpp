#include "core/engine/dynamic_library.h"

#include "core/foundation/errors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef _WIN32
#include <iterator>
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>
#endif

namespace korvane {

namespace {
// path with "/" separators (QDir::cleanPath gives them on every platform).
bool isAbsoluteLibraryPath(const QString& path)
{
#ifdef _WIN32
    // A drive letter and a root, or a share (//server/share). "/x" alone names the current drive
    // and "C:x" the working directory of drive C: neither is taken.
    return (path.size() > 2 && path.at(0).isLetter() && path.at(1) == QLatin1Char(':') &&
            path.at(2) == QLatin1Char('/')) ||
           path.startsWith(QLatin1String("//"));
#else
    return path.startsWith(QLatin1Char('/'));
#endif
}

QString notAbsolute(const QString& path)
{
    return QStringLiteral("not an absolute path, not opened: ") + path;
}
} // namespace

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
    const QString clean = QDir::cleanPath(path);
    if (!isAbsoluteLibraryPath(clean)) {
        if (reason)
            *reason = notAbsolute(path);
        return std::nullopt;
    }
    // The DLL's own folder and System32 for its dependencies; never the working directory or PATH.
    const QString native = QDir::toNativeSeparators(clean);
    HMODULE module = LoadLibraryExW(reinterpret_cast<LPCWSTR>(native.utf16()), nullptr,
                                    LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!module) {
        if (reason)
            *reason = lastErrorText();
        return std::nullopt;
    }
    return DynamicLibrary(module);
}

QString DynamicLibrary::executableFolder()
{
    wchar_t buffer[32768];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, DWORD(std::size(buffer)));
    if (n == 0 || n >= std::size(buffer))
        return QString();
    return QFileInfo(QString::fromWCharArray(buffer, int(n))).absolutePath();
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

QString DynamicLibrary::executableFolder()
{
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return QString();
    return QFileInfo(QFile::decodeName(QByteArray(buffer, int(n)))).absolutePath();
}

std::optional<DynamicLibrary> DynamicLibrary::open(const QString& path, QString* reason)
{
    const QString clean = QDir::cleanPath(path);
    if (!isAbsoluteLibraryPath(clean)) {
        if (reason)
            *reason = notAbsolute(path);
        return std::nullopt;
    }
    // With a "/" in it the loader takes the path as it is: no LD_LIBRARY_PATH, no search.
    void* handle = dlopen(QFile::encodeName(clean).constData(), RTLD_NOW | RTLD_LOCAL);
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
