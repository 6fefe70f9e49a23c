// What the framework keeps for the whole process is put back, before each
// test, as a fresh process has it: the language manager with no language, no
// language file read, and the captions of stored values in English.
#include "framework/Lang.h"
#include "framework/Language_Functions.h"

#include "core/Type_Functions.h"

#include "common/TestUtil.h"

#include <array>

namespace {

using TCaptionTexts = std::array<QString, static_cast<std::size_t>(TCaption::Count)>;

TCaptionTexts CaptionTexts()
{
    TCaptionTexts texts;
    for (std::size_t i = 0; i < texts.size(); ++i)
        texts[i] = Captions::Text(static_cast<TCaption>(i));
    return texts;
}

const testutil::TResetBeforeEachTest gLanguage([first = CaptionTexts()] {
    LanguageManager().Reset();
    LanguageCache().Clear();
    for (std::size_t i = 0; i < first.size(); ++i)
        Captions::SetText(static_cast<TCaption>(i), first[i]);
});

} // namespace
