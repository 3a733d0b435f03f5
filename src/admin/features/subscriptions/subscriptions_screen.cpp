#include "admin/features/subscriptions/subscriptions_screen.h"
#include "admin/ui/theme/material_colours.h"

#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_group_box.h"
#include "admin/ui/theme/win98_page_header.h"
#include "admin/ui/theme/win98_panel.h"
#include "admin/ui/widgets/data_table.h"
#include "admin/ui/widgets/page_widgets.h"
#include "admin/ui/widgets/pill_label.h"
#include "admin/ui/widgets/share_bar.h"
#include "core/foundation/number_format.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

using namespace material_colours;

namespace {

QWidget* shareBar(double share, const QColor& colour)
{
    auto* bar = new ShareBar(share, colour, 20);
    bar->setObjectName(QStringLiteral("shareBar"));
    return bar;
}

} // namespace

SubscriptionsScreen::SubscriptionsScreen(ProviderContainer& container, QWidget* parent)
    : ConsumerWidget(container, parent)
{
    setSilverBackground(this);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* header = new Win98PageHeader(QStringLiteral("credit_card"), QStringLiteral("Subscriptions & Billing"));
    header->addTrailing(new Win98Button(QStringLiteral("Export Report"), {}, {QStringLiteral("download")}));
    outer->addWidget(header);

    auto* scroll = makeScrollBody(m_body);
    outer->addWidget(scroll, 1);
    rebuild();
}

QString SubscriptionsScreen::shareText(std::int64_t count, std::int64_t total)
{
    return formatFixed(total == 0 ? 0.0 : double(count) / double(total) * 100.0, 1);
}

void SubscriptionsScreen::build()
{
    const SubscriptionStats stats = watch(subscriptionStatsProvider);
    clearLayout(m_body);

    // Figure cards.
    auto* cards = new QWidget;
    auto* cardRow = new QHBoxLayout(cards);
    cardRow->setContentsMargins(0, 0, 0, 0);
    cardRow->setSpacing(16);
    cardRow->addWidget(_buildStatCard(QStringLiteral("Monthly Revenue"),
                                      QStringLiteral("$") + formatFixed(stats.monthlyRevenue, 2),
                                      QStringLiteral("attach_money"), QColor(Win98AdminTheme::success)),
                       1);
    cardRow->addWidget(_buildStatCard(QStringLiteral("Yearly Revenue"),
                                      QStringLiteral("$") + formatFixed(stats.yearlyRevenue, 2),
                                      QStringLiteral("trending_up"), QColor(Win98AdminTheme::info)),
                       1);
    cardRow->addWidget(_buildStatCard(QStringLiteral("Churn Rate"), formatDouble(stats.churnRate) + QStringLiteral("%"),
                                      QStringLiteral("trending_down"), QColor(Win98AdminTheme::errorRed)),
                       1);
    cardRow->addWidget(_buildStatCard(QStringLiteral("Conversion"),
                                      formatDouble(stats.conversionRate) + QStringLiteral("%"),
                                      QStringLiteral("swap_horiz"), QColor(Win98AdminTheme::warning)),
                       1);
    m_body->addWidget(cards);

    // Users by tier.
    auto* tiers = new QWidget;
    auto* tierColumn = new QVBoxLayout(tiers);
    tierColumn->setContentsMargins(0, 0, 0, 0);
    tierColumn->setSpacing(8);
    tierColumn->addWidget(
        _buildTierRow(QStringLiteral("Free"), stats.freeUsers, stats.totalUsers, QColor(materialGrey)));
    tierColumn->addWidget(
        _buildTierRow(QStringLiteral("Basic ($4.99/mo)"), stats.basicUsers, stats.totalUsers, QColor(materialBlue)));
    tierColumn->addWidget(
        _buildTierRow(QStringLiteral("Pro ($9.99/mo)"), stats.proUsers, stats.totalUsers, QColor(materialPurple)));
    tierColumn->addWidget(_buildTierRow(QStringLiteral("Trainer ($19.99+/mo)"), stats.trainerUsers, stats.totalUsers,
                                        QColor(materialOrange)));
    m_body->addWidget(new Win98GroupBox(QStringLiteral("User Distribution by Tier"), tiers));

    // Tier configuration.
    auto* config = new QWidget;
    auto* configColumn = new QVBoxLayout(config);
    configColumn->setContentsMargins(0, 0, 0, 0);
    configColumn->setSpacing(8);
    const struct {
        const char* name;
        const char* price;
        QStringList features;
    } tiersConfig[] = {
        {"Free", "0", {"Basic workout tracking", "Limited exercises", "Ads"}},
        {"Basic", "4.99", {"No ads", "Ghost Mode", "Cloud sync", "All exercises"}},
        {"Pro", "9.99", {"Nano-Gaze AI", "AI Coach", "Video analysis", "Priority support"}},
        {"Trainer", "19.99+", {"Client management", "Booking system", "Branded app", "Analytics"}},
    };
    bool first = true;
    for (const auto& t : tiersConfig) {
        if (!first) {
            configColumn->addWidget(makeDivider());
        }
        first = false;
        configColumn->addWidget(_buildTierConfig(QString::fromUtf8(t.name), QString::fromUtf8(t.price), t.features));
    }
    m_body->addWidget(new Win98GroupBox(QStringLiteral("Tier Configuration"), config));

    // Transactions, in the theme's data table like the other pages' tables.
    auto* table = new DataTable({QStringLiteral("User"), QStringLiteral("Plan"), QStringLiteral("Amount"),
                                 QStringLiteral("Date"), QStringLiteral("Status")});
    table->setObjectName(QStringLiteral("transactionsTable"));
    _buildTransactionRow(table, QStringLiteral("anna.kowalska@example.com"), QStringLiteral("Pro"),
                         QStringLiteral("$9.99"), QStringLiteral("2025-12-20"), QStringLiteral("Completed"));
    _buildTransactionRow(table, QStringLiteral("james.miller@example.com"), QStringLiteral("Basic"),
                         QStringLiteral("$4.99"), QStringLiteral("2025-12-20"), QStringLiteral("Completed"));
    _buildTransactionRow(table, QStringLiteral("coach.maria@example.com"), QStringLiteral("Trainer Pro"),
                         QStringLiteral("$39.99"), QStringLiteral("2025-12-19"), QStringLiteral("Completed"));
    _buildTransactionRow(table, QStringLiteral("tom.nowak@example.com"), QStringLiteral("Pro"), QStringLiteral("$9.99"),
                         QStringLiteral("2025-12-19"), QStringLiteral("Failed"));
    _buildTransactionRow(table, QStringLiteral("lisa.chen@example.com"), QStringLiteral("Basic"),
                         QStringLiteral("$4.99"), QStringLiteral("2025-12-19"), QStringLiteral("Refunded"));
    auto* panel = new Win98Panel(table, {true, std::nullopt, std::nullopt});
    m_body->addWidget(new Win98GroupBox(QStringLiteral("Recent Transactions"), panel));
    m_body->addStretch(1);
}

QWidget* SubscriptionsScreen::_buildStatCard(const QString& title, const QString& value, const QString& icon,
                                             const QColor& colour)
{
    auto* column = new QWidget;
    auto* l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    l->addWidget(makeIconLabel(icon, 32, colour), 0, Qt::AlignHCenter);
    auto* valueLabel = makeLabel(value, 24, 700, colour);
    valueLabel->setObjectName(QStringLiteral("statValue"));
    l->addWidget(valueLabel, 0, Qt::AlignHCenter);
    l->addWidget(makeLabel(title, 11, 400, QColor(Win98AdminTheme::grey)), 0, Qt::AlignHCenter);
    return new Win98Panel(column, {false, QColor(Win98AdminTheme::silver), QMargins(16, 16, 16, 16)});
}

QWidget* SubscriptionsScreen::_buildTierRow(const QString& label, std::int64_t count, std::int64_t total,
                                            const QColor& colour)
{
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    auto* name = makeLabel(label, 12);
    name->setFixedWidth(150);
    l->addWidget(name);
    const double share = total == 0 ? 0.0 : double(count) / double(total);
    l->addWidget(new Win98Panel(shareBar(share, colour), {true, std::nullopt, QMargins()}), 1);
    auto* countText =
        makeLabel(QString::number(count) + QStringLiteral(" (") + shareText(count, total) + QStringLiteral("%)"), 12);
    countText->setObjectName(QStringLiteral("tierCount"));
    countText->setFixedWidth(110);
    l->addWidget(countText);
    return row;
}

QWidget* SubscriptionsScreen::_buildTierConfig(const QString& name, const QString& price, const QStringList& features)
{
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(8);
    auto* nameColumn = new QWidget;
    nameColumn->setFixedWidth(120);
    auto* nl = new QVBoxLayout(nameColumn);
    nl->setContentsMargins(0, 0, 0, 0);
    nl->setSpacing(2);
    nl->addWidget(makeLabel(name, 13, 700));
    nl->addWidget(
        makeLabel(QStringLiteral("$") + price + QStringLiteral("/mo"), 12, 400, QColor(Win98AdminTheme::grey)));
    nl->addStretch(1);
    l->addWidget(nameColumn, 0, Qt::AlignTop);

    auto* list = new QWidget;
    auto* fl = new QVBoxLayout(list);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->setSpacing(2);
    for (const QString& f : features) {
        auto* line = new QWidget;
        auto* ll = new QHBoxLayout(line);
        ll->setContentsMargins(0, 0, 0, 0);
        ll->setSpacing(4);
        ll->addWidget(makeIconLabel(QStringLiteral("check"), 14, QColor(Win98AdminTheme::success)));
        ll->addWidget(makeLabel(f, 12), 1);
        fl->addWidget(line);
    }
    l->addWidget(list, 1, Qt::AlignTop);
    l->addWidget(new Win98Button(QStringLiteral("Edit"), {}), 0, Qt::AlignTop);
    return row;
}

void SubscriptionsScreen::_buildTransactionRow(DataTable* table, const QString& user, const QString& plan,
                                               const QString& amount, const QString& date, const QString& status)
{
    QColor colour(Win98AdminTheme::neutral);
    if (status == QLatin1String("Completed"))
        colour = QColor(Win98AdminTheme::success);
    else if (status == QLatin1String("Failed"))
        colour = QColor(Win98AdminTheme::errorRed);
    else if (status == QLatin1String("Refunded"))
        colour = QColor(Win98AdminTheme::warning);
    PillLabelStyle style;
    style.background = colour;
    table->addRow({makeLabel(user, 12), makeLabel(plan, 12), makeLabel(amount, 12), makeLabel(date, 12),
                   new PillLabel(status, style)});
}

} // namespace korvane
