// Container lifetime: suspended bodies that outlive their container, onDispose callbacks that
// reach the container while it is torn down, and dependency cycles.
#include "core/foundation/errors.h"
#include "core/state/providers.h"
#include "tests/support/test_env.h"

#include <QRegularExpression>
#include <QTest>
#include <memory>
#include <qcorosignal.h>

using namespace korvane;
using namespace korvane::state;

namespace {

// Lets a test decide when a suspended body resumes.
class Release : public QObject {
    Q_OBJECT
signals:
    void fire();
};
Release* release = nullptr;

int plainBuilds = 0;
inline const Provider<int> plainProvider{"plain", [](Ref&) {
                                             ++plainBuilds;
                                             return 5;
                                         }};
inline const StateProvider<int> plainStateProvider{"plainState", [](Ref&) { return 0; }};

// What a body does with its Ref once it resumes, and what it saw.
std::function<void(Ref&)> afterResume;
bool resumed = false;
QString resumedError;

inline const FutureProvider<int> suspendedProvider{"suspended", [](Ref ref) -> QCoro::Task<int> {
                                                       co_await qCoro(release, &Release::fire);
                                                       resumed = true;
                                                       try {
                                                           afterResume(ref);
                                                       } catch (const std::exception& e) {
                                                           resumedError = errorText(e);
                                                           throw;
                                                       }
                                                       co_return 1;
                                                   }};

// Keeps its Ref across an await, as the sign-in forms do.
class FormNotifier : public StateNotifier<QString>, public std::enable_shared_from_this<FormNotifier> {
public:
    explicit FormNotifier(Ref ref) : StateNotifier<QString>(QString()), m_ref(std::move(ref)) {}
    QCoro::Task<> submit()
    {
        auto self = shared_from_this();
        co_await qCoro(release, &Release::fire);
        QString outcome;
        try {
            outcome = QString::number(m_ref.read(plainProvider));
        } catch (const std::exception& e) {
            outcome = errorText(e);
        }
        lastOutcome = outcome;
        setState(outcome);
    }
    static inline QString lastOutcome;

private:
    Ref m_ref;
};
inline const StateNotifierProvider<FormNotifier> formProvider{
    "form", [](Ref& ref) { return std::make_shared<FormNotifier>(ref); }};

// onDispose callbacks that reach the container.
std::function<void(Ref&)> disposeAction;
QStringList disposeLog;
inline const Provider<int> freshProvider{"fresh", [](Ref&) {
                                             disposeLog << "fresh built";
                                             return 1;
                                         }};
inline const Provider<int> disposingProvider{"disposing", [](Ref& ref) {
                                                 ref.onDispose([ref]() mutable {
                                                     try {
                                                         disposeAction(ref);
                                                         disposeLog << "allowed";
                                                     } catch (const std::exception& e) {
                                                         disposeLog << errorText(e);
                                                     }
                                                 });
                                                 return 0;
                                             }};
inline const Provider<int> throwingDisposeProvider{"throwingDispose", [](Ref& ref) {
                                                       ref.onDispose([ref]() mutable { ref.read(freshProvider); });
                                                       ref.onDispose([] { disposeLog << "second disposer ran"; });
                                                       return 0;
                                                   }};

// Cycles of every length, and one through a notifier provider.
extern const Provider<int> selfCycle;
extern const Provider<int> pairA, pairB;
extern const Provider<int> ringA, ringB, ringC;
class IntNotifier : public StateNotifier<int> {
public:
    explicit IntNotifier(int v) : StateNotifier<int>(v) {}
};
extern const StateNotifierProvider<IntNotifier> cycleNotifier;
inline const Provider<int> selfCycle{"selfCycle", [](Ref& ref) { return ref.watch(selfCycle) + 1; }};
inline const Provider<int> pairA{"pairA", [](Ref& ref) { return ref.watch(pairB) + 1; }};
inline const Provider<int> pairB{"pairB", [](Ref& ref) { return ref.watch(pairA) + 1; }};
inline const Provider<int> ringA{"ringA", [](Ref& ref) { return ref.watch(ringB) + 1; }};
inline const Provider<int> ringB{"ringB", [](Ref& ref) { return ref.watch(ringC) + 1; }};
inline const Provider<int> ringC{"ringC", [](Ref& ref) { return ref.watch(ringA) + 1; }};
inline const Provider<int> cycleValue{"cycleValue", [](Ref& ref) { return ref.watch(cycleNotifier) + 1; }};
inline const StateNotifierProvider<IntNotifier> cycleNotifier{
    "cycleNotifier", [](Ref& ref) { return std::make_shared<IntNotifier>(ref.watch(cycleValue)); }};

} // namespace

Q_DECLARE_METATYPE(std::function<void(korvane::state::Ref&)>)
Q_DECLARE_METATYPE(const korvane::state::ProviderBase*)

class TestProviderContainer : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        plainBuilds = 0;
        resumed = false;
        resumedError.clear();
        afterResume = nullptr;
        disposeAction = nullptr;
        disposeLog.clear();
        FormNotifier::lastOutcome.clear();
    }

    void suspendedFutureOutlivesContainer_data()
    {
        QTest::addColumn<std::function<void(Ref&)>>("action");
        QTest::newRow("read") << std::function<void(Ref&)>([](Ref& r) { (void)r.read(plainProvider); });
        QTest::newRow("watch") << std::function<void(Ref&)>([](Ref& r) { (void)r.watch(plainProvider); });
        QTest::newRow("readNotifier") << std::function<void(Ref&)>(
            [](Ref& r) { (void)r.readNotifier(plainStateProvider); });
        QTest::newRow("invalidate") << std::function<void(Ref&)>([](Ref& r) { r.invalidate(plainProvider); });
        QTest::newRow("listen") << std::function<void(Ref&)>([](Ref& r) { r.listen(plainProvider, [](int, int) {}); });
    }

    void suspendedFutureOutlivesContainer()
    {
        QFETCH(std::function<void(Ref&)>, action);
        Release gate;
        release = &gate;
        afterResume = action;
        {
            ProviderContainer c;
            (void)c.read(plainProvider);
            QVERIFY(c.read(suspendedProvider).isLoading());
        }
        emit gate.fire(); // the body resumes after its container is gone
        test::drainEvents();
        QVERIFY(resumed);
        QCOMPARE(resumedError, QString("Bad state: container disposed"));
        release = nullptr;
    }

    void notifierKeepsRefAcrossAwait_data()
    {
        QTest::addColumn<bool>("destroyFirst");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("container alive") << false << "5";
        QTest::newRow("container destroyed") << true << "Bad state: container disposed";
    }

    void notifierKeepsRefAcrossAwait()
    {
        QFETCH(bool, destroyFirst);
        QFETCH(QString, outcome);
        Release gate;
        release = &gate;
        auto c = std::make_unique<ProviderContainer>();
        auto notifier = c->readNotifier(formProvider);
        auto task = notifier->submit();
        if (destroyFirst)
            c.reset();
        emit gate.fire();
        test::drainEvents();
        QVERIFY(task.isReady());
        QCOMPARE(FormNotifier::lastOutcome, outcome);
        // A disposed notifier publishes nothing.
        QCOMPARE(notifier->state(), destroyFirst ? QString() : outcome);
        release = nullptr;
    }

    void onDisposeDuringTeardownIsRefused_data()
    {
        QTest::addColumn<std::function<void(Ref&)>>("action");
        QTest::newRow("reads a built provider")
            << std::function<void(Ref&)>([](Ref& r) { (void)r.read(plainProvider); });
        QTest::newRow("creates a provider") << std::function<void(Ref&)>([](Ref& r) { (void)r.read(freshProvider); });
        QTest::newRow("reads through the container")
            << std::function<void(Ref&)>([](Ref& r) { (void)r.container().read(freshProvider); });
        QTest::newRow("invalidates a provider")
            << std::function<void(Ref&)>([](Ref& r) { r.invalidate(plainProvider); });
    }

    void onDisposeDuringTeardownIsRefused()
    {
        QFETCH(std::function<void(Ref&)>, action);
        disposeAction = action;
        {
            ProviderContainer c;
            (void)c.read(plainProvider);
            (void)c.read(disposingProvider);
        }
        QCOMPARE(disposeLog, QStringList{"Bad state: container disposed"});
        QCOMPARE(plainBuilds, 1);
    }

    void throwingDisposerDoesNotStopTeardown()
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("throwingDispose.*container disposed"));
        {
            ProviderContainer c;
            (void)c.read(throwingDisposeProvider);
        }
        QCOMPARE(disposeLog, QStringList{"second disposer ran"});
    }

    void onDisposeOutsideTeardownStillReads()
    {
        disposeAction = [](Ref& r) { disposeLog << QString::number(r.read(plainProvider)); };
        ProviderContainer c;
        (void)c.read(disposingProvider);
        c.invalidate(disposingProvider);
        QCOMPARE(disposeLog, (QStringList{"5", "allowed"}));
    }

    void cycleNamesTheChain_data()
    {
        QTest::addColumn<const ProviderBase*>("start");
        QTest::addColumn<QString>("chain");
        QTest::newRow("self") << static_cast<const ProviderBase*>(&selfCycle) << "selfCycle -> selfCycle";
        QTest::newRow("pair") << static_cast<const ProviderBase*>(&pairA) << "pairA -> pairB -> pairA";
        QTest::newRow("ring from its middle")
            << static_cast<const ProviderBase*>(&ringB) << "ringB -> ringC -> ringA -> ringB";
        QTest::newRow("through a notifier")
            << static_cast<const ProviderBase*>(&cycleNotifier) << "cycleNotifier -> cycleValue -> cycleNotifier";
    }

    void cycleNamesTheChain()
    {
        QFETCH(const ProviderBase*, start);
        QFETCH(QString, chain);
        ProviderContainer c;
        for (int attempt = 0; attempt < 2; ++attempt) { // the second read fails the same way
            QString seen;
            try {
                if (start == &cycleNotifier)
                    (void)c.readNotifier(cycleNotifier);
                else
                    (void)c.read(*static_cast<const Provider<int>*>(start));
            } catch (const std::exception& e) {
                seen = errorText(e);
            }
            QCOMPARE(seen, "Bad state: dependency cycle: " + chain);
        }
        // The container stays usable.
        QCOMPARE(c.read(plainProvider), 5);
    }
};

QTEST_GUILESS_MAIN(TestProviderContainer)
#include "provider_container_test.moc"
