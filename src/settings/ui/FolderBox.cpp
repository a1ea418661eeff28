/*
 * A folder field built from a line edit and a drop-down button. It offers completion of folder
 * names from one QFileSystemModel and a popup folder tree from a second one. Enter in the field, a
 * chosen completion and a click in the tree all go through ChooseFolder, which sets the text and
 * emits FolderChanged. SetFolder changes the text without emitting. Paths from the tree pass
 * through QFile::encodeName and PathToText before they reach the field. The field's text goes back
 * through TextToPath and QFile::decodeName to find its node in the tree.
 */
#include "settings/ui/FolderBox.h"

#include "support/PathText.h"

#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// Both models use this filter: folders only, hidden ones and drives included, without "." and
// "..".
constexpr QDir::Filters kFolderFilter = QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::Drives;
}

TFolderBox::TFolderBox(QWidget *parent) : QWidget(parent)
{
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("CbxDirEdit"));
    FEdit->setAccessibleName(QStringLiteral("Verzeichnis"));
    FEdit->setClearButtonEnabled(false);
    // Lets eventFilter handle Enter and the keys that open the tree before the edit sees them.
    FEdit->installEventFilter(this);

    FDropButton = new QToolButton(this);
    FDropButton->setObjectName(QStringLiteral("CbxDirDropDown"));
    FDropButton->setArrowType(Qt::DownArrow);
    FDropButton->setAccessibleName(QStringLiteral("Verzeichnisbaum öffnen"));
    FDropButton->setToolTip(QStringLiteral("Verzeichnisbaum öffnen (Alt+Pfeil nach unten)"));
    // Clicking the button leaves the focus in the edit, and the focus proxy sends focus given to
    // the box to the edit as well.
    FDropButton->setFocusPolicy(Qt::NoFocus);
    connect(FDropButton, &QToolButton::clicked, this, &TFolderBox::ShowTree);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(FEdit);
    row->addWidget(FDropButton);
    setFocusProxy(FEdit);

    // Completion of the typed path, folders only, hidden ones too.
    FCompleterModel = new QFileSystemModel(this);
    FCompleterModel->setFilter(kFolderFilter);
    FCompleterModel->setRootPath(QStringLiteral("/"));
    auto *completer = new QCompleter(FCompleterModel, this);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    FEdit->setCompleter(completer);
    // A chosen completion goes through ChooseFolder, so it emits FolderChanged just as Enter does.
    connect(completer, qOverload<const QString &>(&QCompleter::activated), this,
            [this](const QString &path) { ChooseFolder(path); });

    // The drop-down tree, from the root down.
    FPopup = new QFrame(this, Qt::Popup);
    FPopup->setObjectName(QStringLiteral("CbxDirPopup"));
    FPopup->setFrameShape(QFrame::StyledPanel);
    FTreeModel = new QFileSystemModel(this);
    FTreeModel->setFilter(kFolderFilter);
    FTreeModel->setRootPath(QStringLiteral("/"));
    FTreeView = new QTreeView(FPopup);
    FTreeView->setObjectName(QStringLiteral("CbxDirTree"));
    FTreeView->setAccessibleName(QStringLiteral("Verzeichnisbaum"));
    FTreeView->setModel(FTreeModel);
    FTreeView->setRootIndex(FTreeModel->index(QStringLiteral("/")));
    // Only the name column stays visible; the model's other columns are hidden.
    for (int c = 1; c < FTreeModel->columnCount(); ++c)
        FTreeView->hideColumn(c);
    FTreeView->header()->hide();
    auto *popupLayout = new QVBoxLayout(FPopup);
    popupLayout->setContentsMargins(0, 0, 0, 0);
    popupLayout->addWidget(FTreeView);
    // Clicking or activating a folder hides the popup, puts the folder in the field and gives
    // focus back to the edit. Moving through the tree with the arrow keys chooses nothing.
    auto choose = [this](const QModelIndex &index) {
        FPopup->hide();
        ChooseFolder(PathToText(QFile::encodeName(FTreeModel->filePath(index))));
        FEdit->setFocus();
    };
    connect(FTreeView, &QTreeView::clicked, this, choose);
    connect(FTreeView, &QTreeView::activated, this, choose);
}

QString TFolderBox::Text() const { return FEdit->text(); }

void TFolderBox::SetFolder(const QString &path) { FEdit->setText(path); }

void TFolderBox::ChooseFolder(const QString &path)
{
    FEdit->setText(path);
    emit FolderChanged(FEdit->text());
}

void TFolderBox::ShowTree()
{
    // When the text does not map to a valid index, the tree keeps its previous current item.
    const QModelIndex current = FTreeModel->index(QFile::decodeName(TextToPath(FEdit->text())));
    if (current.isValid()) {
        FTreeView->setCurrentIndex(current);
        FTreeView->scrollTo(current);
    }
    const QPoint below = mapToGlobal(QPoint(0, height()));
    // The popup is as wide as the box, but at least 300, and 320 high. It opens below the box's
    // bottom-left corner.
    FPopup->resize(qMax(width(), 300), 320);
    FPopup->move(below);
    FPopup->show();
    FTreeView->setFocus();
}

bool TFolderBox::IsTreeShown() const { return FPopup->isVisible(); }

bool TFolderBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FEdit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter takes the typed folder instead of closing the dialog.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            ChooseFolder(FEdit->text());
            // Returning true consumes Enter, so a dialog's default button never receives it.
            return true;
        }
        // & binds tighter than &&, so this means Down with Alt held, or F4 with any modifiers.
        if ((key->key() == Qt::Key_Down && key->modifiers() & Qt::AltModifier) || key->key() == Qt::Key_F4) {
            ShowTree();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
