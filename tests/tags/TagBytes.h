#pragma once
// Byte fixtures for tag tests written as hex with quoted ASCII runs:
// Hex("'TIT2' 00 00 00 04 00 00 00 'abc'").
#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

namespace tagtest {

inline QByteArray Hex(const char *Text)
{
    QByteArray out;
    for (const char *p = Text; *p;) {
        if (*p == '\'') {
            for (++p; *p && *p != '\''; ++p)
                out.append(*p);
            if (*p)
                ++p;
        } else if (*p == ' ') {
            ++p;
        } else {
            out.append(static_cast<char>(QByteArray(p, 2).toUInt(nullptr, 16)));
            p += 2;
        }
    }
    return out;
}

// Spaced hex, for readable failure messages.
inline std::string Dump(const QByteArray &Bytes)
{
    return Bytes.toHex(' ').toStdString();
}

} // namespace tagtest

#define EXPECT_BYTES(actual, expected) EXPECT_EQ(tagtest::Dump(actual), tagtest::Dump(expected))
