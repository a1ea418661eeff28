#pragma once
// Reading back what a test made the program write.
#include <QByteArray>
#include <QFile>
#include <QString>

// The whole content of the file; "<missing>" when it cannot be read, so a comparison with the
// expected bytes names the cause rather than showing an empty file.
inline QByteArray Slurp(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
