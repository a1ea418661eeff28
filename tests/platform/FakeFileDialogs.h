#pragma once
// A stand-in for the file dialogs: records each request and answers it from a queue (an
// empty answer, or an empty queue, is the user cancelling).
#include "platform/ui/FileDialogs.h"

#include <QList>

class TFakeFileDialogs : public TFileDialogs {
public:
    struct Asked {
        bool save;
        TFileDialogRequest request;
    };

    TFakeFileDialogs() { SetFileDialogs(this); }
    ~TFakeFileDialogs() override { SetFileDialogs(nullptr); }

    QList<QByteArray> answers;
    QList<Asked> asked;

    QByteArray SaveFileName(QWidget *, const TFileDialogRequest &request) override { return Answer(true, request); }
    QByteArray OpenFileName(QWidget *, const TFileDialogRequest &request) override { return Answer(false, request); }

private:
    QByteArray Answer(bool save, const TFileDialogRequest &request)
    {
        asked.append({save, request});
        return answers.isEmpty() ? QByteArray() : answers.takeFirst();
    }
};
