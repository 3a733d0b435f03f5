#pragma once

#include "core/engine/dynamic_library.h"
#include "core/engine/engine_exception.h"
#include "core/engine/korvane_engine_abi.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace korvane {

// The process-wide bridge to the native engine library. One instance at a time lives in a
// class-wide slot; dispose() empties it and the next instance() creates a fresh engine.
// Every native call is synchronous and runs on the caller's thread.
class NativeEngine {
public:
    // The engine in the slot, created uninitialised when the slot is empty.
    static std::shared_ptr<NativeEngine> instance();

    // The library file names tried in order, relative to the library folder.
    static QStringList libraryCandidates();
    // The same, as the absolute paths opened (empty when the library folder is unknown).
    static QStringList libraryCandidatePaths();
    // The folder the candidates are resolved against: the executable's folder. Tests give each
    // case a folder of its own (the loader hands out a library already loaded from a path for
    // that path again); empty restores the executable's folder. The console never sets it.
    static void setLibraryFolder(const QString& absoluteFolder);
    static QString libraryFolder();
    // The library's file name on this platform (korvane_engine.dll, libkorvane_engine.so).
    static QString libraryFileName();

    NativeEngine(const NativeEngine&) = delete;
    NativeEngine& operator=(const NativeEngine&) = delete;

    // Loads the library, binds its exports and starts the engine; does nothing when already
    // initialised. Fails with EngineException (LIB_NOT_FOUND, INIT_FAILED) or, for a missing
    // export, with the loader's lookup error. A failure leaves the engine uninitialised and the
    // next call starts again. Runs to completion before it returns.
    QCoro::Task<> initialize();

    bool isInitialized() const { return m_isInitialized; }

    // Longest version text kept from the library; a longer one is cut there and ends in "...".
    static constexpr qsizetype kMaxVersionLength = 200;

    // The library's version text, or "unknown" when unbound or the library gives none.
    QString version() const;
    // 32 fresh key bytes from the library.
    QByteArray generateKey();
    // Bytes of engine storage in use.
    qint64 getStorageUsed();
    // Removes the engine's temporary files; the bytes freed.
    qint64 cleanupTemp();
    // Marks the engine uninitialised, drops the library handle and empties the slot. The library
    // is not called and stays loaded.
    void dispose();

private:
    NativeEngine() = default;

    DynamicLibrary _loadLibrary();
    void _bindFunctions();
    void _ensureInitialized() const;

    std::optional<DynamicLibrary> m_library;
    korvane_version_fn m_version = nullptr;
    korvane_init_fn m_init = nullptr;
    korvane_generate_key_fn m_generateKey = nullptr;
    korvane_free_string_fn m_freeString = nullptr;
    korvane_storage_used_fn m_storageUsed = nullptr;
    korvane_cleanup_temp_fn m_cleanupTemp = nullptr;
    bool m_isInitialized = false;

    static std::shared_ptr<NativeEngine> s_instance;
    static QString s_libraryFolder;
};

} // namespace korvane
