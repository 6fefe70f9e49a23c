/*
 * Looks pictures up by path among the compiled-in Qt resources; every public function registers
 * those resources first, because a statically linked library's resources are not found until then.
 */
#include "framework/ToolImages.h"

#include <QFile>

// Outside every namespace: the macro declares the resource's own function.
static void InitResources()
{
    Q_INIT_RESOURCE(ToolImages);
}

namespace {

QString ImageFile(const QString &Folder, const QString &Name)
{
    return QStringLiteral(":/ToolImages/%1/%2.png").arg(Folder, Name);
}

} // namespace

QIcon ToolIcon(const QString &Name)
{
    InitResources();
    QIcon icon;
    for (const char *size : {"16", "32"}) {
        const QString file = ImageFile(QLatin1String(size), Name);
        // A size without a file adds nothing.
        if (QFile::exists(file))
            icon.addFile(file);
    }
    return icon;
}

QIcon ProgramIcon()
{
    InitResources();
    return QIcon(ProgramIconFile());
}

QString ProgramIconFile()
{
    InitResources();
    return QStringLiteral(":/ToolImages/Tallyvox.png");
}
