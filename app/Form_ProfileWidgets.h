#pragma once
// The dialog of one profile: its name, its data folder (chosen only when the
// profile is made) and whether it is the default one.
#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class TOVPathEdit;
class TProfile;

class TFormProfile : public QDialog
{
    Q_OBJECT
public:
    static constexpr const char *LanguageSection = "Common.Profile";

    // FolderAppData: where a new profile's folder is proposed.
    TFormProfile(QWidget *AOwner, bool CreateMode, const QString &FolderAppData);
    ~TFormProfile() override;

    // Why the profile as entered may not be taken (another profile of its
    // name or folder); empty when it may.
    using TRefusal = std::function<QString(const TProfile &Entered)>;

    // Shows the dialog over AOwner; only OK writes the fields back into Profile.
    static bool Execute(QWidget *AOwner, TProfile &Profile, bool CreateMode,
                        const QString &FolderAppData, TRefusal Refusal = {});

    void LoadFrom(const TProfile &Profile);
    void SaveTo(TProfile &Profile) const;
    // The folder as typed, with a trailing slash.
    QString Folder() const;
    // OK's checks: an empty name does nothing; a refused profile is said so
    // before any folder is made; a missing folder is made when the user agrees.
    void OkClicked();
    void SetRefusal(TRefusal Value) { FRefusal = std::move(Value); }

    QLineEdit *Edit_ID = nullptr;
    TOVPathEdit *Edit_Folder = nullptr;
    QCheckBox *Check_Default = nullptr;
    QPushButton *Button_Ok = nullptr;
    QPushButton *Button_Cancel = nullptr;

protected:
    void keyPressEvent(QKeyEvent *Event) override;
    void showEvent(QShowEvent *Event) override;

private:
    void CreateControls();
    void IDChanged(const QString &ID);

    bool FCreateMode;
    QString FFolderAppData;
    // The user has typed or chosen a folder: the name no longer proposes one.
    bool FFolderTyped = false;
    TRefusal FRefusal;
};
