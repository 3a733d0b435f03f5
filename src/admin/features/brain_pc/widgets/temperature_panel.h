#pragma once

#include "admin/ui/theme/win98_group_box.h"
#include "admin/brain_pc/hardware_metrics.h"

#include <QColor>
#include <QList>
#include <QString>

class QVBoxLayout;

namespace korvane {

class FlowLayout;

namespace temperature_detail {

// The 80-by-20 badge of a temperature row: one decimal and "°C", bold, in the temperature
// colour on a 20 % fill with a 2-pixel frame.
class TemperatureBadge : public QWidget {
    Q_OBJECT
public:
    explicit TemperatureBadge(double celsius, QWidget* parent = nullptr);
    void setTemperature(double celsius);
    QString text() const;
    QColor colour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_celsius;
};

// A core chip: "Core 0: 45°", bold in the temperature colour on a 10 % fill, 1-pixel frame.
class CoreChip : public QWidget {
    Q_OBJECT
public:
    CoreChip(const QString& label, double celsius, QWidget* parent = nullptr);
    void setTemperature(double celsius);
    QString text() const;
    QColor colour() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    double m_celsius;
};

} // namespace temperature_detail

// "System Temperatures": CPU package, one chip per core, GPU, the motherboard when known and
// the storage devices when there are any.
class TemperaturePanel : public Win98GroupBox {
    Q_OBJECT
public:
    explicit TemperaturePanel(const TemperatureMetrics& temperatures, QWidget* parent = nullptr);

    void setTemperatures(const TemperatureMetrics& temperatures);
    const TemperatureMetrics& temperatures() const { return m_temperatures; }

    // The labels of the temperature rows in order, and the chips' texts, for tests.
    QStringList rowLabels() const;
    QList<temperature_detail::CoreChip*> chips() const { return m_chips; }
    temperature_detail::TemperatureBadge* badge(const QString& rowLabel) const;
    bool showsStorageHeading() const;

    QWidget* _buildTemperatureRow(const QString& label, double celsius, const QString& icon);
    QWidget* _buildCoreTemp(const QString& label, double celsius);

private:
    void rebuildRows();
    bool sameShape(const TemperatureMetrics& next) const;

    TemperatureMetrics m_temperatures;
    QVBoxLayout* m_column = nullptr;
    QList<std::pair<QString, temperature_detail::TemperatureBadge*>> m_badges;
    QList<temperature_detail::CoreChip*> m_chips;
    QWidget* m_storageHeading = nullptr;
};

} // namespace korvane
