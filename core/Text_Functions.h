#pragma once
// Whole numbers in words (the words come from the language files, with the
// grammatical forms a Slavic language needs), Cyrillic transliteration and the
// clients of outside spelling and translation services.
#include <QHash>
#include <QString>

// Where the web services answer: scheme, host and port ("https://host:443"),
// to which each client appends its own path. An empty endpoint makes its
// client send no request at all.
struct TTextServiceEndpoints
{
    QString Spell;
    QString Translate;
    QString TranslateAPI;
};

class TUText
{
public:
    TUText() = delete;

    // ANumber in words; 0 is the language text of "Number.Zero" unchanged.
    // A negative number gives the words of its magnitude.
    static QString NumberToText(qint64 ANumber, bool ACapitalize);
    // Cyrillic letters replaced by Latin texts; everything else kept.
    static QString Translit(const QString &Text);

    // Spelling suggestions of each misspelt word of Text (a word keeps its
    // first suggestion); true when there is at least one. Corrections is left
    // alone unless the service answered.
    static bool Spell(const QString &Text, QHash<QString, QString> &Corrections);
    // Text translated line by line; through the keyed API when APIKey is set.
    // A line the service did not answer is left out.
    static QString Translate(const QString &Text, const QString &FromLang, const QString &ToLang,
                             const QString &APIKey);
    static QString TranslateAPI(const QString &Text, const QString &FromLang, const QString &ToLang,
                                const QString &APIKey);

    static TTextServiceEndpoints Endpoints();
    static void SetEndpoints(const TTextServiceEndpoints &Value);
};
