#pragma once
// File dialogs go through one replaceable object, so tests can answer them and see what the
// user would have been asked.
#include <QByteArray>
#include <QString>
#include <QStringList>

class QWidget;

struct TFileDialogRequest {
    QString title;
    // Pairs of description and pattern, "Textdatei (*.txt)|*.txt|Alle Dateien (*.*)|*.*".
    QString filter;
    QString defaultExtension; // without dot; added to a name typed without one
    QByteArray startFolder;   // empty: where the dialog chooses
};

// The filter pairs as the names of Qt's filter list; "*.*" means every file here, also those
// without a dot.
QStringList QtNameFilters(const QString &filter);

class TFileDialogs {
public:
    virtual ~TFileDialogs() = default;
    // A save dialog that asks before an existing file is replaced; returns the chosen path
    // (bytes), or an empty one when the user cancelled.
    virtual QByteArray SaveFileName(QWidget *parent, const TFileDialogRequest &request) = 0;
    // An open dialog for one existing file; empty when cancelled.
    virtual QByteArray OpenFileName(QWidget *parent, const TFileDialogRequest &request) = 0;
};

TFileDialogs &FileDialogs();
// Installs a replacement (not owned); nullptr restores the system dialogs.
void SetFileDialogs(TFileDialogs *dialogs);

class TSystemFileDialogs : public TFileDialogs {
public:
    QByteArray SaveFileName(QWidget *parent, const TFileDialogRequest &request) override;
    QByteArray OpenFileName(QWidget *parent, const TFileDialogRequest &request) override;
};
