// Build tool: turns the help pages into the PDF manual, so the manual and the help always say
// the same. Usage: mkmanual OUTPUT.pdf PAGE.html...
// The pages are laid out by Qt's rich-text engine; it runs without a screen.
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextDocument>
#include <cstdio>

namespace {
// The body of a page without its navigation line; links to other pages become plain text,
// since the manual holds all pages anyway.
QString PageBody(const QString &html)
{
    QString body = html;
    static const QRegularExpression bodyPart(QStringLiteral("<body[^>]*>(.*)</body>"),
                                             QRegularExpression::DotMatchesEverythingOption);
    if (const auto m = bodyPart.match(html); m.hasMatch())
        body = m.captured(1);
    body.remove(QRegularExpression(QStringLiteral("<p class=\"nav\">.*?</p>"),
                                   QRegularExpression::DotMatchesEverythingOption));
    body.replace(QRegularExpression(QStringLiteral("<a href=\"[^\"]*\\.html\">(.*?)</a>"),
                                    QRegularExpression::DotMatchesEverythingOption),
                 QStringLiteral("\\1"));
    // The rich-text engine sizes a table to its content unless told otherwise.
    body.replace(QStringLiteral("<table>"),
                 QStringLiteral("<table width=\"100%\" border=\"1\" cellspacing=\"0\" cellpadding=\"4\">"));
    return body;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: mkmanual OUTPUT.pdf PAGE.html...\n");
        return 2;
    }

    QString html = QStringLiteral(
        "<html><head><meta charset=\"utf-8\"><style>"
        "h1 { color: #1f5f9e; font-size: 18pt; } h2 { color: #1f5f9e; font-size: 14pt; }"
        "h3 { font-size: 12pt; } th { background-color: #e8eef4; } code, kbd { font-family: monospace; }"
        "</style></head><body>"
        "<p align=\"center\" style=\"font-size: 28pt; color: #1f5f9e;\"><b>Tarnel Zolvane</b></p>"
        "<p align=\"center\" style=\"font-size: 16pt;\">Handbuch</p>");
    for (int i = 2; i < args.size(); ++i) {
        QFile page(args[i]);
        if (!page.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "mkmanual: cannot read %s\n", qPrintable(args[i]));
            return 1;
        }
        // Every page of the help starts a new page of the manual.
        html += QStringLiteral("<div style=\"page-break-before: always;\">") +
                PageBody(QString::fromUtf8(page.readAll())) + QStringLiteral("</div>");
    }
    html += QStringLiteral("</body></html>");

    QTextDocument document;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10.5);
    // No ligatures: a reader searching the PDF for "findet" must find it, not a "fi" glyph.
    font.setStyleStrategy(QFont::PreferNoShaping);
    document.setDefaultFont(font);
    document.setHtml(html);

    const QString output = args[1];
    QPdfWriter writer(output + QStringLiteral(".tmp"));
    writer.setTitle(QStringLiteral("Tarnel Zolvane – Handbuch"));
    writer.setCreator(QStringLiteral("Tarnel Zolvane"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(20, 18, 20, 18),
                                     QPageLayout::Millimeter));
    writer.setResolution(300);
    document.print(&writer);
    // Written under a temporary name and renamed, so a failed run leaves no half manual.
    QFile::remove(output);
    if (!QFile::rename(output + QStringLiteral(".tmp"), output)) {
        std::fprintf(stderr, "mkmanual: cannot write %s\n", qPrintable(output));
        return 1;
    }
    return 0;
}
