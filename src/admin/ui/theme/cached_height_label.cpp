#include "admin/ui/theme/cached_height_label.h"

#include <QEvent>

namespace korvane {

namespace {

// The widths a layout pass asks about: the available width, and the minimum and preferred ones.
constexpr qsizetype kKeptHeights = 4;

} // namespace

CachedHeightLabel::CachedHeightLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}

CachedHeightLabel::Source CachedHeightLabel::source() const
{
    return {text(), alignment(), textFormat(), wordWrap(), margin(), indent(), contentsMargins()};
}

int CachedHeightLabel::heightForWidth(int width) const
{
    Source now = source();
    if (now != m_source) {
        m_source = std::move(now);
        m_heights.clear();
    }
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

bool CachedHeightLabel::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::Polish:
        m_heights.clear();
        break;
    default:
        break;
    }
    return QLabel::event(event);
}

} // namespace korvane
