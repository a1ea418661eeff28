#pragma once
// Between the preview's text document and the widget-free styled lines the writers use.
#include "actions/StyledText.h"

#include <QColor>
#include <memory>

class QTextDocument;

// The document's blocks as lines with their bold and coloured runs. Text in plainColor (the
// view's own text colour) counts as uncoloured, so a dark screen theme does not turn into
// white text on paper or in a word processor; the preview's marks (numbers, occurrences, the
// note of a shortened line) take the paper colours of StyledText.h.
TStyledText StyledTextFromDocument(const QTextDocument &document, const QColor &plainColor);

// A document for printing: one paragraph per line, every line (wrapped parts included)
// indentPx screen pixels in from the left, in the text's font, size and colours.
std::unique_ptr<QTextDocument> PrintDocumentFromStyledText(const TStyledText &text, qreal indentPx);
