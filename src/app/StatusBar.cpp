#include "app/StatusBar.h"

#include "app/Widgets.h"
#include "settings/ui/UrlLabel.h"
#include "support/Constants.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>

TStatusBar::TStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    setAccessibleName(QStringLiteral("Statusleiste"));
    StatusPanel0 = new TStatusPanel(Qt::ElideRight, this);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setAccessibleName(QStringLiteral("Suchstatus"));
    StatusPanel0->setFixedWidth(200);
    StatusPanel1 = new TStatusPanel(Qt::ElideMiddle, this);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setAccessibleName(QStringLiteral("Verzeichnis und Analyse"));
    StatusPanel1->setMinimumWidth(100);
    // All four are permanent widgets: a temporary message would hide the panels that are not.
    addPermanentWidget(StatusPanel0);
    addPermanentWidget(StatusPanel1, 1);
    Progress = new QProgressBar(this);
    Progress->setObjectName(QStringLiteral("Progress"));
    Progress->setAccessibleName(QStringLiteral("Fortschritt"));
    Progress->setFixedWidth(150);
    Progress->setTextVisible(false);
    Progress->setRange(0, 1);
    Progress->setValue(0);
    Progress->setVisible(false);
    addPermanentWidget(Progress);
    // The link shows the host; the target and the tooltip are the full address.
    LblHomepage = new TUrlLbl(QStringLiteral(ZOLV_MAKER_HOST), this);
    LblHomepage->setObjectName(QStringLiteral("LblHomepage"));
    LblHomepage->setAccessibleName(QStringLiteral("Homepage"));
    LblHomepage->setToolTip(MakerAddresses::HomepageUrl());
    LblHomepage->setMinimumWidth(95);
    LblHomepage->setAlignment(Qt::AlignCenter);
    addPermanentWidget(LblHomepage);
}

bool TStatusBar::event(QEvent *event)
{
    // A hint that reaches the bar directly is dropped as well.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QStatusBar::event(event);
}
