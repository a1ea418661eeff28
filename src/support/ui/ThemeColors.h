#pragma once
// Colours of our own (line numbers, marked occurrences, links) derived from the palette of the
// screen theme, so they stay readable on light and dark backgrounds alike.
#include <QColor>

class QPalette;

// The relative luminance of an sRGB colour (0 black … 1 white), by the formula of the web
// accessibility guidelines.
double RelativeLuminance(const QColor &color);
// The contrast ratio of two colours, 1 (none) … 21 (black on white).
double ContrastRatio(const QColor &a, const QColor &b);

// The contrast that ordinary text needs against its background.
inline constexpr double kMinTextContrast = 4.5;

// wanted, made lighter or darker in steps (keeping its hue) until it stands out from
// background by at least minRatio; towards black on a light background, towards white on a
// dark one. A colour that already stands out is returned unchanged.
QColor ReadableOn(const QColor &wanted, const QColor &background, double minRatio = kMinTextContrast);

// The inks of the preview and the links, from a palette: the text and background roles
// decide, the link colour of the theme gives the hue of numbers and links.
struct TThemeInks {
    QColor number;     // line numbers of the preview (the theme's link hue)
    QColor occurrence; // marked occurrences (red)
    QColor note;       // the grey note of a shortened line
    QColor link;       // a link label at rest
    QColor linkHover;  // a link label under the mouse (red)
    QColor linkActive; // the active link label (purple)
};
// The preview's inks stand out from the text background (QPalette::Base), the link's from the
// window (QPalette::Window).
TThemeInks ThemeInks(const QPalette &palette);
