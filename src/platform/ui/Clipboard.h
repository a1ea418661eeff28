#pragma once
// The clipboard goes through one replaceable object, so tests can see what would have been
// copied without touching the desktop's clipboard.
#include <QByteArray>
#include <QList>
#include <QString>

// One form of the copied data: its MIME type and its bytes, exactly as a program that pastes
// reads them.
struct TClipboardFormat {
    QString mimeType;
    QByteArray data;
    bool operator==(const TClipboardFormat &) const = default;
};
using TClipboardFormats = QList<TClipboardFormat>;

class TClipboard {
public:
    virtual ~TClipboard() = default;
    // Plain text.
    virtual void SetText(const QString &text) = 0;
    // Formatted text in three forms at once; a program that pastes takes the richest it reads.
    virtual void SetFormatted(const QByteArray &rtf, const QString &html, const QString &plain) = 0;
    // Several forms at once, each byte for byte as given: a file manager takes the list of
    // files, a text editor the text.
    virtual void SetFormats(const TClipboardFormats &formats) = 0;
};

// The clipboard in use: the system's, unless a test installed its own.
TClipboard &Clipboard();
// Installs a replacement (not owned); nullptr restores the system clipboard.
void SetClipboard(TClipboard *clipboard);

class TSystemClipboard : public TClipboard {
public:
    void SetText(const QString &text) override;
    void SetFormatted(const QByteArray &rtf, const QString &html, const QString &plain) override;
    void SetFormats(const TClipboardFormats &formats) override;
};
