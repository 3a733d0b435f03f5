// AppDatabase::getAllUsers against a hand-written sqlite3_prepare/sqlite3_step loop that reads
// the same rows of the same file into a plain struct with the same field types. Both run the
// same statement; the ratio typed / raw is printed at the end for each size.

#include "core/database/database.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QDir>
#include <QTemporaryDir>
#include <QUuid>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <sqlite3.h>

using namespace korvane;

namespace {

const char* kStatement = R"(SELECT * FROM "user_profiles" ORDER BY "created_at" DESC;)";

struct PlainProfile {
    QString id;
    std::optional<QString> email, fullName;
    std::optional<std::int64_t> age;
    std::optional<QString> gender;
    std::optional<double> heightCm, weightKg;
    QString goal, activityLevel, fitnessLevel, preferredLanguage, theme;
    std::optional<std::int64_t> calorieGoal, proteinGoalG, carbsGoalG, fatGoalG;
    QString accountType, subscriptionTier;
    std::optional<QString> trainerId;
    std::optional<DateTime> subscriptionExpiresAt;
    DateTime createdAt, updatedAt;
    bool onboardingComplete;
};

QString text(sqlite3_stmt* s, int i)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
}
std::optional<QString> optText(sqlite3_stmt* s, int i)
{
    if (sqlite3_column_type(s, i) == SQLITE_NULL)
        return std::nullopt;
    return text(s, i);
}
std::optional<std::int64_t> optInt(sqlite3_stmt* s, int i)
{
    if (sqlite3_column_type(s, i) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int64(s, i);
}
std::optional<double> optReal(sqlite3_stmt* s, int i)
{
    if (sqlite3_column_type(s, i) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_double(s, i);
}
DateTime seconds(std::int64_t s)
{
    return DateTime::fromMillisecondsSinceEpoch(s * 1000, false);
}

std::vector<PlainProfile> rawLoop(sqlite3* db)
{
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, kStatement, -1, &s, nullptr);
    std::vector<PlainProfile> out;
    while (sqlite3_step(s) == SQLITE_ROW) {
        PlainProfile p;
        p.id = text(s, 0);
        p.email = optText(s, 1);
        p.fullName = optText(s, 2);
        p.age = optInt(s, 3);
        p.gender = optText(s, 4);
        p.heightCm = optReal(s, 5);
        p.weightKg = optReal(s, 6);
        p.goal = text(s, 7);
        p.activityLevel = text(s, 8);
        p.fitnessLevel = text(s, 9);
        p.preferredLanguage = text(s, 10);
        p.theme = text(s, 11);
        p.calorieGoal = optInt(s, 12);
        p.proteinGoalG = optInt(s, 13);
        p.carbsGoalG = optInt(s, 14);
        p.fatGoalG = optInt(s, 15);
        p.accountType = text(s, 16);
        p.subscriptionTier = text(s, 17);
        p.trainerId = optText(s, 18);
        if (auto v = optInt(s, 19))
            p.subscriptionExpiresAt = seconds(*v);
        p.createdAt = seconds(sqlite3_column_int64(s, 20));
        p.updatedAt = seconds(sqlite3_column_int64(s, 21));
        p.onboardingComplete = sqlite3_column_int64(s, 22) != 0;
        out.push_back(std::move(p));
    }
    sqlite3_finalize(s);
    return out;
}

// A database with n users, some fields NULL, as the developer tools and users page leave them.
struct Fixture {
    QTemporaryDir dir;
    QString documents;
    std::unique_ptr<AppDatabase> db;
    sqlite3* raw = nullptr;

    explicit Fixture(int n) : documents(dir.path() + "/Documents")
    {
        const QString docs = documents;
        db = std::make_unique<AppDatabase>(_openConnection([docs] { return docs; }));
        QCoro::waitFor(db->getPhotoCount("nobody")); // creates the schema
        const QString path = documents + "/korvane/korvane.db";
        sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(raw, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* ins = nullptr;
        sqlite3_prepare_v2(raw,
                           "INSERT INTO user_profiles (id, email, full_name, age, gender, height_cm, weight_kg, "
                           "calorie_goal, trainer_id, created_at, updated_at, onboarding_complete) VALUES (?, ?, ?, ?, "
                           "?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &ins, nullptr);
        for (int i = 0; i < n; ++i) {
            const QByteArray id = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
            const QByteArray email = QStringLiteral("user%1@example.com").arg(i).toUtf8();
            const QByteArray name = QStringLiteral("Test User %1").arg(i).toUtf8();
            sqlite3_bind_text(ins, 1, id.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 2, email.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(ins, 3, name.constData(), -1, SQLITE_TRANSIENT);
            if (i % 3)
                sqlite3_bind_int64(ins, 4, 18 + i % 50);
            else
                sqlite3_bind_null(ins, 4);
            sqlite3_bind_text(ins, 5, i % 2 ? "female" : "male", -1, SQLITE_STATIC);
            sqlite3_bind_double(ins, 6, 160.0 + i % 40);
            sqlite3_bind_double(ins, 7, 55.5 + i % 45);
            if (i % 4)
                sqlite3_bind_int64(ins, 8, 1800 + i % 900);
            else
                sqlite3_bind_null(ins, 8);
            sqlite3_bind_null(ins, 9);
            sqlite3_bind_int64(ins, 10, 1700000000 + i);
            sqlite3_bind_int64(ins, 11, 1700000000 + i);
            sqlite3_bind_int64(ins, 12, i % 2);
            sqlite3_step(ins);
            sqlite3_reset(ins);
        }
        sqlite3_finalize(ins);
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    }
    ~Fixture() { sqlite3_close_v2(raw); }
};

std::map<int, std::unique_ptr<Fixture>>& fixtures()
{
    static std::map<int, std::unique_ptr<Fixture>> f;
    return f;
}

Fixture& fixture(int n)
{
    auto& slot = fixtures()[n];
    if (!slot)
        slot = std::make_unique<Fixture>(n);
    return *slot;
}

void BM_TypedGetAllUsers(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    for (auto _ : state) {
        auto users = QCoro::waitFor(f.db->getAllUsers());
        if (users.size() != std::size_t(state.range(0)))
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(users.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RawLoop(benchmark::State& state)
{
    Fixture& f = fixture(int(state.range(0)));
    for (auto _ : state) {
        auto users = rawLoop(f.raw);
        if (users.size() != std::size_t(state.range(0)))
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(users.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_TypedGetAllUsers)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawLoop)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Prints the runs as usual and keeps their times for the ratios: the median of the repetitions
// where there are several, else the single run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians[r.run_name.str()] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration)
                singles[r.run_name.str()] = r.GetAdjustedRealTime();
        }
    }
    std::optional<double> time(const std::string& name) const
    {
        if (auto it = medians.find(name); it != medians.end())
            return it->second;
        if (auto it = singles.find(name); it != singles.end())
            return it->second;
        return std::nullopt;
    }

private:
    std::map<std::string, double> medians, singles;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Unless told otherwise: five repetitions in random order, so that neither side pays for
    // running first (fresh memory, a cold cache), and the medians compared.
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5", interleave = "--benchmark_enable_random_interleaving=true",
                aggregates = "--benchmark_report_aggregates_only=true";
    if (argc == 1) {
        args.push_back(repetitions.data());
        args.push_back(interleave.data());
        args.push_back(aggregates.data());
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    for (int n : {1000, 10000, 100000})
        fixture(n);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (int n : {1000, 10000, 100000}) {
        const auto typed = reporter.time("BM_TypedGetAllUsers/" + std::to_string(n));
        const auto raw = reporter.time("BM_RawLoop/" + std::to_string(n));
        if (typed && raw)
            std::printf("ratio typed/raw at %d rows: %.2f\n", n, *typed / *raw);
    }
    fixtures().clear();
    benchmark::Shutdown();
    return 0;
}
