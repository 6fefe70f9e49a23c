#pragma once
// What a media-database row binds when it is stored.
#include "database/Class_Basoran_Data.h"

#include <gtest/gtest.h>

#include <QVariantMap>

namespace dbtest {

// The parameters a row sets on the INSERT text of its own columns.
inline QVariantMap Parameters(TBasoranData &Row)
{
    Row.FillFields();
    TDBQuery Query(nullptr);
    Query.SetSQL(TDBQuery::InsertSQL(Row.TableName(), Row.Fields));
    EXPECT_TRUE(Row.FillQuery(Query));
    QVariantMap Values;
    for (const TDBParam &Param : Query.Params())
        Values.insert(Param.Name(), Param.Value());
    return Values;
}

} // namespace dbtest
