#include "platform/ui/Clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {
TClipboard *g_override = nullptr;
}

TClipboard &Clipboard()
{
    static TSystemClipboard system;
    return g_override ? *g_override : system;
}

void SetClipboard(TClipboard *clipboard) { g_override = clipboard; }

void TSystemClipboard::SetText(const QString &text) { QGuiApplication::clipboard()->setText(text); }

void TSystemClipboard::SetFormatted(const QByteArray &rtf, const QString &html, const QString &plain)
{
    auto *data = new QMimeData;
    // Word processors on this platform ask for one name or the other.
    data->setData(QStringLiteral("text/rtf"), rtf);
    data->setData(QStringLiteral("text/richtext"), rtf);
    data->setHtml(html);
    data->setText(plain);
    QGuiApplication::clipboard()->setMimeData(data);
}
