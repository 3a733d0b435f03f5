#pragma once

#include "admin/ui/consumer/consumer_widget.h"

#include <QColor>
#include <QList>

class QVBoxLayout;

namespace korvane {

// How the platform's app is used: headline figures, seven days of activity, feature use,
// countries, platforms, AI use and recent events. All sample data; the buttons do nothing.
class AnalyticsScreen : public ConsumerWidget {
    Q_OBJECT
public:
    explicit AnalyticsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // The seven chart values: 50 plus a uniform draw below 50, from a generator seeded with 42.
    static QList<int> chartValues();

protected:
    void build() override;

private:
    QWidget* _buildMetricCard(const QString& title, const QString& value, const QString& change, bool isPositive);
    QWidget* _buildSimpleChart();
    QWidget* _buildUsageBar(const QString& label, const QColor& colour, double fraction);
    QWidget* _buildCountryRow(const QString& name, int users, const QString& flag);
    QWidget* _buildPlatformRow(const QString& name, int users, const QColor& colour);
    QWidget* _buildAIRow(const QString& label, const QString& value);
    QWidget* _buildEventRow(const QString& time, const QString& type, const QString& text, const QColor& colour);

    QVBoxLayout* m_body = nullptr;
};

} // namespace korvane
