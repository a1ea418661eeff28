#pragma once
// A light and a dark screen theme, as the window tests meet them.
#include <QColor>
#include <QPalette>

inline QPalette LightPalette()
{
    QPalette p(QColor(239, 239, 239), QColor(239, 239, 239));
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::Link, QColor(0, 0, 255));
    p.setColor(QPalette::Highlight, QColor(48, 140, 198));
    return p;
}

// A dark theme whose link colour is the light one's: the colours must still come out readable.
inline QPalette DarkPalette(const QColor &link = QColor(42, 130, 218))
{
    QPalette p(QColor(53, 53, 53), QColor(53, 53, 53));
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(42, 42, 42));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Link, link);
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    return p;
}
