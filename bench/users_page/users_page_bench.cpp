// Opening the users page over many profiles: the time from the moment allUsersProvider holds
// its rows to the first paint of the table, and the heap and resident memory the open page
// adds. The same page over 100 profiles runs in the same process as the baseline; the page
// pays only for the rows it shows, so the two should be close. Release build for figures:
//   users_page_bench [--benchmark_filter=...]

#include "admin/ui/providers/admin_data_providers.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/features/record_table/record_table.h"
#include "admin/features/users/users_screen.h"

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <fstream>
#include <malloc.h>
#include <map>
#include <unistd.h>

using namespace korvane;

namespace {

std::vector<UserProfile> makeProfiles(int count)
{
    std::vector<UserProfile> rows;
    rows.reserve(size_t(count));
    const std::int64_t newest = 1'767'225'600;
    for (int i = 0; i < count; ++i) {
        UserProfile u{};
        u.id = QString::number(1767225600000LL - i);
        u.fullName = QStringLiteral("Test User %1").arg(i);
        u.email = QStringLiteral("user%1@korvane.test").arg(i);
        u.goal = QStringLiteral("maintain");
        u.activityLevel = QStringLiteral("moderate");
        u.fitnessLevel = QStringLiteral("beginner");
        u.preferredLanguage = QStringLiteral("en");
        u.theme = QStringLiteral("dark");
        u.accountType = i % 7 ? QStringLiteral("solo") : QStringLiteral("trainer");
        u.subscriptionTier = QStringLiteral("basic");
        u.createdAt = DateTime::fromSecondsSinceEpoch(newest - i * 60);
        u.updatedAt = u.createdAt;
        u.onboardingComplete = i % 2 == 0;
        rows.push_back(std::move(u));
    }
    return rows;
}

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

std::size_t residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    std::size_t size = 0, resident = 0;
    statm >> size >> resident;
    return resident * std::size_t(sysconf(_SC_PAGESIZE));
}

struct Figures {
    double ms = 0;
    double heapMb = 0;
    double rssMb = 0;
};
std::map<int, Figures> g_figures;

void BM_OpenUsersPage(benchmark::State& state)
{
    const int count = int(state.range(0));
    // The provider holds its rows before the page opens, as after the first visit.
    auto rows = std::make_shared<const std::vector<UserProfile>>(makeProfiles(count));
    state::ProviderContainer container({allUsersProvider.overrideWith(
        [rows](state::Ref) -> QCoro::Task<std::vector<UserProfile>> { co_return *rows; })});
    auto sub = container.subscribe(allUsersProvider, [] {});
    while (!container.read(allUsersProvider).hasValue())
        QCoreApplication::processEvents();

    Figures last;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        malloc_trim(0);
        const std::size_t heapBefore = heapInUse();
        const std::size_t rssBefore = residentBytes();
        QElapsedTimer timer;
        timer.start();

        auto page = std::make_unique<UsersScreen>(container);
        page->resize(1080, 700);
        page->show();
        while (page->table()->paintCount() == 0)
            QCoreApplication::processEvents();

        const qint64 ns = timer.nsecsElapsed();
        state.SetIterationTime(double(ns) / 1e9);
        if (page->model()->rowCount() != count)
            state.SkipWithError("the table does not show every profile");
        last.ms = double(ns) / 1e6;
        last.heapMb = double(std::int64_t(heapInUse()) - std::int64_t(heapBefore)) / 1048576.0;
        last.rssMb = double(std::int64_t(residentBytes()) - std::int64_t(rssBefore)) / 1048576.0;
        page.reset();
        QCoreApplication::processEvents();
    }
    state.counters["heap_added_MB"] = last.heapMb;
    state.counters["rss_added_MB"] = last.rssMb;
    g_figures[count] = last;
}

BENCHMARK(BM_OpenUsersPage)->Arg(100)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Win98AdminTheme::apply(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (g_figures.count(100) && g_figures.count(100000)) {
        const Figures& small = g_figures[100];
        const Figures& large = g_figures[100000];
        std::printf("users page, last run: 100 rows %.1f ms, 100000 rows %.1f ms (ratio %.2f; goal < 200 ms)\n",
                    small.ms, large.ms, large.ms / small.ms);
        std::printf("memory added by the open page over 100000 rows: heap %.1f MB, resident %.1f MB "
                    "(goal < 100 MB); over 100 rows: heap %.1f MB, resident %.1f MB\n",
                    large.heapMb, large.rssMb, small.heapMb, small.rssMb);
    }
    return 0;
}
