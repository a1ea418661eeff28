#pragma once
// A configuration and a data folder of their own for one test function: the window's
// settings file and the file managers' folder entries go there, and the next test starts
// as on a fresh system.
#include "settings/SettingsPath.h"
#include "support/TempTree.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

class TFreshHome {
public:
    TFreshHome()
        : m_savedConfig(qgetenv("XDG_CONFIG_HOME")), m_savedData(qgetenv("XDG_DATA_HOME"))
    {
        tree.Folder(QStringLiteral("config"));
        tree.Folder(QStringLiteral("data"));
        qputenv("XDG_CONFIG_HOME", tree.NativeRoot() + "config");
        qputenv("XDG_DATA_HOME", DataHome());
    }
    ~TFreshHome()
    {
        qputenv("XDG_CONFIG_HOME", m_savedConfig);
        qputenv("XDG_DATA_HOME", m_savedData);
    }

    // Where the window of this test program keeps its settings.
    QString SettingsFile() const { return DefaultSettingsPath(QCoreApplication::applicationFilePath()); }
    QString SettingsFolder() const { return FolderOfPath(SettingsFile()); }
    QByteArray DataHome() const { return tree.NativeRoot() + "data"; }
    // Puts a settings file in place before the window starts.
    void WriteSettings(const QByteArray &content)
    {
        tree.File(SettingsFile().mid(tree.Root().size()), content);
    }
    QByteArray ReadSettings() const
    {
        // A pipe in its place would block the open.
        if (!QFileInfo(SettingsFile()).isFile())
            return {};
        QFile f(SettingsFile());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    TempTree tree;

private:
    QByteArray m_savedConfig, m_savedData;
};
