#include "support/ui/ThemeColors.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace {
double Linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}
} // namespace

double RelativeLuminance(const QColor &color)
{
    const QColor c = color.toRgb();
    return 0.2126 * Linear(c.red() / 255.0) + 0.7152 * Linear(c.green() / 255.0) + 0.0722 * Linear(c.blue() / 255.0);
}

double ContrastRatio(const QColor &a, const QColor &b)
{
    const double la = RelativeLuminance(a);
    const double lb = RelativeLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableOn(const QColor &wanted, const QColor &background, double minRatio)
{
    if (ContrastRatio(wanted, background) >= minRatio)
        return wanted;
    // Against a light background text goes darker, against a dark one lighter; black or
    // white stand out at least 4.58:1 from any background, so the walk ends in time.
    const bool darken = RelativeLuminance(background) > 0.18;
    const QColor hsl = wanted.toHsl();
    const float hue = hsl.hslHueF(), saturation = hsl.hslSaturationF();
    float lightness = hsl.lightnessF();
    for (int step = 0; step < 100; ++step) {
        lightness = darken ? std::max(0.0f, lightness - 0.02f) : std::min(1.0f, lightness + 0.02f);
        // Screens show eight bits a channel: the contrast is that of the rounded colour.
        const QColor candidate = QColor::fromRgb(QColor::fromHslF(hue, saturation, lightness).rgb());
        if (ContrastRatio(candidate, background) >= minRatio || lightness <= 0.0f || lightness >= 1.0f)
            return candidate;
    }
    return darken ? QColor(Qt::black) : QColor(Qt::white);
}

TThemeInks ThemeInks(const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor window = palette.color(QPalette::Window);
    // The theme's link colour gives the hue of numbers and links (blue in a light theme);
    // red and purple are the classic marks, each made readable on its background.
    const QColor link = palette.color(QPalette::Link);
    TThemeInks inks;
    inks.number = ReadableOn(link, base);
    inks.occurrence = ReadableOn(QColor(255, 0, 0), base);
    inks.note = ReadableOn(QColor(128, 128, 128), base);
    inks.link = ReadableOn(link, window);
    inks.linkHover = ReadableOn(QColor(255, 0, 0), window);
    inks.linkActive = ReadableOn(QColor(128, 0, 128), window);
    return inks;
}
