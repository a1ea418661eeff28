// Build tool: renders the program icon (SVG) into the PNG sizes of the icon theme.
// Usage: mkicons ICON.svg OUTDIR NAME SIZE...  writes OUTDIR/<size>x<size>/apps/NAME.png
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <cstdio>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: mkicons ICON.svg OUTDIR NAME SIZE...\n");
        return 2;
    }
    for (int i = 4; i < args.size(); ++i) {
        const int size = args[i].toInt();
        // Rendered from the vector drawing at each size, not scaled from one bitmap.
        QImageReader reader(args[1], "svg");
        reader.setScaledSize(QSize(size, size));
        QImage image = reader.read();
        if (image.isNull() || size <= 0) {
            std::fprintf(stderr, "mkicons: cannot render %s at %d: %s\n", qPrintable(args[1]), size,
                         qPrintable(reader.errorString()));
            return 1;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args[2]).arg(size);
        QDir().mkpath(dir);
        if (!image.convertToFormat(QImage::Format_ARGB32).save(dir + QLatin1Char('/') + args[3] + QStringLiteral(".png"))) {
            std::fprintf(stderr, "mkicons: cannot write %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
