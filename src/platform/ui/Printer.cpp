#include "platform/ui/Printer.h"

#include "platform/ui/Installed.h"
#include "support/Errors.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QTextDocument>

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace {
TInstalled<TPrinter, TDefaultPrinter> g_printer;

// The resolution documents are laid out in when they have no device of their own (what
// Qt takes for their point sizes).
qreal ScreenDpi()
{
    if (QCoreApplication::testAttribute(Qt::AA_Use96Dpi))
        return 96;
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        return qRound(screen->logicalDotsPerInchY());
    return 96;
}
} // namespace

QString PrintJobTitle() { return QStringLiteral("Tarnel Zolvane"); }

TPrinter &Printer() { return g_printer.Get(); }

void SetPrinter(TPrinter *printer) { g_printer.Install(printer); }

void PrintTextDocument(const QTextDocument &document, QPrinter &printer)
{
    printer.setDocName(PrintJobTitle());
    printer.setCreator(PrintJobTitle());
    printer.setFullPage(false);

    // The copy is laid out in screen units on pages of the printable area's size; the painter
    // scales it to the printer's resolution. So an indent of ten screen pixels stays ten
    // screen pixels on paper.
    std::unique_ptr<QTextDocument> copy(document.clone());
    copy->setDocumentMargin(0);
    const qreal scale = printer.resolution() / ScreenDpi();
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    const QSizeF page(printable.width() / scale, printable.height() / scale);
    copy->setPageSize(page);

    QPainter painter;
    if (!painter.begin(&printer))
        throw EZolvError(QStringLiteral("Der Druckauftrag konnte nicht begonnen werden."));
    painter.scale(scale, scale);
    const int pages = std::max(1, copy->pageCount());
    QAbstractTextDocumentLayout::PaintContext context;
    // Paper is white whatever the colours of the screen.
    context.palette.setColor(QPalette::Text, Qt::black);
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            throw EZolvError(QStringLiteral("Der Druckauftrag konnte nicht fortgesetzt werden."));
        }
        const QRectF slice(0, i * page.height(), page.width(), page.height());
        painter.save();
        painter.translate(0, -slice.top());
        painter.setClipRect(slice);
        // The layout draws every line that touches the clip, and the last line of a page
        // touches the next page's top: drawn there too, its text would stand twice in the
        // job (clipped out of sight, but found by search and copy in a PDF).
        context.clip = slice.adjusted(0, 0.5, 0, -0.5);
        copy->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw EZolvError(QStringLiteral("Der Druckauftrag konnte nicht abgeschlossen werden."));
}

QString PrintServerSilentText()
{
    const QString server = qEnvironmentVariable("CUPS_SERVER");
    return server.isEmpty()
        ? QStringLiteral("Der Druckserver des Systems antwortet nicht. Bitte versuchen Sie es später noch einmal.")
        : QStringLiteral("Der Druckserver \"%1\" antwortet nicht. Bitte versuchen Sie es später noch einmal.")
              .arg(server);
}

namespace {

// The answer of the print server, shared with the thread that waits for it: a thread left
// waiting after the time limit finishes into this and goes.
struct TPrinterQuery {
    std::mutex mutex;
    std::condition_variable ready;
    std::optional<QPrinterInfo> answer;
};

// The default printer, or nothing when the server did not answer within AnswerMs.
std::optional<QPrinterInfo> AskDefaultPrinter(int answerMs)
{
    auto query = std::make_shared<TPrinterQuery>();
    std::thread([query] {
        QPrinterInfo info = QPrinterInfo::defaultPrinter();
        const std::lock_guard<std::mutex> lock(query->mutex);
        query->answer = std::move(info);
        query->ready.notify_all();
    }).detach();
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(query->mutex);
            query->ready.wait_for(lock, std::chrono::milliseconds(20), [&] { return query->answer.has_value(); });
            if (query->answer)
                return query->answer;
        }
        if (waited.elapsed() >= answerMs)
            return std::nullopt;
        // The window is painted meanwhile; no key or click starts other work.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
    }
}

} // namespace

void TDefaultPrinter::Print(const QTextDocument &document)
{
    const std::optional<QPrinterInfo> asked = AskDefaultPrinter(m_answerMs);
    if (!asked)
        throw EZolvError(PrintServerSilentText());
    const QPrinterInfo &info = *asked;
    if (info.isNull())
        throw EZolvError(QStringLiteral("Es ist kein Standarddrucker eingerichtet. Bitte richten Sie in den "
                                        "Druckereinstellungen des Systems einen Standarddrucker ein."));
    QPrinter printer(info, QPrinter::HighResolution);
    if (!printer.isValid())
        throw EZolvError(QStringLiteral("Der Standarddrucker \"%1\" ist nicht verfügbar.").arg(info.printerName()));
    PrintTextDocument(document, printer);
}

void TPdfFilePrinter::Print(const QTextDocument &document)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_fileName);
    PrintTextDocument(document, printer);
}
