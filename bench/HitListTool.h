#pragma once
// Shared by the copy/save benchmark and the printer check: a result list of many rows and
// platform objects that answer without a person.
#include "platform/ui/Dialogs.h"
#include "platform/ui/FileDialogs.h"
#include "search/ResultList.h"

#include <cstdio>

// Rows spread over folders like a real search: names of 20 to 40 bytes, folders shared.
inline void FillList(TResultList &list, int rows)
{
    for (int i = 0; i < rows; ++i) {
        ResultEntry e;
        e.nativeFolder = "/home/benutzer/projekte/ordner-" + QByteArray::number(i / 1000) + "/unterordner/";
        e.nativeName = "datei-" + QByteArray::number(i) + "-bericht-entwurf.txt";
        e.folder = QString::fromUtf8(e.nativeFolder);
        e.caption = QString::fromUtf8(e.nativeName);
        e.sizeText = QStringLiteral("1 KB");
        list.AppendEntry(std::move(e));
    }
}

// Message boxes go to standard error; the last one is kept for the exit code.
class TStderrDialogs : public TDialogs {
public:
    TStderrDialogs() { SetDialogs(this); }
    ~TStderrDialogs() override { SetDialogs(nullptr); }
    int shown = 0;
    TMessageButton MessageBox(QWidget *, TMessageKind, const QString &heading, const QString &text,
                              TMessageButtons, TMessageButton) override
    {
        ++shown;
        std::fprintf(stderr, "%s %s\n", qPrintable(heading), qPrintable(text));
        return mbOK;
    }
};

// The save dialog answers with one fixed name.
class TFixedFileDialogs : public TFileDialogs {
public:
    explicit TFixedFileDialogs(QByteArray name) : m_name(std::move(name)) { SetFileDialogs(this); }
    ~TFixedFileDialogs() override { SetFileDialogs(nullptr); }
    QByteArray SaveFileName(QWidget *, const TFileDialogRequest &) override { return m_name; }
    QByteArray OpenFileName(QWidget *, const TFileDialogRequest &) override { return m_name; }

private:
    QByteArray m_name;
};
