// The shared providers of the pages on the local database, against a real database file and
// the real engine stand-in library.

#include "local_data_fixture.h"
#include "tests/fixtures/engine_stand_in/stand_in_library.h"

#include <QTest>

using namespace korvane;
using korvane::test::LocalDataFixture;
using korvane::test::StandInPlace;

namespace {
// created_at of the seeded profiles: the later one is the newest.
constexpr std::int64_t older = 1'700'000'000;
constexpr std::int64_t newer = 1'700'000'500;

void addSessions(test::RawDb& raw, const QString& user, int count)
{
    raw.exec("BEGIN");
    for (int i = 0; i < count; ++i)
        raw.exec(QStringLiteral("INSERT INTO workout_sessions (id, user_id, name, start_time) VALUES "
                                "('%1_s%2', '%1', 'Session', %3)")
                     .arg(user)
                     .arg(i)
                     .arg(older + i));
    raw.exec("COMMIT");
}

void addPhotos(test::RawDb& raw, const QString& user, int count)
{
    for (int i = 0; i < count; ++i)
        raw.exec(QStringLiteral("INSERT INTO progress_photos (id, user_id, date, zrc_file_path) VALUES "
                                "('%1_p%2', '%1', %3, 'photo.zrc')")
                     .arg(user)
                     .arg(i)
                     .arg(older + i));
}

bool queried(const QStringList& statements, const QString& table)
{
    for (const QString& s : statements)
        if (s.startsWith(QStringLiteral("SELECT")) && s.contains(QLatin1Char('"') + table + QLatin1Char('"')))
            return true;
    return false;
}
} // namespace

class TestAdminDataProviders : public QObject {
    Q_OBJECT

    std::unique_ptr<StandInPlace> place;

private slots:
    void init()
    {
        place = std::make_unique<StandInPlace>();
        QFile::remove(StandInPlace::besideExecutable());
    }
    void cleanup()
    {
        NativeEngine::instance()->dispose();
        place.reset();
    }

    void storageFormatted_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("512") << qint64(512) << "512 B";
        QTest::newRow("below a KB") << qint64(1023) << "1023 B";
        QTest::newRow("one KB") << qint64(1024) << "1.0 KB";
        QTest::newRow("1.5 KB") << qint64(1536) << "1.5 KB";
        QTest::newRow("rounds up to 1024.0 KB") << qint64(1048575) << "1024.0 KB";
        QTest::newRow("one MB") << qint64(1048576) << "1.0 MB";
        QTest::newRow("below a GB") << qint64(1073741823) << "1024.0 MB";
        QTest::newRow("one GB") << qint64(1073741824) << "1.00 GB";
        QTest::newRow("1.5 GB") << qint64(3) * 536870912 << "1.50 GB";
        QTest::newRow("no step beyond GB") << qint64(5) * 1099511627776 << "5120.00 GB";
    }
    void storageFormatted()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        SystemStats stats;
        stats.storageUsedBytes = bytes;
        QCOMPARE(stats.storageFormatted(), text);
    }

    void emptyDatabaseCountsNothingAndSkipsThePerUserQueries()
    {
        LocalDataFixture f;
        const SystemStats stats = f.data(systemStatsProvider);
        QCOMPARE(stats, (SystemStats{0, 0, 0, 0, 0, QStringLiteral("Not loaded"), false}));
        QVERIFY(queried(f.statements(), "user_profiles"));
        QVERIFY(queried(f.statements(), "exercises"));
        QVERIFY(!queried(f.statements(), "progress_photos"));
        QVERIFY(!queried(f.statements(), "workout_sessions"));
    }

    // The statistics count rows with COUNT(*) instead of reading the lists, and the lists of the
    // browser read no more rows into memory than they show.
    void statisticsCountRatherThanRead()
    {
        LocalDataFixture f;
        f.addUser("old", older);
        f.addUser("new", newer);
        {
            test::RawDb raw = f.raw();
            raw.exec("INSERT INTO exercises (id, name, muscle_group) VALUES ('e1', 'Squat', 'legs'), "
                     "('e2', 'Bench Press', 'chest')");
        }
        f.statements().clear();
        const SystemStats stats = f.data(systemStatsProvider);
        QCOMPARE(stats.totalUsers, 2);
        QCOMPARE(stats.totalExercises, 2);
        QVERIFY(f.statements().contains(R"(SELECT COUNT(*) FROM "user_profiles";)"));
        QVERIFY(f.statements().contains(R"(SELECT COUNT(*) FROM "exercises";)"));
        QVERIFY(!f.statements().contains(R"(SELECT * FROM "user_profiles" ORDER BY "created_at" DESC;)"));
        QVERIFY(!f.statements().contains(R"(SELECT * FROM "exercises" ORDER BY "name" ASC;)"));
    }

    void photosAndWorkoutsBelongToTheNewestProfile()
    {
        LocalDataFixture f;
        f.addUser("old", older);
        f.addUser("new", newer);
        {
            test::RawDb raw = f.raw();
            addPhotos(raw, "old", 3);
            addSessions(raw, "old", 5);
            addPhotos(raw, "new", 1);
            addSessions(raw, "new", 2);
            raw.exec("INSERT INTO exercises (id, name, muscle_group) VALUES ('e1', 'Squat', 'legs')");
        }
        const SystemStats stats = f.data(systemStatsProvider);
        QCOMPARE(stats.totalUsers, 2);
        QCOMPARE(stats.totalPhotos, 1);
        QCOMPARE(stats.totalWorkouts, 2);
        QCOMPARE(stats.totalExercises, 1);
        QVERIFY(queried(f.statements(), "progress_photos"));
        QVERIFY(queried(f.statements(), "workout_sessions"));
    }

    void workoutsStopAtTheSessionsLimit()
    {
        LocalDataFixture f;
        f.addUser("u", newer);
        {
            test::RawDb raw = f.raw();
            addSessions(raw, "u", 1500);
        }
        QCOMPARE(f.data(systemStatsProvider).totalWorkouts, 1000);
    }

    void engineStateAndStorage_data()
    {
        QTest::addColumn<QString>("variant"); // empty: no library anywhere
        QTest::addColumn<qint64>("storage");
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("not loaded") << QString() << qint64(0) << "Not loaded" << false;
        QTest::newRow("running") << "normal" << qint64(1536) << "0.1.0-stand-in" << true;
        QTest::newRow("storage call fails") << "storage_fails" << qint64(0) << "0.1.0-stand-in" << true;
    }
    void engineStateAndStorage()
    {
        QFETCH(QString, variant);
        QFETCH(qint64, storage);
        QFETCH(QString, version);
        QFETCH(bool, loaded);
        place->writeStorageFile("a.bin", 1024);
        place->writeStorageFile("tmp/b.bin", 512);
        if (!variant.isEmpty()) {
            place->install(variant);
            QVERIFY(!test::initializeEngine(NativeEngine::instance()));
        }
        LocalDataFixture f;
        const SystemStats stats = f.data(systemStatsProvider);
        QCOMPARE(stats.storageUsedBytes, storage);
        QCOMPARE(stats.engineVersion, version);
        QCOMPARE(stats.engineLoaded, loaded);
    }

    void engineChangesRecomputeTheStatistics()
    {
        place->install("normal");
        LocalDataFixture f;
        // A watcher keeps the statistics live, as the dashboard does.
        auto sub = f.container->subscribe(systemStatsProvider, [] {});
        QCOMPARE(f.data(systemStatsProvider).engineLoaded, false);

        QVERIFY(!test::initializeEngine(f.container->read(engineProvider)));
        f.container->invalidate(engineProvider);
        QCOMPARE(f.data(systemStatsProvider).engineVersion, QString("0.1.0-stand-in"));

        f.container->read(engineProvider)->dispose();
        f.container->invalidate(engineProvider);
        const SystemStats stats = f.data(systemStatsProvider);
        QCOMPARE(stats.engineLoaded, false);
        QCOMPARE(stats.engineVersion, QString("Not loaded"));
    }

    void listsComeInTheirQueryOrder()
    {
        LocalDataFixture f;
        QVERIFY(f.data(allWeightEntriesProvider).empty()); // no profiles: empty, not an error

        f.addUser("old", older);
        f.addUser("new", newer);
        {
            test::RawDb raw = f.raw();
            raw.exec("INSERT INTO exercises (id, name, muscle_group) VALUES ('b', 'Squat', 'legs'), "
                     "('a', 'Bench Press', 'chest')");
            raw.exec("INSERT INTO weight_entries (id, user_id, weight_kg, date) VALUES "
                     "('w_old', 'old', 90, 1700000000), ('w1', 'new', 80, 1700000100), ('w2', 'new', 79, 1700000200)");
        }
        f.container->invalidate(allWeightEntriesProvider);

        QStringList ids;
        for (const UserProfile& u : f.data(allUsersProvider))
            ids << u.id;
        QCOMPARE(ids, (QStringList{"new", "old"}));
        ids.clear();
        for (const Exercise& e : f.data(allExercisesProvider))
            ids << e.name;
        QCOMPARE(ids, (QStringList{"Bench Press", "Squat"}));
        ids.clear();
        for (const WeightEntry& w : f.data(allWeightEntriesProvider))
            ids << w.id;
        QCOMPARE(ids, (QStringList{"w2", "w1"}));
    }

    void databaseFailuresBecomeErrors()
    {
        LocalDataFixture f;
        f.open();
        f.db().close();
        for (const state::ProviderBase* p : std::initializer_list<const state::ProviderBase*>{
                 &systemStatsProvider, &allUsersProvider, &allExercisesProvider, &allWeightEntriesProvider})
            f.container->invalidate(*p);
        QVERIFY(f.settled(systemStatsProvider).hasError());
        QVERIFY(f.settled(allUsersProvider).hasError());
        QVERIFY(f.settled(allExercisesProvider).hasError());
        QVERIFY(f.settled(allWeightEntriesProvider).hasError());
        QVERIFY(!f.settled(systemStatsProvider).errorText().isEmpty());
    }

    void devLogKeepsTheNewestHundred()
    {
        state::ProviderContainer c;
        int notified = 0;
        auto sub = c.subscribe(devLogsProvider, [&] { ++notified; });
        QVERIFY(c.read(devLogsProvider).isEmpty());

        Clock::setSource([] { return DateTime::local(2026, 3, 1, 9, 30, 15); });
        addDevLog(c, "info", "first");
        Clock::setSource({});
        QCOMPARE(c.read(devLogsProvider).size(), 1);
        QCOMPARE(c.read(devLogsProvider).first(),
                 (DevLog{DateTime::local(2026, 3, 1, 9, 30, 15), QStringLiteral("info"), QStringLiteral("first")}));

        for (int i = 2; i <= 100; ++i)
            addDevLog(c, i % 2 ? "warning" : "error", QStringLiteral("entry %1").arg(i));
        QCOMPARE(c.read(devLogsProvider).size(), 100);
        QCOMPARE(c.read(devLogsProvider).last().message, QString("first"));

        addDevLog(c, "info", "entry 101");
        const QList<DevLog> log = c.read(devLogsProvider);
        QCOMPARE(log.size(), 100);
        QCOMPARE(log.first().message, QString("entry 101"));
        QCOMPARE(log.at(1).message, QString("entry 100"));
        QCOMPARE(log.last().message, QString("entry 2")); // "first" fell off
        test::drainEvents();
        QVERIFY(notified > 0);
    }
};

QTEST_GUILESS_MAIN(TestAdminDataProviders)
#include "admin_data_providers_test.moc"
