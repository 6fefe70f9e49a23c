#pragma once
// The program's one way to show a message, ask a question or ask for one text
// or one number. Every box is modal, is built and shown on the main thread (a
// call from a worker hands itself over and waits) and answers the modal result
// of the button that closed it.
#include "core/Sets.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <initializer_list>

class QCheckBox;
class QWidget;

// Modal results of the standard buttons.
constexpr int mrNone = 0;
constexpr int mrOk = 1;
constexpr int mrCancel = 2;
constexpr int mrYes = 6;
constexpr int mrNo = 7;

// The picture and the default title of a box.
enum class TMessageBoxIcon
{
    mbiNone,
    mbiDefault,
    mbiWarning,
    mbiError,
    mbiInformation,
    mbiCriticalError,
    mbiQuestion
};

// The standard buttons, in the order they appear in a box.
enum class TMessageBoxButton
{
    mbxOK,
    mbxYes,
    mbxNo,
    mbxCancel
};
using TMessageBoxButtonSet = TSet<TMessageBoxButton>;

// The buttons of one box: their modal results, captions and the default one.
struct TMessageBoxButtons
{
    QList<int> IDs;
    QStringList Captions;
    int DefaultID = -1;

    void AddButton(const QString &Caption, int ID);
    // The standard buttons of the set in box order, captions looked up.
    void AddButtons(const TMessageBoxButtonSet &AButtons);
    void Clear();
    void Fill(const TMessageBoxButtonSet &AButtons);
    // Alternating captions and IDs; an odd last element is ignored.
    void Fill(const QVariantList &AButtons);
    int Count() const { return static_cast<int>(IDs.size()); }
};

// The caller's check boxes are models: a box shows copies and writes every
// change back to its model at once. A model whose "Tag" is not 0 gets a larger
// gap above its copy.
using TCheckBoxes = QList<QCheckBox *>;

class TMessageBox
{
public:
    static void Ok(QWidget *AOwner, const QString &MsgText,
                   TMessageBoxIcon DialogIcon = TMessageBoxIcon::mbiInformation,
                   const TCheckBoxes &ACheckBox = {}, const QString &Title = {});
    static void Error(QWidget *AOwner, const QString &MsgText, const TCheckBoxes &ACheckBox = {},
                      const QString &Title = {});
    static void Info(QWidget *AOwner, const QString &MsgText, const QString &Title = {});
    static void Warning(QWidget *AOwner, const QString &MsgText);
    static int Warning(QWidget *AOwner, const QString &MsgText, const QVariantList &Buttons,
                       const TCheckBoxes &ACheckBox = {}, const QString &Title = {});

    static bool OkCancel(QWidget *AOwner, const QString &MsgText, const TCheckBoxes &ACheckBox,
                         TMessageBoxIcon DialogIcon = TMessageBoxIcon::mbiQuestion,
                         const QString &Title = {});
    static bool OkCancel(QWidget *AOwner, const QString &MsgText,
                         TMessageBoxIcon DialogIcon = TMessageBoxIcon::mbiQuestion,
                         const QString &Title = {});
    static bool YesNo(QWidget *AOwner, const QString &MsgText, const TCheckBoxes &ACheckBox,
                      TMessageBoxIcon DialogIcon = TMessageBoxIcon::mbiQuestion,
                      const QString &Title = {});
    static bool YesNo(QWidget *AOwner, const QString &MsgText,
                      TMessageBoxIcon DialogIcon = TMessageBoxIcon::mbiQuestion,
                      const QString &Title = {});
    static int YesNoCancel(QWidget *AOwner, const QString &MsgText, const TCheckBoxes &ACheckBox,
                           TMessageBoxIcon DialogIcon = TMessageBoxIcon::mbiQuestion,
                           const QString &Title = {});
    static int YesNoCancel(QWidget *AOwner, const QString &MsgText,
                           TMessageBoxIcon DialogIcon = TMessageBoxIcon::mbiQuestion,
                           const QString &Title = {});

    static int Question(QWidget *AOwner, const QString &MsgText, const QVariantList &Buttons,
                        const TCheckBoxes &ACheckBox = {}, const QString &Title = {});
    static int Question(QWidget *AOwner, const QString &MsgText, const TMessageBoxButtons &Buttons,
                        const TCheckBoxes &ACheckBox = {}, const QString &Title = {});

    static int Custom(QWidget *AOwner, const QString &MsgText, const QString &Title,
                      const TMessageBoxButtonSet &Buttons, TMessageBoxIcon DialogIcon,
                      const TCheckBoxes &ACheckBox = {});
    static int Custom(QWidget *AOwner, const QString &MsgText, const QVariantList &Buttons,
                      TMessageBoxIcon DialogIcon, const TCheckBoxes &ACheckBox,
                      const QString &Title, int DefaultID);
    static int Custom(QWidget *AOwner, const QString &MsgText, const TMessageBoxButtons &Buttons,
                      TMessageBoxIcon DialogIcon, const TCheckBoxes &ACheckBox = {},
                      const QString &Title = {});

    // OK as the default button counting down ReactionTime seconds, then closing with OK.
    static int InfoTimer(QWidget *AOwner, const QString &MsgText, int ReactionTime,
                         const QString &Title = {});
    // The buttons with DefaultModalResult as default; closes with TimerModalResult after
    // ReactionTime seconds.
    static int Timer(QWidget *AOwner, const QString &MsgText, const QVariantList &Buttons,
                     TMessageBoxIcon DialogIcon, int DefaultModalResult, int TimerModalResult,
                     int ReactionTime, const TCheckBoxes &ACheckBox = {},
                     const QString &Title = {});

    // Asks for one text; InText takes the field's text whatever button closed the box.
    static int Text(QWidget *AOwner, const QString &MsgText, TMessageBoxIcon DialogIcon,
                    QString &InText, const QVariantList &Buttons, const TCheckBoxes &ACheckBox = {},
                    const QString &Title = {});
    static int Text(QWidget *AOwner, const QString &MsgText, TMessageBoxIcon DialogIcon,
                    QString &InText, const TMessageBoxButtons &Buttons,
                    const TCheckBoxes &ACheckBox = {}, const QString &Title = {});
    // Asks for one number (no picture: the icon only picks the default title); Value takes
    // the field's value whatever button closed the box.
    static int Spin(QWidget *AOwner, const QString &MsgText, TMessageBoxIcon DialogIcon,
                    double &Value, double MinValue, double MaxValue, double Increment,
                    const QVariantList &Buttons, const TCheckBoxes &ACheckBox = {},
                    const QString &Title = {});

    // The check boxes as a list; empty when there are none or the first is missing.
    static TCheckBoxes Checks(std::initializer_list<QCheckBox *> AValues);

    // The default title of an icon.
    static QString DefaultTitle(TMessageBoxIcon DialogIcon);
};
