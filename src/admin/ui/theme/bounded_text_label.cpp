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
    const QFontMetrics fm = fontMetrics();
    QString source = text();
    if (cut)
        *cut = false;
    if (!m_wrapping) {
        source.replace(QLatin1Char('\n'), QLatin1Char(' '));
        const QString shown = fm.elidedText(source, Qt::ElideRight, width);
        if (cut)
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
            if (more && cut)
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
    int natural = 0;
    for (const QString& line : text().split(QLatin1Char('\n')))
        natural = std::max(natural, fm.horizontalAdvance(line));
    const int w = m_wrapping ? std::min(natural, m_preferredWidth) : natural;
    const int h = m_wrapping ? heightForWidth(w + m.left() + m.right()) : fm.height() + m.top() + m.bottom();
    return {w + m.left() + m.right(), h};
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
