// Value conversions, the row reader, the row classes' equality, text and JSON forms, and the
// companions with their column maps and integrity check — no file involved.

#include "core/database/database.h"

#include <QTest>
#include <unordered_set>

using namespace korvane;

Q_DECLARE_METATYPE(ColumnKind)
Q_DECLARE_METATYPE(ColumnMap)

namespace {

SqlValue toSql(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
        return std::int64_t(v.toLongLong());
    case QMetaType::Double:
        return v.toDouble();
    case QMetaType::QString:
        return v.toString();
    default:
        return SqlValue{};
    }
}

// What reading a stored value as a kind gives, as text: the value, "null", or the error's class.
QString readAs(ColumnKind kind, const SqlValue& stored)
{
    try {
        switch (kind) {
        case ColumnKind::Text:
            return detail::fieldText(SqlCodec<QString>::read(stored));
        case ColumnKind::Integer:
            return detail::fieldText(SqlCodec<std::int64_t>::read(stored));
        case ColumnKind::Real:
            return detail::fieldText(SqlCodec<double>::read(stored));
        case ColumnKind::Boolean:
            return detail::fieldText(SqlCodec<bool>::read(stored));
        case ColumnKind::DateTime: {
            const auto d = SqlCodec<DateTime>::read(stored);
            return d ? QString::number(d->millisecondsSinceEpoch()) + (d->isUtc() ? "Z" : "L") : "null";
        }
        }
    } catch (const FormatException&) {
        return QStringLiteral("FormatException");
    } catch (const TypeError&) {
        return QStringLiteral("TypeError");
    }
    return {};
}

WeightEntry sampleEntry()
{
    return WeightEntry{
        .id = "w1",
        .userId = "u1",
        .weightKg = 80.5,
        .date = DateTime::utc(2024, 1, 15),
        .notes = std::nullopt,
        .createdAt = DateTime::fromSecondsSinceEpoch(1705300000),
    };
}

QStringList failureFields(const std::vector<IntegrityFailure>& failures)
{
    QStringList out;
    for (const auto& f : failures)
        out << f.field;
    return out;
}

} // namespace

class RowMappingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { qputenv("TZ", "Europe/Warsaw"); }

    void dateTimeIsStoredAsWholeSeconds_data()
    {
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("sub-second part dropped") << qint64(1'999'000) << qint64(1);
        QTest::newRow("half a second before the epoch") << qint64(-500'000) << qint64(0);
        QTest::newRow("one second before the epoch") << qint64(-1'000'000) << qint64(-1);
        // Milliseconds round down first (-1000), then the division drops toward zero.
        QTest::newRow("sub-millisecond before the epoch") << qint64(-999'500) << qint64(-1);
        QTest::newRow("2024-01-15T00:00:00Z") << qint64(1'705'276'800'000'000) << qint64(1'705'276'800);
    }
    void dateTimeIsStoredAsWholeSeconds()
    {
        QFETCH(qint64, micros);
        QFETCH(qint64, seconds);
        const SqlValue v = writeField(DateTime::fromMicrosecondsSinceEpoch(micros, true));
        QCOMPARE(std::get<std::int64_t>(v), seconds);
        // The same instant in local time stores the same second.
        QCOMPARE(std::get<std::int64_t>(writeField(DateTime::fromMicrosecondsSinceEpoch(micros, false))), seconds);
    }

    void storedValuesReadByKind_data()
    {
        QTest::addColumn<ColumnKind>("kind");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("expected");
        QTest::newRow("boolean 2 (check bypassed)") << ColumnKind::Boolean << QVariant(2LL) << "true";
        QTest::newRow("boolean 1") << ColumnKind::Boolean << QVariant(1LL) << "true";
        QTest::newRow("boolean 0") << ColumnKind::Boolean << QVariant(0LL) << "false";
        QTest::newRow("boolean NULL") << ColumnKind::Boolean << QVariant() << "null";
        QTest::newRow("integer") << ColumnKind::Integer << QVariant(42LL) << "42";
        QTest::newRow("integer from real truncates") << ColumnKind::Integer << QVariant(-3.9) << "-3";
        QTest::newRow("integer from decimal text") << ColumnKind::Integer << QVariant("17") << "17";
        QTest::newRow("integer from other text") << ColumnKind::Integer << QVariant("seventeen") << "FormatException";
        QTest::newRow("real from integer") << ColumnKind::Real << QVariant(5LL) << "5.0";
        QTest::newRow("real from text") << ColumnKind::Real << QVariant("2.5") << "TypeError";
        QTest::newRow("text from integer") << ColumnKind::Text << QVariant(42LL) << "42";
        QTest::newRow("text from real") << ColumnKind::Text << QVariant(1.5) << "1.5";
        QTest::newRow("date-time 1 s, local") << ColumnKind::DateTime << QVariant(1LL) << "1000L";
        QTest::newRow("date-time before 1970") << ColumnKind::DateTime << QVariant(-1LL) << "-1000L";
        QTest::newRow("date-time from decimal text") << ColumnKind::DateTime << QVariant("60") << "60000L";
        QTest::newRow("date-time from other text")
            << ColumnKind::DateTime << QVariant("2024-01-15") << "FormatException";
    }
    void storedValuesReadByKind()
    {
        QFETCH(ColumnKind, kind);
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        QCOMPARE(readAs(kind, toSql(stored)), expected);
    }

    void rowReaderFindsColumnsByName()
    {
        const WeightEntriesTable table;
        // Columns in another order, with an extra one, as in a file whose columns came by upgrades.
        const ResultRow row{{"created_at", std::int64_t(1705300000)},
                            {"extra", QString("x")},
                            {"notes", SqlValue{}},
                            {"date", std::int64_t(1705276800)},
                            {"weight_kg", 80.5},
                            {"user_id", QString("u1")},
                            {"id", QString("w1")}};
        QCOMPARE(table.map(row), sampleEntry());

        const ResultRow prefixed{{"w.id", QString("w1")},
                                 {"w.user_id", QString("u1")},
                                 {"w.weight_kg", 80.5},
                                 {"w.date", std::int64_t(1705276800)},
                                 {"w.created_at", std::int64_t(1705300000)}};
        QCOMPARE(table.map(prefixed, u"w"), sampleEntry());
    }

    void rowReaderRefusesMissingNotNullValues_data()
    {
        QTest::addColumn<bool>("keyPresent");
        QTest::newRow("key missing") << false;
        QTest::newRow("NULL stored") << true;
    }
    void rowReaderRefusesMissingNotNullValues()
    {
        QFETCH(bool, keyPresent);
        ResultRow row = keyPresent ? ResultRow{{"id", QString("w1")},
                                               {"user_id", QString("u1")},
                                               {"weight_kg", 80.5},
                                               {"date", std::int64_t(1)},
                                               {"created_at", SqlValue{}}}
                                   : ResultRow{{"id", QString("w1")},
                                               {"user_id", QString("u1")},
                                               {"weight_kg", 80.5},
                                               {"date", std::int64_t(1)},
                                               {"notes", QString("n")}};
        const WeightEntriesTable table;
        try {
            table.map(row);
            QFAIL("the read should fail");
        } catch (const TypeError& e) {
            QVERIFY(e.message().contains(QStringLiteral("created_at")));
        }
    }

    void rowsCompareByValue()
    {
        const WeightEntry a = sampleEntry();
        WeightEntry b = a;
        b.date = a.date.toLocal(); // same instant, other zone flag
        QVERIFY(a == b);
        QCOMPARE(std::hash<WeightEntry>()(a), std::hash<WeightEntry>()(b));
        b.notes = QStringLiteral("after run");
        QVERIFY(!(a == b));
        b = a;
        b.weightKg = 80.50000001;
        QVERIFY(!(a == b));

        std::unordered_set<WeightEntry> set{a, b, sampleEntry()};
        QCOMPARE(set.size(), std::size_t(2));
    }

    void rowTextForm()
    {
        const WeightEntry e = sampleEntry();
        QCOMPARE(textForm(e), QStringLiteral("WeightEntry(id: w1, userId: u1, weightKg: 80.5, date: %1, notes: null, "
                                             "createdAt: %2)")
                                  .arg(e.date.toString(), e.createdAt.toString()));
        const AppSetting s{.key = "theme", .value = "dark", .updatedAt = DateTime::fromSecondsSinceEpoch(0, true)};
        QCOMPARE(textForm(s),
                 QStringLiteral("AppSetting(key: theme, value: dark, updatedAt: 1970-01-01 00:00:00.000Z)"));
    }

    void rowJsonForm()
    {
        QCOMPARE(toJson(sampleEntry()).dump(),
                 std::string(R"({"id":"w1","userId":"u1","weightKg":80.5,"date":1705276800000,"notes":null,)"
                             R"("createdAt":1705300000000})"));

        const TimeCapsule capsule{.id = "c1", .userId = "u1", .message = "hi", .unlockDate = DateTime::utc(2030)};
        const Json j = toJson(capsule);
        QVERIFY(j.at("goalAchieved").is_null());
        QCOMPARE(j.at("isUnlocked").get<bool>(), false);

        const ProgressPhoto photo{.id = "p", .userId = "u", .zrcFilePath = "/x.zrc"};
        QVERIFY(toJson(photo).contains("zrcFilePath"));

        // Milliseconds round down before 1970.
        const AppSetting s{.key = "k", .value = "v", .updatedAt = DateTime::fromMicrosecondsSinceEpoch(-1500, true)};
        QCOMPARE(toJson(s).dump(), std::string(R"({"key":"k","value":"v","updatedAt":-2})"));
    }

    void weightEntryCompanionInsertForm()
    {
        const auto c = WeightEntriesCompanion::insert("w1", "u1", 80.5, DateTime::utc(2024, 1, 15, 0, 0, 0, 750));
        const ColumnMap map = toColumns(c);
        QCOMPARE(map.size(), 4);
        QCOMPARE(std::get<std::int64_t>(*map.find(u"date")), 1705276800);
        QCOMPARE(std::get<double>(*map.find(u"weight_kg")), 80.5);
        QVERIFY(!map.contains(u"notes"));
        QVERIFY(!map.contains(u"created_at"));

        const WeightEntriesTable table;
        QCOMPARE(insertStatement(table, map),
                 QStringLiteral("INSERT INTO \"weight_entries\" (\"id\", \"user_id\", \"weight_kg\", \"date\") VALUES "
                                "(?, ?, ?, ?)"));
        QCOMPARE(insertStatement(table, ColumnMap{}), QStringLiteral("INSERT INTO \"weight_entries\" DEFAULT VALUES"));
        QVERIFY(textForm(c).startsWith(QStringLiteral("WeightEntriesCompanion(id: Value(w1), userId: Value(u1), ")));
        QVERIFY(textForm(c).endsWith(QStringLiteral("notes: Value.absent(), createdAt: Value.absent())")));

        // A present null writes SQL NULL and is a different companion from an absent field.
        const auto withNull =
            WeightEntriesCompanion::insert("w1", "u1", 80.5, DateTime::utc(2024, 1, 15), {.notes = std::nullopt});
        QVERIFY(isNull(*toColumns(withNull).find(u"notes")));
        QVERIFY(!(withNull == c));
        QVERIFY(c == WeightEntriesCompanion::insert("w1", "u1", 80.5, DateTime::utc(2024, 1, 15)));
        QCOMPARE(hashCompanion(c), hashCompanion(WeightEntriesCompanion::insert(
                                       "w1", "u1", 80.5, DateTime::utc(2024, 1, 15, 0, 0, 0, 1))));
    }

    void exerciseCompanionInsertForm()
    {
        const auto c = ExercisesCompanion::insert("e1", "Squat", "legs", {.category = "Legs", .equipment = "barbell"});
        const ExercisesTable table;
        QCOMPARE(insertStatement(table, toColumns(c)),
                 QStringLiteral("INSERT INTO \"exercises\" (\"id\", \"name\", \"muscle_group\", \"category\", "
                                "\"equipment\") VALUES (?, ?, ?, ?, ?)"));
        QVERIFY(textForm(c).startsWith(QStringLiteral("ExercisesCompanion(id: Value(e1), fitId: Value.absent(), ")));
    }

    void integrityCheck_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<ColumnMap>("columns");
        QTest::addColumn<bool>("inserting");
        QTest::addColumn<QStringList>("failing");

        ColumnMap nullTier = toColumns(UserProfilesCompanion::insert("u1"));
        nullTier.add("subscription_tier", SqlValue{});
        ColumnMap nullDifficulty = toColumns(ExercisesCompanion::insert("e", "n", "g"));
        nullDifficulty.add("difficulty", SqlValue{});

        QTest::newRow("weight entry, four required values")
            << "weight_entries" << toColumns(WeightEntriesCompanion::insert("w", "u", 1.0, DateTime::utc(2024))) << true
            << QStringList{};
        QTest::newRow("weight entry, nothing present, insert")
            << "weight_entries" << ColumnMap{} << true << QStringList{"id", "userId", "weightKg", "date"};
        QTest::newRow("weight entry, nothing present, update")
            << "weight_entries" << ColumnMap{} << false << QStringList{};
        QTest::newRow("user without id") << "user_profiles"
                                         << toColumns(UserProfilesCompanion{.email = "a@b.c", .fullName = "A"}) << true
                                         << QStringList{"id"};
        QTest::newRow("user, null subscription tier")
            << "user_profiles" << nullTier << true << QStringList{"subscriptionTier"};
        QTest::newRow("user, null e-mail is fine")
            << "user_profiles" << toColumns(UserProfilesCompanion::insert("u", {.email = std::nullopt})) << true
            << QStringList{};
        QTest::newRow("exercise without muscle group, insert")
            << "exercises" << toColumns(ExercisesCompanion{.id = "e", .name = "n"}) << true
            << QStringList{"muscleGroup"};
        QTest::newRow("exercise without muscle group, update")
            << "exercises" << toColumns(ExercisesCompanion{.id = "e", .name = "n"}) << false << QStringList{};
        QTest::newRow("exercise, null difficulty, update")
            << "exercises" << nullDifficulty << false << QStringList{"difficulty"};
    }
    void integrityCheck()
    {
        QFETCH(QString, table);
        QFETCH(ColumnMap, columns);
        QFETCH(bool, inserting);
        QFETCH(QStringList, failing);
        AppDatabase db(_openConnection([] { return QString(); }));
        const TableBase* t = nullptr;
        for (const SchemaEntity* e : db.allSchemaEntities())
            if (e->entityName() == table)
                t = static_cast<const TableBase*>(e);
        QVERIFY(t);
        QCOMPARE(failureFields(t->validateIntegrity(columns, inserting)), failing);
        if (!failing.isEmpty()) {
            try {
                t->checkIntegrity(QStringLiteral("SomeCompanion"), columns, inserting);
                QFAIL("the check should refuse");
            } catch (const InvalidDataException& e) {
                QVERIFY(e.message().contains(QStringLiteral("SomeCompanion")));
                for (const QString& f : failing)
                    QVERIFY(e.message().contains(f));
            }
        }
    }
};

QTEST_GUILESS_MAIN(RowMappingTest)
#include "row_mapping_test.moc"
