#pragma once
// The text viewer's logic: the font-size scale of its track bar and the text
// file it shows and saves back. An announcer's text may come from an old
// Windows machine in its ANSI code page or from an editor in UTF-8 with or
// without a byte-order mark; saving keeps the file in the encoding, byte-order
// mark and line breaks it was read in, so only the user's edit changes bytes.
#include "core/TextEncoding.h"

#include <QString>

// The track bar runs 0..TextViewTrackMax with the top as the largest size.
constexpr int TextViewTrackMax = 30;
constexpr int TextViewMinFontSize = 8;
constexpr int TextViewDefaultFontSize = 10;

// The font size a track-bar position shows.
int TextViewFontSize(int TrackMax, int Position);
// The track-bar position of a font size, kept within the bar.
int TextViewTrackPosition(int TrackMax, int FontSize);

// How a text file was written, as far as saving it back needs.
struct TTextFileFormat
{
    TTextEncoding Encoding = TTextEncoding::UTF8;
    bool HasBom = true;
    QString LineBreak = QStringLiteral("\r\n");
};

// The text of one file as the viewer shows it: line breaks are "\n".
class TTextViewFile
{
public:
    // Reads the file; a missing or unreadable one gives an empty text that
    // Save leaves alone.
    void Load(const QString &AFileName);
    // Sets the text directly (lines handed in by a caller); nothing to save.
    void SetLines(const QString &AText);

    const QString &FileName() const { return FFileName; }
    const QString &Text() const { return FText; }
    const TTextFileFormat &Format() const { return FFormat; }
    bool Loaded() const { return FLoaded; }

    // Writes AText over the file atomically in the format it was read in; a
    // text the ANSI code page cannot hold is saved in UTF-8 with byte-order
    // mark instead of losing characters. False, changing nothing, when there
    // is no file (it was missing when read or has gone since); a write error
    // raises.
    bool Save(const QString &AText);

    // The bytes of AText in a format.
    static QByteArray Encode(const QString &AText, const TTextFileFormat &AFormat);
    // The text and format of a file's bytes.
    static QString Decode(const QByteArray &ABytes, TTextFileFormat &AFormat);

private:
    QString FFileName;
    QString FText;
    TTextFileFormat FFormat;
    bool FLoaded = false;
};
