#include "admin/ui/theme/bounded_text_label.h"

#include "admin/ui/theme/plain_text.h"

#include <QHelpEvent>
#include <QPainter>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>

namespace korvane {

BoundedTextLabel::BoundedTextLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setText(text);
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void BoundedTextLabel::setWrapping(bool wrapping)
{
    m_wrapping = wrapping;
    setWordWrap(wrapping);
    setSizePolicy(QSizePolicy::Preferred, wrapping ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    updateGeometry();
    update();
}

void BoundedTextLabel::setMaximumLines(int lines)
{
    m_maximumLines = std::max(0, lines);
    updateGeometry();
    update();
}

void BoundedTextLabel::setPreferredWidth(int width)
{
    m_preferredWidth = width;
    updateGeometry();
}

int BoundedTextLabel::textWidth() const
{
    const QMargins m = contentsMargins();
    return std::max(1, width() - m.left() - m.right());
}

QStringList BoundedTextLabel::linesFor(int width, bool* cut) const
{
    const QString current = text();
    const QFont currentFont = font();
    for (qsizetype i = 0; i < m_layouts.size(); ++i) {
        const Layout& l = m_layouts[i];
        if (l.width == width && l.wrapping == m_wrapping && l.maximumLines == m_maximumLines && l.text == current &&
            l.font == currentFont) {
            if (cut)
                *cut = l.cut;
            if (i > 0)
                m_layouts.move(i, 0);
            return m_layouts.first().lines;
        }
    }
    bool wasCut = false;
    QStringList lines = layOut(current, width, &wasCut);
    constexpr qsizetype kept = 4;
    if (m_layouts.size() == kept)
        m_layouts.removeLast();
    m_layouts.prepend({current, currentFont, width, m_wrapping, m_maximumLines, lines, wasCut});
    if (cut)
        *cut = wasCut;
    return lines;
}

QStringList BoundedTextLabel::layOut(const QString& text, int width, bool* cut) const
{
    const QFontMetrics fm = fontMetrics();
    QString source = text;
    *cut = false;
    if (!m_wrapping) {
        source.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QString shown = fm.elidedText(source, Qt::ElideRight, width);
        *cut = shown != source;
        return {shown};
    }
    source.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(source, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (m_maximumLines > 0 && lines.size() == m_maximumLines - 1) {
            // The last allowed line takes the rest of the text, elided.
            const QString rest = source.mid(line.textStart());
            QString shown =
                fm.elidedText(QString(rest).replace(QChar::LineSeparator, QLatin1Char(' ')), Qt::ElideRight, width);
            const bool more = line.textStart() + line.textLength() < source.size();
            if (more)
                *cut = true;
            lines << (more ? shown : source.mid(line.textStart(), line.textLength()));
            break;
        }
        lines << source.mid(line.textStart(), line.textLength());
    }
    layout.endLayout();
    for (QString& l : lines) {
        while (l.endsWith(QChar::LineSeparator))
            l.chop(1);
    }
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

QStringList BoundedTextLabel::shownLines() const
{
    return linesFor(textWidth());
}

bool BoundedTextLabel::isCut() const
{
    bool cut = false;
    linesFor(textWidth(), &cut);
    return cut;
}

QSize BoundedTextLabel::sizeHint() const
{
    const QMargins m = contentsMargins();
    const QFontMetrics fm = fontMetrics();
    const int natural = naturalWidth();
    const int w = m_wrapping ? std::min(natural, m_preferredWidth) : natural;
    const int h = m_wrapping ? heightForWidth(w + m.left() + m.right()) : fm.height() + m.top() + m.bottom();
    return {w + m.left() + m.right(), h};
}

int BoundedTextLabel::naturalWidth() const
{
    const QString current = text();
    const QFont currentFont = font();
    if (m_naturalWidth < 0 || current != m_measuredText || currentFont != m_measuredFont) {
        const QFontMetrics fm = fontMetrics();
        int natural = 0;
        for (const QString& line : current.split(QLatin1Char('\n')))
            natural = std::max(natural, fm.horizontalAdvance(line));
        m_measuredText = current;
        m_measuredFont = currentFont;
        m_naturalWidth = natural;
    }
    return m_naturalWidth;
}

QSize BoundedTextLabel::minimumSizeHint() const
{
    // Narrower than the text is fine: it wraps or elides instead of pushing its window wider.
    const QMargins m = contentsMargins();
    const QFontMetrics fm = fontMetrics();
    return {std::min(sizeHint().width(), 8 * fm.averageCharWidth() + m.left() + m.right()),
            fm.height() + m.top() + m.bottom()};
}

int BoundedTextLabel::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    const int lines = int(linesFor(std::max(1, width - m.left() - m.right())).size());
    return lines * fontMetrics().lineSpacing() + m.top() + m.bottom();
}

void BoundedTextLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    const QRect area = contentsRect();
    const int step = fontMetrics().lineSpacing();
    int y = area.top();
    for (const QString& line : shownLines()) {
        p.drawText(QRect(area.left(), y, area.width(), step),
                   int(Qt::AlignLeft | Qt::AlignVCenter) | Qt::TextSingleLine, line);
        y += step;
    }
}

bool BoundedTextLabel::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && toolTip().isEmpty()) {
        if (isCut())
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), plainToolTip(text()), this, rect());
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

} // namespace korvane
