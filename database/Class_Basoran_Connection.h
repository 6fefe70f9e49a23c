#pragma once
// The connection to the suite's media database: a MySQL connection that
// knows the media database's tables and row objects. This unit holds the
// connection's data, the version check, the creation of a new media
// database and the storing of one row.
#include "database/Class_Basoran_Data.h"
#include "database/Class_Basoran_Partition.h"
#include "database/Class_Basoran_User.h"
#include "database/Class_DB_Types.h"

#include <functional>

class QWidget;

class TBasoranConnection : public TDBConnection
{
public:
    // The layouts this program reads.
    static const QString MinVersion;
    static const QString MaxVersion;

    TBasoranConnection();
    ~TBasoranConnection() override;

    // Stands for the archive: the files whose Partition_Id is NULL. Its key
    // stays NULL.
    TBasoranPartition ArchivePartition;
    // The user who logged in.
    TBasoranUser BasoranUser;
    TBasoranUserList BasoranUsers{true};
    // The built-in administrator: "Admin", every right, no password.
    TBasoranUser DefaultAdmin;
    int LastAddedFiles = 0;
    int LastIgnoredFiles = 0;
    bool OperationCanceled = false;

    // Raises "Error.BasoranIsNotSupported" for a database whose version
    // (read at connect) is below MinVersion or above MaxVersion, compared
    // part by part; an empty version passes.
    void CheckVersion() const;
    // Creates the database, its tables and its first rows (a partition, the
    // default fade, the administrator) and leaves the connection on it. A
    // database that already holds tables is refused before anything is
    // written. When a step fails, the database is dropped if this call
    // created it, else the tables are; then the error is raised. AOwner has
    // no effect.
    void CreateSchema(QWidget *AOwner, const QString &DataBase);
    // Stores a new fade row "Default" with a cleared fade.
    void CreateDefaultFade();
    // A row without a key is inserted and takes the new key; a stored row
    // is updated by its key.
    void SaveBasoranData(TBasoranData &Data);

private:
    void FillNewSchema();
    // After a script that said "SET NAMES utf8" (3-byte), so that every
    // character of the program's texts travels again.
    void RestoreCharSet();
    void DiscardSchema(const QString &DataBase, bool Created) noexcept;
};
