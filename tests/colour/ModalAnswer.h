#pragma once

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

// Answers the next modal dialogs that open, up to a count: polls for each from the dialog's own
// event loop and calls answer with it once (through a guard: nested event loops may delete
// widgets). The answer must close the dialog. Keep the object alive until the dialogs have run.
class ModalAnswer
{
public:
    explicit ModalAnswer(std::function<void(QWidget*)> answer, int count = 1)
        : m_answer(std::move(answer))
        , m_nCount(count)
        , m_timer(std::make_unique<QTimer>())
    {
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] {
            QPointer<QWidget> modal = QApplication::activeModalWidget();
            if (!modal || modal == m_last)
                return;
            m_last = modal;
            if (++m_nAnswered == m_nCount)
                m_timer->stop();
            m_answer(modal.data());
        });
        m_timer->start(5);
    }

    int Answered() const { return m_nAnswered; }

private:
    std::function<void(QWidget*)> m_answer;
    int m_nCount;
    std::unique_ptr<QTimer> m_timer;
    QPointer<QWidget> m_last;
    int m_nAnswered = 0;
};
