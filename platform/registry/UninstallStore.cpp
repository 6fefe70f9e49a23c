#include "platform/registry/UninstallStore.h"

#include "core/IniFiles32.h"

#include <QStandardPaths>

namespace UninstallStore {

QString FileName()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Orvalis/Uninstall.ini");
}

QString ReadValue(const QString &KeyName, const QString &ValueName)
{
    // Read only: the file object never saves what it did not change.
    const TIniFile32Common Store(FileName());
    return Store.StringRead(KeyName, ValueName);
}

} // namespace UninstallStore
