#pragma once
// The text layer of a PDF, page by page, from pdftotext (poppler-utils) run as a program of its
// own: a hostile or broken PDF can crash or hang only that process. It gets the path's exact
// bytes as one argument (no shell), or a member's data on its standard input; its text comes
// through a pipe; it is stopped after the time limit, or when its text grows over the limit.
// A failure is one log line ("… übersprungen: …") and gives no text.
#include "documents/DocumentText.h"

#include <QByteArray>
#include <QStringView>
#include <functional>

struct TDocumentLimits;
class TArchiveReader;

// The program run for PDFs: "pdftotext" looked up in PATH unless a test sets another.
void SetPdfToTextProgram(const QByteArray &program);
QByteArray PdfToTextProgram();
// A missing pdftotext is logged once (naming the package poppler-utils) until this is called:
// each search run calls it at its start.
void ResetPdfNotices();

// The PDF at path (exact bytes, relative to the working folder unless absolute). Lines carry
// their page number, from 1; a page's end is the form feed pdftotext writes after it.
bool ReadPdfLines(const QByteArray &path, const TDocumentLimits &limits, TDocumentLines &lines);
// The PDF that is the reader's current member; where names it in the log.
bool ReadPdfMemberLines(TArchiveReader &member, const QByteArray &where, const TDocumentLimits &limits,
                        TDocumentLines &lines);

// Whether a line of the PDF's text passes test. pdftotext is stopped at the first line that does:
// a search needs no more of the text. False also when the text cannot be read (logged).
using TPdfLineTest = std::function<bool(QStringView line)>;
bool PdfHasLine(const QByteArray &path, const TDocumentLimits &limits, const TPdfLineTest &test);
bool PdfMemberHasLine(TArchiveReader &member, const QByteArray &where, const TDocumentLimits &limits,
                      const TPdfLineTest &test);

// pdftotext's output split into lines with their pages (exposed for the tests).
void SplitPdfText(QByteArrayView text, TDocumentLines &lines);
