#pragma once
// "Im Editor öffnen": a found place handed to the user's editor at its line and column. The
// editor is the one the options' command template names, or else the desktop's default
// application for the file's type with the line arguments that editor takes
// (actions/EditorLaunch.h). A member of an archive and the text of a document open through a
// read-only copy. Everything reaches the system through EditorDesktop(), Launcher() and
// Dialogs(), so tests see the exact argument vectors.
#include "actions/EditorLaunch.h"
#include "documents/DocumentLimits.h"

#include <QString>

class QWidget;

// Opens the place; errors (no copy, a faulty template, a missing editor or terminal, a failed
// start) go to a message box. Returns the note for the status bar: what was opened instead of
// the file itself, or that the editor got no line; empty when there is nothing to note.
// searchedDocuments: the run searched in documents, so a document's lines are those of its text;
// limits: those the run read archives and documents under.
QString OpenInEditor(QWidget *owner, TEditorPlace place, bool searchedDocuments, const TDocumentLimits &limits,
                     const QString &commandTemplate);
