#include "database/Class_Basoran_FileInfo.h"

static_assert(sizeof(TBasoranFileInfoType) == 1);
static_assert(int(TBasoranFileInfoType::bfiSubPartitions) < 16, "the set holds two bytes");
