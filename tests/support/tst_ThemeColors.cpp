// Colours derived from the screen theme: the contrast of the web accessibility guidelines,
// and colours made readable on any background.
#include "support/ThemePalettes.h"
#include "support/ui/ThemeColors.h"

#include <QRandomGenerator>
#include <QTest>

#include <cmath>

namespace {
// The guidelines' formula, written out on its own: sRGB channels to linear light, weighted.
double Reference(const QColor &c)
{
    // Converts one 0–255 channel to linear light. Values at or below the 0.04045 threshold scale
    // by 1/12.92, and brighter ones follow the 2.4 power curve. For example, 42 gives s ≈ 0.165
    // and about 0.023 linear.
    auto lin = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    // The weights favour green heavily, so pure blue (0.0722) is far darker than pure red (0.2126)
    // at the same channel value. That is why the two colours reach such different ratios on white
    // below.
    return 0.2126 * lin(c.red()) + 0.7152 * lin(c.green()) + 0.0722 * lin(c.blue());
}
} // namespace

class TestThemeColors : public QObject {
    Q_OBJECT
private slots:
    void contrastFollowsTheGuidelines_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        // The expected ratios are rounded to two places, as the test rounds them. Black on white
        // gives (1 + 0.05) / (0 + 0.05) = 21, the largest possible ratio. Identical colours give
        // 1, the smallest.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("same colour") << QColor(120, 30, 200) << QColor(120, 30, 200) << 1.0;
        QTest::newRow("grey 777 on white") << QColor(0x77, 0x77, 0x77) << QColor(Qt::white) << 4.48;
        QTest::newRow("pure blue on white") << QColor(0, 0, 255) << QColor(Qt::white) << 8.59;
        QTest::newRow("pure red on white") << QColor(255, 0, 0) << QColor(Qt::white) << 4.0;
        // Pure blue has luminance 0.0722 and grey 42 about 0.023, so (0.0722 + 0.05) / (0.023 +
        // 0.05) ≈ 1.67. A blue chosen for light themes is almost unreadable here.
        QTest::newRow("pure blue on dark grey") << QColor(0, 0, 255) << QColor(42, 42, 42) << 1.67;
    }
    void contrastFollowsTheGuidelines()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        // The ratio is rounded to hundredths before comparing, so the exact double need not equal
        // the literal. The second check demands the same value whichever colour is passed first.
        QCOMPARE(std::round(ContrastRatio(a, b) * 100) / 100, ratio);
        QCOMPARE(ContrastRatio(b, a), ContrastRatio(a, b));
    }

    void readableOnEveryBackground()
    {
        // The seed is fixed, so the 3000 colour pairs are the same on every run. A failure printed
        // by name can be replayed.
        QRandomGenerator rng(21);
        for (int i = 0; i < 3000; ++i) {
            const QColor wanted = QColor::fromRgb(rng.generate() & 0xFFFFFF);
            const QColor background = QColor::fromRgb(rng.generate() & 0xFFFFFF);
            const QColor got = ReadableOn(wanted, background);
            const double la = Reference(got), lb = Reference(background);
            // The ratio is recomputed from Reference rather than taken from ContrastRatio. The
            // readability check then does not rest on the function it is testing.
            const double ratio = (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
            QVERIFY2(ratio >= 4.5, qPrintable(wanted.name() + " on " + background.name() + " -> " + got.name()));
            // A colour that was readable already is kept.
            if (ContrastRatio(wanted, background) >= 4.5)
                QCOMPARE(got, wanted);
        }
        // The hue stays: a red made readable on white is still a red.
        const QColor red = ReadableOn(QColor(255, 0, 0), Qt::white);
        // The red channel stays high while green and blue stay near zero, so making the colour
        // readable only darkened it.
        QVERIFY(red.red() > 150 && red.green() < 30 && red.blue() < 30);
    }

    void themeInksStandOutInLightAndDarkThemes_data()
    {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << LightPalette();
        QTest::newRow("dark") << DarkPalette();
        // A dark palette carrying pure blue, which reaches only about 1.67 on dark grey, so the
        // inks must not simply copy the palette's colours.
        QTest::newRow("dark with a light theme's blue") << DarkPalette(QColor(0, 0, 255));
    }
    void themeInksStandOutInLightAndDarkThemes()
    {
        QFETCH(QPalette, palette);
        const TThemeInks inks = ThemeInks(palette);
        const QColor base = palette.color(QPalette::Base), window = palette.color(QPalette::Window);
        // The number, occurrence and note inks are checked against the Base colour, and the links
        // against the Window colour, each against the background it is tested on here.
        for (const QColor &c : {inks.number, inks.occurrence, inks.note})
            QVERIFY2(ContrastRatio(c, base) >= kMinTextContrast, qPrintable(c.name()));
        for (const QColor &c : {inks.link, inks.linkHover, inks.linkActive})
            QVERIFY2(ContrastRatio(c, window) >= kMinTextContrast, qPrintable(c.name()));
        // Numbers and links are not the occurrences' red.
        QVERIFY(inks.number != inks.occurrence);
        QVERIFY(inks.link != inks.linkHover);
    }
};

QTEST_MAIN(TestThemeColors)
#include "tst_ThemeColors.moc"
