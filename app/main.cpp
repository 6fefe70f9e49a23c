#include "BuildInfo.h"
#include "app/Class_Settings.h"

#include <QApplication>
#include <QTextStream>

#include <memory>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Built after the application object: its "Delay" wait serves events.
    auto OwnSettings = std::make_unique<TSettings>();
    Settings = OwnSettings.get();
    Settings->Initialize(QStringLiteral(TALLYVOX_FULL_NAME));
    QTextStream(stdout) << Settings->Info_FullProgramName << ' ' << Settings->Info_Version
                        << Qt::endl;
    // Freeing it writes the version record and every changed settings file.
    OwnSettings.reset();
    Settings = nullptr;
    return 0;
}
