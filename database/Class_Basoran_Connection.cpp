#include "database/Class_Basoran_Connection.h"

#include "core/Hooks.h"
#include "core/Type_Functions.h"
#include "database/Class_Basoran_ConnectionWidgets.h"
#include "database/Class_Basoran_Fade.h"
#include "database/Module_Basoran_DB.h"

const QString TBasoranConnection::MinVersion = QStringLiteral("3.0.0");
const QString TBasoranConnection::MaxVersion = QStringLiteral("3.1.0");

TBasoranConnection::TBasoranConnection()
{
    DefaultAdmin.SetAdmin();
    ProgressFactory = NewBasoranProgressWindow;
    // The suite's tables are "utf8".
    ThreeByteTables = true;
}

TBasoranConnection::~TBasoranConnection() = default;

void TBasoranConnection::CheckVersion() const
{
    if (TStringTypeHelper::CompareVersion(Version, MinVersion) >= 0 &&
        TStringTypeHelper::CompareVersion(Version, MaxVersion) <= 0)
        return;
    throw Exception(Hooks::GetVarFormat(QStringLiteral("Error.BasoranIsNotSupported"),
                                        {Database(), Version, MaxVersion}));
}

void TBasoranConnection::CreateSchema(QWidget *AOwner, const QString &DataBase)
{
    Q_UNUSED(AOwner);
    // MySQL commits every CREATE TABLE at once, so the script's transaction
    // cannot undo a half-made database: it is taken away by hand instead,
    // or a second try would find tables and refuse.
    const bool Created = !SchemaExists(DataBase);
    bool Opened = false;
    try {
        CreateSchemaUTF(DataBase, true);
        Opened = true;
        FillNewSchema();
    } catch (...) {
        if (Created || Opened)
            DiscardSchema(DataBase, Created);
        throw;
    }
}

void TBasoranConnection::FillNewSchema()
{
    try {
        ExecuteScriptText(ModuleBasoranDB().Create_DB.join(QStringLiteral("\r\n")));
    } catch (...) {
        RestoreCharSet();
        throw;
    }
    RestoreCharSet();

    TBasoranPartition Primary;
    Primary.Name = Hooks::GetVar(QStringLiteral("Primary"));
    SaveBasoranData(Primary);
    CreateDefaultFade();
    // A copy: storing gives the row its key, and the built-in administrator
    // must stay new for the next database.
    TBasoranUser Admin;
    Admin.Assign(static_cast<const TBasicProp &>(DefaultAdmin));
    SaveBasoranData(Admin);
    SetVersion(MaxVersion);
}

void TBasoranConnection::RestoreCharSet()
{
    if (!Connected())
        return;
    try {
        ExecuteQuery(QStringLiteral("SET NAMES utf8mb4"), QString());
    } catch (const Exception &) {
        // The link is gone; a new one speaks utf8mb4 from the start.
    }
}

void TBasoranConnection::DiscardSchema(const QString &DataBase, bool Created) noexcept
{
    try {
        if (Created)
            DropSchema(DataBase);
        else if (Connected() && this->Database() == DataBase)
            DropTables();
    } catch (const std::exception &) {
        // The first error is the one to report.
    }
}

void TBasoranConnection::CreateDefaultFade()
{
    TBasoranFade Fade;
    Fade.SetDefault();
    SaveBasoranData(Fade);
}
