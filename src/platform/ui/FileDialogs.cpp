/*
 * Shows Qt's open and save file dialogs for the replaceable dialog object. Both system methods go
 * through one helper that differs only in accept mode and file mode. The request's pipe-separated
 * filter is turned into Qt filter names, and the default suffix follows the filter the user picks.
 * Paths enter and leave as bytes, converted with QFile's decodeName and encodeName.
 */
#include "platform/ui/FileDialogs.h"

#include "platform/ui/Installed.h"

#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>

namespace {
TInstalled<TFileDialogs, TSystemFileDialogs> g_fileDialogs;

// The extension a filter pattern such as "*.rtf" stands for; empty for "*".
QString PatternExtension(const QString &nameFilter)
{
    // Matches only a name ending in one pattern: "Textdatei (*.txt)" gives "txt"; "Alle Dateien
    // (*)" and "Bilder (*.png *.jpg)" give empty.
    static const QRegularExpression one(QStringLiteral("\\(\\*\\.([^*?. ]+)\\)$"));
    const QRegularExpressionMatch m = one.match(nameFilter);
    return m.hasMatch() ? m.captured(1) : QString();
}

QByteArray RunDialog(QWidget *parent, const TFileDialogRequest &request, QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(parent, request.title, QFile::decodeName(request.startFolder));
    dialog.setAcceptMode(mode);
    // A save may name a new file; an open accepts only an existing one.
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    const QStringList filters = QtNameFilters(request.filter);
    dialog.setNameFilters(filters);
    // Holds until the user changes the filter, since filterSelected is not emitted for the initial
    // one.
    dialog.setDefaultSuffix(request.defaultExtension);
    // A name typed without extension takes the one of the chosen filter, "Alle Dateien" the
    // default one: the user who picks "Textdatei" expects a ".txt".
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString &chosen) {
        const QString ext = PatternExtension(chosen);
        dialog.setDefaultSuffix(ext.isEmpty() ? request.defaultExtension : ext);
    });
    dialog.setSizeGripEnabled(true);
    // Cancel, or no selection, gives empty bytes, which callers read as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QFile::encodeName(dialog.selectedFiles().constFirst());
}
} // namespace

QStringList QtNameFilters(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    // Takes description and pattern in pairs; a trailing description without patterns is dropped,
    // so "A|*.a|B" yields only "A (*.a)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &p : patterns)
            if (p == QLatin1String("*.*"))
                p = QStringLiteral("*");
        // Qt reads the patterns from the parentheses at the end of the name.
        const qsizetype open = description.lastIndexOf(QLatin1Char('('));
        // The description's own parenthesised part is replaced by the real patterns: "Alle Dateien
        // (*.*)|*.*" becomes "Alle Dateien (*)".
        if (open >= 0 && description.endsWith(QLatin1Char(')')))
            description.truncate(open);
        result << description.trimmed() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return result;
}

TFileDialogs &FileDialogs() { return g_fileDialogs.Get(); }

void SetFileDialogs(TFileDialogs *dialogs) { g_fileDialogs.Install(dialogs); }

QByteArray TSystemFileDialogs::SaveFileName(QWidget *parent, const TFileDialogRequest &request)
{
    return RunDialog(parent, request, QFileDialog::AcceptSave);
}

QByteArray TSystemFileDialogs::OpenFileName(QWidget *parent, const TFileDialogRequest &request)
{
    return RunDialog(parent, request, QFileDialog::AcceptOpen);
}
