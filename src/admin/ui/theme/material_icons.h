#pragma once

#include <QColor>
#include <QRawFont>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <optional>

class QPainter;

namespace korvane {

// Material Design icons, drawn from the embedded icon font by name ("dashboard", "memory").

// The font's codepoint of a name, or none for an unknown name.
std::optional<char32_t> materialIconCodepoint(const QString& name);

// The embedded icon font at a logical pixel size (invalid when the resource is missing).
QRawFont materialIconFont(int pixelSize);

// The glyph of name, px logical pixels square, in colour. Unknown names give a null pixmap.
QPixmap materialPixmap(const QString& name, int px, const QColor& colour);
QIcon materialIcon(const QString& name, int px, const QColor& colour);

// Draws the glyph of name centred in rect at px logical pixels.
void drawMaterialIcon(QPainter& painter, const QRectF& rect, const QString& name, int px, const QColor& colour);

} // namespace korvane
