#include "app/MainActions.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QWidget>

namespace {
QIcon Icon(const char *name) { return QIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name))); }
} // namespace

QString PlainCaption(const QString &caption)
{
    QString plain = caption;
    plain.replace(QLatin1String("&&"), QLatin1String("\x01"));
    plain.remove(QLatin1Char('&'));
    plain.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return plain;
}

void TMainActions::CreateActions(QWidget *window)
{
    auto make = [window](QAction *&act, const char *name, const QString &caption, const QString &hint,
                         const char *icon, const QKeySequence &key = QKeySequence()) {
        act = new QAction(Icon(icon), caption, window);
        act->setObjectName(QLatin1String(name));
        // The hint shows as a tooltip only: through the status bar it would hide the count
        // and the folder while the mouse rests on a button.
        act->setToolTip(hint);
        if (!key.isEmpty())
            act->setShortcut(key);
        window->addAction(act);
    };
    // The run's two commands name their keys in their tooltips: nothing else on the screen
    // tells that Escape cancels.
    auto withKey = [](QAction *act) {
        act->setToolTip(QStringLiteral("%1 (%2)").arg(act->toolTip(), act->shortcut().toString(QKeySequence::NativeText)));
    };
    make(ActStartSearch, "ActStartSearch", QStringLiteral("Suchen"), QStringLiteral("Suche starten"), "search",
         QKeySequence(Qt::CTRL | Qt::Key_B));
    // Escape cancels a running search; while idle the action is disabled and the key goes on
    // to the control that has the focus (closing an open drop-down list, for one).
    make(ActCancelSearch, "ActCancelSearch", QStringLiteral("Abbrechen"), QStringLiteral("Suche abbrechen"),
         "cancel", QKeySequence(Qt::Key_Escape));
    withKey(ActStartSearch);
    withKey(ActCancelSearch);
    make(ActNewProfile, "ActNewProfile", QStringLiteral("&Neues Suchprofil"),
         QStringLiteral("Neues Suchprofil erstellen"), "profile-new", QKeySequence(Qt::CTRL | Qt::Key_N));
    make(ActOpenProfile, "ActOpenProfile", QStringLiteral("Öffnen"), QStringLiteral("Suchprofil öffnen"),
         "profile-open", QKeySequence(Qt::CTRL | Qt::Key_O));
    make(ActSaveProfile, "ActSaveProfile", QStringLiteral("Speichern"), QStringLiteral("Suchprofil speichern"),
         "save", QKeySequence(Qt::CTRL | Qt::Key_S));
    make(ActSaveProfileAs, "ActSaveProfileAs", QStringLiteral("Speichern unter"),
         QStringLiteral("Suchprofil speichern unter"), "save-as");
    make(ActOptions, "ActOptions", QStringLiteral("Einstellungen"), QStringLiteral("Einstellungen"), "options");
    make(ActEraseHistory, "ActEraseHistory", QStringLiteral("Auswahllisten &leeren"),
         QStringLiteral("Auswahllisten leeren"), "erase-history");
    make(ActShowHelp, "ActShowHelp", QStringLiteral("Hilfe"), QStringLiteral("Hilfe"), "help",
         QKeySequence(Qt::Key_F1));
    make(ActShowPDF, "ActShowPDF", QStringLiteral("Handbuch"), QStringLiteral("PDF-Handbuch"), "manual");
    make(ActShowHomepage, "ActShowHomepage", QStringLiteral("Homepage"), QStringLiteral("Homepage aufrufen"),
         "homepage");
    make(ActCheckUpdate, "ActCheckUpdate", QStringLiteral("Updateprüfung"),
         QStringLiteral("Auf neue Version prüfen"), "update");
    // Icon-only actions still carry their hint as their text, for screen readers and menus.
    make(ActSelectFolder, "ActSelectFolder", QStringLiteral("Verzeichnis wählen"),
         QStringLiteral("Verzeichnis wählen"), "folder");
    make(ActSelectFolders, "ActSelectFolders", QStringLiteral("Mehrere Verzeichnisse wählen"),
         QStringLiteral("Mehrere Verzeichnisse wählen"), "folders");
    make(ActOpenFileStd, "ActOpenFileStd", QStringLiteral("Datei ö&ffnen"),
         QStringLiteral("Datei mit zugeordneter Anwendung öffnen"), "file-open");
    make(ActOpenFileAlternative, "ActOpenFileAlternative", QStringLiteral("Datei mit alter&nativer Anwendung öffnen"),
         QStringLiteral("Datei mit alternativer Anwendung öffnen"), "file-open-alt");
    // The found line of the preview line under the caret when the preview has the focus,
    // else the first found line of the current hit.
    make(ActOpenInEditor, "ActOpenInEditor", QStringLiteral("Im Editor öffnen"),
         QStringLiteral("Datei im Editor an der Fundstelle öffnen (Ctrl+E)"), "file-open-alt",
         QKeySequence(Qt::CTRL | Qt::Key_E));
    make(ActOpenFolder, "ActOpenFolder", QStringLiteral("Verzeichnis im &Dateimanager öffnen"),
         QStringLiteral("Verzeichnis im Dateimanager öffnen"), "folder-open");
    make(ActCopyPath, "ActCopyPath", QStringLiteral("Verzeichnis in in die Zwischenablage &kopieren"),
         QStringLiteral("Verzeichnispfad in in die Zwischenablage kopieren"), "copy-path");
    make(ActSaveSearchResult, "ActSaveSearchResult", QStringLiteral("Als Datei &speichern"),
         QStringLiteral("Suchergebnisliste als Datei speichern"), "save");
    make(ActPrintSearchResult, "ActPrintSearchResult", QStringLiteral("&Drucken"),
         QStringLiteral("Suchergebnisliste drucken"), "print");
    make(ActCopySearchResult, "ActCopySearchResult", QStringLiteral("Dateinamen die Zwischenablage k&opieren"),
         QStringLiteral("Suchergebnisliste (nur Dateinamen) in die Zwischenablage kopieren"), "copy-names");
    make(ActCopySearchResultIncludingPath, "ActCopySearchResultIncludingPath",
         QStringLiteral("Pfade und Dateinamen in Zwischenablage &kopieren"),
         QStringLiteral("Suchergebnisliste (Pfade+Dateinamen) in die Zwischenablage kopieren"), "copy-paths");
    // The selected hits as files, for pasting into a file manager: Ctrl+C in the list and the
    // list's context menu (the window's other keys leave Ctrl+C to the field that has the
    // focus).
    make(ActCopyFiles, "ActCopyFiles", QStringLiteral("Kopieren"),
         QStringLiteral("Markierte Dateien/Verzeichnisse in die Zwischenablage kopieren (Ctrl+C)"), "copy-files");
    make(ActSelectAllFiles, "ActSelectAllFiles", QStringLiteral("Alle &Dateien selektieren"),
         QStringLiteral("Alle Dateien selektieren (Ctrl+A)"), "select-all");
    make(ActDeleteFiles, "ActDeleteFiles", QStringLiteral("&Löschen"),
         QStringLiteral("Markierte Dateien/Verzeichnisse löschen"), "delete");
    make(ActReplace, "ActReplace", QStringLiteral("&Ersetzen…"),
         QStringLiteral("Fundstellen in den Trefferdateien ersetzen, mit Vorschau"), "replace",
         QKeySequence(Qt::CTRL | Qt::Key_H));
    make(ActUndoReplace, "ActUndoReplace", QStringLiteral("Rückgängig: Letztes Ersetzen"),
         QStringLiteral("Die Dateien des letzten Ersetzens aus ihren Sicherungen wiederherstellen"), "undo-replace");
    make(ActShowPreview, "ActShowPreview", QStringLiteral("Fundstellen anzeigen"),
         QStringLiteral("Fundstellen in Dateien anzeigen"), "preview");
    ActShowPreview->setCheckable(true);
    ActShowPreview->setChecked(true);
    make(ActSavePreview, "ActSavePreview", QStringLiteral("Als Datei &speichern"),
         QStringLiteral("Fundstellen als Datei speichern"), "save-preview");
    make(ActPrintPreview, "ActPrintPreview", QStringLiteral("&Drucken"), QStringLiteral("Fundstellen drucken"),
         "print-preview");
    make(ActCopyPreview, "ActCopyPreview", QStringLiteral("In die Zwischenablage k&opieren"),
         QStringLiteral("Fundstellen in die Zwischenablage kopieren"), "copy-preview");
    make(ActSearchPreview, "ActSearchPreview", QStringLiteral("Text suchen"), QStringLiteral("Text suchen"),
         "find-text", QKeySequence(Qt::Key_F3));
}
