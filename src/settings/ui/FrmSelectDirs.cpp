#include "settings/ui/FrmSelectDirs.h"

#include "platform/ui/Dialogs.h"
#include "settings/ui/FolderBox.h"
#include "support/Globals.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

TFrmSelectDirs::TFrmSelectDirs(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FrmSelectDirs"));
    setWindowTitle(QStringLiteral("Verzeichnisse auswählen"));
    setAccessibleName(windowTitle());

    auto *lblDir = new QLabel(QStringLiteral("&Verzeichnis"), this);
    CbxDir = new TFolderBox(this);
    CbxDir->setObjectName(QStringLiteral("CbxDir"));
    CbxDir->setAccessibleName(QStringLiteral("Verzeichnis"));
    lblDir->setBuddy(CbxDir);

    auto *lblDirs = new QLabel(QStringLiteral("Ausgewählte Verzeichnisse"), this);
    LbxDirs = new QListWidget(this);
    LbxDirs->setObjectName(QStringLiteral("LbxDirs"));
    LbxDirs->setAccessibleName(QStringLiteral("Ausgewählte Verzeichnisse"));
    LbxDirs->setSelectionMode(QAbstractItemView::SingleSelection);
    lblDirs->setBuddy(LbxDirs);

    auto makeButton = [this](const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QLatin1String(name));
        b->setAccessibleName(QString::fromUtf8(caption).remove(QLatin1Char('&')));
        b->setAutoDefault(false);
        return b;
    };
    BtnAdd = makeButton("BtnAdd", "&Hinzufügen");
    BtnDel = makeButton("BtnDel", "&Löschen");
    BtnOK = makeButton("BtnOK", "OK");
    BtnCancel = makeButton("BtnCancel", "Abbrechen");
    BtnOK->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(BtnAdd);
    buttons->addWidget(BtnDel);
    buttons->addStretch(1);
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblDir);
    layout->addWidget(CbxDir);
    layout->addWidget(lblDirs);
    layout->addWidget(LbxDirs);
    layout->addLayout(buttons);
    // A fixed-size dialog, wide enough for long paths.
    LbxDirs->setMinimumSize(460, 200);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(LbxDirs, &QListWidget::currentRowChanged, this, [this] {
        LbxDirsClick();
        UpdateButtons();
    });
    connect(CbxDir, &TFolderBox::FolderChanged, this, &TFrmSelectDirs::CbxDirPropertiesChange);
    connect(BtnAdd, &QPushButton::clicked, this, &TFrmSelectDirs::BtnAddClick);
    connect(BtnDel, &QPushButton::clicked, this, &TFrmSelectDirs::BtnDelClick);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmSelectDirs::BtnOKClick);
    // Escape ends the dialog through reject(), like Abbrechen.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    UpdateButtons();
}

void TFrmSelectDirs::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous())
        return; // shown again after being minimised: the list stays as the user left it
    if (const QScreen *screen = this->screen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    FormShow();
}

void TFrmSelectDirs::FormShow()
{
    LbxDirs->clear();
    // Tokens are taken as they are; an empty one ends the list, so ";;" drops what follows.
    for (int n = 1;; ++n) {
        const QString token = GetToken(FDirList, QLatin1Char(';'), n);
        if (token.isEmpty())
            break;
        LbxDirs->addItem(token);
    }
    if (LbxDirs->count() > 0) {
        LbxDirs->setCurrentRow(0);
        LbxDirsClick();
    }
    UpdateButtons();
}

void TFrmSelectDirs::LbxDirsClick()
{
    if (QListWidgetItem *item = LbxDirs->currentItem())
        CbxDir->SetFolder(item->text());
}

void TFrmSelectDirs::CbxDirPropertiesChange(const QString &path)
{
    if (path.isEmpty())
        return;
    if (LbxDirs->count() == 0) {
        LbxDirs->addItem(path);
        LbxDirs->setCurrentRow(0);
    } else if (QListWidgetItem *item = LbxDirs->currentItem()) {
        item->setText(path);
    } else {
        // Entries but none selected (not reachable by the user): the folder still lands
        // somewhere visible rather than being dropped.
        LbxDirs->addItem(path);
        LbxDirs->setCurrentRow(LbxDirs->count() - 1);
    }
    UpdateButtons();
}

void TFrmSelectDirs::BtnAddClick()
{
    LbxDirs->addItem(CbxDir->Text());
    LbxDirs->setCurrentRow(LbxDirs->count() - 1);
    CbxDir->setFocus();
    UpdateButtons();
}

void TFrmSelectDirs::BtnDelClick()
{
    const int row = LbxDirs->currentRow();
    if (row < 0)
        return; // nothing selected: the button is disabled then
    const QString entry = LbxDirs->item(row)->text();
    if (Dialogs().MessageBox(this, mkConfirmation, QStringLiteral("Eintrag löschen"),
                             QStringLiteral("Soll der Eintrag \"%1\" wirklich gelöscht werden?").arg(entry),
                             mbYes | mbNo) != mbYes)
        return;
    delete LbxDirs->takeItem(row);
    if (LbxDirs->count() > 0)
        LbxDirs->setCurrentRow(qMin(row, LbxDirs->count() - 1));
    UpdateButtons();
}

void TFrmSelectDirs::BtnOKClick()
{
    QStringList entries;
    for (int i = 0; i < LbxDirs->count(); ++i)
        entries.append(LbxDirs->item(i)->text());
    FDirList = entries.join(QLatin1Char(';'));
    accept();
}

void TFrmSelectDirs::UpdateButtons() { BtnDel->setEnabled(LbxDirs->currentRow() >= 0); }

std::optional<QString> SelectFolders(QWidget *owner, const QString &fieldText)
{
    TFrmSelectDirs dialog(owner);
    dialog.FDirList = fieldText;
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.FDirList;
}
