#include "admin/ui/theme/cached_size_label.h"

#include <QEvent>

namespace korvane {

namespace {

// A first layout pass asks a wrapped label about five or six widths (the available one, and the
// minimum and preferred ones of each enclosing layout).
constexpr qsizetype kKeptHeights = 8;

} // namespace

CachedSizeLabel::CachedSizeLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

void CachedSizeLabel::followSource() const
{
    Source now{text(),   alignment(), textFormat(),      wordWrap(),
               margin(), indent(),    contentsMargins(), pixmap().cacheKey()};
    if (now != m_source) {
        m_source = std::move(now);
        forget();
    }
}

void CachedSizeLabel::forget() const
{
    m_sizeHint.reset();
    m_minimumSizeHint.reset();
    m_heights.clear();
}

QSize CachedSizeLabel::sizeHint() const
{
    followSource();
    if (!m_sizeHint)
        m_sizeHint = QLabel::sizeHint();
    return *m_sizeHint;
}

QSize CachedSizeLabel::minimumSizeHint() const
{
    followSource();
    if (!m_minimumSizeHint)
        m_minimumSizeHint = QLabel::minimumSizeHint();
    return *m_minimumSizeHint;
}

int CachedSizeLabel::heightForWidth(int width) const
{
    followSource();
    for (const Height& known : m_heights) {
        if (known.width == width)
            return known.height;
    }
    const int height = QLabel::heightForWidth(width);
    if (m_heights.size() == kKeptHeights)
        m_heights.removeLast();
    m_heights.prepend({width, height});
    return height;
}

bool CachedSizeLabel::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::Polish:
    case QEvent::LayoutDirectionChange:
        forget();
        break;
    default:
        break;
    }
    return QLabel::event(event);
}

} // namespace korvane
