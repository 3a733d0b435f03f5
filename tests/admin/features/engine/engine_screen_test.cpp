#include "admin/ui/theme/snack_bar.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/features/engine/engine_screen.h"
#include "admin/features/engine/engine_screen_parts.h"
#include "tests/fixtures/engine_stand_in/stand_in_library.h"
#include "core/providers/app_providers.h"
#include "tests/support/keyboard_walk.h"
#include "tests/support/screenshot.h"
#include "tests/support/test_env.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>
#include <QTest>
#include <memory>

using namespace korvane;
using namespace korvane::engine_screen;
using korvane::test::StandInPlace;

namespace {
const QColor green(Win98AdminTheme::success);
const QColor red(Win98AdminTheme::errorRed);
const QColor orange(Win98AdminTheme::warning);
} // namespace

class TestEngineScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<StandInPlace> place;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<EngineScreen> screen;

    void open()
    {
        screen = std::make_unique<EngineScreen>(*container);
        screen->resize(900, 900);
        screen->show();
        test::drainEvents();
    }
    Win98Button* button(const char* name) const
    {
        auto* b = screen->findChild<Win98Button*>(QString::fromLatin1(name));
        if (!b)
            qFatal("no button %s", name);
        return b;
    }
    InfoRow* row(const QString& label) const
    {
        auto* r = screen->findChild<InfoRow*>(QStringLiteral("infoRow:") + label);
        if (!r)
            qFatal("no row %s", qPrintable(label));
        return r;
    }
    StatusIndicator* pill() const { return screen->findChild<StatusIndicator*>(QStringLiteral("statusIndicator")); }
    QString keyResult() const { return screen->findChild<CryptoTestPanel*>()->result(); }
    void click(const char* name)
    {
        QTest::mouseClick(button(name), Qt::LeftButton);
        test::drainEvents();
    }
    // The message shown in the snack bar and its colour.
    std::pair<QString, QColor> snack() const
    {
        SnackBar* bar = SnackBar::current(screen.get());
        return bar ? std::pair{bar->text(), bar->background()} : std::pair{QString(), QColor()};
    }
    void expectRunning(bool running)
    {
        QCOMPARE(pill()->text(), running ? QStringLiteral("RUNNING") : QStringLiteral("NOT LOADED"));
        QCOMPARE(pill()->background(), running ? green : red);
        QCOMPARE(row("Status")->value(), running ? QStringLiteral("Initialized") : QStringLiteral("Not Loaded"));
        QCOMPARE(row("Status")->valueColour(), running ? green : red);
        QCOMPARE(button("initializeButton")->isEnabled(), !running);
        QCOMPARE(button("cleanupButton")->isEnabled(), running);
        QCOMPARE(button("disposeButton")->isEnabled(), running);
        QCOMPARE(button("generateKeyButton")->isEnabled(), running);
        const auto functions = screen->findChildren<FfiFunctionRow*>();
        QCOMPARE(functions.size(), 9);
        for (FfiFunctionRow* f : functions)
            QCOMPARE(f->dotColour(), running ? green : red);
    }

private slots:
    void init()
    {
        place = std::make_unique<StandInPlace>();
        container = std::make_unique<ProviderContainer>();
    }
    void cleanup()
    {
        screen.reset();
        container.reset();
        NativeEngine::instance()->dispose();
        place.reset();
    }

    void formatBytes_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("below a KB") << qint64(1023) << "1023 B";
        QTest::newRow("one KB") << qint64(1024) << "1.0 KB";
        QTest::newRow("one and a half KB") << qint64(1536) << "1.5 KB";
        QTest::newRow("just below a MB") << qint64(1048575) << "1024.0 KB";
        QTest::newRow("one MB") << qint64(1048576) << "1.0 MB";
        QTest::newRow("rounded") << qint64(1048576 + 104858) << "1.1 MB";
        QTest::newRow("no GB step") << qint64(2147483648LL) << "2048.0 MB";
    }
    void formatBytes()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(EngineScreen::_formatBytes(bytes), text);
    }

    void missingLibraryShowsNotLoaded()
    {
        open();
        expectRunning(false);
        QCOMPARE(row("Version")->value(), QStringLiteral("N/A"));
        QCOMPARE(row("ZRC Storage")->value(), QStringLiteral("0 B"));
        // The file this platform loads, the same one the load failure names.
#if defined(Q_OS_WIN)
        const QString library = QStringLiteral("korvane_engine.dll");
#else
        const QString library = QStringLiteral("libkorvane_engine.so");
#endif
        QCOMPARE(row("Library")->value(), library);
#if defined(Q_OS_LINUX) && defined(Q_PROCESSOR_X86_64)
        QCOMPARE(row("Platform")->value(), QStringLiteral("Linux x64"));
#endif
        test::saveScreenshot(screen.get(), QStringLiteral("engine_screen_not_loaded"));

        click("initializeButton");
        const auto [text, colour] = snack();
        QVERIFY2(text.startsWith(QStringLiteral("Failed: EngineException: Could not load ") + library + ". Tried: "),
                 qPrintable(text));
        QVERIFY(text.endsWith(QStringLiteral(" (LIB_NOT_FOUND)")));
        QCOMPARE(colour, red);
        expectRunning(false);
    }

    void initializeShowsRunningEngine()
    {
        place->writeStorageFile("records/a.zrc", 2048);
        place->install("normal");
        open();
        expectRunning(false);
        click("initializeButton");
        QCOMPARE(snack(), std::pair(QStringLiteral("Engine initialized"), green));
        expectRunning(true);
        QCOMPARE(row("Version")->value(), QStringLiteral("0.1.0-stand-in"));
        QCOMPARE(row("ZRC Storage")->value(), QStringLiteral("2.0 KB"));
    }

    // Initialize, Dispose and Generate Key pressed by keyboard disable themselves: the focus
    // stays in the page, in the pressed button's group (Tab goes on from there), and never wraps
    // round to what stands before the page (a navigation row in the main window).
    void aButtonThatDisablesItselfKeepsTheFocusNearby()
    {
        place->install("normal");
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* navigation = new QPushButton(QStringLiteral("Navigation row"), &window);
        column->addWidget(navigation);
        screen = std::make_unique<EngineScreen>(*container);
        column->addWidget(screen.get());
        // The page leaves the window before the window goes: cleanup() deletes it.
        const auto unparent = qScopeGuard([&] {
            if (screen)
                screen->setParent(nullptr);
        });
        window.resize(900, 900);
        QVERIFY(test::showActive(&window));
        test::drainEvents();
        auto near = [&](Win98Button* pressed) {
            QWidget* focused = QApplication::focusWidget();
            return focused && focused != navigation && screen->isAncestorOf(focused) &&
                   (focused == pressed || focused->isAncestorOf(pressed));
        };

        Win98Button* initialize = button("initializeButton");
        initialize->setFocus(Qt::TabFocusReason);
        QTest::keyClick(initialize, Qt::Key_Space);
        test::drainEvents();
        expectRunning(true);
        QVERIFY2(near(initialize), qPrintable(test::describeWidget(QApplication::focusWidget())));
        QCOMPARE(test::tabFrom(), button("cleanupButton"));

        Win98Button* key = button("generateKeyButton");
        key->setFocus(Qt::TabFocusReason);
        QTest::keyClick(key, Qt::Key_Return);
        QVERIFY(!keyResult().isEmpty());
        QCOMPARE(QApplication::focusWidget(), key); // disabled while it ran, and given back

        Win98Button* dispose = button("disposeButton");
        dispose->setFocus(Qt::TabFocusReason);
        QTest::keyClick(dispose, Qt::Key_Return);
        test::drainEvents();
        expectRunning(false);
        QVERIFY2(near(dispose), qPrintable(test::describeWidget(QApplication::focusWidget())));
    }

    // A library whose version text is huge: the row shows it cut to the bound and the page keeps
    // its width.
    void hugeVersionIsCutBeforeTheLabel()
    {
        const auto restore = qScopeGuard([] { qunsetenv("KORVANE_STAND_IN_VERSION_BYTES"); });
        qputenv("KORVANE_STAND_IN_VERSION_BYTES", QByteArray::number(1024 * 1024));
        place->install("normal");
        open();
        click("initializeButton");
        expectRunning(true);
        const QString version = row("Version")->value();
        QCOMPARE(version.size(), NativeEngine::kMaxVersionLength + 3);
        QVERIFY(version.startsWith(QStringLiteral("0.1.0-stand-inxxx")) && version.endsWith(QStringLiteral("...")));
        QVERIFY(row("Version")->width() <= screen->width());
    }

    void failingStorageReadsZero()
    {
        place->writeStorageFile("records/a.zrc", 2048);
        place->install("storage_fails");
        open();
        click("initializeButton");
        expectRunning(true);
        QCOMPARE(row("ZRC Storage")->value(), QStringLiteral("0 B"));
    }

    void cleanupReportsBytesFreed_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<qint64>("tempBytes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("1536 bytes") << "normal" << qint64(1536) << "Cleaned 1.5 KB" << green;
        QTest::newRow("nothing") << "normal" << qint64(0) << "Cleaned 0 B" << green;
        QTest::newRow("native failure") << "storage_fails" << qint64(1536)
                                        << "Failed: EngineException: cleanupTemp failed" << red;
    }
    void cleanupReportsBytesFreed()
    {
        QFETCH(QString, variant);
        QFETCH(qint64, tempBytes);
        QFETCH(QString, message);
        QFETCH(QColor, colour);
        if (tempBytes > 0) {
            place->writeStorageFile("tmp/a.part", 1000);
            place->writeStorageFile("tmp/b.part", tempBytes - 1000);
        }
        place->install(variant);
        open();
        click("initializeButton");
        click("cleanupButton");
        QCOMPARE(snack(), std::pair(message, colour));
    }

    void generatedKeyIsHex_data()
    {
        QTest::addColumn<QString>("variant");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<int>("length");
        QTest::newRow("first byte 10") << "fixed_key"
                                       << "0a0b0c0d" << 64;
        QTest::newRow("random") << "normal"
                                << "" << 64;
        QTest::newRow("native failure") << "key_fails"
                                        << "Error: EngineException: generateKey failed" << 42;
    }
    void generatedKeyIsHex()
    {
        QFETCH(QString, variant);
        QFETCH(QString, prefix);
        QFETCH(int, length);
        place->install(variant);
        open();
        QVERIFY(keyResult().isEmpty());
        QVERIFY(!screen->findChild<QWidget*>(QStringLiteral("keyResultBox"))->isVisible());
        click("initializeButton");
        click("generateKeyButton");
        const QString key = keyResult();
        QVERIFY2(key.startsWith(prefix), qPrintable(key));
        QCOMPARE(key.size(), length);
        if (!key.startsWith(QStringLiteral("Error")))
            QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(key).hasMatch());
        QVERIFY(screen->findChild<QWidget*>(QStringLiteral("keyResultBox"))->isVisible());
        QCOMPARE(button("generateKeyButton")->label(), QStringLiteral("Generate Key"));
        QVERIFY(button("generateKeyButton")->isEnabled());
    }

    void disposeThenInitializeAgain()
    {
        place->install("fixed_key");
        open();
        click("initializeButton");
        click("generateKeyButton");
        const auto first = container->read(engineProvider);
        QVERIFY(first->isInitialized());
        test::saveScreenshot(screen.get(), QStringLiteral("engine_screen_running"));

        click("disposeButton");
        QCOMPARE(snack(), std::pair(QStringLiteral("Engine disposed"), orange));
        expectRunning(false);
        QCOMPARE(row("Version")->value(), QStringLiteral("N/A"));
        // The last key stays shown after the engine is gone.
        QVERIFY(keyResult().startsWith(QStringLiteral("0a")));

        click("initializeButton");
        expectRunning(true);
        const auto second = container->read(engineProvider);
        QVERIFY(second != first);
        QVERIFY(second->isInitialized());
        QVERIFY(!first->isInitialized());
    }
};

QTEST_MAIN(TestEngineScreen)
#include "engine_screen_test.moc"
