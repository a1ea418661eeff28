#include "app/StatusBar.h"

#include "app/Widgets.h"
#include "search/ui/SkippedList.h"
#include "settings/ui/UrlLabel.h"
#include "support/Constants.h"
#include "support/Globals.h"

#include <QEvent>
#include <QLabel>
#include <QProgressBar>

#include <climits>

namespace {
// The designed width of the count panel, which a longer text widens.
constexpr int kCountPanelWidth = 200;
} // namespace

TStatusBar::TStatusBar(QWidget *parent) : QStatusBar(parent)
{
    setObjectName(QStringLiteral("StatusBar"));
    setAccessibleName(QStringLiteral("Statusleiste"));
    m_panel0 = new TStatusPanel(Qt::ElideRight, this);
    m_panel0->setObjectName(QStringLiteral("StatusPanel0"));
    m_panel0->setAccessibleName(QStringLiteral("Suchstatus"));
    m_panel0->setFixedWidth(kCountPanelWidth);
    m_panel1 = new TStatusPanel(Qt::ElideMiddle, this);
    m_panel1->setObjectName(QStringLiteral("StatusPanel1"));
    m_panel1->setAccessibleName(QStringLiteral("Verzeichnis und Analyse"));
    m_panel1->setMinimumWidth(100);
    // All four are permanent widgets: a temporary message would hide the panels that are not.
    addPermanentWidget(m_panel0);
    addPermanentWidget(m_panel1, 1);
    // A link like the homepage's, so that the list is one click, or Tab and Space, away and
    // the bar keeps its height.
    m_skipped = new TUrlLbl(QString(), this);
    m_skipped->setObjectName(QStringLiteral("LblSkipped"));
    m_skipped->setToolTip(QStringLiteral("Zeigt, was die Suche nicht durchsuchen konnte, und warum"));
    m_skipped->setVisible(false);
    addPermanentWidget(m_skipped);
    connect(m_skipped, &TUrlLbl::Clicked, this, &TStatusBar::SkippedClicked);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("Progress"));
    m_progress->setAccessibleName(QStringLiteral("Fortschritt"));
    m_progress->setFixedWidth(150);
    m_progress->setTextVisible(false);
    m_progress->setRange(0, 1);
    m_progress->setValue(0);
    m_progress->setVisible(false);
    addPermanentWidget(m_progress);
    // The link shows the host; the target and the tooltip are the full address.
    m_homepage = new TUrlLbl(QStringLiteral(ZOLV_MAKER_HOST), this);
    m_homepage->setObjectName(QStringLiteral("LblHomepage"));
    m_homepage->setAccessibleName(QStringLiteral("Homepage"));
    m_homepage->setToolTip(MakerAddresses::HomepageUrl());
    m_homepage->setMinimumWidth(95);
    m_homepage->setAlignment(Qt::AlignCenter);
    addPermanentWidget(m_homepage);
    connect(m_homepage, &TUrlLbl::Clicked, this, &TStatusBar::HomepageClicked);
}

void TStatusBar::SetCount(const QString &text)
{
    m_panel0->setText(text);
    // The panel grows to its text ("752.639 Dateien gefunden (12,5s)" has to be read in
    // full) and shrinks back to its designed width; the bar is laid out again only when the
    // width changes, not for every count of a live run.
    const int needed = qMax(kCountPanelWidth, m_panel0->TextWidth());
    if (needed != m_panel0->width() || needed != m_panel0->minimumWidth())
        m_panel0->setFixedWidth(needed);
}

void TStatusBar::SetFolder(const QString &folder) { m_panel1->setText(folder); }

void TStatusBar::ShowNote(const QString &note) { m_panel1->setText(note); }

QString TStatusBar::Note() const { return m_panel1->text(); }

void TStatusBar::ShowAnalysing() { m_panel1->setText(QStringLiteral("Datei wird analysiert...")); }

void TStatusBar::SetOccurrences(qint64 total)
{
    m_panel1->setText(QStringLiteral("%1 Vorkommen gefunden").arg(GroupDigits(total)));
}

void TStatusBar::ShowProgress() { m_progress->setVisible(true); }

void TStatusBar::SetProgress(qsizetype position, qsizetype total)
{
    m_progress->setMaximum(int(qMin<qsizetype>(total, INT_MAX)));
    m_progress->setValue(int(qMin<qsizetype>(position, INT_MAX)));
}

void TStatusBar::HideProgress()
{
    m_progress->setValue(0);
    m_progress->setVisible(false);
}

void TStatusBar::SetSkipped(qsizetype count)
{
    m_skipped->setText(SkippedCountText(count));
    m_skipped->setAccessibleName(m_skipped->text());
    m_skipped->setVisible(count > 0);
    if (count == 0)
        emit SkippedCleared();
}

bool TStatusBar::event(QEvent *event)
{
    // A hint that reaches the bar directly is dropped as well.
    if (event->type() == QEvent::StatusTip)
        return true;
    return QStatusBar::event(event);
}
