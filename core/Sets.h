#pragma once
// A small set over the enumerators of a scoped enumeration, one bit per
// ordinal: the value type behind every "set of" in the program (day kinds,
// font styles, rights, ...). Ordinals must lie in 0 .. Bits - 1.
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <type_traits>

template <typename E, std::size_t Bits = 64> class TSet
{
    static_assert(std::is_enum_v<E>, "TSet holds enumerators");
    static constexpr std::size_t Words = (Bits + 63) / 64;

public:
    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items)
    {
        for (E item : items)
            Include(item);
    }

    constexpr bool Contains(E item) const
    {
        const std::size_t i = Index(item);
        return (FWords[i / 64] >> (i % 64)) & 1u;
    }
    constexpr TSet &Include(E item)
    {
        const std::size_t i = Index(item);
        FWords[i / 64] |= std::uint64_t{1} << (i % 64);
        return *this;
    }
    constexpr TSet &Exclude(E item)
    {
        const std::size_t i = Index(item);
        FWords[i / 64] &= ~(std::uint64_t{1} << (i % 64));
        return *this;
    }

    constexpr bool IsEmpty() const
    {
        for (std::uint64_t w : FWords)
            if (w)
                return false;
        return true;
    }
    constexpr int Count() const
    {
        int n = 0;
        for (std::uint64_t w : FWords)
            for (; w; w &= w - 1)
                ++n;
        return n;
    }

    // Union, difference and intersection, as the original's + - * on sets.
    friend constexpr TSet operator+(TSet a, const TSet &b)
    {
        for (std::size_t i = 0; i < Words; ++i)
            a.FWords[i] |= b.FWords[i];
        return a;
    }
    friend constexpr TSet operator-(TSet a, const TSet &b)
    {
        for (std::size_t i = 0; i < Words; ++i)
            a.FWords[i] &= ~b.FWords[i];
        return a;
    }
    friend constexpr TSet operator*(TSet a, const TSet &b)
    {
        for (std::size_t i = 0; i < Words; ++i)
            a.FWords[i] &= b.FWords[i];
        return a;
    }
    constexpr TSet &operator+=(const TSet &b) { return *this = *this + b; }
    constexpr TSet &operator-=(const TSet &b) { return *this = *this - b; }
    constexpr TSet &operator*=(const TSet &b) { return *this = *this * b; }
    friend constexpr bool operator==(const TSet &, const TSet &) = default;

    // True when every member of this set is in Other.
    constexpr bool IsSubsetOf(const TSet &other) const { return (*this - other).IsEmpty(); }

    // Calls f with every member, lowest ordinal first.
    template <typename F> constexpr void ForEach(F &&f) const
    {
        for (std::size_t i = 0; i < Bits; ++i)
            if ((FWords[i / 64] >> (i % 64)) & 1u)
                f(static_cast<E>(i));
    }

private:
    static constexpr std::size_t Index(E item)
    {
        const auto i = static_cast<std::size_t>(static_cast<std::underlying_type_t<E>>(item));
        if (i >= Bits)
            throw std::out_of_range("TSet: ordinal out of range");
        return i;
    }

    std::array<std::uint64_t, Words> FWords{};
};
