#include "admin/features/feature_flags/feature_flags_screen.h"

#include "admin/ui/theme/plain_text.h"
#include "admin/ui/theme/material_icons.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_group_box.h"
#include "admin/ui/theme/win98_page_header.h"
#include "admin/features/feature_flags/feature_flags_provider.h"
#include "admin/ui/widgets/page_widgets.h"
#include "admin/ui/widgets/pill_label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace korvane {

namespace {
const QLatin1String kTrainerTier("trainer");

PillLabelStyle chipStyle(const QString& tier)
{
    const QColor c = featureTierColor(tier);
    PillLabelStyle s;
    s.foreground = c;
    s.background = withOpacity(c, 0.2);
    s.border = c;
    s.pixelSize = 10;
    s.horizontalPadding = 6;
    return s;
}

PillLabelStyle stateStyle(bool enabled)
{
    PillLabelStyle s;
    s.foreground = QColor(Win98AdminTheme::white);
    s.background = QColor(enabled ? Win98AdminTheme::success : Win98AdminTheme::errorRed);
    s.pixelSize = 10;
    s.horizontalPadding = 8;
    return s;
}
} // namespace

// ------------------------------------------------------------------- FeatureFlagRow

FeatureFlagRow::FeatureFlagRow(const FeatureFlag& flag, std::function<void(bool)> onToggled, QWidget* parent)
    : QWidget(parent), m_flag(flag)
{
    setObjectName(QStringLiteral("flagRow_") + flag.key);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(12);

    m_check = new QCheckBox(this);
    m_check->setChecked(flag.enabled);
    connect(m_check, &QCheckBox::clicked, this,
            [onToggled = std::move(onToggled)](bool checked) { onToggled(checked); });
    row->addWidget(m_check, 0, Qt::AlignVCenter);

    m_chip = new PillLabel(flag.tier.toUpper(), chipStyle(flag.tier), this);
    // One chip width for every tier keeps the names in a column.
    m_chip->setFixedWidth(
        PillLabel(QStringLiteral("TRAINER"), chipStyle(QStringLiteral("trainer"))).sizeHint().width());
    row->addWidget(m_chip, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_name = plainLabel(flag.name, this);
    m_name->setFont(Win98AdminTheme::font(12, 700));
    m_description = plainLabel(flag.description, this);
    m_description->setFont(Win98AdminTheme::font(11));
    QPalette pal = m_description->palette();
    pal.setColor(QPalette::WindowText, QColor(Win98AdminTheme::grey));
    m_description->setPalette(pal);
    texts->addWidget(m_name);
    texts->addWidget(m_description);
    row->addLayout(texts, 1);

    m_state = new PillLabel(QString(), stateStyle(flag.enabled), this);
    m_state->setMinimumWidth(40);
    row->addWidget(m_state, 0, Qt::AlignVCenter);
    setFlag(flag);
}

void FeatureFlagRow::setFlag(const FeatureFlag& flag)
{
    m_flag = flag;
    {
        const QSignalBlocker block(m_check);
        m_check->setChecked(flag.enabled);
    }
    m_chip->setText(flag.tier.toUpper());
    m_chip->setStyle(chipStyle(flag.tier));
    m_name->setText(flag.name);
    m_description->setText(flag.description);
    m_state->setText(flag.enabled ? QStringLiteral("ON") : QStringLiteral("OFF"));
    m_state->setStyle(stateStyle(flag.enabled));
}

// --------------------------------------------------------------- FeatureFlagsScreen

FeatureFlagsScreen::FeatureFlagsScreen(ProviderContainer& container, QWidget* parent)
    : ConsumerWidget(container, parent)
{
    setObjectName(QStringLiteral("FeatureFlagsScreen"));
    setSilverBackground(this);
    auto* column = makeColumn(this);

    auto* header = new Win98PageHeader(QStringLiteral("toggle_on"), QStringLiteral("Feature Flags"), this);
    header->addTrailing(
        new Win98Button(QStringLiteral("Enable All"), [this] { _enableAll(); }, {QStringLiteral("check_box")}));
    header->addTrailing(new Win98Button(QStringLiteral("Disable All"), [this] { _disableAll(); },
                                        {QStringLiteral("check_box_outline_blank")}));
    column->addWidget(header);

    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    setSilverBackground(body);
    auto* sections = new QVBoxLayout(body);
    sections->setContentsMargins(8, 8, 8, 8);
    sections->setSpacing(8);

    m_production = new Win98GroupBox(QStringLiteral("Production Features"), nullptr, body);
    m_production->contentLayout()->setSpacing(2);
    m_trainer = new Win98GroupBox(QStringLiteral("Trainer Features"), nullptr, body);
    m_trainer->contentLayout()->setSpacing(2);

    auto* legendRow = new QWidget;
    auto* legend = new QHBoxLayout(legendRow);
    legend->setContentsMargins(0, 0, 0, 0);
    legend->setSpacing(16);
    legend->addWidget(_buildLegendItem(QStringLiteral("Free"), featureTierColor(QStringLiteral("free"))));
    legend->addWidget(_buildLegendItem(QStringLiteral("Basic"), featureTierColor(QStringLiteral("basic"))));
    legend->addWidget(_buildLegendItem(QStringLiteral("Pro"), featureTierColor(QStringLiteral("pro"))));
    legend->addWidget(_buildLegendItem(QStringLiteral("Trainer"), featureTierColor(QStringLiteral("trainer"))));
    legend->addStretch(1);
    auto* legendBox = new Win98GroupBox(QStringLiteral("Legend"), legendRow, body);

    sections->addWidget(m_production);
    sections->addWidget(m_trainer);
    sections->addWidget(legendBox);
    sections->addStretch(1);
    scroll->setWidget(body);
    setSilverBackground(scroll->viewport());
    column->addWidget(scroll, 1);

    rebuild();
}

void FeatureFlagsScreen::build()
{
    const FeatureFlagMap flags = watch(featureFlagsProvider);
    QList<QPair<QString, bool>> keys;
    for (const auto& [key, flag] : flags.entries())
        keys.append({key, flag.tier == kTrainerTier});
    if (keys != m_layoutKeys) {
        rebuildSections(flags);
        m_layoutKeys = keys;
        return;
    }
    // Same rows in the same places: refresh them, so focus and scroll position stay.
    int p = 0;
    int t = 0;
    for (const auto& [key, flag] : flags.entries()) {
        if (flag.tier == kTrainerTier)
            m_trainerRows[t++]->setFlag(flag);
        else
            m_productionRows[p++]->setFlag(flag);
    }
}

void FeatureFlagsScreen::rebuildSections(const FeatureFlagMap& flags)
{
    clearLayout(m_production->contentLayout());
    clearLayout(m_trainer->contentLayout());
    m_productionRows.clear();
    m_trainerRows.clear();
    for (const auto& [key, flag] : flags.entries()) {
        FeatureFlagRow* row = _buildFlagRow(flag);
        if (flag.tier == kTrainerTier) {
            m_trainer->contentLayout()->addWidget(row);
            m_trainerRows.append(row);
        } else {
            m_production->contentLayout()->addWidget(row);
            m_productionRows.append(row);
        }
    }
}

FeatureFlagRow* FeatureFlagsScreen::_buildFlagRow(const FeatureFlag& flag)
{
    const QString key = flag.key;
    return new FeatureFlagRow(flag, [this, key](bool enabled) { setFlag(key, enabled); });
}

QWidget* FeatureFlagsScreen::_buildLegendItem(const QString& label, const QColor& color)
{
    auto* item = new QWidget;
    auto* row = new QHBoxLayout(item);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    auto* swatch = new QLabel(item);
    swatch->setObjectName(QStringLiteral("legendSwatch"));
    swatch->setFixedSize(12, 12);
    swatch->setAutoFillBackground(true);
    QPalette pal = swatch->palette();
    pal.setColor(QPalette::Window, color);
    swatch->setPalette(pal);
    auto* text = plainLabel(label, item);
    text->setFont(Win98AdminTheme::font(11));
    row->addWidget(swatch);
    row->addWidget(text);
    return item;
}

void FeatureFlagsScreen::setFlag(const QString& key, bool enabled)
{
    auto controller = readNotifier(featureFlagsProvider);
    const FeatureFlagMap& current = controller->state();
    const std::optional<FeatureFlag> flag = current.value(key);
    if (!flag)
        return;
    controller->setState(current.withEntry(key, flag->copyWith(enabled)));
}

void FeatureFlagsScreen::setAll(bool enabled)
{
    auto controller = readNotifier(featureFlagsProvider);
    FeatureFlagMap next;
    for (const auto& [key, flag] : controller->state().entries())
        next = next.withEntry(key, FeatureFlag{flag.key, flag.name, flag.description, enabled, flag.tier});
    controller->setState(next);
}

void FeatureFlagsScreen::_enableAll()
{
    setAll(true);
}

void FeatureFlagsScreen::_disableAll()
{
    setAll(false);
}

} // namespace korvane
