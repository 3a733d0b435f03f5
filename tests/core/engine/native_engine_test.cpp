/*
 * Tests NativeEngine against library variants that StandInPlace installs under the engine's
 * candidate paths, with a fresh place for each test and the shared engine disposed after each one,
 * so every test starts from an engine that is not initialised. A typical test installs a variant,
 * calls initializeEngine, which returns a null exception_ptr on success, and then checks the
 * engine's state, its error texts and the calls the library logged, read back through
 * StandInRecords. engineError turns a returned exception_ptr into an optional exception so that
 * codes and messages can be compared. One data-driven test starts engine_load_probe as its own
 * process, so that LD_LIBRARY_PATH and the working directory are set before the loader starts.
 */
#include "core/engine/native_engine.h"
#include "tests/fixtures/engine_stand_in/stand_in_library.h"
#include "core/providers/app_providers.h"
#include "tests/support/test_env.h"

#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces AddressSanitizer through __SANITIZE_ADDRESS__.
#define KORVANE_HAS_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature instead. Either way, the key-buffer checks
// below can then ask whether freed memory is poisoned.
#define KORVANE_HAS_ASAN 1
#endif
#endif
#ifdef KORVANE_HAS_ASAN
#include <sanitizer/asan_interface.h>
#endif

using namespace korvane;
using korvane::test::initializeEngine;
using korvane::test::StandInPlace;
using korvane::test::StandInRecords;

namespace {

// Rethrows error and returns the EngineException it holds; fails the test for anything else.
template <class E = EngineException> std::optional<E> engineError(const std::exception_ptr& error)
{
    // A null pointer means the call succeeded, so it yields nullopt, and QVERIFY(error) fails the
    // test.
    if (!error)
        return std::nullopt;
    // Rethrowing is the only way to test the dynamic type held by an exception_ptr.
    try {
        std::rethrow_exception(error);
    } catch (const E& e) {
        return e;
    } catch (...) {
        // Any other type also yields nullopt, which lets a caller tell an ArgumentError from an
        // EngineException by calling engineError with each type.
        return std::nullopt;
    }
}

// EngineNotInitializedException has no code, so its text has no " (CODE)" suffix.
const QString notInitializedText =
    QStringLiteral("EngineException: Engine not initialized. Call NativeEngine.initialize() first.");

} // namespace

// Each private slot is run by QTest, with init before it and cleanup after it. The _data slots
// supply rows for the slot of the same name without the suffix.
class TestNativeEngine : public QObject {
    Q_OBJECT

    std::unique_ptr<StandInPlace> place;

private slots:
    void init()
    {
        // A new place for each test, so libraries and storage files from one test never reach the
        // next.
        place = std::make_unique<StandInPlace>();
        // Clears any library left beside the executable. That path is candidate 0 and is searched
        // first, so a leftover copy would win over the variant the test installs.
        QFile::remove(StandInPlace::besideExecutable());
    }
    void cleanup()
    {
        // Ends the shared engine so that the next test's instance() is not initialised. This runs
        // before place is reset, so the engine is let go before the folder it loaded from is
        // removed.
        NativeEngine::instance()->dispose();
        place.reset();
    }

    void errorTextForms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("with code")
            << EngineException("Failed to initialize engine", QStringLiteral("INIT_FAILED")).toString()
            << "EngineException: Failed to initialize engine (INIT_FAILED)";
        // Without a code, toString is only the class prefix and the message.
        QTest::newRow("without code") << EngineException("boom").toString() << "EngineException: boom";
        // errorText takes an exception_ptr, so each exception is wrapped with make_exception_ptr
        // first.
        QTest::newRow("not initialised") << errorText(std::make_exception_ptr(EngineNotInitializedException()))
                                         << notInitializedText;
        // An operation failure carries no code; its message is the operation's name followed by "
        // failed".
        QTest::newRow("operation failed")
            << errorText(std::make_exception_ptr(EngineOperationFailedException("cleanupTemp failed")))
            << "EngineException: cleanupTemp failed";
    }
    void errorTextForms()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(text, expected);
    }

    void missingLibraryIsReportedAndSearchedAgain()
    {
        auto engine = NativeEngine::instance();
        auto error = engineError(initializeEngine(engine));
        QVERIFY(error);
        // code() is an optional, so the expected value is wrapped to compare like with like.
        QCOMPARE(error->code(), std::optional<QString>(QStringLiteral("LIB_NOT_FOUND")));
        // The message lists every candidate, in search order, as the paths relative to the library
        // folder.
        QCOMPARE(error->message(),
                 QStringLiteral("Could not load libkorvane_engine.so. Tried: libkorvane_engine.so, "
                                "linux/libkorvane_engine.so, build/linux/x64/release/bundle/lib/libkorvane_engine.so"));
        QVERIFY(error->toString().endsWith(QStringLiteral(" (LIB_NOT_FOUND)")));
        QVERIFY(!engine->isInitialized());
        // Without an initialised library, version() falls back to "unknown".
        QCOMPARE(engine->version(), QStringLiteral("unknown"));

        // The library appears later: the next call finds it.
        place->install("normal", 2);
        // A failed search is not remembered, so this call searches the candidates again and finds
        // index 2.
        QVERIFY(!initializeEngine(engine));
        QVERIFY(engine->isInitialized());
        QCOMPARE(engine->version(), QStringLiteral("0.1.0-stand-in"));
    }

    void loadsFromEachCandidate_data()
    {
        QTest::addColumn<int>("index");
        // Index 0, the bare name, is covered by bareNameIsFoundBesideTheExecutable.
        QTest::newRow("linux/ below the executable's folder") << 1;
        QTest::newRow("bundle folder below the executable's folder") << 2;
    }
    void loadsFromEachCandidate()
    {
        QFETCH(int, index);
        const QString file = place->install("counting", index);
        auto engine = NativeEngine::instance();
        QVERIFY(!initializeEngine(engine));
        QVERIFY(engine->isInitialized());
        StandInRecords records(file);
        // loaded() shows that the engine opened this very file and not a copy elsewhere.
        QVERIFY2(records.loaded(), "the engine did not load the library placed there");
        QCOMPARE(records.count("init"), 1);
    }

    void earlierCandidateWins()
    {
        const QString second = place->install("counting", 1);
        // init_two's init returns 2, which fails initialisation, so success proves the search
        // stopped at index 1.
        place->install("init_two", 2); // would fail if it were chosen
        auto engine = NativeEngine::instance();
        QVERIFY(!initializeEngine(engine));
        QCOMPARE(StandInRecords(second).count("init"), 1);
    }

    void missingUnusedExportFailsWithLookupError()
    {
        place->install("no_derive_key");
        auto engine = NativeEngine::instance();
        const std::exception_ptr error = initializeEngine(engine);
        QVERIFY(error);
        // The lookup failure is an ArgumentError and not an EngineException, so the
        // EngineException form yields nullopt here.
        QVERIFY(!engineError(error));
        QVERIFY(engineError<ArgumentError>(error));
        QVERIFY2(errorText(error).contains(QStringLiteral("korvane_derive_key")), qPrintable(errorText(error)));
        QVERIFY(!engine->isInitialized());
        // Exports bound before the missing one stay bound.
        QCOMPARE(engine->version(), QStringLiteral("0.1.0-stand-in"));
        try {
            // Operations are guarded by the initialised flag, not by which exports happen to be
            // bound.
            engine->getStorageUsed();
            QFAIL("no error");
        } catch (const EngineNotInitializedException&) {
        }
    }

    void nonZeroInitFails_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::newRow("-1") << "init_minus_one";
        // Both -1 and 2 must fail, so any non-zero result from init is an error, not just a
        // negative one.
        QTest::newRow("2") << "init_two";
    }
    void nonZeroInitFails()
    {
        QFETCH(QString, variant);
        place->install(variant);
        auto engine = NativeEngine::instance();
        auto error = engineError(initializeEngine(engine));
        QVERIFY(error);
        QCOMPARE(error->toString(), QStringLiteral("EngineException: Failed to initialize engine (INIT_FAILED)"));
        QVERIFY(!engine->isInitialized());
    }

    void failedInitStartsAgainAndGuardsOperations()
    {
        const QString file = place->install("init_minus_one");
        auto engine = NativeEngine::instance();
        QVERIFY(engineError(initializeEngine(engine)));
        QVERIFY(engineError(initializeEngine(engine)));
        StandInRecords records(file);
        // The second call ran init again, so a failed initialisation is not cached.
        QCOMPARE(records.count("init"), 2);

        // Functions are bound, but the engine is not initialised: nothing reaches the library.
        auto expectNotInitialized = [&](auto op) {
            try {
                op();
                QFAIL("no error");
            } catch (const EngineNotInitializedException& e) {
                QCOMPARE(e.toString(), notInitializedText);
                // code() is empty for this exception, as the shared text without a suffix already
                // implies.
                QVERIFY(!e.code());
            }
        };
        expectNotInitialized([&] { engine->generateKey(); });
        expectNotInitialized([&] { engine->getStorageUsed(); });
        expectNotInitialized([&] { engine->cleanupTemp(); });
        // The library's own counters show the guard threw before any native call was made.
        QCOMPARE(records.count("generate_key"), 0);
        QCOMPARE(records.count("storage_used"), 0);
        QCOMPARE(records.count("cleanup_temp"), 0);
    }

    void initializeTwiceCallsNothing()
    {
        const QString file = place->install("counting");
        auto engine = NativeEngine::instance();
        QVERIFY(!initializeEngine(engine));
        // Even with the library gone from its place, the second call returns at once.
        QFile::remove(file);
        QVERIFY(!initializeEngine(engine));
        QVERIFY(engine->isInitialized());
        StandInRecords records(file);
        QCOMPARE(records.count("init"), 1);
        // Initialisation never asks the library for its version; only version() does.
        QCOMPARE(records.count("version"), 0);
    }

    void versionFreesEachStringOnce()
    {
        const QString file = place->install("counting");
        auto engine = NativeEngine::instance();
        QVERIFY(!initializeEngine(engine));
        for (int i = 0; i < 3; ++i)
            QCOMPARE(engine->version(), QStringLiteral("0.1.0-stand-in"));
        StandInRecords records(file);
        // Each version() call gets a new native string, so three calls give three version records
        // and three frees.
        QCOMPARE(records.count("version"), 3);
        QCOMPARE(records.count("free_string"), 3);
        // The records must show no bad_free entry and a live_strings count of zero, or some string
        // was freed wrongly or left unfreed.
        QCOMPARE(records.count("bad_free"), 0);
        QCOMPARE(records.count("live_strings"), 0);
    }

    void nullVersionIsUnknownAndNotFreed()
    {
        const QString file = place->install("version_null");
        auto engine = NativeEngine::instance();
        QVERIFY(!initializeEngine(engine));
        // A null result from the library maps to "unknown" and is never passed to free_string.
        QCOMPARE(engine->version(), QStringLiteral("unknown"));
        StandInRecords records(file);
        QCOMPARE(records.count("version"), 1);
        QCOMPARE(records.count("free_string"), 0);
    }

    void storageUsed_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QList<qint64>>("files"); // sizes written at storage/a0, storage/tmp/a1, ...
        // An expected value of -1 marks a row where both storage calls must throw.
        QTest::addColumn<qint64>("expected");     // -1: the call fails
        QTest::newRow("no storage folder") << "normal" << QList<qint64>{} << qint64(0);
        QTest::newRow("empty files") << "normal" << QList<qint64>{0, 0} << qint64(0);
        // 100 + 1000 + 536 = 1636: files under tmp/ count towards the storage used.
        QTest::newRow("files, temporary ones included") << "normal" << QList<qint64>{100, 1000, 536} << qint64(1636);
        QTest::newRow("native failure") << "storage_fails" << QList<qint64>{100} << qint64(-1);
    }
    void storageUsed()
    {
        QFETCH(QString, variant);
        QFETCH(QList<qint64>, files);
        QFETCH(qint64, expected);
        for (int i = 0; i < files.size(); ++i)
            place->writeStorageFile(QStringLiteral("%1a%2").arg(i ? "tmp/" : "").arg(i), files[i]);
        place->install(variant);
        auto engine = NativeEngine::instance();
        QVERIFY(!initializeEngine(engine));
        if (expected >= 0) {
            QCOMPARE(engine->getStorageUsed(), expected);
            return;
        }
        // The storage_fails variant also makes cleanupTemp fail, and each failure names its
        // operation.
        try {
            engine->getStorageUsed();
            QFAIL("no error");
        } catch (const EngineOperationFailedException& e) {
            QCOMPARE(e.toString(), QStringLiteral("EngineException: getStorageUsed failed"));
        }
        try {
            engine->cleanupTemp();
            QFAIL("no error");
        } catch (const EngineOperationFailedException& e) {
            QCOMPARE(e.toString(), QStringLiteral("EngineException: cleanupTemp failed"));
        }
    }

    void cleanupRemovesOnlyTemporaryFiles()
    {
        place->writeStorageFile("records/keep.zrc", 100);
        place->writeStorageFile("tmp/a.part", 1000);
        place->writeStorageFile("tmp/nested/b.part", 536);
        place->install("normal");
        auto engine = NativeEngine::instance();
        QVERIFY(!initializeEngine(engine));
        // Only tmp/ is cleaned, nested folders included, and the result is the bytes removed: 1000
        // + 536 = 1536.
        QCOMPARE(engine->cleanupTemp(), qint64(1536));
        QCOMPARE(engine->getStorageUsed(), qint64(100));
        QVERIFY(QFile::exists(place->storage() + "/records/keep.zrc"));
        QVERIFY(QDir(place->storage() + "/tmp").isEmpty());
        // Once tmp/ is empty, a second clean removes nothing and returns 0.
        QCOMPARE(engine->cleanupTemp(), qint64(0));
    }

    void generatesFreshKeys()
    {
        const QString file = place->install("counting");
        auto engine = NativeEngine::instance();
        QVERIFY(!initializeEngine(engine));
        const QByteArray a = engine->generateKey();
        const QByteArray b = engine->generateKey();
        // Keys are 32 bytes. Two calls must differ, so each call draws a new key.
        QCOMPARE(a.size(), 32);
        QCOMPARE(b.size(), 32);
        QVERIFY(a != b);
        QVERIFY(a != QByteArray(32, '\0'));
#ifdef KORVANE_HAS_ASAN
        // The buffer the library filled is released after the copy.
        void* buffer = StandInRecords(file).lastKeyBuffer();
        QVERIFY(buffer);
        // AddressSanitizer poisons freed heap memory, so a poisoned buffer shows the engine
        // released it after copying the key out.
        QVERIFY(__asan_address_is_poisoned(buffer));
#endif
    }

    void failingKeyGenerationStillFreesBuffer()
    {
        const QString file = place->install("key_fails");
        auto engine = NativeEngine::instance();
        QVERIFY(!initializeEngine(engine));
        try {
            engine->generateKey();
            QFAIL("no error");
        } catch (const EngineOperationFailedException& e) {
            QCOMPARE(e.toString(), QStringLiteral("EngineException: generateKey failed"));
        }
        StandInRecords records(file);
        // The failing call did reach the library exactly once, so the freed buffer checked below
        // is the one from that call.
        QCOMPARE(records.count("generate_key"), 1);
#ifdef KORVANE_HAS_ASAN
        void* buffer = records.lastKeyBuffer();
        QVERIFY(buffer);
        QVERIFY2(__asan_address_is_poisoned(buffer), "the key buffer was not freed on failure");
#else
        // Without AddressSanitizer, nothing in this test can observe a free.
        QSKIP("freeing is observed through AddressSanitizer only");
#endif
    }

    void disposeGivesFreshEngineThroughProvider()
    {
        place->install("normal");
        state::ProviderContainer container;
        int notified = 0;
        // The callback counts notifications from the provider for engineProvider.
        auto sub = container.subscribe(engineProvider, [&] { ++notified; });
        auto first = container.read(engineProvider);
        QCOMPARE(first, NativeEngine::instance());
        QVERIFY(!initializeEngine(first));

        // An invalidation tells watchers even when the engine object stays the same.
        container.invalidate(engineProvider);
        // Notification may arrive later, so the test waits for it instead of checking at once.
        QVERIFY(test::waitUntil([&] { return notified == 1; }));
        QCOMPARE(container.read(engineProvider), first);
        QVERIFY(container.read(engineProvider)->isInitialized());

        first->dispose();
        QVERIFY(!first->isInitialized());
        // After dispose, invalidating makes the provider hand out a new engine object.
        container.invalidate(engineProvider);
        QVERIFY(test::waitUntil([&] { return notified == 2; }));
        auto second = container.read(engineProvider);
        QVERIFY(second != first);
        QVERIFY(!second->isInitialized());
        QCOMPARE(second->version(), QStringLiteral("unknown"));

        // The fresh engine initialises again from the same library.
        QVERIFY(!initializeEngine(second));
        QVERIFY(second->isInitialized());
    }

    // Every candidate is opened by its absolute path below the executable's folder.
    void candidatesAreAbsolutePathsBelowTheExecutable()
    {
        // An empty folder makes the candidates resolve against applicationDirPath.
        NativeEngine::setLibraryFolder({}); // the console's own folder, not this test's
        const QStringList paths = NativeEngine::libraryCandidatePaths();
        // The folder is restored before any QCOMPARE, because a failing comparison returns early
        // and would leave the setting changed for later tests.
        NativeEngine::setLibraryFolder(place->folder());
        QCOMPARE(paths.size(), 3);
        const QString folder = QCoreApplication::applicationDirPath();
        for (int i = 0; i < 3; ++i)
            QCOMPARE(paths[i], folder + QLatin1Char('/') + NativeEngine::libraryCandidates()[i]);
        QString reason;
        // open refuses a relative path and does not hand it to the loader, and it reports why
        // through reason.
        QVERIFY(!DynamicLibrary::open(NativeEngine::libraryCandidates()[1], &reason));
        QVERIFY2(reason.startsWith(QStringLiteral("not an absolute path")), qPrintable(reason));
    }

    // A library planted in the working directory (under a candidate's relative path, or under the
    // bare name with an empty element in LD_LIBRARY_PATH, which the loader reads as the working
    // directory) is never opened, also when the library beside the executable cannot be loaded.
    // A real start-up in its own process: the loader reads LD_LIBRARY_PATH when a process starts.
    void plantedLibraryInTheWorkingDirectoryIsNeverOpened_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QByteArray>("libraryPath");
        // A leading colon gives an empty first element in LD_LIBRARY_PATH.
        QTest::newRow("bare name, empty element first") << "libkorvane_engine.so" << QByteArray(":/nonexistent");
        // A trailing colon gives an empty last element.
        QTest::newRow("bare name, empty element last") << "libkorvane_engine.so" << QByteArray("/nonexistent:");
        QTest::newRow("linux/") << "linux/libkorvane_engine.so" << QByteArray();
        QTest::newRow("bundle folder") << "build/linux/x64/release/bundle/lib/libkorvane_engine.so" << QByteArray();
    }
    void plantedLibraryInTheWorkingDirectoryIsNeverOpened()
    {
        QFETCH(QString, planted);
        QFETCH(QByteArray, libraryPath);
        // The library placed in the working directory writes this file from its constructor, so
        // the file's existence shows it was loaded.
        const QString marker = place->path() + QStringLiteral("/marker");
        const QString plantedFile = place->plant(QStringLiteral(KORVANE_PLANTED_LIBRARY), planted);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVANE_PLANTED_MARKER"), marker);
        // Rows without a path remove the variable, so an inherited value cannot change the search.
        if (!libraryPath.isEmpty())
            env.insert(QStringLiteral("LD_LIBRARY_PATH"), QString::fromLatin1(libraryPath));
        else
            env.remove(QStringLiteral("LD_LIBRARY_PATH"));
        const auto probe = [&](const QStringList& args) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.setWorkingDirectory(place->path());
            p.start(QStringLiteral(KORVANE_ENGINE_LOAD_PROBE), args);
            // The run is capped at 120000 ms; after a timeout the probe is killed and whatever it
            // printed is still read.
            if (!p.waitForFinished(120000))
                p.kill();
            return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        };

        // The probe is a console of its own: it looks beside its executable, in this test's folder.
        const QDir besideProbe(QFileInfo(QStringLiteral(KORVANE_ENGINE_LOAD_PROBE)).absolutePath());
        // The probe looks for candidates beside its own executable, so candidates 0 and 2 are
        // created or removed there.
        const QString first = besideProbe.filePath(NativeEngine::libraryCandidates()[0]);
        const QString third = besideProbe.filePath(NativeEngine::libraryCandidates()[2]);
        // The scope guard removes both copies on every exit, including a failed QVERIFY, so later
        // rows and tests start without them.
        const auto removeCopies = qScopeGuard([&] {
            QFile::remove(first);
            QFile::remove(third);
        });
        // The library beside the executable is there but cannot be loaded.
        QFile broken(first);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        // The file exists at candidate 0 but cannot be loaded, so the search goes on past it, yet
        // it must still not fall back to the working directory.
        broken.write("not a shared library");
        broken.close();
        QFile::remove(third);
        const QString outcome = probe({});
        // Only the start of the message is checked; it shows candidate 0 was tried and the search
        // went on to the next candidate.
        QVERIFY2(outcome.startsWith(QStringLiteral("failed EngineException: Could not load libkorvane_engine.so. "
                                                   "Tried: libkorvane_engine.so, linux/libkorvane_engine.so")),
                 qPrintable(outcome));
        QVERIFY2(!QFile::exists(marker), "the planted library was loaded");

        // With a good library below the executable's folder, that one loads and the planted one stays unopened.
        QFile::remove(first);
        // Candidate 2 is several folders deep, so its parent folders are created before the copy.
        QDir().mkpath(QFileInfo(third).absolutePath());
        QVERIFY(QFile::copy(korvane::test::standInVariant(QStringLiteral("normal")), third));
        QCOMPARE(probe({}), QStringLiteral("initialized 0.1.0-stand-in"));
        QVERIFY2(!QFile::exists(marker), "the planted library was loaded");

        // The planted library does leave its mark when it is loaded: the checks above are not vacuous.
        QCOMPARE(probe({QStringLiteral("--open"), plantedFile}), QStringLiteral("opened"));
        QVERIFY(QFile::exists(marker));
    }

    // A version text of any length reaches labels and log lines cut to a bound, and the library's
    // string is still released once.
    void hugeVersionTextIsCut()
    {
        // The variable is cleared on every exit, so later tests see the normal version text.
        const auto restore = qScopeGuard([] { qunsetenv("KORVANE_STAND_IN_VERSION_BYTES"); });
        qputenv("KORVANE_STAND_IN_VERSION_BYTES", QByteArray::number(16 * 1024 * 1024));
        const QString file = place->install("counting");
        auto engine = NativeEngine::instance();
        QVERIFY(!initializeEngine(engine));
        const QString version = engine->version();
        // A 16 MiB text is cut to kMaxVersionLength characters and "..." is added, making the
        // length kMaxVersionLength + 3.
        QCOMPARE(version.size(), NativeEngine::kMaxVersionLength + 3);
        QVERIFY(version.startsWith(QStringLiteral("0.1.0-stand-inxxx")));
        QVERIFY(version.endsWith(QStringLiteral("x...")));
        StandInRecords records(file);
        // The native string is freed once, even though only part of it is kept.
        QCOMPARE(records.count("free_string"), 1);
        QCOMPARE(records.count("bad_free"), 0);
        QCOMPARE(records.count("live_strings"), 0);

        // A text at the bound is kept whole.
        qputenv("KORVANE_STAND_IN_VERSION_BYTES", QByteArray::number(NativeEngine::kMaxVersionLength));
        // The variable is read again here after initialisation, and a text of exactly
        // kMaxVersionLength characters is kept whole with no "..." added.
        QCOMPARE(engine->version().size(), NativeEngine::kMaxVersionLength);
        QVERIFY(!engine->version().endsWith(QStringLiteral("...")));
    }

    void bareNameIsFoundBesideTheExecutable()
    {
        const QString file = place->install("counting", 0);
        // The variant at index 1 would fail init, so success shows candidate 0 is tried first.
        place->install("init_two", 1); // not reached: the bare name comes first
        auto engine = NativeEngine::instance();
        QVERIFY(!initializeEngine(engine));
        StandInRecords records(file);
        QVERIFY2(records.loaded(), "the engine did not load the library beside the executable");
        QCOMPARE(records.count("init"), 1);
    }
};

// This supplies main, building a QCoreApplication with no GUI and running every private slot of
// TestNativeEngine.
QTEST_GUILESS_MAIN(TestNativeEngine)
#include "native_engine_test.moc"
