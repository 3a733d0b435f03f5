// The pages on the local database over real files, measured through the whole path (query,
// rows, page, painted): the users page, the database browser (its users table, then its
// exercises table) and a kept-session start (the main window with the dashboard and its
// statistics). For each: the time to the first paint of the rows, the time until every row is
// there, the peak resident memory and the longest stall of the event loop (how late a 5 ms timer
// fires). The baseline, in the same run and over the same file, is the raw sqlite3_step loop over
// the statement of the rows shown, reading every column; the kept-session start is also set
// against the same start over an empty file. Release build for figures:
//   database_pages_bench [--sizes=10000,100000,1000000]

#include "admin/features/admin_main_screen/admin_main_screen.h"
#include "admin/features/database/database_browser_screen.h"
#include "admin/features/record_table/record_table.h"
#include "admin/features/users/users_screen.h"
#include "admin/ui/providers/admin_data_providers.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "core/database/database.h"
#include "core/providers/app_providers.h"

#include "bench/support/bench_options.h"
#include "bench/support/event_loop_probe.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <map>
#include <sqlite3.h>
#include <string>

using namespace korvane;

namespace {

constexpr std::int64_t kNewest = 1'767'225'600; // 2026-01-01
constexpr int kNewestUsersWeights = 1200;

std::vector<int> g_sizes{10000, 100000, 1000000};
QTemporaryDir* g_dir = nullptr;

void check(int rc, sqlite3* db, const char* what)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "%s: %s\n", what, sqlite3_errmsg(db));
        std::exit(2);
    }
}

// Documents folder holding korvane/korvane.db with n users, n exercises and n weight entries
// (1,200 of them the newest user's); made once per size.
QString documentsFor(int n)
{
    const QString documents = g_dir->path() + QStringLiteral("/docs%1").arg(n);
    const QString path = documents + QStringLiteral("/korvane/korvane.db");
    if (QFile::exists(path))
        return documents;
    {
        AppDatabase schema(_openConnection([documents] { return documents; }));
        QCoro::waitFor(schema.getPhotoCount(QStringLiteral("nobody")));
    }
    sqlite3* db = nullptr;
    check(sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr), db, "open");
    check(sqlite3_exec(db, "PRAGMA journal_mode = OFF; PRAGMA synchronous = OFF; BEGIN", nullptr, nullptr, nullptr), db,
          "begin");
    sqlite3_stmt* user = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO user_profiles (id, email, full_name, age, height_cm, weight_kg, "
                             "account_type, created_at, updated_at, onboarding_complete) VALUES (?, ?, ?, ?, ?, ?, ?, "
                             "?, ?, ?)",
                             -1, &user, nullptr),
          db, "prepare users");
    for (int i = 0; i < n; ++i) {
        // Rows arrive out of creation order, as a file written over time and edited does.
        const std::int64_t k = (std::int64_t(i) * 7919) % n;
        const std::string id = std::to_string(1767225600000LL - k);
        const std::string email = "user" + std::to_string(k) + "@korvane.test";
        const std::string name = "Test User " + std::to_string(k);
        sqlite3_bind_text(user, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        if (k % 5)
            sqlite3_bind_text(user, 2, email.c_str(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(user, 2);
        sqlite3_bind_text(user, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(user, 4, 20 + k % 50);
        sqlite3_bind_double(user, 5, 160.0 + double(k % 40));
        sqlite3_bind_double(user, 6, 60.0 + double(k % 30) / 2);
        sqlite3_bind_text(user, 7, k % 7 ? "solo" : "trainer", -1, SQLITE_STATIC);
        sqlite3_bind_int64(user, 8, kNewest - k * 30);
        sqlite3_bind_int64(user, 9, kNewest - k * 30);
        sqlite3_bind_int64(user, 10, k % 2);
        check(sqlite3_step(user), db, "insert user");
        sqlite3_reset(user);
    }
    sqlite3_finalize(user);
    sqlite3_stmt* exercise = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO exercises (id, name, muscle_group, category, equipment, created_at) VALUES "
                             "(?, ?, ?, ?, ?, ?)",
                             -1, &exercise, nullptr),
          db, "prepare exercises");
    static const char* groups[] = {"chest", "back", "legs", "shoulders", "arms", "core"};
    for (int i = 0; i < n; ++i) {
        const std::int64_t k = (std::int64_t(i) * 104729) % n;
        const std::string id = "ex_" + std::to_string(i);
        const std::string name = "Exercise " + std::to_string(k);
        sqlite3_bind_text(exercise, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(exercise, 2, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(exercise, 3, groups[k % 6], -1, SQLITE_STATIC);
        sqlite3_bind_text(exercise, 4, k % 3 ? "strength" : "cardio", -1, SQLITE_STATIC);
        if (k % 4)
            sqlite3_bind_text(exercise, 5, "barbell", -1, SQLITE_STATIC);
        else
            sqlite3_bind_null(exercise, 5);
        sqlite3_bind_int64(exercise, 6, kNewest - k);
        check(sqlite3_step(exercise), db, "insert exercise");
        sqlite3_reset(exercise);
    }
    sqlite3_finalize(exercise);
    sqlite3_stmt* weight = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO weight_entries (id, user_id, weight_kg, date, notes) VALUES (?, ?, ?, ?, ?)",
                             -1, &weight, nullptr),
          db, "prepare weights");
    for (int i = 0; i < n; ++i) {
        // The newest user (k = 0) gets the first entries; the others one each, spread over users.
        const std::int64_t k = i < kNewestUsersWeights ? 0 : 1 + (std::int64_t(i) % (n - 1));
        const std::string id = "w_" + std::to_string(i);
        const std::string userId = std::to_string(1767225600000LL - k);
        sqlite3_bind_text(weight, 1, id.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(weight, 2, userId.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(weight, 3, 70.0 + double(i % 100) / 10);
        sqlite3_bind_int64(weight, 4, kNewest - std::int64_t(i) * 86400);
        sqlite3_bind_text(weight, 5, i % 3 ? "morning" : "", -1, SQLITE_STATIC);
        check(sqlite3_step(weight), db, "insert weight");
        sqlite3_reset(weight);
    }
    sqlite3_finalize(weight);
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db, "commit");
    sqlite3_close_v2(db);
    return documents;
}

QString emptyDocuments()
{
    const QString documents = g_dir->path() + QStringLiteral("/docs0");
    if (!QFile::exists(documents + QStringLiteral("/korvane/korvane.db"))) {
        AppDatabase schema(_openConnection([documents] { return documents; }));
        QCoro::waitFor(schema.getPhotoCount(QStringLiteral("nobody")));
    }
    return documents;
}

struct Figures {
    double firstPaintMs = 0;
    double loadedMs = 0;
    double peakRssMb = 0;
    double stallMs = 0;
};

// Runs the event loop from start() until loaded() holds, noting when firstPainted() first held
// and how late a 5 ms timer fired at worst.
Figures measure(const std::function<void()>& start, const std::function<bool()>& firstPainted,
                const std::function<bool()>& loaded)
{
    QCoreApplication::processEvents();
    bench::resetPeakRss();
    Figures f;
    QElapsedTimer clock;
    bench::StallProbe stalls;
    clock.start();
    stalls.start();
    start();
    bool painted = false;
    while (true) {
        if (!painted && firstPainted()) {
            painted = true;
            f.firstPaintMs = double(clock.nsecsElapsed()) / 1e6;
        }
        if (painted && loaded())
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        if (clock.elapsed() > 600000) {
            std::fprintf(stderr, "gave up after 10 minutes\n");
            break;
        }
    }
    f.loadedMs = double(clock.nsecsElapsed()) / 1e6;
    f.stallMs = stalls.stop();
    f.peakRssMb = bench::peakRssMb();
    return f;
}

// The raw loop: prepare, step every row, read every column; nothing kept.
Figures rawLoop(const QString& documents, const char* statement)
{
    const QString path = documents + QStringLiteral("/korvane/korvane.db");
    QCoreApplication::processEvents();
    bench::resetPeakRss();
    Figures f;
    QElapsedTimer clock;
    clock.start();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_stmt* s = nullptr;
    check(sqlite3_prepare_v2(db, statement, -1, &s, nullptr), db, "prepare raw");
    std::size_t bytes = 0;
    bool first = true;
    while (sqlite3_step(s) == SQLITE_ROW) {
        for (int i = 0, n = sqlite3_column_count(s); i < n; ++i) {
            switch (sqlite3_column_type(s, i)) {
            case SQLITE_INTEGER:
                bytes += std::size_t(sqlite3_column_int64(s, i) & 1);
                break;
            case SQLITE_FLOAT:
                bytes += sqlite3_column_double(s, i) > 0;
                break;
            case SQLITE_TEXT:
                bytes += std::size_t(sqlite3_column_bytes(s, i)) + (sqlite3_column_text(s, i)[0] & 1);
                break;
            default:
                break;
            }
        }
        if (first) {
            first = false;
            f.firstPaintMs = double(clock.nsecsElapsed()) / 1e6; // the first row
        }
    }
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
    f.loadedMs = f.stallMs = double(clock.nsecsElapsed()) / 1e6;
    f.peakRssMb = bench::peakRssMb();
    benchmark::DoNotOptimize(bytes);
    return f;
}

const char* kUsersStatement = R"(SELECT * FROM "user_profiles" ORDER BY "created_at" DESC;)";
const char* kExercisesStatement = R"(SELECT * FROM "exercises" ORDER BY "name" ASC;)";

struct Session {
    std::shared_ptr<AppDatabase> db;
    std::unique_ptr<state::ProviderContainer> container;
    explicit Session(const QString& documents)
        : db(std::make_shared<AppDatabase>(_openConnection([documents] { return documents; }))),
          container(std::make_unique<state::ProviderContainer>(
              std::vector<state::Override>{databaseProvider.overrideWithValue(db)}))
    {
    }
    ~Session()
    {
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        container.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

Figures usersPage(const QString& documents, int n)
{
    Session s(documents);
    std::unique_ptr<UsersScreen> page;
    const Figures f = measure(
        [&] {
            page = std::make_unique<UsersScreen>(*s.container);
            page->resize(1080, 700);
            page->show();
        },
        [&] { return page->model()->rowCount() > 0 && page->table()->paintCount() > 0; },
        [&] { return page->model()->rowCount() == n; });
    page.reset();
    return f;
}

RecordTableView* browserView(DatabaseBrowserScreen* page)
{
    auto* table = qobject_cast<database_browser::BrowserTable*>(page->dataView());
    return table ? table->view() : nullptr;
}

Figures browser(const QString& documents, int n, const QString& table, int expected)
{
    Session s(documents);
    s.container->readNotifier(selectedTableProvider)->setState(table);
    std::unique_ptr<DatabaseBrowserScreen> page;
    const Figures f = measure(
        [&] {
            page = std::make_unique<DatabaseBrowserScreen>(*s.container);
            page->resize(1080, 700);
            page->show();
        },
        [&] {
            RecordTableView* v = browserView(page.get());
            return v && v->isVisible() && v->recordModel()->rowCount() > 0 && v->paintCount() > 0;
        },
        [&] {
            RecordTableView* v = browserView(page.get());
            return v && v->recordModel()->rowCount() == expected;
        });
    (void)n;
    page.reset();
    return f;
}

// The main window as a kept session shows it at once: the dashboard over the file.
Figures keptSessionStart(const QString& documents)
{
    Session s(documents);
    std::unique_ptr<AdminMainScreen> window;
    bool painted = false;
    struct PaintSpy : QObject {
        bool* painted;
        bool eventFilter(QObject* o, QEvent* e) override
        {
            if (e->type() == QEvent::Paint && o->isWidgetType())
                *painted = true;
            return false;
        }
    } spy;
    spy.painted = &painted;
    const Figures f = measure(
        [&] {
            qApp->installEventFilter(&spy);
            window = std::make_unique<AdminMainScreen>(*s.container, [] {});
            window->resize(1280, 800);
            window->show();
        },
        [&] { return painted; },
        [&] {
            const auto v = s.container->read(systemStatsProvider);
            return v.hasValue() && !v.isLoading();
        });
    qApp->removeEventFilter(&spy);
    window.reset();
    return f;
}

struct Row {
    QString scenario;
    int n;
    Figures raw;
    Figures measured;
};
std::vector<Row> g_rows;

void report(benchmark::State& state, const Figures& raw, const Figures& m)
{
    state.counters["first_paint_ms"] = m.firstPaintMs;
    state.counters["loaded_ms"] = m.loadedMs;
    state.counters["peak_rss_MB"] = m.peakRssMb;
    state.counters["stall_ms"] = m.stallMs;
    state.counters["raw_loop_ms"] = raw.loadedMs;
    state.counters["loaded_vs_raw"] = m.loadedMs / raw.loadedMs;
}

void runScenario(benchmark::State& state, const QString& scenario)
{
    const int n = int(state.range(0));
    const QString documents = documentsFor(n);
    for (auto _ : state) {
        Figures raw, m;
        if (scenario == "users page") {
            raw = rawLoop(documents, kUsersStatement);
            m = usersPage(documents, n);
        } else if (scenario == "browser: users") {
            raw = rawLoop(documents, kUsersStatement);
            m = browser(documents, n, QStringLiteral("users"), n);
        } else if (scenario == "browser: exercises") {
            raw = rawLoop(documents, kExercisesStatement);
            m = browser(documents, n, QStringLiteral("exercises"), std::min(n, 100));
        } else {
            raw = keptSessionStart(emptyDocuments()); // the baseline: the same start, empty file
            m = keptSessionStart(documents);
        }
        state.SetIterationTime(m.loadedMs / 1000.0);
        report(state, raw, m);
        g_rows.push_back({scenario, n, raw, m});
    }
}

void registerAll()
{
    for (const char* scenario : {"users page", "browser: users", "browser: exercises", "kept-session start"})
        for (int n : g_sizes)
            benchmark::RegisterBenchmark(
                (std::string(scenario) + "/" + std::to_string(n)).c_str(),
                [s = QString::fromUtf8(scenario)](benchmark::State& st) { runScenario(st, s); })
                ->Arg(n)
                ->Iterations(1)
                ->UseManualTime()
                ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (const auto sizes = bench::takeOption(argc, argv, "--sizes=")) {
        g_sizes.clear();
        for (const QByteArray& s : sizes->split(','))
            g_sizes.push_back(s.toInt());
    }
    QApplication app(argc, argv);
    Win98AdminTheme::apply(app);
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/korvane-pages-bench-XXXXXX"));
    g_dir = &dir;
    registerAll();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%-20s %9s | %10s %10s %10s %9s %9s | %8s %9s %9s\n", "scenario", "rows", "1st paint", "loaded",
                "raw loop", "loaded/", "peak RSS", "RSS/raw", "stall", "baseline");
    std::printf("%-20s %9s | %10s %10s %10s %9s %9s | %8s %9s %9s\n", "", "", "ms", "ms", "ms", "raw", "MB", "", "ms",
                "");
    for (const Row& r : g_rows) {
        const bool start = r.scenario == "kept-session start";
        std::printf("%-20s %9d | %10.1f %10.1f %10.1f %9.2f %9.1f | %8.2f %9.1f %9s\n", qPrintable(r.scenario), r.n,
                    r.measured.firstPaintMs, r.measured.loadedMs, r.raw.loadedMs, r.measured.loadedMs / r.raw.loadedMs,
                    r.measured.peakRssMb, r.measured.peakRssMb / r.raw.peakRssMb, r.measured.stallMs,
                    start ? "empty file" : "raw loop");
        if (start)
            std::printf("%-20s %9s | first paint %.2fx the empty file's (%.1f ms), stats %.2fx (%.1f ms)\n", "", "",
                        r.measured.firstPaintMs / r.raw.firstPaintMs, r.raw.firstPaintMs,
                        r.measured.loadedMs / r.raw.loadedMs, r.raw.loadedMs);
    }
    return 0;
}
