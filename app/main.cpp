#include "BuildInfo.h"
#include "app/Class_Data.h"
#include "app/Class_Settings.h"
#include "app/Form_TallyvoxWidgets.h"
#include "audio/Audio_BassDll.h"
#include "framework/Application.h"
#include "framework/Class_Debug.h"
#include "framework/Exception_Functions.h"
#include "framework/VCL_FunctionsWidgets.h"
#include "media/Class_Media.h"
#include "reports/Class_ReportProp.h"

#include <memory>

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    // The error handler and the debug log are up before anything else runs.
    ExceptionUtil();
    TDebug::InitByFolder(QString());
    // The optional audio library and its device lists come before any window.
    BassInitialize();
    // Built after the application object: its "Delay" wait serves events.
    auto OwnSettings = std::make_unique<TSettings>();
    Settings = OwnSettings.get();
    // Media items read their play-mode options and level-curve resolution here.
    SetMediaSettings(Settings);
    // Report templates read their folders and the recycle-bin mode here.
    ReportPropHooks::SetSettings(Settings);
    Settings->Initialize(QStringLiteral(TALLYVOX_FULL_NAME));

    int Result = 0;
    {
        // The registry takes its file names from the settings just made.
        auto OwnData = std::make_unique<TData>();
        Data = OwnData.get();
        Data->SetSettings(Settings);
        Data->InitData();
        TTallyvoxForm Form;
        SetApplicationMainForm(&Form);
        Form.Initialize();
        Form.show();
        Result = app.exec();
        SetApplicationMainForm(nullptr);
        Data = nullptr;
    }

    // Freeing it writes the version record and every changed settings file.
    ReportPropHooks::SetSettings(nullptr);
    SetMediaSettings(nullptr);
    OwnSettings.reset();
    Settings = nullptr;
    BassFinalize();
    return Result;
}
