#pragma once

#include "admin/ui/theme/win98_admin_theme.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QLabel;

namespace korvane {

// The label in grey at the left, the value in bold at the right (in the value colour or black).
// Named "infoRow:" + label so tests and pages can find it.
class InfoRow : public QWidget {
    Q_OBJECT
public:
    // Regular: 12-pixel text, 6 pixels above and below (the dashboard). Compact: 11-pixel text,
    // 4 pixels above and below, 8 between label and value (the engine page).
    enum class Size { Regular, Compact };

    InfoRow(const QString& label, const QString& value, const QColor& valueColour = QColor(Win98AdminTheme::black),
            Size size = Size::Regular, QWidget* parent = nullptr);
    QString label() const;
    QString value() const;
    QColor valueColour() const { return m_colour; }
    void setValue(const QString& value, const QColor& colour = QColor(Win98AdminTheme::black));

private:
    QLabel* m_label;
    QLabel* m_value;
    QColor m_colour;
};

} // namespace korvane
