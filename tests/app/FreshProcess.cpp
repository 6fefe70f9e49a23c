// The language manager is kept for the whole process: before each test it is
// put back as a fresh process has it, so a test that loads a language leaves
// no texts behind for the next.
#include "framework/Lang.h"
#include "framework/Language_Functions.h"

#include "common/TestUtil.h"

namespace {

const testutil::TResetBeforeEachTest gLanguage([] {
    LanguageManager().Reset();
    LanguageCache().Clear();
});

} // namespace
