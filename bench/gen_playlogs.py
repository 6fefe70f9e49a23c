#!/usr/bin/env python3
"""Writes a year of play logs as the playout program leaves them: one file per
day, <folder>/<yyyy>/<Month>/<dd>_<Month>_<yyyy>.log, a "[Files]" section of
about 500 items a day, each opened by its "Path" line and holding about 22
keys (Cyrillic titles, Windows paths, stored times and dates, fade and file
information). Like a station's day, the items repeat: songs of a library of
3,000 in a daily rotation of 150, and a jingle every fourth item. Files are
UTF-8 with a BOM and CR LF; --cp1251 writes the same days in Windows-1251, no
BOM. Two runs with the same --seed write identical files.

--archive writes the days as the report archive reads them instead:
<folder>/<yyyy>/<mm>/<yyyy>_<mm>_<dd>.log, every twentieth day in
Windows-1251 (an older program's log), the others in UTF-8 with a BOM.

    gen_playlogs.py /tmp/year              # UTF-8
    gen_playlogs.py --cp1251 /tmp/year1251 # Windows-1251
    gen_playlogs.py --archive /tmp/archive # the archive's layout, mixed encodings

Each item holds the keys the media item's writer writes for such a play: its
own keys, the fade (a preset's name, or a personal fade with its marks), the
tag keys of the file's formats (ID3v2 and often ID3v1 for MP3 and WAV, the
Vorbis comment for Ogg, FLAC's for FLAC) and the technical keys, in the
writer's order. The benchmarks then write every file again through the
media item's own writer (bench/PlayLogYear.h), which keeps the bytes when
they are already as it writes them.
"""
import argparse
import datetime
import os
import random

MONTHS = ["January", "February", "March", "April", "May", "June", "July",
          "August", "September", "October", "November", "December"]
ARTISTS = ["Кино", "Ария", "Любэ", "Сплин", "Мумий Тролль", "ДДТ", "Земфира",
           "Агата Кристи", "Чайф", "Наутилус Помпилиус", "Алиса", "Пикник",
           "Би-2", "Ночные Снайперы", "Браво", "Машина Времени"]
WORDS = ["Звезда", "по имени", "Солнце", "Группа", "крови", "Весна", "Осень",
         "Город", "Ночь", "Дорога", "Ветер", "Море", "Небо", "Любовь", "Время",
         "Река", "Дом", "Песня", "Последний", "Белый", "Снег", "Лето"]
STYLES = ["Рок", "Поп", "Шансон", "Джаз", "Электроника"]
BLOCKS = ["Утренний эфир", "Дневной эфир", "Вечерний эфир", "Ночной эфир",
          "Хит-парад", "Рекламный блок"]
TYPES = ["Mus", "Mus", "Mus", "Mus", "Jin", "Hot", "News"]


# The file formats of the library, with the tag formats a file of each may
# carry (in the order the writer writes them) and its technical type.
FORMATS = [(".mp3", ["ID32", "ID31"], "mp3")] * 16 + \
          [(".ogg", ["OGG"], "ogg")] * 2 + \
          [(".flac", ["FLAC"], None), (".wav", ["ID32"], "wav")]


def seconds(text):
    """A decimal of seconds as the writer writes it: no trailing zeros."""
    return text.rstrip("0").rstrip(",") if "," in text else text


def make_song(rng, number):
    """One file of the station's library, with what a play log says of it."""
    artist = rng.choice(ARTISTS)
    album = rng.choice(WORDS)
    title = " ".join(rng.sample(WORDS, rng.randint(1, 3)))
    length = rng.randint(120_000, 330_000)  # ms
    ext, tags, info_type = rng.choice(FORMATS)
    year = rng.randint(1975, 2023)
    style = rng.choice(STYLES)
    if tags[-1] == "ID31" and rng.random() < 0.4:
        tags = tags[:-1]  # not every MP3 has kept its ID3v1 tag
    personal = rng.random() < 0.15
    return {
        "Path": "D:\\Музыка\\%s\\%s\\%02d - %s%s" % (artist, album, rng.randint(1, 14), title, ext),
        "Title": title,
        "Length": length,
        "CDLabel": "CD%04d" % rng.randint(1, 3000) if rng.random() < 0.3 else None,
        "BasoranID": 1000 + number,
        "Album": album,
        "Artist": artist,
        "Composer": rng.choice(ARTISTS) if rng.random() < 0.5 else None,
        "Style": style,
        "Year": year,
        "FadeID": rng.choice(["Default", "Default", "Soft"]),
        "Fade": ["Personal=True",
                 "InLength=" + seconds("%d,%d" % (rng.randint(0, 3), rng.randint(1, 9))),
                 "OutStart=" + seconds("%d,%03d" % (length // 1000 - 8, rng.randint(0, 999))),
                 "OutLength=" + seconds("%d,%d" % (rng.randint(2, 6), rng.randint(0, 9)))]
                if personal else [],
        "Marks": ["Intro=" + seconds("%d,%03d" % (rng.randint(1, 30), rng.randint(0, 999)))]
                 if rng.random() < 0.5 else [],
        "Tags": tag_lines(tags, title, artist, album, year, style),
        "InfoType": info_type,
        "FileSize": length * 40 + rng.randint(0, 9999),
        "Channels": rng.choice(["Stereo", "Joint Stereo"]),
        "Bitrate": rng.choice([128, 192, 256, 320]),
        "Type": "Mus",
    }


def tag_lines(tags, title, artist, album, year, style):
    """The tag keys as the writer writes them: each tag's flag, then its
    values in the order of the value kinds (ID3v1 keeps 30 characters)."""
    lines = []
    for tag in tags:
        values = [("Title", title), ("Artist", artist), ("Album", album), ("Year", str(year))]
        if tag != "ID31":
            values.append(("Genre", style))
        lines.append("Tag_%s=True" % tag)
        lines += ["Tag_%s_%s=%s" % (tag, name, value[:30] if tag == "ID31" else value)
                  for name, value in values]
    return lines


def make_jingle(rng, number):
    length = rng.randint(5_000, 30_000)
    return {
        "Path": "D:\\Джинглы\\Джингл %02d.mp3" % number,
        "Title": "Джингл %02d" % number,
        "Length": length,
        "CDLabel": None,
        "BasoranID": 900 + number,
        "Album": "Оформление",
        "Artist": "Радио",
        "Composer": None,
        "Style": "Джингл",
        "Year": 2020,
        "FadeID": "Jingle",
        "Fade": [],
        "Marks": [],
        "Tags": tag_lines(["ID32"], "Джингл %02d" % number, "Радио", "Оформление", 2020,
                          "Джингл"),
        "InfoType": "mp3",
        "FileSize": length * 40,
        "Channels": "Stereo",
        "Bitrate": 320,
        "Type": rng.choice(["Jin", "Hot"]),
    }


def day_text(rng, day, items, library, jingles):
    # A station repeats its hits: most plays come from the day's rotation,
    # the rest from the whole library, and a jingle every fourth item.
    rotation = rng.sample(library, 150)
    lines = ["[Files]"]
    for i in range(items):
        if i % 4 == 3:
            song = rng.choice(jingles)
        else:
            song = rng.choice(rotation if rng.random() < 0.7 else library)
        length = song["Length"]
        start = datetime.datetime.combine(day, datetime.time()) + \
            datetime.timedelta(seconds=i * 86400 // items)
        stop = start + datetime.timedelta(milliseconds=length)
        hour = start.hour
        block = BLOCKS[hour * len(BLOCKS) // 24]
        if i:
            lines.append("")
        lines.append("Path=%s" % song["Path"])
        lines.append("Title=%s" % song["Title"])
        lines.append("Time=00:%02d:%02d.%03d" %
                     (length // 60000, length // 1000 % 60, length % 1000))
        if song["CDLabel"]:
            lines.append("CDLabel=%s" % song["CDLabel"])
        lines.append("BasoranID=%d" % song["BasoranID"])
        lines.append("Album=%s" % song["Album"])
        lines.append("Artist=%s" % song["Artist"])
        if song["Composer"]:
            lines.append("Composer=%s" % song["Composer"])
        lines.append("Style=%s" % song["Style"])
        lines.append("Year=%d" % song["Year"])
        lines.append("StartTime=%s" % start.strftime("%d.%m.%Y %H:%M:%S"))
        lines.append("StopTime=%s" % stop.strftime("%d.%m.%Y %H:%M:%S"))
        lines.append("PlayListType=%s" % song["Type"])
        lines.append("PlayListName=%s %02d" % (block, hour))
        lines.append("PlayListFile=\\\\SERVER\\Pelmaro\\Playlists\\%s\\%02d.mpl" %
                     (day.strftime("%Y-%m-%d"), hour))
        lines.append("FadeID=%s" % song["FadeID"])
        lines += song["Fade"]
        lines += song["Marks"]
        lines += song["Tags"]
        lines.append("Info_FileSize=%d" % song["FileSize"])
        if song["InfoType"]:
            lines.append("Info_Type=%s" % song["InfoType"])
            lines.append("Info_Duration=" + seconds("%d,%03d" % (length // 1000, length % 1000)))
            lines.append("Info_Channels=%s" % song["Channels"])
            lines.append("Info_SampleRate=44100")
            lines.append("Info_Bitrate=%d" % song["Bitrate"])
    return "\r\n".join(lines) + "\r\n"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("folder")
    parser.add_argument("--year", type=int, default=2023)
    parser.add_argument("--days", type=int, default=365)
    parser.add_argument("--items", type=int, default=500, help="items a day")
    parser.add_argument("--seed", type=int, default=19)
    parser.add_argument("--cp1251", action="store_true")
    parser.add_argument("--archive", action="store_true",
                        help="yyyy/mm/yyyy_mm_dd.log, one day in twenty in Windows-1251")
    args = parser.parse_args()

    rng = random.Random(args.seed)
    library = [make_song(rng, n) for n in range(3000)]
    jingles = [make_jingle(rng, n) for n in range(1, 31)]
    first = datetime.date(args.year, 1, 1)
    total = 0
    for n in range(args.days):
        day = first + datetime.timedelta(days=n)
        text = day_text(rng, day, args.items, library, jingles)
        if args.archive:
            folder = os.path.join(args.folder, "%04d" % day.year, "%02d" % day.month)
            name = "%04d_%02d_%02d.log" % (day.year, day.month, day.day)
            ansi = n % 20 == 19
        else:
            month = MONTHS[day.month - 1]
            folder = os.path.join(args.folder, "%04d" % day.year, month)
            name = "%02d_%s_%04d.log" % (day.day, month, day.year)
            ansi = args.cp1251
        os.makedirs(folder, exist_ok=True)
        data = text.encode("cp1251") if ansi else b"\xef\xbb\xbf" + text.encode("utf-8")
        name = os.path.join(folder, name)
        with open(name, "wb") as f:
            f.write(data)
        total += len(data)
    print("%d files, %d items, %d bytes" % (args.days, args.days * args.items, total))


if __name__ == "__main__":
    main()
