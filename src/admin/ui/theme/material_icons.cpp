#include "admin/ui/theme/material_icons.h"

#include <QGlyphRun>
#include <QGuiApplication>
#include <QPainter>
#include <QResource>
#include <algorithm>
#include <string_view>

namespace korvane {

namespace {

struct Codepoint {
    const char* name;
    char32_t codepoint;
};

constexpr Codepoint codepoints[] = {
#include "material_codepoints.inc"
};

// Sorted by name (the generator sorts), so a lookup needs no table built at run time.
static_assert(std::is_sorted(std::begin(codepoints), std::end(codepoints), [](const Codepoint& a, const Codepoint& b) {
    return std::string_view(a.name) < std::string_view(b.name);
}));

// The embedded font straight from the resource: no font-database match, which would pick the
// system's compressed copy of the same family and unpack it on the start-up path.
const QRawFont& embeddedIconFont()
{
    // Kept for the process: a font engine must not be torn down after the application is gone.
    static const QRawFont* const font = [] {
        const QResource resource(QStringLiteral(":/korvane/fonts/MaterialIcons-Regular.ttf"));
        // Stored uncompressed, so the bytes are read in place from the program image.
        const QByteArray data =
            resource.compressionAlgorithm() == QResource::NoCompression
                ? QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()), resource.size())
                : resource.uncompressedData();
        return new QRawFont(data, 16, QFont::PreferNoHinting);
    }();
    return *font;
}

} // namespace

std::optional<char32_t> materialIconCodepoint(const QString& name)
{
    const QByteArray key = name.toLatin1();
    const std::string_view wanted(key.constData(), size_t(key.size()));
    const auto it =
        std::lower_bound(std::begin(codepoints), std::end(codepoints), wanted,
                         [](const Codepoint& c, std::string_view n) { return std::string_view(c.name) < n; });
    if (it == std::end(codepoints) || std::string_view(it->name) != wanted)
        return std::nullopt;
    return it->codepoint;
}

QRawFont materialIconFont(int pixelSize)
{
    QRawFont font = embeddedIconFont();
    if (font.isValid())
        font.setPixelSize(pixelSize);
    return font;
}

void drawMaterialIcon(QPainter& painter, const QRectF& rect, const QString& name, int px, const QColor& colour)
{
    const auto cp = materialIconCodepoint(name);
    if (!cp)
        return;
    const QRawFont font = materialIconFont(px);
    const QList<quint32> glyphs = font.glyphIndexesForString(QString::fromUcs4(&*cp, 1));
    if (glyphs.size() != 1 || glyphs.first() == 0)
        return;
    // The glyphs fill the em square; centre that square rather than the line box.
    const qreal advance = font.advancesForGlyphIndexes(glyphs).value(0).x();
    const qreal baseline = rect.center().y() + (font.ascent() - font.descent()) / 2.0;
    const qreal x = rect.center().x() - advance / 2.0;
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions({QPointF(0, 0)});
    painter.save();
    painter.setPen(colour);
    painter.drawGlyphRun(QPointF(x, baseline), run);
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
