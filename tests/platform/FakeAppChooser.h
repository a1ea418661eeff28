#pragma once
// A stand-in for the desktop's application registry: lists the applications a test names
// and records what would have been launched.
#include "platform/ui/AppChooser.h"

#include <QPair>

class TFakeAppChooser : public TAppChooser {
public:
    TFakeAppChooser() { SetAppChooser(this); }
    ~TFakeAppChooser() override { SetAppChooser(nullptr); }

    QList<TAppEntry> apps;                        // listed for every file
    QList<QByteArray> asked;                      // paths asked about
    QList<QPair<QString, QByteArray>> launched;   // (app id, path)

    QList<TAppEntry> AppsForFile(const QByteArray &path) override
    {
        asked.append(path);
        return apps;
    }
    bool Launch(const QString &appId, const QByteArray &path) override
    {
        launched.append({appId, path});
        return true;
    }
};
