/*
 * Clipboard writes go through the TClipboard that g_clipboard holds, so a test can put its own in
 * place of TSystemClipboard. The system one hands each write to the Qt application clipboard:
 * plain text directly, and the other forms as one QMimeData that carries every form at once.
 */
#include "platform/ui/Clipboard.h"

#include "platform/ui/Installed.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {
TInstalled<TClipboard, TSystemClipboard> g_clipboard;
}

TClipboard &Clipboard() { return g_clipboard.Get(); }

void SetClipboard(TClipboard *clipboard) { g_clipboard.Install(clipboard); }

void TSystemClipboard::SetText(const QString &text) { QGuiApplication::clipboard()->setText(text); }

void TSystemClipboard::SetFormatted(const QByteArray &rtf, const QString &html, const QString &plain)
{
    // Allocated with new because setMimeData gives the clipboard ownership of it; it is not
    // deleted here.
    auto *data = new QMimeData;
    // Word processors on this platform ask for one name or the other.
    data->setData(QStringLiteral("text/rtf"), rtf);
    data->setData(QStringLiteral("text/richtext"), rtf);
    data->setHtml(html);
    data->setText(plain);
    QGuiApplication::clipboard()->setMimeData(data);
}

void TSystemClipboard::SetFormats(const TClipboardFormats &formats)
{
    auto *data = new QMimeData;
    // A MIME type listed twice keeps only its last data, because setData replaces earlier data for
    // the same format.
    for (const TClipboardFormat &format : formats)
        data->setData(format.mimeType, format.data);
    QGuiApplication::clipboard()->setMimeData(data);
}
