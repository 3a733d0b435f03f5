#include "admin/ui/theme/material_icons.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>

namespace korvane {

namespace {

struct Codepoint {
    const char* name;
    char32_t codepoint;
};

constexpr Codepoint codepoints[] = {
#include "material_codepoints.inc"
};

const QHash<QString, char32_t>& codepointTable()
{
    static const QHash<QString, char32_t> table = [] {
        QHash<QString, char32_t> t;
        t.reserve(int(std::size(codepoints)));
        for (const Codepoint& c : codepoints)
            t.insert(QString::fromLatin1(c.name), c.codepoint);
        return t;
    }();
    return table;
}

QString iconFontFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/korvane/fonts/MaterialIcons-Regular.ttf"));
        const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }();
    return family;
}

} // namespace

std::optional<char32_t> materialIconCodepoint(const QString& name)
{
    const auto& table = codepointTable();
    const auto it = table.constFind(name);
    if (it == table.constEnd())
        return std::nullopt;
    return *it;
}

QFont materialIconFont(int pixelSize)
{
    QFont font(iconFontFamily());
    font.setPixelSize(pixelSize);
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

void drawMaterialIcon(QPainter& painter, const QRectF& rect, const QString& name, int px, const QColor& colour)
{
    const auto cp = materialIconCodepoint(name);
    if (!cp)
        return;
    const QFont font = materialIconFont(px);
    const QString glyph = QString::fromUcs4(&*cp, 1);
    // The glyphs fill the em square; centre that square rather than the line box.
    const QFontMetricsF fm(font);
    const qreal baseline = rect.center().y() + (fm.ascent() - fm.descent()) / 2.0;
    const qreal x = rect.center().x() - fm.horizontalAdvance(glyph) / 2.0;
    painter.save();
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(QPointF(x, baseline), glyph);
    painter.restore();
}

QPixmap materialPixmap(const QString& name, int px, const QColor& colour)
{
    if (!materialIconCodepoint(name) || px <= 0)
        return QPixmap();
    const qreal dpr = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap pixmap(QSize(px, px) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawMaterialIcon(painter, QRectF(0, 0, px, px), name, px, colour);
    return pixmap;
}

QIcon materialIcon(const QString& name, int px, const QColor& colour)
{
    const QPixmap pixmap = materialPixmap(name, px, colour);
    return pixmap.isNull() ? QIcon() : QIcon(pixmap);
}

} // namespace korvane
