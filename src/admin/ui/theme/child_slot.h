#pragma once

#include <QBoxLayout>
#include <QPointer>
#include <QWidget>

namespace korvane {

// The theme's boxes (panel, group box, window) hold one child; these are their shared rules.

// A child that cannot grow sits at the top left, as in a padded box, instead of centred.
inline Qt::Alignment contentAlignment(const QWidget* child)
{
    const QSizePolicy policy = child->sizePolicy();
    Qt::Alignment a;
    if (!(policy.horizontalPolicy() & QSizePolicy::GrowFlag) || child->maximumWidth() < QWIDGETSIZE_MAX)
        a |= Qt::AlignLeft;
    if (!(policy.verticalPolicy() & QSizePolicy::GrowFlag) || child->maximumHeight() < QWIDGETSIZE_MAX)
        a |= Qt::AlignTop;
    return a;
}

// Puts `child` in `slot` at `index` of `layout` (-1: at the end); the previous child is deleted.
inline void replaceChild(QPointer<QWidget>& slot, QWidget* child, QBoxLayout* layout, int index,
                         Qt::Alignment alignment = {})
{
    if (slot == child)
        return;
    if (slot)
        delete slot.data();
    slot = child;
    if (child)
        layout->insertWidget(index, child, 0, alignment);
}

} // namespace korvane
