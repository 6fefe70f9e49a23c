#!/usr/bin/env python3
"""The baseline of the play-log benchmarks: a plain line parser. Reads every
file named in the list file (one path a line), as UTF-8 (a byte-order mark
skipped) or, when that fails, as Windows-1251; cuts each line of the "[Files]"
section at its first "=" into a dict per item, a new one at every "Path" key,
and counts the items: nothing else (the items are not kept, which would cost
Python more in its garbage collector than the parsing). Prints the number of
items.

With --period FROM TO (each "dd.mm.yyyy hh:mm:ss") only the items that
overlap the period count: StartTime not after TO, StopTime not before FROM,
as the report archive filters a period.

    parse_playlogs.py files.txt
    parse_playlogs.py --period "01.01.2023 00:00:00" "31.12.2023 23:59:59" files.txt
"""
import datetime
import sys

TIME_FORMAT = "%d.%m.%Y %H:%M:%S"


def in_period(item, first, last):
    try:
        start = datetime.datetime.strptime(item.get("StartTime", ""), TIME_FORMAT)
        stop = datetime.datetime.strptime(item.get("StopTime", ""), TIME_FORMAT)
    except ValueError:
        return False
    return start <= last and stop >= first


def read_items(path):
    """The items of one file, one dict each, as they are parsed."""
    with open(path, "rb") as f:
        data = f.read()
    try:
        text = data.decode("utf-8-sig")
    except UnicodeDecodeError:
        text = data.decode("cp1251", errors="replace")
    item = None
    in_section = False
    for line in text.splitlines():
        if line.startswith("["):
            if in_section:
                break
            in_section = line.lower() == "[files]"
            continue
        if not in_section:
            continue
        key, _, value = line.partition("=")
        if not key:
            continue
        if key == "Path":
            if item is not None:
                yield item
            item = {}
        if item is not None:
            item[key] = value
    if item is not None:
        yield item


def main():
    args = sys.argv[1:]
    period = None
    if args and args[0] == "--period":
        period = (datetime.datetime.strptime(args[1], TIME_FORMAT),
                  datetime.datetime.strptime(args[2], TIME_FORMAT))
        args = args[3:]
    with open(args[0], encoding="utf-8") as f:
        files = [line.rstrip("\n") for line in f if line.strip()]
    count = 0
    for path in files:
        for item in read_items(path):
            if not period or in_period(item, *period):
                count += 1
    print(count)


if __name__ == "__main__":
    main()
