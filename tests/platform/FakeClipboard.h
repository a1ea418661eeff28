#pragma once
// A stand-in for the clipboard: keeps what would have been copied.
#include "platform/ui/Clipboard.h"

#include <QByteArray>

// A form as a failed comparison shows it: its type and its bytes, those outside plain
// ASCII text percent-encoded (a line end shows as %0A).
inline char *toString(const TClipboardFormat &format)
{
    const QByteArray shown = format.mimeType.toUtf8() + ": " + format.data.toPercentEncoding(" /:.,;=+()[]");
    return qstrdup(shown.constData());
}

class TFakeClipboard : public TClipboard {
public:
    TFakeClipboard() { SetClipboard(this); }
    ~TFakeClipboard() override { SetClipboard(nullptr); }

    int copies = 0; // how often anything was put on it
    QString text;   // the plain text of any of the three ways
    QByteArray rtf;
    QString html;
    TClipboardFormats formats; // what SetFormats put there, in its order

    void SetText(const QString &t) override
    {
        Replace();
        text = t;
    }
    void SetFormatted(const QByteArray &r, const QString &h, const QString &plain) override
    {
        Replace();
        rtf = r;
        html = h;
        text = plain;
    }
    void SetFormats(const TClipboardFormats &f) override
    {
        Replace();
        formats = f;
        for (const TClipboardFormat &format : f)
            if (format.mimeType == QLatin1String("text/plain"))
                text = QString::fromUtf8(format.data);
    }
    // The bytes of one form; empty when it is not there.
    QByteArray Data(const QString &mimeType) const
    {
        for (const TClipboardFormat &format : formats)
            if (format.mimeType == mimeType)
                return format.data;
        return {};
    }

private:
    // Each copy replaces everything that was on the clipboard.
    void Replace()
    {
        ++copies;
        text.clear();
        rtf.clear();
        html.clear();
        formats.clear();
    }
};
