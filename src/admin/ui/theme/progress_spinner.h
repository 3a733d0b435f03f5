#pragma once

#include "admin/ui/theme/win98_admin_theme.h"

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace korvane {

// An indeterminate circular progress spinner drawn centred in the widget (navy, 36 pixels
// across with a 4-pixel stroke unless told otherwise). It animates only while visible.
class ProgressSpinner : public QWidget {
    Q_OBJECT
public:
    explicit ProgressSpinner(QWidget* parent = nullptr, int diameter = 36, int strokeWidth = 4,
                             const QColor& color = QColor(Win98AdminTheme::navy));

    int diameter() const { return m_diameter; }
    int strokeWidth() const { return m_strokeWidth; }
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool isAnimating() const;

    // Draws one frame of the spinner into rect; phase runs from 0 to 1 over one cycle.
    static void paintSpinner(QPainter& painter, const QRectF& rect, const QColor& color, qreal strokeWidth,
                             qreal phase);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    int m_strokeWidth;
    QColor m_color;
    QVariantAnimation* m_animation;
};

// A page area that shows only a centred spinner: the loading state of an asynchronous value.
ProgressSpinner* createLoadingView(QWidget* parent = nullptr);

} // namespace korvane
