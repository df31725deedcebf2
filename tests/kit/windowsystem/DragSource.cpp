// A drag source of its own process for the window-system tests: a window at the place given
// ("kit_drag_source X Y"); a button pressed in it starts a drag of a text. It prints "ready" once
// its window is shown.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <cstdlib>

namespace {

class CDragSourceWindow final : public QWidget
{
protected:
    void mousePressEvent(QMouseEvent*) override
    {
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setText("dragged from another program");
        drag->setMimeData(data);
        drag->exec(Qt::CopyAction);
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc != 3)
        return 2;
    CDragSourceWindow window;
    window.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), 200, 200);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    std::puts("ready");
    std::fflush(stdout);
    return application.exec();
}
