#pragma once
// Printing goes through one replaceable object: the system's default printer without a
// dialog, a PDF file for tests and scripts, or a fake that records what was printed.
#include <QString>

class QPrinter;
class QTextDocument;

// The title of every print job.
QString PrintJobTitle();

class TPrinter {
public:
    virtual ~TPrinter() = default;
    // Prints the document over the whole printable area of each page, broken into pages by
    // its own layout, without header, footer or page number. Lengths of the document are
    // taken as pixels of the screen. Throws EZolvError with a German text on failure.
    virtual void Print(const QTextDocument &document) = 0;
};

TPrinter &Printer();
// Installs a replacement (not owned); nullptr restores the default printer.
void SetPrinter(TPrinter *printer);

// How long the print server may take to name the default printer.
constexpr int kPrinterAnswerMs = 5000;

// The default printer of the system (CUPS). The print server is asked on a thread of its
// own, within AnswerMs, while the window keeps painting: a server that takes the connection
// but never answers would otherwise freeze the window for minutes. Its silence is an error
// that names the server.
class TDefaultPrinter : public TPrinter {
public:
    explicit TDefaultPrinter(int answerMs = kPrinterAnswerMs) : m_answerMs(answerMs) {}
    void Print(const QTextDocument &document) override;

private:
    int m_answerMs;
};

// "Der Druckserver \"<server>\" antwortet nicht. ..." with the server of CUPS_SERVER, or the
// system's when none is set.
QString PrintServerSilentText();

// A PDF file instead of paper, through the same page layout.
class TPdfFilePrinter : public TPrinter {
public:
    explicit TPdfFilePrinter(QString fileName) : m_fileName(std::move(fileName)) {}
    void Print(const QTextDocument &document) override;

private:
    QString m_fileName;
};

// The page layout both use: lays a copy of the document out on the printer's pages.
void PrintTextDocument(const QTextDocument &document, QPrinter &printer);
