#pragma once
// A stand-in for the clipboard: keeps what would have been copied.
#include "platform/ui/Clipboard.h"

class TFakeClipboard : public TClipboard {
public:
    TFakeClipboard() { SetClipboard(this); }
    ~TFakeClipboard() override { SetClipboard(nullptr); }

    int copies = 0; // how often anything was put on it
    QString text;
    QByteArray rtf;
    QString html;

    void SetText(const QString &t) override
    {
        ++copies;
        text = t;
        rtf.clear();
        html.clear();
    }
    void SetFormatted(const QByteArray &r, const QString &h, const QString &plain) override
    {
        ++copies;
        rtf = r;
        html = h;
        text = plain;
    }
};
