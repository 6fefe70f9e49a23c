#pragma once
// Answers the message boxes a test opens, in order: each box's text is kept
// and the box is closed with its first button (OK, Yes) or its last (Cancel,
// No). Boxes beyond the given answers are closed with their last button.
#include "framework/Dialog_Message.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

#include <deque>

namespace testutil {

class TBoxAnswers
{
public:
    enum TPress
    {
        First,
        Last
    };

    explicit TBoxAnswers(std::deque<TPress> Presses = {}) : FPresses(std::move(Presses))
    {
        FPoll.setInterval(5);
        QObject::connect(&FPoll, &QTimer::timeout, [this] { Answer(); });
        FPoll.start();
    }

    // The texts of the boxes shown, in order.
    QStringList Messages;

private:
    void Answer()
    {
        auto *Box = qobject_cast<TDialogMessage *>(QApplication::activeModalWidget());
        if (!Box || !Box->isVisible() || Box->ButtonList().isEmpty() ||
            Box->property("Answered").toBool())
            return;
        Box->setProperty("Answered", true);
        const auto *Label = Box->findChild<QLabel *>(QStringLiteral("Label_Message"));
        Messages << (Label ? Label->text() : QString());
        const TPress Press = FPresses.empty() ? Last : FPresses.front();
        if (!FPresses.empty())
            FPresses.pop_front();
        (Press == First ? Box->ButtonList().front() : Box->ButtonList().back())->click();
    }

    std::deque<TPress> FPresses;
    QTimer FPoll;
};

} // namespace testutil
