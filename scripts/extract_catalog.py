#!/usr/bin/env python3
"""Development aid for the message catalog (data/catalog/messages.txt).

Reads the catalog listing of the design document (a Markdown file: the section
whose heading names the message catalog, or the lines --first..--last) and
pulls out, mechanically, the English texts and the quoted French texts:

    - 50 "English"; French "French"
    - 501 "Detected " + `ItemWord` + " : "; French `ItemWord` + " detecté : "

Quoted pieces joined by "+" and run-time words in backquotes are turned into
the catalog's `{Name}` pieces. Rows that the script cannot read (texts given in
words, composed texts) are reported so that they are written by hand.

Usage:
    extract_catalog.py DOC                            print the extracted entries
    extract_catalog.py DOC --check data/catalog/messages.txt
                                                      compare the committed file
                                                      with the extraction

The program never reads the document at build or run time: the catalog data
file is committed.
"""

import argparse
import re
import sys

# Run-time words in backquotes and the catalog piece each becomes.
WORDS = {
    "ProductName": "{ProductName}",
    "ItemWord": "{ItemWord}",
    "ItemWordPartitive": "{ItemWordPartitive}",
}

# Ids whose texts use the capitalised item word (English), and French ones.
TITLE_EN = {3009, 3010, 3056, 3061, 3113, 3122, 3132, 3172}
TITLE_FR = {501}

# Statistics rows: a detail row is three spaces + row text.
STATS_FIRST, STATS_LAST = 3103, 3136

ROW = re.compile(r"^- (\d+) (.*)$")
INLINE = re.compile(r"(\d+) (\"(?:[^\"\\]|\\.)*\")")


def read_expression(text, pos):
    """Reads `"a" + `Word` + "b"` from pos; returns (pieces, new_pos) or (None, pos)."""
    pieces = []
    expect_term = True
    i = pos
    while i < len(text):
        if text[i] == " ":
            i += 1
            continue
        if expect_term:
            if text[i] == '"':
                j = i + 1
                buf = []
                while j < len(text) and text[j] != '"':
                    if text[j] == "\\" and j + 1 < len(text) and text[j + 1] == '"':
                        buf.append('"')
                        j += 2
                    else:
                        buf.append(text[j])
                        j += 1
                if j >= len(text):
                    return None, pos
                pieces.append(("lit", "".join(buf)))
                i = j + 1
            elif text[i] == "`":
                j = text.find("`", i + 1)
                if j < 0:
                    return None, pos
                word = text[i + 1 : j]
                if word not in WORDS:
                    return None, pos
                pieces.append(("word", word))
                i = j + 1
            else:
                return None, pos
            expect_term = False
        else:
            if text[i] == "+":
                i += 1
                expect_term = True
            else:
                break
    if expect_term:
        return None, pos
    return pieces, i


def escape_literal(s):
    out = s.replace("{", "\x00L").replace("}", "\x00R")
    out = out.replace("\x00L", "{LBrace}").replace("\x00R", "{RBrace}")
    out = out.replace("\t", "{TAB}")
    return out


def render(pieces, msg_id, lang):
    title = (lang == "en" and msg_id in TITLE_EN) or (lang == "fr" and msg_id in TITLE_FR)
    stats = STATS_FIRST <= msg_id <= STATS_LAST
    if stats and len(pieces) >= 2 and pieces[0] == ("lit", "   "):
        out = ["{Indent}"]
        pieces = pieces[1:]
    else:
        out = []
    for n, (kind, value) in enumerate(pieces):
        if kind == "word":
            if value == "ItemWord" and title:
                out.append("{ItemWordTitle}")
            else:
                out.append(WORDS[value])
            continue
        lit = escape_literal(value)
        lit = lit.replace("Skimbolt", "{ProductName}")
        if title and n == 0 and lit.startswith("IM"):
            lit = "{ItemWordTitle}" + lit[2:]
        out.append(lit)
    return "".join(out)


def extract(lines):
    """Returns (entries, unread): entries maps (id, lang) to text."""
    entries = {}
    unread = []
    for raw in lines:
        line = raw.rstrip("\n")
        m = ROW.match(line)
        if m:
            msg_id = int(m.group(1))
            rest = m.group(2)
            en, pos = read_expression(rest, 0)
            if en is None:
                unread.append((msg_id, line))
                continue
            tail = rest[pos:].strip()
            fr = None
            if tail.startswith("; French "):
                fr, pos2 = read_expression(tail, len("; French "))
                if fr is None or tail[pos2:].strip():
                    unread.append((msg_id, line))
                    continue
            elif tail:
                unread.append((msg_id, line))
                continue
            entries[(msg_id, "en")] = render(en, msg_id, "en")
            if fr is not None:
                entries[(msg_id, "fr")] = render(fr, msg_id, "fr")
            continue
        if line.startswith("About box"):
            for im in INLINE.finditer(line):
                pieces, _ = read_expression(im.group(2), 0)
                if pieces is not None:
                    entries[(int(im.group(1)), "en")] = render(pieces, int(im.group(1)), "en")
    return entries, unread


def catalog_section(lines):
    """The lines from the heading that names the message catalog to the next heading of its level."""
    start = None
    for n, line in enumerate(lines):
        if start is None and re.match(r"^# .*Message catalog\s*$", line):
            start = n
        elif start is not None and line.startswith("# "):
            return lines[start:n]
    if start is None:
        sys.exit("no message catalog heading found")
    return lines[start:]


def read_catalog(path):
    out = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            parts = line.split("\t", 2)
            if len(parts) == 3 and parts[0].isdigit():
                out[(int(parts[0]), parts[1])] = parts[2]
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("doc")
    ap.add_argument("--first", type=int, default=1)
    ap.add_argument("--last", type=int, default=10**9)
    ap.add_argument("--check")
    args = ap.parse_args()
    with open(args.doc, encoding="utf-8") as f:
        lines = f.readlines()
    if args.first == 1 and args.last == 10**9:
        lines = catalog_section(lines)
    else:
        lines = lines[args.first - 1 : args.last]
    entries, unread = extract(lines)
    if args.check:
        have = read_catalog(args.check)
        bad = 0
        for key in sorted(entries):
            if key not in have:
                print("missing %d %s: %r" % (key[0], key[1], entries[key]))
                bad += 1
            elif have[key] != entries[key]:
                print("differs %d %s:\n  file: %r\n  doc:  %r" % (key[0], key[1], have[key], entries[key]))
                bad += 1
        print("%d extracted entries checked, %d problems" % (len(entries), bad), file=sys.stderr)
        return 1 if bad else 0
    for (msg_id, lang) in sorted(entries):
        print("%d\t%s\t%s" % (msg_id, lang, entries[(msg_id, lang)]))
    for msg_id, line in unread:
        print("# unread: %s" % line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
