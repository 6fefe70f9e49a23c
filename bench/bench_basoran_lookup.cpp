// Looking 10,000 media items up in a media database of 5,000 files, as
// loading a period does, against the same SELECT statements sent by one
// `mariadb` client in batch mode in the same run.
//
//   bench_basoran_lookup [--rounds N] [--port P]
//
// Without --port it starts a MariaDB server of its own with
// scripts/test-mariadb.sh (a temporary data folder on 127.0.0.1) and stops
// it at the end. Of the items, half are stored under their folder (one
// query), a quarter only under another folder (two queries: found by name)
// and a quarter not at all (two queries).
#include "database/Class_Basoran_Connection.h"
#include "database/Class_Basoran_File.h"
#include "media/Class_Media.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <ctime>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

constexpr int StoredFiles = 5000;
constexpr int Items = 10000;

QString Script()
{
    return QStringLiteral(TALLYVOX_BENCH_DIR "/../scripts/test-mariadb.sh");
}

QString FolderOf(int I)
{
    return QStringLiteral("D:\\Music\\Artist %1\\").arg(I % 50);
}

QString NameOf(int I)
{
    return QStringLiteral("Track %1 - it's \"%2\".mp3").arg(I).arg(I * 7);
}

void FillDatabase(TBasoranConnection &Basoran)
{
    Basoran.StartTransaction();
    for (int I = 0; I < StoredFiles; ++I) {
        TBasoranFile Row;
        Row.Folder = FolderOf(I);
        Row.Name = NameOf(I);
        Row.Title = QStringLiteral("Title %1").arg(I);
        Row.Song = QStringLiteral("Song %1").arg(I);
        Row.DurationMs = 180000 + I;
        Row.Year = 1990 + I % 30;
        Basoran.SaveBasoranData(Row);
    }
    Basoran.Commit();
}

// The native paths of the items.
QStringList ItemPaths()
{
    QStringList Paths;
    for (int I = 0; I < Items; ++I) {
        QString Path;
        if (I % 2 == 0)
            Path = FolderOf(I / 2) + NameOf(I / 2);
        else if (I % 4 == 1)
            Path = QStringLiteral("E:\\Elsewhere\\") + NameOf(I / 2);
        else
            Path = FolderOf(I) + QStringLiteral("Missing %1.mp3").arg(I);
        Paths << Path.replace(u'\\', u'/');
    }
    return Paths;
}

// The statements the lookup sends for each item, as literal SQL.
QByteArray ClientStatements(const QStringList &Paths)
{
    QByteArray Sql;
    for (int I = 0; I < Paths.size(); ++I) {
        QString Folder, Name;
        TBasoranFile::SplitFullFileName(Paths[I], Folder, Name);
        const QString ByName = QStringLiteral("File_Name = ") + TDBQuery::SQLValue(Name);
        Sql += TBasoranConnection::FileSelectSQL(ByName + QStringLiteral(" And File_Path = ") +
                                                 TDBQuery::SQLValue(Folder))
                   .toUtf8() +
               ";\n";
        if (I % 2 == 1)
            Sql += TBasoranConnection::FileSelectSQL(ByName).toUtf8() + ";\n";
    }
    return Sql;
}

double Seconds(const std::function<void()> &Work)
{
    const auto Start = std::chrono::steady_clock::now();
    Work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
}

// This thread's processor time: what the lookup itself costs, apart from
// the waits on the server.
double ThreadCpuSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
    return double(Now.tv_sec) + double(Now.tv_nsec) / 1e9;
}

int Option(const QStringList &Args, const QString &Name, int Default)
{
    const int At = Args.indexOf(Name);
    return At >= 0 && At + 1 < Args.size() ? Args[At + 1].toInt() : Default;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication App(argc, argv);
    const QStringList Args = App.arguments();
    const int Rounds = std::max(1, Option(Args, "--rounds", 3));
    int Port = Option(Args, "--port", 0);

    QTemporaryDir State;
    const bool OwnServer = Port == 0;
    if (OwnServer) {
        if (QProcess::execute(Script(), {"start", State.path()}) != 0) {
            std::fprintf(stderr, "the MariaDB server did not start\n");
            return 1;
        }
        QFile PortFile(State.filePath("port"));
        PortFile.open(QIODevice::ReadOnly);
        Port = PortFile.readAll().trimmed().toInt();
    }

    int Result = 0;
    const QString Database =
        QStringLiteral("tvx_bench_lookup_%1").arg(QCoreApplication::applicationPid());
    {
        TBasoranConnection Basoran;
        Basoran.DBLogin.Host = QStringLiteral("127.0.0.1");
        Basoran.DBLogin.Port = Port;
        Basoran.DBLogin.User = QStringLiteral("root");
        try {
            Basoran.CreateSchema(nullptr, Database);
            FillDatabase(Basoran);
            const QStringList Paths = ItemPaths();

            QTemporaryDir Dir;
            const QString SqlFile = Dir.filePath("lookup.sql");
            QFile Out(SqlFile);
            Out.open(QIODevice::WriteOnly);
            Out.write(ClientStatements(Paths));
            Out.close();

            int Found = 0;
            const auto Program = [&] {
                Found = 0;
                for (const QString &Path : Paths) {
                    TMedia Media;
                    Found += Basoran.FillMedia(Path, Media, false) ? 1 : 0;
                }
            };
            const auto Client = [&] {
                QProcess Tool;
                Tool.setStandardInputFile(SqlFile);
                Tool.setStandardOutputFile(QProcess::nullDevice());
                Tool.start(QStringLiteral("mariadb"),
                           {"--no-defaults", "--protocol=tcp", "-h", "127.0.0.1", "-P",
                            QString::number(Port), "-u", "root", "-B", "-N", Database});
                Tool.waitForFinished(-1);
                if (Tool.exitCode() != 0)
                    std::fprintf(stderr, "mariadb: %s\n", Tool.readAllStandardError().constData());
            };
            Program(); // warms the server's caches
            double ProgramBest = 1e9, ClientBest = 1e9, ProgramCpu = 1e9;
            for (int Round = 0; Round < Rounds; ++Round) {
                const double CpuStart = ThreadCpuSeconds();
                ProgramBest = std::min(ProgramBest, Seconds(Program));
                ProgramCpu = std::min(ProgramCpu, ThreadCpuSeconds() - CpuStart);
                ClientBest = std::min(ClientBest, Seconds(Client));
            }
            std::printf("%d items against %d stored files (%d found), best of %d rounds:\n"
                        "lookup %.3f s, mariadb client with the same SELECTs %.3f s\n"
                        "ratio lookup/client: %.2f (goal: at most 1)\n"
                        "processor time of the lookup itself: %.3f s\n",
                        Items, StoredFiles, Found, Rounds, ProgramBest, ClientBest,
                        ProgramBest / ClientBest, ProgramCpu);
            Basoran.DropSchema(Database);
        } catch (const std::exception &Error) {
            std::fprintf(stderr, "%s\n", Error.what());
            Result = 1;
        }
    }
    if (OwnServer)
        QProcess::execute(Script(), {"stop", State.path()});
    return Result;
}
