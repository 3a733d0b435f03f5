/*
 * Builds the small widgets of the Brain PC page: labels whose text is always plain and cut to
 * kMaxShownChars, a frame that paints its own tinted fill and border, and centred message and
 * loading views made from such labels. MessageView and LoadingView keep pointers to their labels,
 * so title(), detail() and text() return the text as shown, which is the cut text rather than the
 * one passed in. TintedFrame repaints only when setColour gets a different colour.
 */
#include "admin/features/brain_pc/widgets/brain_pc_parts.h"

#include "admin/ui/theme/progress_spinner.h"
#include "admin/ui/theme/win98_admin_theme.h"
#include "admin/ui/theme/win98_button.h"
#include "admin/ui/theme/win98_panel.h"
#include "admin/ui/widgets/page_widgets.h"
#include "admin/features/brain_pc/widgets/metric_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace korvane {

QString shownText(const QString& text)
{
    if (text.size() <= kMaxShownChars)
        return text;
    // One unit is kept free for the ellipsis, so a 600-character text becomes 511 characters plus
    // "…", 512 in all, or 511 when a high surrogate is dropped.
    qsizetype keep = kMaxShownChars - 1;
    if (text.at(keep - 1).isHighSurrogate())
        --keep; // not through a surrogate pair
    return text.left(keep) + QChar(0x2026);
}

QLabel* brainLabel(const QString& text, int px, int weight, const QColor& colour)
{
    // The label is created empty and gets its text only after its format is plain, so a server
    // text is never read as rich text.
    QLabel* label = makeLabel(QString(), px, weight, colour);
    label->setTextFormat(Qt::PlainText);
    label->setText(shownText(text));
    return label;
}

TintedFrame::TintedFrame(const QColor& colour, double fillOpacity, int frameWidth, QWidget* parent)
    : QWidget(parent), m_colour(colour), m_fillOpacity(fillOpacity), m_frameWidth(frameWidth)
{
    m_layout = new QHBoxLayout(this);
    // The margins grow with the frame width so the content clears the painted border; with
    // frameWidth 2 they are 8 left and right and 5 top and bottom.
    const int pad = frameWidth + 6;
    m_layout->setContentsMargins(pad, frameWidth + 3, pad, frameWidth + 3);
    m_layout->setSpacing(6);
}

void TintedFrame::setColour(const QColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    update();
}

void TintedFrame::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), withOpacity(m_colour, m_fillOpacity));
    if (m_frameWidth > 0) {
        p.setPen(QPen(m_colour, m_frameWidth));
        p.setBrush(Qt::NoBrush);
        // The pen's stroke is centred on the path, so insetting by half its width keeps the whole
        // stroke inside the widget; a 3-pixel frame is inset by 1.5.
        const qreal half = m_frameWidth / 2.0;
        p.drawRect(QRectF(rect()).adjusted(half, half, -half, -half));
    }
}

MessageView::MessageView(const Options& options, QWidget* parent) : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(16, 16, 16, 16);
    outer->addStretch(1);

    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(makeIconLabel(options.icon, 48, options.iconColour), 0, Qt::AlignHCenter);
    m_title = brainLabel(options.title, 14, options.titleBold ? 700 : 400, options.titleColour);
    m_title->setAlignment(Qt::AlignCenter);
    column->addWidget(m_title);
    m_detail = brainLabel(QString(), 12, 400, QColor(Win98AdminTheme::grey));
    m_detail->setAlignment(Qt::AlignCenter);
    m_detail->setWordWrap(true);
    m_detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The detail stays hidden until setDetail gets a non-empty text.
    m_detail->setVisible(false);
    column->addWidget(m_detail);
    if (!options.buttonLabel.isEmpty()) {
        m_button = new Win98Button(options.buttonLabel, options.onPressed, {options.buttonIcon});
        column->addWidget(m_button, 0, Qt::AlignHCenter);
    }
    auto* panel = new Win98Panel(content);
    panel->setObjectName(QStringLiteral("messagePanel"));
    panel->setMinimumWidth(380);
    panel->setMaximumWidth(560);

    // Stretches on both sides centre the panel across, as the outer stretches above and below
    // centre it down.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(panel);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
}

QString MessageView::title() const
{
    return m_title->text();
}

QString MessageView::detail() const
{
    return m_detail->text();
}

void MessageView::setDetail(const QString& text)
{
    m_detail->setText(shownText(text));
    // Visibility follows the argument, not the cut text; both are empty together, since shownText
    // only shortens long texts.
    m_detail->setVisible(!text.isEmpty());
}

LoadingView::LoadingView(const QString& text, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(new ProgressSpinner, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    m_text = brainLabel(text, 12, 400, QColor(Win98AdminTheme::black));
    m_text->setAlignment(Qt::AlignCenter);
    column->addWidget(m_text);
    column->addStretch(1);
}

QString LoadingView::text() const
{
    return m_text->text();
}

} // namespace korvane
