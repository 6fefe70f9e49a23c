#pragma once
// The progress window of the media-database connection's adding runs.
#include "database/Class_Basoran_Connection.h"

#include <memory>

// The program's progress window, not shown yet: no owner, the process name
// as its title, a Cancel button and no cancel callback. Made on the main
// thread; its operations may be called from the worker.
std::unique_ptr<IBasoranProgress> NewBasoranProgressWindow(const QString &AProcessName,
                                                           bool AShowProgressBar);
