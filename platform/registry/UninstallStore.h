#pragma once
// Where the suite's installers record the programs they installed: one ini
// file, "Uninstall.ini" in the per-user configuration folder + "Orvalis/",
// with a section per installed program named as its installer's key
// (program name + "_is1") and the values "InstallLocation" and
// "Inno Setup: App Path". Readers never write to it.
#include <QString>

namespace UninstallStore {

// The store's file: the generic configuration folder (XDG_CONFIG_HOME,
// ~/.config by default) + "Orvalis/Uninstall.ini".
QString FileName();

// The value ValueName of the key KeyName; empty when the store, the key or
// the value is missing or the store cannot be read.
QString ReadValue(const QString &KeyName, const QString &ValueName);

} // namespace UninstallStore
