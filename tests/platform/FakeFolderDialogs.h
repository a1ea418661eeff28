#pragma once
// A stand-in for the folder chooser: records where each one would have opened and answers
// from a queue (nullopt is the user cancelling).
#include "platform/ui/FolderDialogs.h"

#include <QList>

class TFakeFolderDialogs : public TFolderDialogs {
public:
    TFakeFolderDialogs() { SetFolderDialogs(this); }
    ~TFakeFolderDialogs() override { SetFolderDialogs(nullptr); }

    QList<std::optional<QString>> answers;
    QStringList startFolders;

    std::optional<QString> ChooseFolder(QWidget *, const QString &startFolder) override
    {
        startFolders.append(startFolder);
        return answers.isEmpty() ? std::nullopt : answers.takeFirst();
    }
};
