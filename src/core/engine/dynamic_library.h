#pragma once

#include <QString>
#include <optional>

namespace korvane {

// An open shared library. Never closed: the engine's library stays loaded until the process ends.
class DynamicLibrary {
public:
    // Opens path through the platform loader. A path without a folder is searched for by the
    // loader; a relative path with a folder is resolved against the current working directory.
    // Returns nothing when the loader refuses; the loader's reason goes to *reason.
    static std::optional<DynamicLibrary> open(const QString& path, QString* reason = nullptr);

    // The address of an exported symbol; ArgumentError naming the symbol when it is missing.
    void* lookup(const char* symbol) const;

    template <class Fn> Fn lookupFunction(const char* symbol) const { return reinterpret_cast<Fn>(lookup(symbol)); }

    void* handle() const { return m_handle; }

private:
    explicit DynamicLibrary(void* handle) : m_handle(handle) {}
    void* m_handle;
};

} // namespace korvane
