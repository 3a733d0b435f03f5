#pragma once

#include "admin/ui/theme/win98_admin_theme.h"

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>

namespace korvane {

struct PillLabelStyle {
    QColor foreground = QColor(Win98AdminTheme::white);
    QColor background = QColor(Win98AdminTheme::grey);
    std::optional<QColor> border; // none: no outline
    int pixelSize = 10;
    bool bold = true;
    int horizontalPadding = 6;
    int verticalPadding = 2;
    int radius = 2;
};

// A small one-line label on a coloured ground: tier chips, state and severity pills.
class PillLabel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text)
public:
    PillLabel(const QString& text, const PillLabelStyle& style, QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    const PillLabelStyle& style() const { return m_style; }
    void setStyle(const PillLabelStyle& style);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont textFont() const;

    QString m_text;
    PillLabelStyle m_style;
};

// colour with the given opacity (0..1), for tinted grounds.
QColor withOpacity(const QColor& colour, double opacity);

} // namespace korvane
