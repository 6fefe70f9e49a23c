/*
 * Builds a small modal text window in code and fills it with the text handed in or with a file
 * named by the settings. Execute drives its whole life: it creates the window on the stack, sets
 * the text and runs it until closed. Construction reads the stored window state from the user ini
 * file and destruction writes it back, so the next showing can start from it.
 */
#include "app/Form_WhatisNewWidgets.h"

#include "app/Class_Settings.h"
#include "core/IniFiles32.h"
#include "core/Type_Functions.h"
#include "framework/FormStyles.h"
#include "framework/Lang.h"
#include "framework/VCL_FunctionsWidgets.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// At 96 DPI.
constexpr int DefaultWidth = 600;
constexpr int DefaultHeight = 460;
const QString StateSection = QStringLiteral("WhatisNew");

TIniFile32 *UserIni()
{
    // Null while no settings exist; both callers then skip the stored state and the window still
    // opens.
    return ::Settings ? ::Settings->IniFile_User : nullptr;
}

} // namespace

TWhatisNew::TWhatisNew(QWidget *AOwner)
    : QDialog(AOwner ? AOwner->window() : nullptr,
              Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                  Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("WhatisNew"));
    setWindowTitle(QStringLiteral("What's new"));
    CreateLanguage(this, QString::fromLatin1(LanguageSection));
    CreateControls();
    TranslateFormIfPossible(this);
    // The size is set before centring, since the centred position depends on it, and StateRead
    // comes last so that nothing here overrides what it restores.
    resize(ScaleByDPI(this, DefaultWidth), ScaleByDPI(this, DefaultHeight));
    // A stored position wins over the place over the owner.
    CenterFormOnOwner(this, AOwner);
    if (TIniFile32 *Ini = UserIni())
        Ini->StateRead(StateSection, this, {TStateOption::soAll}, nullptr, AOwner);
}

TWhatisNew::~TWhatisNew()
{
    if (TIniFile32 *Ini = UserIni())
        Ini->StateWrite(StateSection, this, {TStateOption::soAll});
}

void TWhatisNew::CreateControls()
{
    auto *Layout = new QVBoxLayout(this);
    RegMemo = new QPlainTextEdit(this);
    RegMemo->setObjectName(QStringLiteral("RegMemo"));
    RegMemo->setReadOnly(true);
    RegMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Layout->addWidget(RegMemo, 1);
    auto *Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    Button_Ok = new QPushButton(QStringLiteral("OK"), this);
    Button_Ok->setObjectName(QStringLiteral("Button_Ok"));
    Button_Ok->setDefault(true);
    Buttons->addWidget(Button_Ok);
    Layout->addLayout(Buttons);
    connect(Button_Ok, &QPushButton::clicked, this, &QDialog::accept);
}

void TWhatisNew::ShowText(const QString &WhatsNewText)
{
    // Text passed in wins; the file is read only for an empty one, and without settings the memo
    // stays blank.
    const QString Text = !WhatsNewText.isEmpty() ? WhatsNewText
                         : ::Settings            ? LoadTextFile(::Settings->Ini_WhatsNew)
                                                 : QString();
    RegMemo->setPlainText(Text);
}

void TWhatisNew::Execute(const QString &WhatsNewText)
{
    TWhatisNew Form(ApplicationMainForm());
    Form.ShowText(WhatsNewText);
    ShowModalNormalized(&Form);
}
