#include "BuildInfo.h"
#include "framework/Application.h"
#include "framework/Class_Debug.h"
#include "framework/Exception_Functions.h"

#include <QTextStream>

int main(int argc, char **argv)
{
    TApplication app(argc, argv);
    // The error handler and the debug log are up before anything else runs.
    ExceptionUtil();
    TDebug::InitByFolder(QString());
    QTextStream(stdout) << TALLYVOX_FULL_NAME << ' ' << TALLYVOX_VERSION << Qt::endl;
    return 0;
}
