#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

class QApplication;
class QStyle;

namespace korvane {

// One text style of the theme; sizes are logical pixels.
struct Win98TextStyle {
    int pixelSize = 12;
    int weight = 400; // CSS-like weight: 400 normal, 600 semi-bold, 700 bold
    QColor color = QColor(0xFF000000);

    QFont font() const;
    bool operator==(const Win98TextStyle&) const = default;
};

// The one application theme: the classic desktop look.
struct Win98Theme {
    // Colour scheme (light).
    QColor scaffoldBackground; // teal desktop
    QColor primary;
    QColor onPrimary;
    QColor secondary;
    QColor onSecondary;
    QColor error;
    QColor onError;
    QColor surface;
    QColor onSurface;
    QColor background;
    QColor onBackground;

    QString fontFamily; // "Segoe UI"; Noto Sans stands in where it is missing
    int cornerRadius = 0;
    int elevation = 0;

    Win98TextStyle displayLarge, displayMedium, displaySmall;
    Win98TextStyle headlineMedium, headlineSmall;
    Win98TextStyle titleLarge, titleMedium;
    Win98TextStyle bodyLarge, bodyMedium, bodySmall;
    Win98TextStyle labelLarge;
    Win98TextStyle appBarTitle;

    int iconSize = 16;
    QColor iconColor;
    int scrollBarThickness = 16;
    QColor scrollBarThumb;
    QColor scrollBarTrack;
    QColor dividerColor;
    int dividerThickness = 1;

    // The widget palette derived from the scheme above.
    QPalette palette() const;
};

class Win98AdminTheme {
public:
    // Palette (ARGB).
    static constexpr QRgb silver = 0xFFC0C0C0;
    static constexpr QRgb grey = 0xFF808080;
    static constexpr QRgb navy = 0xFF000080;
    static constexpr QRgb titleGradientEnd = 0xFF1084D0;
    static constexpr QRgb teal = 0xFF008080;
    static constexpr QRgb scrollBarTrack = 0xFFDFDFDF;
    static constexpr QRgb danger = 0xFFFF0000;
    static constexpr QRgb white = 0xFFFFFFFF;
    static constexpr QRgb black = 0xFF000000;

    // State colours shared by pages and snack bars.
    static constexpr QRgb success = 0xFF008000;
    static constexpr QRgb warning = 0xFFFF8000;
    static constexpr QRgb errorRed = 0xFFFF0000;
    static constexpr QRgb info = 0xFF0000FF;
    static constexpr QRgb neutral = 0xFF808080;

    // The sign-in forms' own shades.
    static constexpr QRgb authFace = 0xFFD4D0C8;
    static constexpr QRgb authDarkEdge = 0xFF616161;
    static constexpr QRgb authDisabledText = 0xFF757575;
    static constexpr QRgb authErrorText = 0xFFCC0000;

    static constexpr const char* fontFamily = "Segoe UI";

    Win98AdminTheme() = delete;

    // Builds the theme each time it is read; it holds no state.
    static Win98Theme theme();

    // The theme's font at a logical pixel size and weight (400 normal, 700 bold).
    static QFont font(int pixelSize, int weight = 400);

    // Applies the theme to the application: palette, font and the style that draws the
    // toolkit's own widgets (scroll bars, check boxes, text fields, tables) in the theme.
    static void apply(QApplication& app);

    // The style used by apply(); widgets built outside a themed application may set it too.
    static QStyle* createStyle();
};

} // namespace korvane
