// Arbitrary bytes as an answer of the update service: read into the fields,
// judged against the current and last versions, and every address of the
// answer checked for the https rule. Nothing may crash, and a field the
// reader fills never keeps a pair of surrounding quotes.
#include "app/WebUpdate_Functions.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    const QString Text = QString::fromUtf8(reinterpret_cast<const char *>(Data), qsizetype(Size));
    TWebUpdate Update;
    Update.CurrentVersion = QStringLiteral("1.5.9");
    Update.LastVersion = QStringLiteral("1.5.10");
    Update.TakeAnswer(Text, true);
    Update.TakeAnswer(Text, false);
    for (const QString *Field :
         {&Update.Last.URL, &Update.Last.DownloadURL, &Update.Last.UpdatesURL}) {
        WebUpdate::IsSafeURL(*Field);
        if (Field->size() >= 2 && Field->startsWith(u'"') && Field->endsWith(u'"') &&
            !Text.contains(QStringLiteral("\"\"")))
            std::abort();
    }
    WebUpdate::ChangesURL(Update.Last.UpdatesURL, Update.Last.AppName);
    return 0;
}
