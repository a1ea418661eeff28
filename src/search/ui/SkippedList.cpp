#include "search/ui/SkippedList.h"

#include "platform/ui/Clipboard.h"
#include "support/PathText.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

QString SkippedCountText(qsizetype count) { return QStringLiteral("Nicht durchsucht (%1)").arg(count); }

TSkippedListDialog::TSkippedListDialog(const std::vector<TSkippedEntry> &entries, QWidget *parent)
    : QDialog(parent), m_entries(entries)
{
    setObjectName(QStringLiteral("DlgSkipped"));
    setWindowTitle(SkippedCountText(qsizetype(entries.size())));
    resize(760, 360);
    auto *intro = new QLabel(QStringLiteral("Diese Dateien, Archivteile und Ordner hat die letzte Suche nicht "
                                            "(oder nicht ganz) durchsucht:"),
                             this);
    intro->setWordWrap(true);
    TvSkipped = new QTreeWidget(this);
    TvSkipped->setObjectName(QStringLiteral("TvSkipped"));
    TvSkipped->setAccessibleName(QStringLiteral("Nicht durchsucht"));
    TvSkipped->setRootIsDecorated(false);
    TvSkipped->setUniformRowHeights(true);
    TvSkipped->setHeaderLabels({QStringLiteral("Pfad"), QStringLiteral("Grund")});
    TvSkipped->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QList<QTreeWidgetItem *> items;
    items.reserve(qsizetype(entries.size()));
    for (const TSkippedEntry &e : entries) {
        // Shown as text; a name that is no valid text keeps its exact bytes in the list.
        auto *item = new QTreeWidgetItem({PathToText(e.path), e.reason});
        item->setToolTip(0, item->text(0));
        item->setToolTip(1, e.reason);
        items.append(item);
    }
    TvSkipped->addTopLevelItems(items);
    TvSkipped->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    TvSkipped->setColumnWidth(0, 420);
    intro->setBuddy(TvSkipped);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *copy = buttons->addButton(QStringLiteral("Alle &kopieren"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("BtnCopySkipped"));
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    // Enter closes the list, as in every other message of the program; copying is asked for.
    copy->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Close)->setDefault(true);
    connect(copy, &QPushButton::clicked, this, &TSkippedListDialog::CopyAll);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addWidget(TvSkipped, 1);
    layout->addWidget(buttons);
}

void TSkippedListDialog::CopyAll()
{
    // One line each, path and reason separated by a tab, as the headless front end lists them.
    QString text;
    for (const TSkippedEntry &e : m_entries)
        text += PathToText(e.path) + QLatin1Char('\t') + e.reason + QLatin1Char('\n');
    Clipboard().SetText(text);
}
