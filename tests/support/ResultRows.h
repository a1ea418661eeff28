#pragma once
// Finding a hit's row in the result list by its caption, as a user finds it by its name.
#include "search/ResultList.h"

#include <QAbstractItemView>
#include <QString>
#include <QtGlobal>

// The row of the first hit with that caption; the test stops at once when there is none, so
// a missing hit is reported where it was looked for.
inline int RowOfCaption(const TResultList &rows, const QString &caption)
{
    for (int r = 0; r < rows.Count(); ++r)
        if (rows.Entry(r).caption == caption)
            return r;
    qFatal("no row %s", qPrintable(caption));
    return -1;
}

// The rows a window's result list shows, found as a user finds the list.
inline TResultList *ResultsOf(const QWidget *window)
{
    auto *list = window->findChild<QAbstractItemView *>(QStringLiteral("LVFiles"));
    if (!list)
        qFatal("no result list");
    return qobject_cast<TResultList *>(list->model());
}
