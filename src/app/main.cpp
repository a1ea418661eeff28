#include <QApplication>
#include <QIcon>
#include <QMainWindow>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Tarnel Zolvane 5.0"));
    window.show();
    return app.exec();
}
