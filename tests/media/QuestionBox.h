#pragma once
// Answers the modal question box a call under test shows: Act runs once the
// box is visible (polled from the event loop the box runs).
#include "framework/Dialog_Message.h"

#include <QApplication>
#include <QTimer>

#include <functional>

namespace mediatest {

inline void OnBox(std::function<void(TDialogMessage &)> Act)
{
    auto *Poll = new QTimer;
    Poll->setInterval(5);
    QObject::connect(Poll, &QTimer::timeout, [Poll, Act] {
        auto *Box = qobject_cast<TDialogMessage *>(QApplication::activeModalWidget());
        if (!Box || !Box->isVisible())
            return;
        Poll->stop();
        Poll->deleteLater();
        Act(*Box);
    });
    Poll->start();
}

} // namespace mediatest
