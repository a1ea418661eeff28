#include "settings/ui/FrmSelectDirs.h"

#include "platform/ui/Dialogs.h"
#include "settings/ui/FolderBox.h"
#include "support/Globals.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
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

    auto *lblDirs = new QLabel(QStringLiteral("&Ausgewählte Verzeichnisse"), this);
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
    // The entry leaves the list, the folder stays: "Entfernen", not "Löschen".
    BtnDel = makeButton("BtnDel", "&Entfernen");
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
    // An entry that leaves the list (whoever removes it) is no longer waiting for its folder.
    connect(LbxDirs->model(), &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { FFreshEntry = nullptr; });
    connect(LbxDirs->model(), &QAbstractItemModel::modelAboutToBeReset, this, [this] { FFreshEntry = nullptr; });
    connect(CbxDir, &TFolderBox::FolderChanged, this, &TFrmSelectDirs::CbxDirPropertiesChange);
    connect(BtnAdd, &QPushButton::clicked, this, &TFrmSelectDirs::BtnAddClick);
    connect(BtnDel, &QPushButton::clicked, this, &TFrmSelectDirs::BtnDelClick);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmSelectDirs::BtnOKClick);
    // Escape ends the dialog through reject(), like Abbrechen.
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    UpdateButtons();
}

TFrmSelectDirs::~TFrmSelectDirs()
{
    // The controls die with the base class, after this part of the dialog: the list's model
    // then says it is reset, and no handler of this dialog may run on what is left of it.
    disconnect(LbxDirs->model(), nullptr, this, nullptr);
    disconnect(LbxDirs, nullptr, this, nullptr);
    disconnect(CbxDir, nullptr, this, nullptr);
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
    FFreshEntry = nullptr;
    // Tokens are taken as they are; an empty one ends the list, so ";;" drops what follows.
    for (int n = 1;; ++n) {
        const QString token = GetToken(FDirList, QLatin1Char(';'), n);
        if (token.isEmpty())
            break;
        AddEntry(token);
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
    // The entry "Hinzufügen" just made waits for its folder; otherwise a chosen folder (Enter
    // in the field, a pick in the tree) is added, as typing a folder and pressing Enter means
    // "add this one". A folder already listed is selected rather than listed twice.
    QListWidgetItem *fresh = LbxDirs->currentItem();
    if (fresh && fresh == FFreshEntry) {
        SetEntry(fresh, path);
    } else if (const QList<QListWidgetItem *> same = LbxDirs->findItems(path, Qt::MatchExactly); !same.isEmpty()) {
        LbxDirs->setCurrentItem(same.first());
    } else {
        AddEntry(path);
        LbxDirs->setCurrentRow(LbxDirs->count() - 1);
    }
    FFreshEntry = nullptr;
    UpdateButtons();
}

void TFrmSelectDirs::BtnAddClick()
{
    AddEntry(CbxDir->Text());
    LbxDirs->setCurrentRow(LbxDirs->count() - 1);
    FFreshEntry = LbxDirs->currentItem();
    CbxDir->setFocus();
    UpdateButtons();
}

void TFrmSelectDirs::BtnDelClick()
{
    const int row = LbxDirs->currentRow();
    if (row < 0)
        return; // nothing selected: the button is disabled then
    const QString entry = LbxDirs->item(row)->text();
    // The entry leaves the list; the folder itself is not touched, and the question says so.
    if (Dialogs().MessageBox(this, mkConfirmation, QStringLiteral("Eintrag entfernen"),
                             QStringLiteral("Soll der Eintrag \"%1\" aus der Liste entfernt werden? Das Verzeichnis selbst bleibt erhalten.")
                                 .arg(entry),
                             mbYes | mbNo) != mbYes)
        return;
    QListWidgetItem *item = LbxDirs->takeItem(row);
    if (item == FFreshEntry)
        FFreshEntry = nullptr;
    delete item;
    if (LbxDirs->count() > 0)
        LbxDirs->setCurrentRow(qMin(row, LbxDirs->count() - 1));
    UpdateButtons();
}

void TFrmSelectDirs::AddEntry(const QString &path)
{
    auto *item = new QListWidgetItem(LbxDirs);
    SetEntry(item, path);
}

void TFrmSelectDirs::SetEntry(QListWidgetItem *item, const QString &path)
{
    item->setText(path);
    // A folder that does not exist is marked by the theme's warning icon and a tool tip (no
    // colour of our own, which a dark theme could make unreadable); the search would skip it.
    const bool missing = !QFileInfo(path).isDir();
    item->setIcon(missing ? style()->standardIcon(QStyle::SP_MessageBoxWarning) : QIcon());
    const QString note = missing ? QStringLiteral("Verzeichnis existiert nicht") : QString();
    item->setToolTip(note);
    item->setData(Qt::AccessibleDescriptionRole, note);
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
