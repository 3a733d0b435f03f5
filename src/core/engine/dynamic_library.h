#pragma once

#include <QString>
#include <optional>

namespace korvane {

// An open shared library. Never closed: the engine's library stays loaded until the process ends.
class DynamicLibrary {
public:
    // Opens the library at the absolute path through the platform loader. A relative path or a
    // bare name is refused unopened: the loader would resolve it against the working directory or
    // a search path, where anyone may plant a library of that name. Returns nothing when refused;
    // the reason goes to *reason.
    static std::optional<DynamicLibrary> open(const QString& path, QString* reason = nullptr);

    // The folder of the running executable, or empty when it cannot be told.
    static QString executableFolder();

    // The address of an exported symbol; ArgumentError naming the symbol when it is missing.
    void* lookup(const char* symbol) const;

    template <class Fn> Fn lookupFunction(const char* symbol) const { return reinterpret_cast<Fn>(lookup(symbol)); }

    void* handle() const { return m_handle; }

private:
    explicit DynamicLibrary(void* handle) : m_handle(handle) {}
    void* m_handle;
};

} // namespace korvane
