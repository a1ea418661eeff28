#pragma once
// A folder box: an editable path field that completes from the file system, with a drop-down
// folder tree beside it. Hidden folders are offered in both. It reports a folder only when
// the user chose one (Enter in the field, a completion, a click in the tree), never when the
// program sets its text.
#include <QWidget>

class QFileSystemModel;
class QFrame;
class QLineEdit;
class QToolButton;
class QTreeView;

class TFolderBox : public QWidget {
    Q_OBJECT
public:
    explicit TFolderBox(QWidget *parent = nullptr);

    QString Text() const;
    // Shows the folder without reporting it.
    void SetFolder(const QString &path);
    // Takes the folder as if the user had chosen it: shows it and reports it.
    void ChooseFolder(const QString &path);

    void ShowTree();
    bool IsTreeShown() const;
    QLineEdit *Edit() const { return FEdit; }
    QTreeView *Tree() const { return FTreeView; }

signals:
    // The user chose a folder; the path is what the box shows now (may be empty).
    void FolderChanged(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *FEdit;
    QToolButton *FDropButton;
    QFrame *FPopup;
    QTreeView *FTreeView;
    QFileSystemModel *FCompleterModel;
    QFileSystemModel *FTreeModel;
};
