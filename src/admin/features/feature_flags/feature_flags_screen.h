#pragma once

#include "admin/ui/consumer/consumer_widget.h"
#include "admin/features/feature_flags/feature_flag.h"

#include <QList>
#include <QPair>

class QCheckBox;
class QLabel;
class QVBoxLayout;

namespace korvane {

class PillLabel;
class Win98GroupBox;

// The row of one flag: check box, tier chip, name over description, state pill.
class FeatureFlagRow : public QWidget {
    Q_OBJECT
public:
    FeatureFlagRow(const FeatureFlag& flag, std::function<void(bool)> onToggled, QWidget* parent = nullptr);

    void setFlag(const FeatureFlag& flag);
    const FeatureFlag& flag() const { return m_flag; }
    QCheckBox* checkBox() const { return m_check; }
    PillLabel* tierChip() const { return m_chip; }
    PillLabel* statePill() const { return m_state; }

private:
    FeatureFlag m_flag;
    QCheckBox* m_check;
    PillLabel* m_chip;
    QLabel* m_name;
    QLabel* m_description;
    PillLabel* m_state;
};

// The feature flags page: production and trainer flags with their switches, and a legend of
// the tier colours. Every change goes into featureFlagsProvider.
class FeatureFlagsScreen : public ConsumerWidget {
    Q_OBJECT
public:
    explicit FeatureFlagsScreen(ProviderContainer& container, QWidget* parent = nullptr);

    // The rows in the order shown, production section first.
    QList<FeatureFlagRow*> productionRows() const { return m_productionRows; }
    QList<FeatureFlagRow*> trainerRows() const { return m_trainerRows; }

protected:
    void build() override;

private:
    FeatureFlagRow* _buildFlagRow(const FeatureFlag& flag);
    QWidget* _buildLegendItem(const QString& label, const QColor& color);
    void _enableAll();
    void _disableAll();
    void setAll(bool enabled);
    void setFlag(const QString& key, bool enabled);
    void rebuildSections(const FeatureFlagMap& flags);

    Win98GroupBox* m_production;
    Win98GroupBox* m_trainer;
    QList<FeatureFlagRow*> m_productionRows;
    QList<FeatureFlagRow*> m_trainerRows;
    // Which key sits in which section, as last laid out.
    QList<QPair<QString, bool>> m_layoutKeys;
};

} // namespace korvane
