/*
 * Holds the process's one options object, made at first use.
 */
#include "app/Class_TallyvoxOptions.h"

TTallyvoxOptions &TallyvoxOptions()
{
    static TTallyvoxOptions Options;
    return Options;
}
