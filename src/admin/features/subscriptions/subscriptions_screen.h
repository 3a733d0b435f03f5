#pragma once

#include "admin/ui/consumer/consumer_widget.h"
#include "admin/features/subscriptions/subscription_stats.h"

#include <QColor>
#include <QStringList>

class QVBoxLayout;

namespace korvane {

class DataTable;

// The business view of the paid tiers: figure cards, users by tier, tier configuration and the
// latest transactions. Everything is sample data; the buttons do nothing.
class SubscriptionsScreen : public ConsumerWidget {
    Q_OBJECT
public:
    explicit SubscriptionsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // The share of count in total, as the tier rows show it: "77.3".
    static QString shareText(std::int64_t count, std::int64_t total);

protected:
    void build() override;

private:
    QWidget* _buildStatCard(const QString& title, const QString& value, const QString& icon, const QColor& colour);
    QWidget* _buildTierRow(const QString& label, std::int64_t count, std::int64_t total, const QColor& colour);
    QWidget* _buildTierConfig(const QString& name, const QString& price, const QStringList& features);
    void _buildTransactionRow(DataTable* table, const QString& user, const QString& plan, const QString& amount,
                              const QString& date, const QString& status);

    QVBoxLayout* m_body = nullptr;
};

} // namespace korvane
