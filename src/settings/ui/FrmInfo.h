#pragma once
// The options dialog "Info/Einstellungen": information on the program, and the program
// options. The window owns its options as a TAppOptions; the dialog edits a copy of them
// and hands the edited copy back on OK, so nothing outside the dialog reads its controls.
// It is made once and kept for the whole run, so it opens on the tab it was last closed
// with. The dialog itself never touches the settings file (RunOptionsDialog does).
#include "settings/ProgramSettings.h"
#include "settings/ui/UrlLabel.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QRadioButton>

#include <functional>

class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QButtonGroup;

// A group of radio buttons read as one index; -1 when none is chosen.
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString &caption, const QStringList &items, QWidget *parent = nullptr);
    int ItemIndex() const;
    void SetItemIndex(int index);
    QRadioButton *Item(int index) const { return m_items.value(index); }

private:
    QList<QRadioButton *> m_items;
};

// The four drive kinds in two columns; each box carries its drive type as property "tag".
class TDriveKindGroup : public QGroupBox {
    Q_OBJECT
public:
    TDriveKindGroup(const QString &caption, QWidget *parent = nullptr);
    TDriveKinds Kinds() const;
    void SetKinds(const TDriveKinds &kinds);
    // The drive types of the ticked kinds.
    QSet<int> Tags() const;
    QCheckBox *Item(int kind) const { return m_items.value(kind); }

private:
    QList<QCheckBox *> m_items;
};

// A folder shown as a link (the program's link label): shortened at its front with "..." to
// the label's width, the full folder in the tooltip. A click, Enter or Space asks to open it.
class TFolderLinkLbl : public TUrlLbl {
    Q_OBJECT
public:
    explicit TFolderLinkLbl(QWidget *parent = nullptr);
    void SetPath(const QString &path);
    QString Path() const { return m_path; }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

signals:
    void FolderClicked(const QString &path);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void Shorten();
    QString m_path;
};

// Leading folder names of Path give way to "..." one by one until Fits says the text
// fits; the last folder name stays even when nothing fits.
QString ShortenPathFront(const QString &path, const std::function<bool(const QString &)> &fits);

// "GCC 12.2.0, Qt 6.4.2": the compiler that built the program and the Qt it runs on.
QString ToolChainText();

class TFrmInfo : public QDialog {
    Q_OBJECT
public:
    // ProgramFolder and DataFolder are the folders the "Programm:" and "Daten:" links show.
    TFrmInfo(const QString &programFolder, const QString &dataFolder, QWidget *parent = nullptr);

    // The copy to edit, shown in the controls; and that copy as the controls now hold it
    // (what has no control, such as the legacy code page, passes through unchanged).
    void SetOptions(const TAppOptions &options);
    TAppOptions Options() const;

    // What the dialog asks of its surroundings; each may stay unset.
    std::function<void(const QString &folder)> onOpenFolder; // a folder link was clicked
    std::function<void(const QString &url)> onOpenUrl;       // mail or web link
    std::function<void(int topic)> onHelp;                   // "Hilfe" (12) or F1 (the tab's topic)
    // The file dialog of the browse button: title, the field's text as the starting file,
    // the filters; returns the chosen file or an empty text.
    std::function<QString(QWidget *parent, const QString &title, const QString &startFile, const QStringList &filters)>
        onChooseFile;

    // Handlers.
    void BtnHelpClick();
    void EdtAlternativeEditorButtonClick();
    void LblEMailLinkClick();
    void LogoClick();
    void OpenPath(const QString &folder);

    // Controls, named as the settings keys are.
    QTabWidget *PageControl;
    QCheckBox *ChkAutoCheckUpdates;
    TRadioGroup *RadTouchMode;
    TRadioGroup *RadRibbonMode;
    QCheckBox *ChkExplorerMenu;
    QCheckBox *ChkAskForSaveProfileOnClose;
    QCheckBox *ChkLiveUpdate;
    TDriveKindGroup *ChkDriveTypes;
    QLineEdit *EdtAlternativeEditor;
    QLineEdit *EdtEditorCommand;
    QToolButton *BtnAlternativeEditor;
    QRadioButton *RadOpenFileStd;
    QRadioButton *RadOpenFileAlternative;
    QLabel *LblVersion;
    QLabel *LblEMail;
    QToolButton *BtnLogo;
    TFolderLinkLbl *LblProgramPath;
    TFolderLinkLbl *LblDataPath;
    QLabel *LblToolChain;
    QPushButton *BtnOK;
    QPushButton *BtnCancel;
    QPushButton *BtnHelp;

    // Help topics of the dialog and of its three tabs.
    static constexpr int kHelpTopic = 12;
    static constexpr int kTabHelpTopics[3] = {12, 14, 15};

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *CreateInfoTab(const QString &programFolder, const QString &dataFolder);
    QWidget *CreateGeneralTab();
    QWidget *CreateSettingsTab();

    QButtonGroup *m_openFileGroup = nullptr;
    // The copy being edited, as it was handed in.
    TAppOptions m_options;
};

// Connects the dialog's links and its browse button to the desktop: folders and addresses
// through the launcher, the program choice through the platform's file dialog.
void ConnectToDesktop(TFrmInfo &dialog);

// The options action: shows the dialog modally on a copy of Options. OK writes the edited
// copy to the settings file (a refused write throws EZolvError "In ... kann nicht geschrieben
// werden", the caller shows it, and Options stay as they were) and makes it Options;
// anything else puts every option back to the file's value (an option the file lacks
// keeps what the dialog holds). Either way the file-manager entry then follows the
// options. Returns whether the dialog closed with OK; the caller applies the display
// options afterwards.
bool RunOptionsDialog(TFrmInfo &dialog, TAppOptions &options, const QString &settingsFilePath,
                      const QByteArray &programPath);
// The start-up half: the options from the settings file (Current's value where the file
// holds none), and the file-manager entry brought in line with them.
TAppOptions LoadAppOptionsFromFile(const QString &settingsFilePath, const QByteArray &programPath,
                                   const TAppOptions &current);
