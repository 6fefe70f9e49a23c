#pragma once
// The fade rows of the media database: the common fades (the suite's fade
// presets) and the personal fades of single files. A row holds its values
// in a TFade; the fade's ID is the row's name.
#include "audio/Class_Fade.h"
#include "database/Class_Basoran_Data.h"

class TBasoranFade : public TBasoranData
{
    TALLYVOX_DATA_CLASS(TBasoranFade)

public:
    // The name of the default fade in the database and in the preset list.
    static const QString DefaultName;

    TBasoranFade();

    TFade Fade;
    // The personal flag and the key as they were when the row was last
    // read or written, to tell a fade that became personal or common.
    bool OldPersonal = false;
    TInteger OldDBID;

    using TBasoranData::Assign;
    void Clear() override;
    // Also copies the fade and the old values: a copied row is the same fade.
    void Assign(const TBasicProp &Value) override;
    // The translated "Default" for the default fade, else the name; "*"
    // behind it when the fade is personal.
    QString GetCaption() const override;

    void FillFields() override;
    bool FillQuery(TDBQuery &Query) override;
    // A name "*", empty or the translated "Default" reads as "Default".
    void ParseDataSet(const TDataSet &AData) override;

    void StoreOldValues();
    void SetDefault();
    bool IsDefault() const;
    // The fade's ID := the row's name, and back.
    void ToFade();
    void FromFade();
};

class TBasoranFadeList : public TBasoranDataList<TBasoranFade>
{
public:
    using TBasoranDataList<TBasoranFade>::TBasoranDataList;

    QString ClassName() const override { return QStringLiteral("TBasoranFadeList"); }

    // The common fades only, in the order they were stored.
    QString GetSelectSQL() override;
    // NULL for an empty list; else the first row named "Default", or the
    // first row when none is.
    TInteger GetDefaultFadeID() const;
    // Refills the program's preset list (FadeHooks::Presets) with copies of
    // the rows' fades, in list order; a fade the list refuses is skipped.
    // Nothing happens while no preset list is installed.
    void UpdateCommonFades();
};
