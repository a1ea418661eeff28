#pragma once
// The dialog that builds a list of start folders ("Verzeichnisse auswählen"). A folder chosen
// in the folder box (Enter in its field, a pick in its tree) is added to the list, or fills
// the entry "Hinzufügen" made; entries that are no existing folder are marked. The list goes
// to the caller joined by ";".
#include <QDialog>
#include <optional>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class TFolderBox;

class TFrmSelectDirs : public QDialog {
    Q_OBJECT
public:
    explicit TFrmSelectDirs(QWidget *owner);
    ~TFrmSelectDirs() override;

    // The folder list exchanged with the caller, entries joined by ";".
    QString FDirList;

    TFolderBox *CbxDir;
    QListWidget *LbxDirs;
    QPushButton *BtnAdd;
    QPushButton *BtnDel;
    QPushButton *BtnOK;
    QPushButton *BtnCancel;

    void FormShow();
    void LbxDirsClick();
    void CbxDirPropertiesChange(const QString &path);
    void BtnAddClick();
    void BtnDelClick();
    void BtnOKClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void UpdateButtons();
    void AddEntry(const QString &path);
    void SetEntry(QListWidgetItem *item, const QString &path);

    // The entry "Hinzufügen" made, until a folder is chosen for it.
    QListWidgetItem *FFreshEntry = nullptr;
};

// The multi-folder pick of the folder field: opens the dialog on the field's text and gives
// the new field text when the user closed it with OK, nullopt otherwise.
std::optional<QString> SelectFolders(QWidget *owner, const QString &fieldText);
