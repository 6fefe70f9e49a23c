#pragma once
// The keys a data class reads, answered by one lookup instead of a ladder of
// comparisons: an item of a play log is handed every line of a year of logs,
// and a ladder compares each line's key with every key before its own.
//
// A class lists its readers once, in the order its ladder would ask them;
// Read finds the readers of a key (compared without regard to the case of
// the ASCII letters, as every key is) and asks them in that order, so the
// first reader that takes the value wins, as in the ladder:
//
//     bool TItem::Read(const QString &AParam, const QString &AValue)
//     {
//         static const TKeyReaders<TItem> Readers{
//             {"Title", &TItem::Title},
//             {"StartTime", &TItem::StartTime, &TDateTimeTypeHelper::FromDateTimeString, 0.0},
//             {"Time", [](TItem &Item, const QString &Value) { ...; return true; }},
//         };
//         return TBasicProp::Read(AParam, AValue) || Readers.Read(*this, AParam, AValue);
//     }
#include <QString>
#include <QStringView>

#include <functional>
#include <initializer_list>
#include <vector>

// Keys found by a hash of their text folded to lower-case ASCII letters.
class TKeyIndex
{
public:
    // Keys equal to an earlier one (ignoring ASCII case) follow it in a chain.
    void Add(const QString &Key);
    // The first entry of the key, -1 when there is none.
    int Find(QStringView Key) const;
    // The entry after Entry with the same key, -1 after the last.
    int Next(int Entry) const { return FNext[size_t(Entry)]; }
    int Count() const { return int(FKeys.size()); }

private:
    struct TSlot
    {
        unsigned Hash = 0;
        int Entry = -1;
    };
    std::vector<QString> FKeys;
    std::vector<int> FNext;
    std::vector<char> FFirst; // the entry heads its key's chain
    std::vector<TSlot> FSlots;

    static unsigned HashOf(QStringView Key);
    static bool SameKey(const QString &Known, QStringView Key);
    // The slot of the key's chain, or the empty slot where it would go.
    size_t SlotOf(QStringView Key, unsigned Hash) const;
    void Rehash();
};

template <class T> class TKeyReaders
{
public:
    // Takes the value into the object. False when the reader, having looked at
    // the value, does not take it after all: the next reader of the key is asked.
    using TRead = std::function<bool(T &Self, const QString &Value)>;

    struct TEntry
    {
        QString Key;
        TRead Read;

        TEntry(const char *AKey, TRead ARead) : Key(QString::fromUtf8(AKey)), Read(ARead) {}
        // A text field takes the value unchanged.
        TEntry(const char *AKey, QString T::*Field)
            : TEntry(AKey, [Field](T &Self, const QString &Value) {
                  Self.*Field = Value;
                  return true;
              })
        {}
        // A field read by a conversion of the storage format that keeps the
        // field's value as its default (Booleans, colours, weekday kinds).
        template <class F, class R>
        TEntry(const char *AKey, F T::*Field, R (*Parse)(F &, const QString &))
            : TEntry(AKey, [Field, Parse](T &Self, const QString &Value) {
                  Parse(Self.*Field, Value);
                  return true;
              })
        {}
        // A field read by a conversion with a default for a text that does not
        // parse (numbers, dates and times).
        template <class F, class R, class D>
        TEntry(const char *AKey, F T::*Field, R (*Parse)(F &, const QString &, D), D Default)
            : TEntry(AKey, [Field, Parse, Default](T &Self, const QString &Value) {
                  Parse(Self.*Field, Value, Default);
                  return true;
              })
        {}
    };

    TKeyReaders(std::initializer_list<TEntry> Entries)
    {
        for (const TEntry &Entry : Entries) {
            FIndex.Add(Entry.Key);
            FReads.push_back(Entry.Read);
        }
    }

    // True when a reader of the key took the value.
    bool Read(T &Self, QStringView Key, const QString &Value) const
    {
        for (int Entry = FIndex.Find(Key); Entry >= 0; Entry = FIndex.Next(Entry))
            if (FReads[size_t(Entry)](Self, Value))
                return true;
        return false;
    }

private:
    TKeyIndex FIndex;
    std::vector<TRead> FReads;
};
