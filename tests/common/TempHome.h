#pragma once
// A temporary home for one test: HOME and the XDG data and configuration
// folders point into a fresh temporary folder, and the suite's folder
// variables are unset, until the object goes.
#include <QByteArray>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <utility>
#include <vector>

namespace testutil {

class TTempHome
{
public:
    TTempHome()
    {
        Set("HOME", Path(QStringLiteral("home")));
        Set("XDG_DATA_HOME", Path(QStringLiteral("home/.local/share")));
        Set("XDG_CONFIG_HOME", Path(QStringLiteral("home/.config")));
        Unset("QUORVANE_PROGRAM_DATA");
        Unset("QUORVANE_APP_DATA");
        Unset("QUORVANE_PROGRAM_FILES");
        QDir().mkpath(Path(QStringLiteral("home/.local/share")));
    }
    ~TTempHome()
    {
        for (auto it = FSaved.rbegin(); it != FSaved.rend(); ++it)
            if (it->second.second)
                qputenv(it->first.constData(), it->second.first);
            else
                qunsetenv(it->first.constData());
    }
    TTempHome(const TTempHome &) = delete;
    TTempHome &operator=(const TTempHome &) = delete;

    // A path under the temporary folder (no trailing slash added).
    QString Path(const QString &Relative) const { return FDir.filePath(Relative); }
    // The suite's folder under the XDG data folder, with a trailing slash.
    QString SuiteData() const { return Path(QStringLiteral("home/.local/share/Orvalis/")); }

    void Set(const QByteArray &Name, const QString &Value)
    {
        Save(Name);
        qputenv(Name.constData(), Value.toLocal8Bit());
    }
    void Unset(const QByteArray &Name)
    {
        Save(Name);
        qunsetenv(Name.constData());
    }

private:
    void Save(const QByteArray &Name)
    {
        FSaved.push_back({Name, {qgetenv(Name.constData()), qEnvironmentVariableIsSet(Name)}});
    }

    QTemporaryDir FDir;
    std::vector<std::pair<QByteArray, std::pair<QByteArray, bool>>> FSaved;
};

} // namespace testutil
