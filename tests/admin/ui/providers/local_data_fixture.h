#pragma once

// A state container over a real database file in a temporary Documents folder, with helpers to
// seed rows and to wait for the asynchronous providers of the pages on the local database.

#include "tests/core/database/db_test_support.h"
#include "core/database/user_tables.h"
#include "admin/ui/providers/admin_data_providers.h"
#include "core/providers/app_providers.h"
#include "tests/support/test_env.h"

#include <QTest>
#include <memory>

namespace korvane::test {

class LocalDataFixture {
public:
    // extra: further root-scope overrides (the main window's page table, for one).
    explicit LocalDataFixture(std::vector<state::Override> extra = {})
        : m_shared(m_db.db.get(), [](AppDatabase*) {}), container(makeContainer(m_shared, std::move(extra)))
    {
    }
    ~LocalDataFixture()
    {
        // Let tasks still running finish against the open file before it closes.
        drainEvents(20);
        container.reset();
    }

    static std::unique_ptr<state::ProviderContainer> makeContainer(std::shared_ptr<AppDatabase> db,
                                                                   std::vector<state::Override> extra)
    {
        extra.push_back(databaseProvider.overrideWithValue(std::move(db)));
        return std::make_unique<state::ProviderContainer>(std::move(extra));
    }

    AppDatabase& db() { return *m_db.db; }
    TempDatabase& temp() { return m_db; }
    QStringList& statements() { return m_db.statements(); }

    // Makes sure the file exists with its schema (the first statement opens it).
    void open() { await(db().getAllUsers()); }
    // A raw handle on the same file, for bulk rows and for reading what the pages wrote.
    RawDb raw()
    {
        open();
        return RawDb(m_db.dbPath());
    }

    // One profile created at the given Unix second.
    void addUser(const QString& id, std::int64_t createdAtSeconds, std::optional<QString> fullName = std::nullopt,
                 std::optional<QString> email = std::nullopt)
    {
        UserProfilesCompanion c;
        c.fullName = fullName;
        c.email = email;
        c.createdAt = DateTime::fromSecondsSinceEpoch(createdAtSeconds);
        await(db().insert(db().userProfiles(), UserProfilesCompanion::insert(id, c)));
    }

    // The value of a future provider once it has settled (no load or refresh running).
    template <class P> typename P::Value settled(const P& provider, int timeoutMs = 5000)
    {
        auto done = [&] {
            const auto v = container->read(provider);
            return !v.isLoading() && !v.isRefreshing();
        };
        if (!waitUntil(done, timeoutMs))
            qWarning("provider %s did not settle", provider.name());
        return container->read(provider);
    }
    // The data of a future provider; fails the test with the error text when it failed.
    template <class P> auto data(const P& provider)
    {
        const auto v = settled(provider);
        if (v.hasError())
            qFatal("%s failed: %s", provider.name(), qPrintable(v.errorText()));
        if (!v.hasValue())
            qFatal("%s has no value", provider.name());
        return v.value();
    }

private:
    TempDatabase m_db;
    std::shared_ptr<AppDatabase> m_shared;

public:
    std::unique_ptr<state::ProviderContainer> container;
};

} // namespace korvane::test
