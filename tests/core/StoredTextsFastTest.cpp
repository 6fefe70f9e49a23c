#include "core/FormatSettings.h"
#include "core/Type_Functions.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The very same double, sign of zero included.
bool SameBits(double A, double B)
{
    return std::memcmp(&A, &B, sizeof A) == 0;
}

QString Two(int Value)
{
    return QStringLiteral("%1").arg(Value, 2, 10, QLatin1Char('0'));
}

// The texts the writers make are read by a shortcut. Each must give, to the
// bit, what the general reading gives: the scanner of the fixed format for
// dates, the same text led by "[0] " for times, and by a blank for numbers,
// which both take the general road.
TEST(StoredTextsFast, DateTimesAreWhatTheScannerReads)
{
    QRandomGenerator Random(42);
    for (int I = 0; I < 20000; ++I) {
        const QString Text = QStringLiteral("%1.%2.%3 %4:%5:%6")
                                 .arg(Two(Random.bounded(1, 32)), Two(Random.bounded(1, 13)))
                                 .arg(Random.bounded(1800, 2200))
                                 .arg(Two(Random.bounded(0, 24)), Two(Random.bounded(0, 60)),
                                      Two(Random.bounded(0, 60)));
        TDateTime Read = -1, Scanned = -1;
        TDateTimeTypeHelper::FromDateTimeString(Read, Text, -7);
        if (!TryStrToDateTime(Text, Scanned, StorageFormatSettings()))
            continue; // a day the month lacks: the shortcut leaves it to the scanner
        ASSERT_TRUE(SameBits(Read, Scanned)) << Text.toStdString();
    }
    // Texts the shortcut refuses still read as before.
    for (const char *Text : {"31.02.2024 10:00:00", "01.01.0000 10:00:00", "01.01.2024 24:00:00",
                             "1.1.2024 10:00:00", "01.01.2024  10:00:00", "01.01.2024 10:00"}) {
        TDateTime Read = -1, Scanned = -7;
        TDateTimeTypeHelper::FromDateTimeString(Read, Text, -7);
        TryStrToDateTime(Text, Scanned, StorageFormatSettings());
        EXPECT_TRUE(SameBits(Read, Scanned)) << Text;
    }
}

TEST(StoredTextsFast, TimesAreWhatTheGeneralReadingGives)
{
    QRandomGenerator Random(43);
    for (int I = 0; I < 20000; ++I) {
        QString Text = Two(Random.bounded(0, 26)) + u':' + Two(Random.bounded(0, 61)) + u':' +
                       Two(Random.bounded(0, 61));
        if (Random.bounded(3) > 0)
            Text += (Random.bounded(2) ? u'.' : u',') +
                    QStringLiteral("%1").arg(Random.bounded(1000), 3, 10, QLatin1Char('0'));
        TDateTime Fast = -1, General = -1;
        TDateTimeTypeHelper::FromTimeString(Fast, Text, -7);
        TDateTimeTypeHelper::FromTimeString(General, "[0] " + Text, -7);
        ASSERT_TRUE(SameBits(Fast, General)) << Text.toStdString();
    }
}

TEST(StoredTextsFast, PlainDecimalsAreWhatTheGeneralParserGives)
{
    QRandomGenerator Random(44);
    for (int I = 0; I < 50000; ++I) {
        const int Digits = Random.bounded(1, 17);
        QString Text = Random.bounded(4) == 0 ? QStringLiteral("-") : QString();
        const int Point = Random.bounded(-1, Digits + 1); // -1: none
        for (int D = 0; D < Digits; ++D) {
            if (D == Point)
                Text += Random.bounded(2) ? u',' : u'.';
            Text += QChar(u'0' + Random.bounded(10));
        }
        if (Point == Digits)
            Text += u',';
        double Fast = -1, General = -1;
        TDoubleTypeHelper::FromString(Fast, Text, -7);
        TDoubleTypeHelper::FromString(General, u' ' + Text, -7);
        ASSERT_TRUE(SameBits(Fast, General)) << Text.toStdString();
    }
    for (const char *Text : {"-0", "0,", ",5", "-,5", ",", "-", "1,2,3", "1.2,3", "+1", ""}) {
        double Fast = -1, General = -1;
        TDoubleTypeHelper::FromString(Fast, Text, -7);
        TDoubleTypeHelper::FromString(General, u' ' + QString::fromLatin1(Text) + u' ', -7);
        EXPECT_TRUE(SameBits(Fast, General)) << Text;
    }
}

} // namespace
