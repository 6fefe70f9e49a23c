#pragma once
// The fade dialog: a fade preset edited on the fade page over an empty curve;
// the data registry opens it to add, copy and edit presets.
#include "audio/Audio_UniPlayer.h"

#include <QDialog>

class QPushButton;
class TFade;
class TFrameVisualFade;

class TFormFade : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *LanguageSection = "Common.Form.Fade";

    explicit TFormFade(QWidget *AOwner,
                       TUniPlayerEnvironment PlayerEnvironment = TUniPlayerEnvironment::System());
    ~TFormFade() override;

    // Edits the preset AValue modally; only with AllowSave is OK shown and the
    // preset changed. Answers whether OK closed the dialog.
    static bool Execute(QWidget *AOwner, TFade &AValue, bool AllowSave);

    // Shows AValue on the page.
    void LoadFrom(TFade &AValue);
    void SetAllowSave(bool Value);
    bool AllowSave() const { return FAllowSave; }

    TFrameVisualFade *Frame_VisualFade = nullptr;
    QWidget *Panel_Buttons = nullptr;
    QPushButton *Button_OK = nullptr;
    QPushButton *Button_Cancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent *Event) override;

private:
    // Closes with OK once the page's fade can be gathered; a name the presets
    // cannot carry is said and the dialog stays.
    void OkClicked();

    bool FAllowSave = true;
};
