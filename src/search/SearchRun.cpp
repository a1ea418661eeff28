#include "search/SearchRun.h"

#include "support/Globals.h"
#include "support/PathText.h"

#include <QLocale>

void BuildStartDirectories(const QString &pathText, std::vector<QByteArray> &queue)
{
    for (int n = 1;; ++n) {
        const QString element = GetToken(pathText, QLatin1Char(';'), n);
        if (element.isEmpty())
            break;
        queue.push_back(TextToPath(WithTrailingSlash(element)));
    }
}

QString LiveCountText(qint64 count)
{
    return count == 1 ? QStringLiteral("1 Datei gefunden") : QString::number(count) + QStringLiteral(" Dateien gefunden");
}

QString FinalCountText(qint64 count)
{
    return count == 1 ? QStringLiteral("1 Datei gefunden") : GroupDigits(count) + QStringLiteral(" Dateien gefunden");
}

QString FinalStatusText(qint64 count, double seconds)
{
    // One decimal in the locale's notation, without thousands grouping.
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return QStringLiteral("%1 (%2s)").arg(FinalCountText(count), locale.toString(seconds, 'f', 1));
}
