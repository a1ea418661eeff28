#include "settings/FormPlacement.h"

#include "settings/IniFile.h"

#include <algorithm>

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

namespace {
// Room kept above a window of the first start for the title bar the window manager adds.
constexpr int kTitleBarRoom = 40;
// On a laptop's screen four fifths of the height leave the list and the preview a few rows
// each; there the first start takes up to this height, as far as the work area holds it.
constexpr int kComfortableHeight = 700;
constexpr int kMinListShare = 100;
constexpr int kMaxListShare = 900;
// The smallest share a first start leaves the list to give the preview its lines.
constexpr int kPreviewRoomShare = 600;
} // namespace

QRect FirstStartBounds(const QRect &available, QSize designed)
{
    const QSize room = LargestClientSize(available);
    const int roomW = room.width();
    const int roomH = room.height();
    const int w = qMin(roomW, qMax(designed.width(), available.width() * 3 / 4));
    const int h = qMin(roomH, std::max({designed.height(), available.height() * 4 / 5, kComfortableHeight}));
    const int left = available.x() + (available.width() - w) / 2;
    // The title bar's room stays above the client area.
    const int top = available.y() + qMax(kTitleBarRoom / 2, (available.height() - h) / 2 + kTitleBarRoom / 2);
    return QRect(left, qMin(top, available.y() + available.height() - h), w, h);
}

QSize LargestClientSize(const QRect &available)
{
    return QSize(qMax(1, available.width()), qMax(1, available.height() - kTitleBarRoom));
}

bool ListShareStored(const TtnlIniFile &ini, const QString &section)
{
    return ini.ValueExists(section, QStringLiteral("ListShare"));
}

int FirstStartListShare(int shared, TPaneNeeds needs)
{
    if (shared <= 0)
        return kDefaultListShare;
    const qint64 first = qMax(0, needs.first), second = qMax(0, needs.second);
    qint64 list = qint64(shared) * kDefaultListShare / 1000;
    if (list >= first && shared - list >= second)
        return kDefaultListShare;
    if (first + second > shared) {
        // Too little height for both: the results are what the window is for, so the list
        // keeps its rows and the preview takes what is left (at least a tenth).
        list = first;
    } else {
        // The preview gets its lines as far as the list keeps three fifths; the list its rows.
        if (shared - list < second)
            list = qMax(shared - second, qint64(shared) * kPreviewRoomShare / 1000);
        list = qMax(list, first);
    }
    return qBound(kMinListShare, int(list * 1000 / shared), kMaxListShare);
}

int ReadListShare(const TtnlIniFile &ini, const QString &section)
{
    return qBound(kMinListShare, ini.ReadInteger(section, QStringLiteral("ListShare"), kDefaultListShare),
                  kMaxListShare);
}

void WriteListShare(TtnlIniFile &ini, const QString &section, int share)
{
    ini.WriteInteger(section, QStringLiteral("ListShare"), qBound(kMinListShare, share, kMaxListShare));
}

TFormPlacement ReadFormPlacement(const TtnlIniFile &ini, const QString &section, const QList<TScreenGeometry> &screens,
                                 const QRect &current, int currentState, bool resizable)
{
    const QRect limits = PlacementLimits(screens);
    const int right = limits.x() + limits.width();
    const int bottom = limits.y() + limits.height();
    const int w0 = current.width();
    const int h0 = current.height();

    const int state = ini.ReadInteger(section, QStringLiteral("WindowState"), currentState);
    const int windowState = state == wsNormal || state == wsMaximized ? state : currentState;
    const bool stored = ini.ValueExists(section, QStringLiteral("Left")) ||
                        ini.ValueExists(section, QStringLiteral("Top")) ||
                        ini.ValueExists(section, QStringLiteral("Width")) ||
                        ini.ValueExists(section, QStringLiteral("Height"));
    if (!stored && resizable && !screens.isEmpty())
        return {FirstStartBounds(screens.first().available, current.size()), windowState};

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
        // Limits smaller than the designed size (a large scale factor): the window takes
        // what there is rather than reaching beyond the screen's edge.
        width = qMin(width, limits.width());
        height = qMin(height, limits.height());
        left = qBound(limits.x(), left, right - width);
        top = qBound(limits.y(), top, bottom - height);
    }

    return {QRect(left, top, width, height), windowState};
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
