// Loaded into the studio program with LD_PRELOAD by bench_turns.py: reads lines from the pipe
// named by LUMERIN_BENCH_CONTROL and reports to the file named by LUMERIN_BENCH_REPLY, so that
// the bench opens the program's dialogs as a user's click does, in any build of it.
//   action TEXT   the action of that text triggered from the event loop; "opened CLASS" is
//                 reported once a modal dialog is up
//   dismiss       the open menus and modal dialogs closed as cancelled; "dismissed" reported
//   accept        the open modal dialog accepted, as its OK (or Render) button does once its
//                 entries are valid; "accepted" reported, "nothing to accept" without one
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

void Report(const QByteArray& line)
{
    QFile file(QString::fromLocal8Bit(std::getenv("LUMERIN_BENCH_REPLY")));
    if (file.open(QIODevice::Append))
        file.write(line + "\n");
}

QWidget* OpenWidget()
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    return QApplication::activeModalWidget();
}

void Trigger(const QString& text)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        for (QAction* action : window->findChildren<QAction*>())
            if (action->text() == text && !action->menu()) {
                auto* watch = new QTimer(qApp);
                QObject::connect(watch, &QTimer::timeout, [watch] {
                    if (QWidget* widget = OpenWidget()) {
                        Report(QByteArray("opened ") + widget->metaObject()->className());
                        watch->deleteLater();
                        watch->stop();
                    }
                });
                watch->start(10);
                QTimer::singleShot(0, action, &QAction::trigger);
                return;
            }
    Report("no such action");
}

void Dismiss()
{
    for (int i = 0; i < 20; ++i) {
        QWidget* widget = OpenWidget();
        if (!widget)
            break;
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
        else
            widget->close();
        if (OpenWidget() == widget)
            break;
    }
    Report("dismissed");
}

void Accept()
{
    auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!dialog) {
        Report("nothing to accept");
        return;
    }
    // Reported first: accepting returns from the dialog's loop into what it opened.
    Report("accepted");
    dialog->accept();
}

void Listen()
{
    const char* control = std::getenv("LUMERIN_BENCH_CONTROL");
    if (!control || !std::getenv("LUMERIN_BENCH_REPLY") || !qobject_cast<QApplication*>(qApp))
        return;
    // Read and write, so that the pipe never reports its end between two writers.
    const int fd = open(control, O_RDWR | O_NONBLOCK);
    if (fd < 0)
        return;
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, qApp);
    auto* pending = new std::string;
    QObject::connect(notifier, &QSocketNotifier::activated, [fd, pending] {
        char buffer[1024];
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got <= 0)
            return;
        pending->append(buffer, static_cast<size_t>(got));
        for (size_t end; (end = pending->find('\n')) != std::string::npos;) {
            const std::string line = pending->substr(0, end);
            pending->erase(0, end + 1);
            if (line.rfind("action ", 0) == 0)
                Trigger(QString::fromStdString(line.substr(7)));
            else if (line == "dismiss")
                QTimer::singleShot(0, [] { Dismiss(); });
            else if (line == "accept")
                QTimer::singleShot(0, [] { Accept(); });
        }
    });
}

// From the event loop, once the application object is whole.
void Start()
{
    QTimer::singleShot(0, [] { Listen(); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(Start)
