#include "BuildInfo.h"

#include <QApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTextStream(stdout) << TALLYVOX_FULL_NAME << ' ' << TALLYVOX_VERSION << Qt::endl;
    return 0;
}
