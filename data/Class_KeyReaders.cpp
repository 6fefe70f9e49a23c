#include "data/Class_KeyReaders.h"

#include "core/Type_Functions.h"

unsigned TKeyIndex::HashOf(QStringView Key)
{
    // The length and five letters spread over the key tell the keys of a
    // class apart (a probe checks the whole key anyway) and cost no walk over
    // the key. Folding sets the 0x20 bit of every unit: upper- and lower-case
    // ASCII letters hash alike, and what else it mixes up the check tells apart.
    const qsizetype n = Key.size();
    if (n == 0)
        return 0;
    const char16_t *p = Key.utf16();
    const auto Mix = [](unsigned Hash, char16_t c) {
        Hash = (Hash ^ unsigned(c | 0x20)) * 0x85EBCA77u;
        return Hash ^ (Hash >> 13);
    };
    unsigned Hash = unsigned(n) * 0x9E3779B1u;
    Hash = Mix(Hash, p[0]);
    Hash = Mix(Hash, p[n / 4]);
    Hash = Mix(Hash, p[n / 2]);
    Hash = Mix(Hash, p[(n - 1) * 3 / 4]);
    return Mix(Hash, p[n - 1]);
}

bool TKeyIndex::SameKey(const QString &Known, QStringView Key)
{
    // Files mostly spell a key as its class does: the exact comparison first.
    return Known.size() == Key.size() && (TStringTypeHelper::SameUnits(Known, Key) ||
                                          TStringTypeHelper::SameTextOfSameSize(Known, Key));
}

size_t TKeyIndex::SlotOf(QStringView Key, unsigned Hash) const
{
    const size_t Mask = FSlots.size() - 1;
    for (size_t I = Hash & Mask;; I = (I + 1) & Mask) {
        const TSlot &Slot = FSlots[I];
        if (Slot.Entry < 0 || (Slot.Hash == Hash && SameKey(FKeys[size_t(Slot.Entry)], Key)))
            return I;
    }
}

void TKeyIndex::Add(const QString &Key)
{
    const int Entry = int(FKeys.size());
    FKeys.push_back(Key);
    FNext.push_back(-1);
    FFirst.push_back(1);
    // At most half full, so that a probe meets an empty slot soon.
    if (FSlots.size() < 2 * FKeys.size())
        Rehash();
    const unsigned Hash = HashOf(Key);
    TSlot &Slot = FSlots[SlotOf(Key, Hash)];
    if (Slot.Entry < 0) {
        Slot = {Hash, Entry};
        return;
    }
    int Last = Slot.Entry;
    while (FNext[size_t(Last)] >= 0)
        Last = FNext[size_t(Last)];
    FNext[size_t(Last)] = Entry;
    FFirst[size_t(Entry)] = 0;
}

void TKeyIndex::Rehash()
{
    std::vector<TSlot> Old = std::move(FSlots);
    size_t Size = 16;
    while (Size < 4 * FKeys.size())
        Size *= 2;
    FSlots.assign(Size, TSlot());
    // Re-enter the head of every chain; the chains themselves stay.
    for (const TSlot &Slot : Old)
        if (Slot.Entry >= 0)
            FSlots[SlotOf(FKeys[size_t(Slot.Entry)], Slot.Hash)] = Slot;
}

int TKeyIndex::Find(QStringView Key) const
{
    if (FSlots.empty())
        return -1;
    // The items of a file hold a class's keys in much the same order as the
    // class lists them: the first entry of a key after the entry this thread
    // found last is tried before the hash.
    thread_local const TKeyIndex *LastIndex = nullptr;
    thread_local int LastEntry = -1;
    if (LastIndex == this) {
        const int Guess = LastEntry + 1 < Count() ? LastEntry + 1 : 0;
        if (FFirst[size_t(Guess)] && TStringTypeHelper::SameUnits(FKeys[size_t(Guess)], Key)) {
            LastEntry = Guess;
            return Guess;
        }
    }
    const int Entry = FSlots[SlotOf(Key, HashOf(Key))].Entry;
    if (Entry >= 0) {
        LastIndex = this;
        LastEntry = Entry;
    }
    return Entry;
}
