#!/usr/bin/env python3
"""The baseline of the play-log benchmark: a plain line parser. Reads every
file named in the list file (one path a line), as UTF-8 (a byte-order mark
skipped) or, when that fails, as Windows-1251; cuts each line of the "[Files]"
section at its first "=" and keeps a dict per item, a new one at every "Path"
key. Prints the number of items.

    parse_playlogs.py files.txt
"""
import sys


def read_items(path, items):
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
            item = {}
            items.append(item)
        if item is not None:
            item[key] = value


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        files = [line.rstrip("\n") for line in f if line.strip()]
    items = []
    for path in files:
        read_items(path, items)
    print(len(items))


if __name__ == "__main__":
    main()
