#include "admin/ui/theme/win98_admin_theme.h"

#include "admin/ui/theme/reading_scroll_area.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextEdit>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include "admin/ui/theme/win98_bevel.h"

namespace korvane {

QFont Win98TextStyle::font() const
{
    return Win98AdminTheme::font(pixelSize, weight);
}

QPalette Win98Theme::palette() const
{
    QPalette p;
    const QColor silver(Win98AdminTheme::silver);
    const QColor grey(Win98AdminTheme::grey);
    p.setColor(QPalette::Window, surface);
    p.setColor(QPalette::WindowText, onSurface);
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::AlternateBase, background);
    p.setColor(QPalette::Text, onBackground);
    p.setColor(QPalette::Button, silver);
    p.setColor(QPalette::ButtonText, onSurface);
    p.setColor(QPalette::Highlight, primary);
    p.setColor(QPalette::HighlightedText, onPrimary);
    p.setColor(QPalette::Light, QColor(Win98AdminTheme::white));
    p.setColor(QPalette::Midlight, silver);
    p.setColor(QPalette::Mid, grey);
    p.setColor(QPalette::Dark, grey);
    p.setColor(QPalette::Shadow, QColor(Win98AdminTheme::black));
    p.setColor(QPalette::ToolTipBase, QColor(0xFFFFFFE1));
    p.setColor(QPalette::ToolTipText, onSurface);
    p.setColor(QPalette::PlaceholderText, grey);
    p.setColor(QPalette::Link, primary);
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, grey);
    return p;
}

Win98Theme Win98AdminTheme::theme()
{
    Win98Theme t;
    t.scaffoldBackground = QColor(teal);
    t.primary = QColor(navy);
    t.onPrimary = QColor(white);
    t.secondary = QColor(navy);
    t.onSecondary = QColor(white);
    t.error = QColor(danger);
    t.onError = QColor(white);
    t.surface = QColor(silver);
    t.onSurface = QColor(black);
    t.background = QColor(white);
    t.onBackground = QColor(black);
    t.fontFamily = QString::fromLatin1(fontFamily);

    const QColor b(black);
    t.displayLarge = {24, 700, b};
    t.displayMedium = {20, 700, b};
    t.displaySmall = {18, 700, b};
    t.headlineMedium = {16, 700, b};
    t.headlineSmall = {14, 600, b};
    t.titleLarge = {14, 700, b};
    t.titleMedium = {13, 600, b};
    t.bodyLarge = {13, 400, b};
    t.bodyMedium = {12, 400, b};
    t.bodySmall = {11, 400, QColor(grey)};
    t.labelLarge = {12, 400, b};
    t.appBarTitle = {13, 700, QColor(white)};

    t.iconSize = 16;
    t.iconColor = b;
    t.scrollBarThickness = 16;
    t.scrollBarThumb = QColor(silver);
    t.scrollBarTrack = QColor(scrollBarTrack);
    t.dividerColor = QColor(grey);
    t.dividerThickness = 1;
    return t;
}

QFont Win98AdminTheme::font(int pixelSize, int weight)
{
    QFont f;
    // "Segoe UI" exists on Windows only; Noto Sans is the closest in line height elsewhere.
    f.setFamilies({QString::fromLatin1(fontFamily), QStringLiteral("Noto Sans")});
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

namespace {

// Draws the toolkit's own widgets in the theme: square scroll bars without arrow buttons,
// bordered text fields, square check boxes, "•" for obscured text and the dotted focus mark.
// Multi-line fields pass Tab on to the next control, and scroll areas are no Tab stops.
class Win98Style : public QProxyStyle {
public:
    Win98Style() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

    void polish(QWidget* widget) override
    {
        QProxyStyle::polish(widget);
        if (auto* plain = qobject_cast<QPlainTextEdit*>(widget))
            plain->setTabChangesFocus(true);
        else if (auto* rich = qobject_cast<QTextEdit*>(widget))
            rich->setTabChangesFocus(true);
        else if (qobject_cast<QScrollArea*>(widget) && widget->focusPolicy() == Qt::StrongFocus &&
                 !qobject_cast<ReadingScrollArea*>(widget)) // text alone: the keyboard scrolls it
            widget->setFocusPolicy(Qt::NoFocus);
    }
    using QProxyStyle::polish;

    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override
    {
        switch (metric) {
        case PM_ScrollBarExtent:
            return 16;
        case PM_ScrollBarSliderMin:
            return 20;
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
            return 16;
        case PM_DefaultFrameWidth:
            return 1;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        switch (hint) {
        case SH_LineEdit_PasswordCharacter:
            return 0x2022;
        case SH_ScrollBar_Transient:
            return 0;
        default:
            return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }

    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* option, SubControl sc,
                         const QWidget* widget) const override
    {
        if (cc != CC_ScrollBar)
            return QProxyStyle::subControlRect(cc, option, sc, widget);
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!bar)
            return QProxyStyle::subControlRect(cc, option, sc, widget);
        const QRect r = bar->rect;
        const bool horizontal = bar->orientation == Qt::Horizontal;
        const int length = horizontal ? r.width() : r.height();
        const int range = bar->maximum - bar->minimum;
        int sliderLength = length;
        if (range > 0) {
            sliderLength = int(qint64(bar->pageStep) * length / (range + bar->pageStep));
            sliderLength = qBound(qMin(20, length), sliderLength, length);
        }
        const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                  length - sliderLength, bar->upsideDown);
        auto along = [&](int from, int len) {
            return horizontal ? QRect(r.x() + from, r.y(), len, r.height())
                              : QRect(r.x(), r.y() + from, r.width(), len);
        };
        switch (sc) {
        case SC_ScrollBarSlider:
            return along(start, sliderLength);
        case SC_ScrollBarSubPage:
            return along(0, start);
        case SC_ScrollBarAddPage:
            return along(start + sliderLength, length - start - sliderLength);
        case SC_ScrollBarGroove:
            return r;
        case SC_ScrollBarAddLine:
        case SC_ScrollBarSubLine:
        case SC_ScrollBarFirst:
        case SC_ScrollBarLast:
        default:
            return {};
        }
    }

    SubControl hitTestComplexControl(ComplexControl cc, const QStyleOptionComplex* option, const QPoint& pos,
                                     const QWidget* widget) const override
    {
        if (cc != CC_ScrollBar)
            return QProxyStyle::hitTestComplexControl(cc, option, pos, widget);
        for (SubControl sc : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage}) {
            if (subControlRect(cc, option, sc, widget).contains(pos))
                return sc;
        }
        return SC_None;
    }

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget) const override
    {
        if (cc != CC_ScrollBar) {
            QProxyStyle::drawComplexControl(cc, option, painter, widget);
            return;
        }
        painter->fillRect(option->rect, QColor(Win98AdminTheme::scrollBarTrack));
        const QRect slider = subControlRect(cc, option, SC_ScrollBarSlider, widget);
        if (!slider.isEmpty() && (option->state & State_Enabled)) {
            painter->fillRect(slider, QColor(Win98AdminTheme::silver));
            painter->setPen(QColor(Win98AdminTheme::grey));
            painter->drawRect(slider.adjusted(0, 0, -1, -1));
        }
    }

    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_HeaderSection) {
            // Table headings: flat silver cells divided by 1-pixel grey lines.
            const QRect r = option->rect;
            painter->fillRect(r, QColor(Win98AdminTheme::silver));
            painter->fillRect(QRect(r.right(), r.top(), 1, r.height()), QColor(Win98AdminTheme::grey));
            painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), QColor(Win98AdminTheme::grey));
            return;
        }
        QProxyStyle::drawControl(element, option, painter, widget);
    }

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        switch (element) {
        case PE_PanelLineEdit: {
            const bool focused = option->state & State_HasFocus;
            const bool enabled = option->state & State_Enabled;
            painter->fillRect(option->rect, QColor(Win98AdminTheme::white));
            const int w = focused ? 2 : 1;
            const QColor c = focused ? QColor(Win98AdminTheme::navy)
                                     : (enabled ? QColor(Win98AdminTheme::grey) : QColor(Win98AdminTheme::black));
            const QRect r = option->rect;
            painter->fillRect(QRect(r.left(), r.top(), r.width(), w), c);
            painter->fillRect(QRect(r.left(), r.bottom() - w + 1, r.width(), w), c);
            painter->fillRect(QRect(r.left(), r.top(), w, r.height()), c);
            painter->fillRect(QRect(r.right() - w + 1, r.top(), w, r.height()), c);
            return;
        }
        case PE_FrameLineEdit:
            return;
        case PE_FrameFocusRect:
            paintFocusRect(*painter, option->rect, QColor(Win98AdminTheme::black));
            return;
        case PE_Frame:
        case PE_FrameWindow:
            // Data tables: a 1-pixel black border round the table.
            if (qobject_cast<const QAbstractItemView*>(widget)) {
                painter->setPen(QColor(Win98AdminTheme::black));
                painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
                return;
            }
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        case PE_IndicatorCheckBox: {
            const QRect r = option->rect;
            const bool on = option->state & State_On;
            painter->fillRect(r, on ? QColor(Win98AdminTheme::navy) : QColor(Win98AdminTheme::white));
            painter->setPen(QColor(on ? Win98AdminTheme::navy : Win98AdminTheme::grey));
            painter->drawRect(r.adjusted(0, 0, -1, -1));
            if (on) {
                painter->save();
                painter->setRenderHint(QPainter::Antialiasing);
                painter->setPen(QPen(QColor(Win98AdminTheme::white), 2));
                const QRectF b = QRectF(r).adjusted(3, 3, -3, -3);
                painter->drawPolyline(
                    QPolygonF({QPointF(b.left(), b.center().y()), QPointF(b.left() + b.width() * 0.4, b.bottom() - 1),
                               QPointF(b.right(), b.top() + 1)}));
                painter->restore();
            }
            return;
        }
        default:
            QProxyStyle::drawPrimitive(element, option, painter, widget);
        }
    }
};

} // namespace

QStyle* Win98AdminTheme::createStyle()
{
    return new Win98Style;
}

void Win98AdminTheme::apply(QApplication& app)
{
    const Win98Theme t = theme();
    QApplication::setStyle(createStyle());
    app.setPalette(t.palette());
    app.setFont(t.bodyMedium.font());
}

} // namespace korvane
