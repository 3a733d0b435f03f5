#pragma once

#include "admin/ui/theme/win98_panel.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace korvane {

// One line of a metric card: grey label on the left, bold value on the right in its colour
// (black without one).
struct MetricDetail {
    QString label;
    QString value;
    std::optional<QColor> colour;
    bool operator==(const MetricDetail&) const = default;
};

namespace metric_card_detail {
class IconSquare;
}

// A sunken card: a coloured icon square with title and subtitle, the value in large bold type,
// and the detail lines below a divider. setValues() changes the shown values in place.
class MetricCard : public Win98Panel {
    Q_OBJECT
public:
    MetricCard(const QString& title, const QString& icon, const QString& value, const QString& subtitle,
               const QColor& colour, const QList<MetricDetail>& details, QWidget* parent = nullptr);

    void setValues(const QString& value, const QString& subtitle, const QColor& colour,
                   const QList<MetricDetail>& details);

    QString title() const { return m_title; }
    QString icon() const { return m_icon; }
    QString value() const;
    QString subtitle() const;
    QColor colour() const { return m_colour; }
    const QList<MetricDetail>& details() const { return m_details; }

private:
    void setDetails(const QList<MetricDetail>& details);

    QString m_title;
    QString m_icon;
    QColor m_colour;
    QList<MetricDetail> m_details;
    metric_card_detail::IconSquare* m_square = nullptr;
    QLabel* m_value = nullptr;
    QLabel* m_subtitle = nullptr;
    QWidget* m_divider = nullptr;
    QVBoxLayout* m_detailColumn = nullptr;
    QList<std::pair<QLabel*, QLabel*>> m_detailLabels;
};

} // namespace korvane
