#pragma once

#include <QLayout>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace korvane::test {

// The least size a layout gives w (what QLayout itself allows for it): its minimum size where set,
// else its minimum size hint when it may shrink, else its size hint; nothing along an ignored axis.
inline QSize layoutMinimum(const QWidget* w)
{
    const QSize hint = w->sizeHint();
    const QSize minHint = w->minimumSizeHint();
    const QSizePolicy policy = w->sizePolicy();
    auto axis = [](QSizePolicy::Policy p, int hint, int minHint, int set) {
        if (set > 0)
            return set;
        if (p == QSizePolicy::Ignored)
            return 0;
        return (p & QSizePolicy::ShrinkFlag) ? std::max(0, minHint) : std::max({0, hint, minHint});
    };
    return {axis(policy.horizontalPolicy(), hint.width(), minHint.width(), w->minimumWidth()),
            axis(policy.verticalPolicy(), hint.height(), minHint.height(), w->minimumHeight())};
}

// The visible widgets below root that a layout gave less room than they need: their texts are cut
// or run into their neighbours. Each as "class objectName "text" WxH < needed WxH". Widgets inside
// one of `fixed` (parts whose size is fixed by design) are not looked at.
inline QStringList squeezedWidgets(QWidget* root, const QList<const QWidget*>& fixed = {})
{
    QStringList out;
    const auto inFixed = [&](const QWidget* w) {
        for (const QWidget* f : fixed)
            if (f == w || f->isAncestorOf(w))
                return true;
        return false;
    };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (w->isWindow() || !w->isVisibleTo(root) || !w->parentWidget() || !w->parentWidget()->layout() || inFixed(w))
            continue;
        const QSize need = layoutMinimum(w);
        if (w->width() >= need.width() && w->height() >= need.height())
            continue;
        QString text = w->property("text").toString();
        if (text.isEmpty())
            text = w->property("label").toString();
        out << QStringLiteral("%1 %2 \"%3\" %4x%5 < %6x%7")
                   .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(), text.left(40))
                   .arg(w->width())
                   .arg(w->height())
                   .arg(need.width())
                   .arg(need.height());
    }
    return out;
}

} // namespace korvane::test
