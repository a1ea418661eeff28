#pragma once
// A stand-in for the printer: keeps a copy of every printed document, or fails as a system
// without a default printer would.
#include "platform/ui/Printer.h"
#include "support/Errors.h"

#include <QTextDocument>
#include <memory>
#include <vector>

class TFakePrinter : public TPrinter {
public:
    TFakePrinter() { SetPrinter(this); }
    ~TFakePrinter() override { SetPrinter(nullptr); }

    QString failure; // thrown when set
    std::vector<std::unique_ptr<QTextDocument>> printed;

    void Print(const QTextDocument &document) override
    {
        if (!failure.isEmpty())
            throw EZolvError(failure);
        printed.emplace_back(document.clone());
    }
};

// Sends print jobs into a PDF file for the length of a scope.
class TPdfPrinterScope {
public:
    explicit TPdfPrinterScope(const QString &fileName) : m_printer(fileName) { SetPrinter(&m_printer); }
    ~TPdfPrinterScope() { SetPrinter(nullptr); }

private:
    TPdfFilePrinter m_printer;
};
