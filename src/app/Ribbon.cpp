#include "app/Ribbon.h"

#include "app/MainActions.h"
#include "settings/ui/DisplayOptions.h"
#include "settings/ui/ProfileActions.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// A ribbon button whose caption differs from its action's: it follows the action's
// enabled state and triggers it, but keeps its own caption.
QToolButton *CaptionedButton(QAction *action, const QString &caption, QWidget *parent)
{
    auto *b = new QToolButton(parent);
    b->setText(caption);
    b->setIcon(action->icon());
    b->setToolTip(action->toolTip());
    b->setEnabled(action->isEnabled());
    QObject::connect(action, &QAction::enabledChanged, b, &QWidget::setEnabled);
    QObject::connect(b, &QToolButton::clicked, action, &QAction::trigger);
    return b;
}
} // namespace

TRibbon::TRibbon(const TMainActions &a, int smallIcon, int largeIcon, QWidget *parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("Ribbon"));
    setAccessibleName(QStringLiteral("Menüband"));
    // One page and no tab header; an auto-hidden tab bar takes no height either.
    setTabBarAutoHide(true);
    setDocumentMode(true); // no frame around the page: the height goes to the buttons
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("TabStart"));
    addTab(page, QStringLiteral("Start"));
    auto *row = new QHBoxLayout(page);
    row->setContentsMargins(2, 1, 2, 1);
    row->setSpacing(2);
    // In touch mode the buttons' own padding makes their hit areas; the layouts of the ribbon
    // add little room of their own, so it stays as low as its large buttons.
    SetTouchSpacing(row, 6);

    auto group = [&](const char *name, const QString &caption) {
        auto *box = new QWidget(page);
        box->setObjectName(QLatin1String(name));
        box->setAccessibleName(caption);
        // The group never gets less than its buttons and caption ask for.
        box->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        v->setSizeConstraint(QLayout::SetMinimumSize);
        SetTouchSpacing(v, 0);
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(0);
        SetTouchSpacing(buttons, 4);
        v->addLayout(buttons, 1);
        auto *label = new QLabel(caption, box);
        label->setObjectName(QLatin1String(name) + QStringLiteral("Caption"));
        label->setAlignment(Qt::AlignHCenter);
        label->setEnabled(false);
        v->addWidget(label);
        row->addWidget(box);
        auto *line = new QFrame(page);
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        row->addWidget(line);
        return buttons;
    };
    auto name = [](QToolButton *b, QAction *act) {
        b->setObjectName(QStringLiteral("Btn") + act->objectName().mid(3));
        if (b->accessibleName().isEmpty())
            b->setAccessibleName(PlainCaption(b->text().isEmpty() ? act->text() : b->text()));
    };
    auto large = [&](QHBoxLayout *into, QAction *act) {
        auto *b = new QToolButton(page);
        b->setDefaultAction(act);
        name(b, act);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setIconSize(QSize(largeIcon, largeIcon));
        b->setAutoRaise(true);
        b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
        into->addWidget(b);
        return b;
    };
    auto smallColumn = [&](QHBoxLayout *into, std::initializer_list<QToolButton *> buttons) {
        auto *col = new QVBoxLayout;
        col->setSpacing(0);
        TSmallButtons column{new QGridLayout, buttons};
        column.grid->setSpacing(0);
        SetTouchSpacing(column.grid, 2);
        SetTouchSpacing(col, 0);
        for (QToolButton *b : buttons) {
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            b->setIconSize(QSize(smallIcon, smallIcon));
            b->setAutoRaise(true);
            b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        }
        col->addLayout(column.grid);
        col->addStretch(1);
        into->addLayout(col);
        m_smallButtons.push_back(column);
    };
    auto small = [&](QAction *act) {
        auto *b = new QToolButton(page);
        b->setDefaultAction(act);
        name(b, act);
        return b;
    };

    QHBoxLayout *profile = group("GrpProfile", QStringLiteral("Profil"));
    MnuRecentProfiles = new QMenu(this);
    MnuRecentProfiles->setObjectName(QStringLiteral("MnuRecentProfiles"));
    MnuRecentProfiles->setAccessibleName(QStringLiteral("Zuletzt verwendete Suchprofile"));
    QToolButton *open = large(profile, a.ActOpenProfile);
    open->setMenu(MnuRecentProfiles);
    open->setPopupMode(QToolButton::MenuButtonPopup);
    large(profile, a.ActSaveProfile);
    QToolButton *newProfile = CaptionedButton(a.ActNewProfile, QStringLiteral("Neu"), page);
    name(newProfile, a.ActNewProfile);
    smallColumn(profile, {small(a.ActSaveProfileAs), newProfile});

    QHBoxLayout *search = group("GrpSearch", QStringLiteral("Suchen"));
    large(search, a.ActStartSearch);
    smallColumn(search, {small(a.ActCancelSearch), small(a.ActEraseHistory)});

    // "Homepage" joins the small column, four rows as high as a large button, so the three
    // groups fit the window's minimum width with every caption in full.
    QHBoxLayout *help = group("GrpHelp", QStringLiteral("Hilfe/Information"));
    large(help, a.ActShowHelp);
    smallColumn(help, {small(a.ActOptions), small(a.ActCheckUpdate), small(a.ActShowPDF), small(a.ActShowHomepage)});
    row->addStretch(1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    SetTouchLayout(false);
}

void TRibbon::SetTouchLayout(bool touch)
{
    // Buttons a finger can hit are taller: four of them one above the other would make the
    // ribbon twice as high as its large buttons, so they stand two by two.
    // Their padding is less than elsewhere: two rows of them stand as high as a large button.
    setStyleSheet(touch ? QStringLiteral("QToolButton { padding: 3px 4px; }") : QString());
    for (const TSmallButtons &small : m_smallButtons) {
        const int rows = touch ? qMin(kTouchSmallRows, int(small.buttons.size())) : int(small.buttons.size());
        for (QToolButton *b : small.buttons)
            small.grid->removeWidget(b);
        for (int i = 0; i < small.buttons.size(); ++i)
            small.grid->addWidget(small.buttons[i], i % rows, i / rows, Qt::AlignLeft | Qt::AlignTop);
    }
}

void TRibbon::ShowRecentProfiles(const QStringList &paths, const std::function<void(const QString &)> &open)
{
    QMenu *menu = MnuRecentProfiles;
    menu->setToolTipsVisible(true); // the full path of a shortened entry
    // The list changes from inside a click on one of its entries: the old entries go once
    // that click is over.
    const QList<QAction *> old = menu->actions();
    for (QAction *a : old) {
        menu->removeAction(a);
        a->deleteLater();
    }
    const QList<TRecentProfileEntry> entries = RecentProfileMenuEntries(paths, menu->fontMetrics());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        QAction *a = menu->addAction(entries[i].text);
        a->setObjectName(QStringLiteral("MnuMRU%1").arg(i));
        a->setToolTip(entries[i].path);
        a->setData(entries[i].path);
        const QString path = entries[i].path;
        connect(a, &QAction::triggered, this, [open, path] { open(path); });
    }
    if (entries.isEmpty()) {
        // An empty drop-down would open as a bare line.
        QAction *none = menu->addAction(QStringLiteral("Keine zuletzt verwendeten Suchprofile"));
        none->setObjectName(QStringLiteral("MnuMRUNone"));
        none->setEnabled(false);
    }
}
