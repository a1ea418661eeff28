// The folder pickers of the folder field, driven as a user would: the single-folder chooser
// and the dialog that builds a list of folders.
#include "platform/FakeDialogs.h"
#include "platform/FakeFolderDialogs.h"
#include "settings/ui/FolderBox.h"
#include "settings/ui/FrmSelectDirs.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <functional>

namespace {
QStringList Entries(const TFrmSelectDirs &d)
{
    QStringList out;
    for (int i = 0; i < d.LbxDirs->count(); ++i)
        out << d.LbxDirs->item(i)->text();
    return out;
}

// What the user does in the folder box: types a path and presses Enter.
void ChooseInBox(TFrmSelectDirs &d, const QString &path)
{
    QLineEdit *edit = d.CbxDir->Edit();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, path);
    QTest::keyClick(edit, Qt::Key_Return);
}

void ClickEntry(TFrmSelectDirs &d, int row)
{
    const QRect r = d.LbxDirs->visualItemRect(d.LbxDirs->item(row));
    QTest::mouseClick(d.LbxDirs->viewport(), Qt::LeftButton, {}, r.center());
}

// Runs the modal dialog of SelectFolders, acting in it through `act` once it is shown.
std::optional<QString> RunSelectFolders(const QString &field, const std::function<void(TFrmSelectDirs &)> &act)
{
    QTimer::singleShot(0, [act] {
        auto *d = qobject_cast<TFrmSelectDirs *>(QApplication::activeModalWidget());
        QVERIFY(d);
        act(*d);
    });
    return SelectFolders(nullptr, field);
}
} // namespace

class TestFrmSelectDirs : public QObject {
    Q_OBJECT
private slots:
    void twoFoldersRoundTrip()
    {
        QStringList shown;
        QString inBox;
        int current = -1;
        const std::optional<QString> result = RunSelectFolders(QStringLiteral("/srv/daten;/home/anna/Dokumente"), [&](TFrmSelectDirs &d) {
            shown = Entries(d);
            current = d.LbxDirs->currentRow();
            inBox = d.CbxDir->Text();
            d.BtnOK->click();
        });
        QCOMPARE(shown, (QStringList{"/srv/daten", "/home/anna/Dokumente"}));
        QCOMPARE(current, 0);
        QCOMPARE(inBox, QStringLiteral("/srv/daten"));
        QCOMPARE(result, std::optional<QString>(QStringLiteral("/srv/daten;/home/anna/Dokumente")));
    }

    void tokensAreTakenAsTheyStand()
    {
        TFrmSelectDirs d(nullptr);
        d.FDirList = QStringLiteral(" /a ;/gibt/es/nicht;;/nach/leerem");
        d.show();
        // Not trimmed, not checked; an empty token ends the list.
        QCOMPARE(Entries(d), (QStringList{" /a ", "/gibt/es/nicht"}));
    }

    void enterInTheFieldAddsTheFolder()
    {
        TFrmSelectDirs d(nullptr);
        d.FDirList = QStringLiteral("/eins;/zwei");
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        ClickEntry(d, 1);
        QCOMPARE(d.CbxDir->Text(), QStringLiteral("/zwei"));
        ChooseInBox(d, QStringLiteral("/drei"));
        QCOMPARE(Entries(d), (QStringList{"/eins", "/zwei", "/drei"}));
        QCOMPARE(d.LbxDirs->currentRow(), 2);
        QVERIFY(d.isVisible()); // Enter in the box chose a folder, it did not close the dialog
        // A folder already listed is selected, not listed twice.
        ChooseInBox(d, QStringLiteral("/eins"));
        QCOMPARE(Entries(d), (QStringList{"/eins", "/zwei", "/drei"}));
        QCOMPARE(d.LbxDirs->currentRow(), 0);
        QTest::mouseClick(d.BtnOK, Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.FDirList, QStringLiteral("/eins;/zwei;/drei"));
    }

    void foldersThatDoNotExistAreMarked()
    {
        QTemporaryDir dir;
        TFrmSelectDirs d(nullptr);
        d.FDirList = dir.path() + QStringLiteral(";/gibt/es/nicht");
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // The mark is an icon and a tip, never a colour of its own, and the screen reader
        // hears it as the entry's description.
        const QStringList missing{"Symbol", "Verzeichnis existiert nicht", "Verzeichnis existiert nicht"};
        const QStringList present{"", "", ""};
        const auto mark = [&](int row) {
            const QListWidgetItem *item = d.LbxDirs->item(row);
            if (item->data(Qt::ForegroundRole).isValid())
                return QStringList{"eigene Farbe"};
            return QStringList{item->icon().isNull() ? "" : "Symbol", item->toolTip(),
                               item->data(Qt::AccessibleDescriptionRole).toString()};
        };
        QCOMPARE(mark(0), present);
        QCOMPARE(mark(1), missing);
        // Chosen or added entries are checked as well; a folder made since counts once it is
        // chosen again.
        ChooseInBox(d, dir.path() + QStringLiteral("/neu"));
        QCOMPARE(mark(2), missing);
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("neu")));
        QTest::mouseClick(d.BtnAdd, Qt::LeftButton);
        ChooseInBox(d, dir.path() + QStringLiteral("/neu"));
        QCOMPARE(d.LbxDirs->count(), 4);
        QCOMPARE(mark(3), present);
    }

    void addThenChooseAppendsTheFolder()
    {
        TFrmSelectDirs d(nullptr);
        d.FDirList = QStringLiteral("/eins");
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTest::mouseClick(d.BtnAdd, Qt::LeftButton);
        // A new entry with the box's text, selected, the focus in the box.
        QCOMPARE(Entries(d), (QStringList{"/eins", "/eins"}));
        QCOMPARE(d.LbxDirs->currentRow(), 1);
        QVERIFY(d.CbxDir->Edit()->hasFocus());
        ChooseInBox(d, QStringLiteral("/zwei"));
        QCOMPARE(Entries(d), (QStringList{"/eins", "/zwei"}));
        d.BtnOK->click();
        QCOMPARE(d.FDirList, QStringLiteral("/eins;/zwei"));
    }

    void deleteAsksAndKeepsASelection()
    {
        TFakeDialogs dialogs;
        TFrmSelectDirs d(nullptr);
        d.FDirList = QStringLiteral("/a;/b;/c");
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        ClickEntry(d, 2);

        dialogs.answers = {mbNo};
        QTest::mouseClick(d.BtnDel, Qt::LeftButton);
        QCOMPARE(Entries(d), (QStringList{"/a", "/b", "/c"}));
        QCOMPARE(dialogs.shown.size(), 1);
        QCOMPARE(int(dialogs.shown[0].kind), int(mkConfirmation));
        // The question is about the list, not about deleting the folder.
        QCOMPARE(dialogs.shown[0].heading, QStringLiteral("Eintrag entfernen"));
        QCOMPARE(dialogs.shown[0].text,
                 QStringLiteral("Soll der Eintrag \"/c\" aus der Liste entfernt werden? Das Verzeichnis selbst bleibt erhalten."));
        QCOMPARE(dialogs.shown[0].buttons, TMessageButtons(mbYes | mbNo));

        dialogs.answers = {mbYes};
        QTest::mouseClick(d.BtnDel, Qt::LeftButton);
        QCOMPARE(Entries(d), (QStringList{"/a", "/b"}));
        QCOMPARE(d.LbxDirs->currentRow(), 1); // the new last entry
        QCOMPARE(d.CbxDir->Text(), QStringLiteral("/b"));

        // Deleting in the middle selects the entry now at that place.
        ClickEntry(d, 0);
        dialogs.answers = {mbYes};
        QTest::mouseClick(d.BtnDel, Qt::LeftButton);
        QCOMPARE(Entries(d), QStringList{"/b"});
        QCOMPARE(d.LbxDirs->currentRow(), 0);

        // The only entry gone: the list is empty, Entfernen has nothing to work on, and the
        // next folder chosen becomes the first entry.
        dialogs.answers = {mbYes};
        QTest::mouseClick(d.BtnDel, Qt::LeftButton);
        QVERIFY(Entries(d).isEmpty());
        QVERIFY(!d.BtnDel->isEnabled());
        ChooseInBox(d, QStringLiteral("/neu"));
        QCOMPARE(Entries(d), QStringList{"/neu"});
        QCOMPARE(d.LbxDirs->currentRow(), 0);
        QVERIFY(d.BtnDel->isEnabled());
    }

    void emptyChoiceChangesNothing()
    {
        TFrmSelectDirs d(nullptr);
        d.FDirList = QStringLiteral("/a");
        d.show();
        ChooseInBox(d, QString());
        QCOMPARE(Entries(d), QStringList{"/a"});
    }

    void okWithAnEmptyListEmptiesTheField()
    {
        TFakeDialogs dialogs;
        dialogs.answers = {mbYes};
        const std::optional<QString> result = RunSelectFolders(QStringLiteral("/a"), [](TFrmSelectDirs &d) {
            d.BtnDel->click();
            d.BtnOK->click();
        });
        QCOMPARE(result, std::optional<QString>(QString()));
    }

    void cancelLeavesTheFieldAlone()
    {
        for (const bool byEscape : {false, true}) {
            const std::optional<QString> result = RunSelectFolders(QStringLiteral("/a;/b"), [byEscape](TFrmSelectDirs &d) {
                d.BtnAdd->click();
                ChooseInBox(d, QStringLiteral("/c"));
                if (byEscape)
                    QTest::keyClick(d.LbxDirs, Qt::Key_Escape);
                else
                    d.BtnCancel->click();
            });
            QVERIFY2(!result, byEscape ? "Escape" : "Abbrechen");
        }
    }

    void everyControlIsNamedForAssistiveTechnology()
    {
        TFrmSelectDirs d(nullptr);
        QCOMPARE(d.windowTitle(), QStringLiteral("Verzeichnisse auswählen"));
        for (QWidget *w : d.findChildren<QWidget *>()) {
            if (w->focusPolicy() == Qt::NoFocus || qobject_cast<QLabel *>(w) || w->inherits("QScrollBar") ||
                (w->parentWidget() != &d && w->parentWidget() != d.CbxDir))
                continue;
            QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        }
        QCOMPARE(d.BtnOK->isDefault(), true);
        QCOMPARE(d.BtnAdd->text(), QStringLiteral("&Hinzufügen"));
        QCOMPARE(d.BtnDel->text(), QStringLiteral("&Entfernen"));
        QCOMPARE(d.BtnCancel->text(), QStringLiteral("Abbrechen"));
    }

    void folderTreeShowsHiddenFolders()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral(".versteckt")));
        TFrmSelectDirs d(nullptr);
        d.show();
        d.CbxDir->SetFolder(dir.path());
        d.CbxDir->ShowTree();
        QVERIFY(d.CbxDir->IsTreeShown());
        auto *model = qobject_cast<QFileSystemModel *>(d.CbxDir->Tree()->model());
        QVERIFY(model);
        const QModelIndex parent = model->index(dir.path());
        QVERIFY(parent.isValid());
        model->fetchMore(parent);
        QTRY_COMPARE(model->rowCount(parent), 1);
        QCOMPARE(model->index(0, 0, parent).data().toString(), QStringLiteral(".versteckt"));
        // A click in the tree chooses that folder for the list.
        d.CbxDir->Tree()->expand(parent);
        d.CbxDir->Tree()->scrollTo(model->index(0, 0, parent));
        QTRY_VERIFY(d.CbxDir->Tree()->visualRect(model->index(0, 0, parent)).isValid());
        QTest::mouseClick(d.CbxDir->Tree()->viewport(), Qt::LeftButton, {},
                          d.CbxDir->Tree()->visualRect(model->index(0, 0, parent)).center());
        QVERIFY(!d.CbxDir->IsTreeShown());
        QCOMPARE(Entries(d), QStringList{dir.path() + QStringLiteral("/.versteckt")});
    }

    void systemChooserOffersRootAndShowsHiddenFolders()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral(".versteckt")));
        TSystemFolderDialogs chooser;
        QString title, opened;
        QList<QUrl> places;
        QDir::Filters filter;
        bool dirsOnly = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            title = dialog->windowTitle();
            opened = dialog->directory().absolutePath();
            places = dialog->sidebarUrls();
            filter = dialog->filter();
            dirsOnly = dialog->testOption(QFileDialog::ShowDirsOnly);
            dialog->selectFile(dir.path() + QStringLiteral("/.versteckt"));
            QMetaObject::invokeMethod(dialog, "accept");
        });
        // Started with a list of folders, it opens at the first one that exists.
        const std::optional<QString> chosen = chooser.ChooseFolder(nullptr, QStringLiteral("/gibt/es/nicht;") + dir.path());
        QCOMPARE(title, QStringLiteral("Verzeichnis wählen"));
        QCOMPARE(opened, dir.path());
        QVERIFY(places.contains(QUrl::fromLocalFile(QStringLiteral("/"))));
        QVERIFY(filter.testFlag(QDir::Hidden));
        QVERIFY(dirsOnly);
        QCOMPARE(chosen, std::optional<QString>(dir.path() + QStringLiteral("/.versteckt")));

        QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
        QCOMPARE(chooser.ChooseFolder(nullptr, dir.path()), std::nullopt);
    }

    void singleFolderStartsAtTheFieldOrTheLastChoice()
    {
        TFakeFolderDialogs chooser;
        TFolderBrowser browser;
        chooser.answers = {QStringLiteral("/gewählt"), std::nullopt, QStringLiteral("/zweiter")};
        QCOMPARE(browser.Execute(nullptr, QStringLiteral("/im/feld")), std::optional<QString>(QStringLiteral("/gewählt")));
        // An empty field: the chooser opens where the user chose last; cancelling changes nothing.
        QCOMPARE(browser.Execute(nullptr, QString()), std::nullopt);
        QCOMPARE(browser.LastFolder(), QStringLiteral("/gewählt"));
        // A list of several folders is handed over as it stands.
        QCOMPARE(browser.Execute(nullptr, QStringLiteral("/a;/b")), std::optional<QString>(QStringLiteral("/zweiter")));
        QCOMPARE(chooser.startFolders, (QStringList{"/im/feld", "/gewählt", "/a;/b"}));
    }
};

QTEST_MAIN(TestFrmSelectDirs)
#include "tst_FrmSelectDirs.moc"
