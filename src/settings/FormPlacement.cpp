#include "settings/FormPlacement.h"

#include "settings/IniFile.h"

QRect PlacementLimits(const QList<TScreenGeometry> &screens)
{
    // Limits start at 0, so the origin of the primary monitor always lies inside them.
    int left = 0, top = 0, right = 0, bottom = 0;
    for (const TScreenGeometry &s : screens) {
        const int fullRight = s.full.x() + s.full.width();
        const int fullBottom = s.full.y() + s.full.height();
        if (s.full.x() < left)
            left = s.available.x();
        if (fullRight > right)
            right = s.available.x() + s.available.width();
        if (s.full.y() < top)
            top = s.available.y();
        if (fullBottom > bottom)
            bottom = s.available.y() + s.available.height();
    }
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

TFormPlacement ReadFormPlacement(const TtnlIniFile &ini, const QString &section, const QList<TScreenGeometry> &screens,
                                 const QRect &current, int currentState, bool resizable)
{
    const QRect limits = PlacementLimits(screens);
    const int right = limits.x() + limits.width();
    const int bottom = limits.y() + limits.height();
    const int w0 = current.width();
    const int h0 = current.height();

    int left = ini.ReadInteger(section, QStringLiteral("Left"), 0);
    int top = ini.ReadInteger(section, QStringLiteral("Top"), 0);
    int width = w0, height = h0;
    if (resizable) {
        width = ini.ReadInteger(section, QStringLiteral("Width"), w0);
        height = ini.ReadInteger(section, QStringLiteral("Height"), h0);
        // A hand-edited size of nothing would leave an invisible window.
        if (width <= 0)
            width = w0;
        if (height <= 0)
            height = h0;
    }
    // Without any monitor there is nothing to hold the window within.
    if (!screens.isEmpty()) {
        if (left < limits.x())
            left = limits.x();
        if (top < limits.y())
            top = limits.y();
        if (qint64(left) + width > right) {
            left = right - w0;
            width = w0;
        }
        if (qint64(top) + height > bottom) {
            top = bottom - h0;
            height = h0;
        }
    }

    TFormPlacement p;
    p.bounds = QRect(left, top, width, height);
    const int state = ini.ReadInteger(section, QStringLiteral("WindowState"), currentState);
    p.windowState = state == wsNormal || state == wsMaximized ? state : currentState;
    return p;
}

void WriteFormPlacement(TtnlIniFile &ini, const QString &section, const QRect &normalBounds, int state)
{
    ini.WriteInteger(section, QStringLiteral("WindowState"), state);
    if (state != wsNormal)
        return;
    ini.WriteInteger(section, QStringLiteral("Left"), normalBounds.x());
    ini.WriteInteger(section, QStringLiteral("Top"), normalBounds.y());
    ini.WriteInteger(section, QStringLiteral("Width"), normalBounds.width());
    ini.WriteInteger(section, QStringLiteral("Height"), normalBounds.height());
}
