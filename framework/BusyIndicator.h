#pragma once
// The animated busy picture of the progress window: a ring of dots of which one
// is highlighted in turn, drawn with the palette's colours.
#include <QWidget>

class QTimer;

class TBusyIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit TBusyIndicator(QWidget *Parent = nullptr);

    void Start();
    void Stop();
    bool IsAnimating() const;

protected:
    void paintEvent(QPaintEvent *Event) override;

private:
    QTimer *FTimer;
    int FStep = 0;
};
