#include "core/state/consumer_scope.h"
#include "core/state/providers.h"
#include "tests/support/test_env.h"

#include <QTest>
#include <QTimer>
#include <qcorotimer.h>

using namespace korvane;
using namespace korvane::state;

namespace {

int counterBuilds = 0;
inline const StateProvider<int> counterProvider{"counter", [](Ref&) {
                                                    ++counterBuilds;
                                                    return 1;
                                                }};

int doubledBuilds = 0;
inline const Provider<int> doubledProvider{"doubled", [](Ref& ref) {
                                               ++doubledBuilds;
                                               return ref.watch(counterProvider) * 2;
                                           }};

// A future whose result is set by the test through a shared gate.
struct Gate {
    int calls = 0;
    int value = 0;
    bool fail = false;
};
Gate gate;
inline const FutureProvider<int> slowProvider{"slow", [](Ref) -> QCoro::Task<int> {
                                                  ++gate.calls;
                                                  const int v = gate.value;
                                                  const bool fail = gate.fail;
                                                  QTimer t;
                                                  t.setSingleShot(true);
                                                  t.start(20);
                                                  co_await t;
                                                  if (fail)
                                                      throw Exception("no luck");
                                                  co_return v;
                                              }};

int familyCalls = 0;
inline const FutureProviderFamily<QString, QString> greetingFamily{"greeting",
                                                                   [](Ref, QString key) -> QCoro::Task<QString> {
                                                                       ++familyCalls;
                                                                       co_return QStringLiteral("hi ") + key;
                                                                   }};

int autoDisposals = 0;
int autoBuilds = 0;
class CountNotifier : public StateNotifier<int> {
public:
    CountNotifier() : StateNotifier<int>(0) {}
    void increment() { setState(state() + 1); }
};
inline const StateNotifierProvider<CountNotifier> autoCountProvider{"autoCount",
                                                                    [](Ref& ref) {
                                                                        ++autoBuilds;
                                                                        ref.onDispose([] { ++autoDisposals; });
                                                                        return std::make_shared<CountNotifier>();
                                                                    },
                                                                    Dispose::AutoDispose};

inline const StateNotifierProvider<CountNotifier> keptCountProvider{
    "keptCount", [](Ref&) { return std::make_shared<CountNotifier>(); }};

inline const Provider<QString> greetingProvider{"greetingText", [](Ref&) { return QStringLiteral("real"); }};

struct Source : QObject {
    Q_OBJECT
public:
    int subscribers = 0;
signals:
    void value(int v);
};
Source* source = nullptr;
inline const StreamProvider<int> streamProvider{"stream",
                                                [](Ref& ref, StreamSink<int> sink) {
                                                    ++source->subscribers;
                                                    auto c = QObject::connect(source, &Source::value,
                                                                              [sink](int v) { sink.add(v); });
                                                    ref.onDispose([c] {
                                                        QObject::disconnect(c);
                                                        --source->subscribers;
                                                    });
                                                },
                                                Dispose::AutoDispose};

} // namespace

class TestState : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        counterBuilds = doubledBuilds = familyCalls = autoDisposals = autoBuilds = 0;
        gate = Gate{};
    }

    void lazyCreationAndRead()
    {
        ProviderContainer c;
        QCOMPARE(counterBuilds, 0);
        QVERIFY(!c.exists(counterProvider));
        QCOMPARE(c.read(counterProvider), 1);
        QCOMPARE(c.read(counterProvider), 1);
        QCOMPARE(counterBuilds, 1);
    }

    void dependentRecomputesOnChange()
    {
        ProviderContainer c;
        QCOMPARE(c.read(doubledProvider), 2);
        c.readNotifier(counterProvider)->setState(5);
        QCOMPARE(c.read(doubledProvider), 10);
        QCOMPARE(doubledBuilds, 2);
        // Nothing changed: no recomputation.
        QCOMPARE(c.read(doubledProvider), 10);
        QCOMPARE(doubledBuilds, 2);
    }

    void listenersAreToldOnTheEventLoop()
    {
        ProviderContainer c;
        QList<QPair<int, int>> seen;
        auto sub = c.listen(doubledProvider, [&](int prev, int next) { seen.append({prev, next}); });
        c.readNotifier(counterProvider)->setState(3);
        QVERIFY(seen.isEmpty()); // not synchronously
        test::drainEvents();
        QCOMPARE(seen, (QList<QPair<int, int>>{{2, 6}}));
        sub.close();
        c.readNotifier(counterProvider)->setState(4);
        test::drainEvents();
        QCOMPARE(seen.size(), 1);
    }

    void futureLoadsThenKeepsPreviousOnInvalidate()
    {
        ProviderContainer c;
        gate.value = 7;
        auto v = c.read(slowProvider);
        QVERIFY(v.isLoading());
        QVERIFY(test::waitUntil([&] { return c.read(slowProvider).hasValue(); }));
        QCOMPARE(c.read(slowProvider).value(), 7);

        gate.value = 8;
        c.invalidate(slowProvider);
        auto refreshing = c.read(slowProvider);
        QVERIFY(!refreshing.isLoading());
        QVERIFY(refreshing.isRefreshing());
        QCOMPARE(refreshing.value(), 7); // previous result stays visible
        QVERIFY(test::waitUntil([&] { return c.read(slowProvider).value() == 8; }));
        QVERIFY(!c.read(slowProvider).isRefreshing());
        QCOMPARE(gate.calls, 2);
    }

    void futureErrorThenRetryKeepsErrorUntilData()
    {
        ProviderContainer c;
        gate.fail = true;
        c.read(slowProvider);
        QVERIFY(test::waitUntil([&] { return c.read(slowProvider).hasError(); }));
        QCOMPARE(c.read(slowProvider).errorText(), QString("Exception: no luck"));
        gate.fail = false;
        gate.value = 1;
        c.invalidate(slowProvider);
        QVERIFY(c.read(slowProvider).hasError()); // still the failure while reloading
        QVERIFY(test::waitUntil([&] { return c.read(slowProvider).hasValue(); }));
        QCOMPARE(c.read(slowProvider).value(), 1);
    }

    void staleFutureResultIsDropped()
    {
        ProviderContainer c;
        gate.value = 1;
        c.read(slowProvider);
        gate.value = 2;
        c.invalidate(slowProvider); // the first run is still in flight
        c.read(slowProvider);
        QVERIFY(test::waitUntil([&] { return c.read(slowProvider).hasValue(); }));
        QCOMPARE(c.read(slowProvider).value(), 2);
        QTest::qWait(50);
        QCOMPARE(c.read(slowProvider).value(), 2);
    }

    void familyKeysByValue()
    {
        ProviderContainer c;
        const QString a1 = QStringLiteral("ann");
        const QString a2 = QString("an") + "n";
        QCOMPARE(&greetingFamily(a1), &greetingFamily(a2));
        QVERIFY(&greetingFamily(a1) != &greetingFamily("bob"));
        c.read(greetingFamily(a1));
        c.read(greetingFamily(a2));
        QVERIFY(test::waitUntil([&] { return c.read(greetingFamily("ann")).hasValue(); }));
        QCOMPARE(c.read(greetingFamily("ann")).value(), QString("hi ann"));
        QCOMPARE(familyCalls, 1);
        // A new key starts in loading.
        QVERIFY(c.read(greetingFamily("zed")).hasValue() || c.read(greetingFamily("zed")).isLoading());
    }

    void autoDisposeWhenUnwatched()
    {
        ProviderContainer c;
        {
            auto sub = c.subscribe(autoCountProvider, [] {});
            c.readNotifier(autoCountProvider)->increment();
            QCOMPARE(c.read(autoCountProvider), 1);
            test::drainEvents();
            QVERIFY(c.exists(autoCountProvider)); // watched: kept
        }
        test::drainEvents();
        QVERIFY(!c.exists(autoCountProvider));
        QCOMPARE(autoDisposals, 1);
        // Recreated fresh on the next watch.
        auto sub = c.subscribe(autoCountProvider, [] {});
        QCOMPARE(c.read(autoCountProvider), 0);
        QCOMPARE(autoBuilds, 2);
    }

    void noNotificationAfterDispose()
    {
        std::shared_ptr<CountNotifier> notifier;
        int told = 0;
        {
            ProviderContainer c;
            auto sub = c.subscribe(autoCountProvider, [&] { ++told; });
            notifier = c.readNotifier(autoCountProvider);
        }
        QVERIFY(!notifier->mounted());
        notifier->increment(); // does nothing, crashes nothing
        test::drainEvents();
        QCOMPARE(notifier->state(), 0);
        QCOMPARE(told, 0);
    }

    void keptProvidersSurviveWithoutWatchers()
    {
        ProviderContainer c;
        {
            auto sub = c.subscribe(keptCountProvider, [] {});
            c.readNotifier(keptCountProvider)->increment();
        }
        test::drainEvents();
        QVERIFY(c.exists(keptCountProvider));
        QCOMPARE(c.read(keptCountProvider), 1);
    }

    void overrideInRootScope()
    {
        ProviderContainer plain;
        QCOMPARE(plain.read(greetingProvider), QString("real"));
        ProviderContainer c({greetingProvider.overrideWithValue("fake"), counterProvider.overrideWithValue(21)});
        QCOMPARE(c.read(greetingProvider), QString("fake"));
        QCOMPARE(c.read(doubledProvider), 42); // dependents see the override
        ProviderContainer other;
        QCOMPARE(other.read(counterProvider), 1); // containers are independent
    }

    void streamDeliversAndUnsubscribes()
    {
        Source s;
        source = &s;
        ProviderContainer c;
        {
            QList<int> seen;
            auto sub = c.listen(streamProvider, [&](const AsyncValue<int>&, const AsyncValue<int>& next) {
                if (next.hasValue())
                    seen << next.value();
            });
            QVERIFY(c.read(streamProvider).isLoading());
            QCOMPARE(s.subscribers, 1);
            emit s.value(4);
            emit s.value(5);
            test::drainEvents();
            QCOMPARE(c.read(streamProvider).value(), 5);
            QVERIFY(!seen.isEmpty());
            QCOMPARE(seen.last(), 5);
        }
        test::drainEvents();
        QCOMPARE(s.subscribers, 0);
        source = nullptr;
    }

    void consumerScopeCoalescesAndReleases()
    {
        ProviderContainer c;
        QObject context;
        int builds = 0;
        bool watchAuto = true;
        ConsumerScope scope(c, &context, [&] {
            ++builds;
            scope.watch(counterProvider);
            if (watchAuto)
                scope.watch(autoCountProvider);
        });
        scope.rebuild();
        QCOMPARE(builds, 1);
        c.readNotifier(counterProvider)->setState(2);
        c.readNotifier(counterProvider)->setState(3);
        c.readNotifier(autoCountProvider)->increment();
        test::drainEvents();
        QCOMPARE(builds, 2); // three changes in one turn, one rebuild
        // The next build no longer watches the auto-dispose provider: it is released.
        watchAuto = false;
        scope.rebuild();
        test::drainEvents();
        QVERIFY(!c.exists(autoCountProvider));
        QCOMPARE(autoDisposals, 1);
    }

    void consumerRebuildsWhenFutureArrives()
    {
        ProviderContainer c;
        QObject context;
        QList<QString> shown;
        gate.value = 3;
        ConsumerScope scope(c, &context, [&] {
            auto v = scope.watch(slowProvider);
            shown << (v.hasValue() ? QString::number(v.value()) : QStringLiteral("loading"));
        });
        scope.rebuild();
        QVERIFY(test::waitUntil([&] { return shown.last() == "3"; }));
        QCOMPARE(shown.first(), QString("loading"));
    }
};

QTEST_GUILESS_MAIN(TestState)
#include "state_test.moc"
