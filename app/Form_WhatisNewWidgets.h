#pragma once
// The what's-new window: the interface language's own list of changes, or
// the list the update service sent, to read and close.
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TWhatisNew : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *LanguageSection = "Tallyvox.WhatisNew";

    explicit TWhatisNew(QWidget *AOwner);
    ~TWhatisNew() override;

    // Shows the text modally over the main window; an empty text shows the
    // interface language's "WhatsNew.txt".
    static void Execute(const QString &WhatsNewText);
    // The text the window shows for WhatsNewText (see Execute).
    void ShowText(const QString &WhatsNewText);

    QPlainTextEdit *RegMemo = nullptr;
    QPushButton *Button_Ok = nullptr;

private:
    void CreateControls();
};
