#!/usr/bin/env python3
"""Lists the catalog ids from 2000 upwards and checks the French texts written for them.

Usage:
    list_untranslated.py REFERENCE            # every id >= 2000: id, French-given flag, English
    list_untranslated.py REFERENCE --todo     # only the ids that need a French text from us
    list_untranslated.py REFERENCE --check data/catalog/french-2000.txt [--english data/catalog/messages.txt]

With --english, the English texts are taken from the committed catalog file instead of the
listing, and ids whose French text that file already holds are left out (a key is defined
once across the catalog files).

REFERENCE is the design document that lists the catalog texts. The catalog data itself never
depends on it: this is a development aid that keeps the French file complete and consistent
(placeholders, line-break markers, CR/LF pairs, filter separators, label escapes).
"""

import re
import sys

# Ids whose French wording is given by the composition rules instead of the list itself.
FRENCH_GIVEN_ELSEWHERE = {3020, 3121, 3172}

ITEM_PIECES = ("{ItemWord}", "{ItemWordPartitive}", "{ItemWordTitle}")
DATA_PIECE = re.compile(r"\{(?:MakerHost|MakerSiteName|HardwarePage:[^}]*|ScreenWidth|ScreenHeight)\}")


def catalog_section(lines):
    start = None
    for i, line in enumerate(lines):
        if start is None and re.match(r"^# .*: Message catalog\s*$", line):
            start = i
        elif start is not None and line.startswith("# "):
            return lines[start:i]
    if start is None:
        sys.exit("message catalog section not found")
    return lines[start:]


def parse_expression(text):
    """Turns a list entry ("a" + `ProductName` + "b", two line breaks ...) into catalog form.

    Returns (catalog_text, remainder) where remainder is what follows the expression."""
    out = []
    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        if c == '"':
            j = i + 1
            piece = []
            while j < n and text[j] != '"':
                if text[j] == "\\" and j + 1 < n and text[j + 1] == '"':
                    piece.append('"')
                    j += 2
                    continue
                piece.append(text[j])
                j += 1
            out.append("".join(piece).replace("Skimbolt", "{ProductName}"))
            i = j + 1
        elif c == "`":
            j = text.index("`", i + 1)
            word = text[i + 1:j]
            out.append("{" + word + "}")
            i = j + 1
        elif text.startswith("two line breaks", i):
            out.append("{CRLF}{CRLF}")
            i = text.index(")", i) + 1
        elif text.startswith("one line break", i):
            out.append("{CRLF}")
            i = text.index(")", i) + 1
        elif c in " +,":
            i += 1
        else:
            break
    return "".join(out), text[i:]


def parse_entries(section):
    entries = {}
    for line in section:
        m = re.match(r"^- (\d+)(?: \(composed\))?:? (.*)$", line)
        if not m:
            continue
        ident = int(m.group(1))
        rest = m.group(2)
        if ident < 2000:
            continue
        if ident in (5070, 5072):
            # Built from the screen size and the hardware page address at lookup time.
            english = rest
            french_given = False
        else:
            english, remainder = parse_expression(rest)
            french_given = "French" in remainder or "French" in rest
        if ident in FRENCH_GIVEN_ELSEWHERE:
            french_given = True
        entries[ident] = (english, french_given)
    return entries


def empty_ids(section):
    for line in section:
        m = re.search(r"Empty entries \(.*?\): ([\d, ]+)\.", line)
        if m:
            return {int(x) for x in m.group(1).replace(" ", "").split(",") if x}
    return set()


def placeholders(text):
    return re.findall(r"%[sd]", text)


def check_pair(ident, english, french):
    problems = []
    if placeholders(english) != placeholders(french):
        problems.append("placeholders %s vs %s" % (placeholders(english), placeholders(french)))
    if DATA_PIECE.findall(english) != DATA_PIECE.findall(french):
        problems.append("data pieces %s vs %s" % (DATA_PIECE.findall(english), DATA_PIECE.findall(french)))
    for marker in ("\\n", "{CRLF}", "{Indent}", "|", "&&"):
        if english.count(marker) != french.count(marker):
            problems.append("count of %r: %d vs %d" % (marker, english.count(marker), french.count(marker)))
    if "{ProductName}" in english and "{ProductName}" not in french:
        problems.append("product name missing")
    if any(p in english for p in ITEM_PIECES) and not any(p in french for p in ITEM_PIECES):
        problems.append("item word missing")
    lead_en = len(english) - len(english.lstrip(" "))
    lead_fr = len(french) - len(french.lstrip(" "))
    if lead_en != lead_fr:
        problems.append("leading spaces %d vs %d" % (lead_en, lead_fr))
    if english.endswith(" ") != french.endswith(" "):
        problems.append("trailing space differs")
    core_en = english.rstrip(" ")
    core_fr = french.rstrip(" ")
    if core_en.endswith(":") and not core_fr.endswith(" :"):
        problems.append("colon should be preceded by a space")
    if not french and english:
        problems.append("empty French text")
    return problems


def read_catalog_file(path):
    seen = {}
    errors = []
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) != 3 or not parts[0].isdigit() or parts[1] not in ("en", "fr"):
                errors.append("line %d: malformed" % number)
                continue
            key = (int(parts[0]), parts[1])
            if key in seen:
                errors.append("line %d: duplicate key %s" % (number, key))
                continue
            seen[key] = parts[2]
    return seen, errors


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    with open(argv[1], encoding="utf-8") as f:
        section = catalog_section(f.read().splitlines())
    entries = parse_entries(section)
    empties = empty_ids(section)
    todo = {i: e for i, (e, given) in entries.items() if not given and i not in empties}

    if len(argv) >= 4 and argv[2] == "--check":
        written, errors = read_catalog_file(argv[3])
        if len(argv) >= 6 and argv[4] == "--english":
            committed, more = read_catalog_file(argv[5])
            errors.extend(more)
            for ident in list(todo):
                if (ident, "fr") in committed:
                    del todo[ident]
                elif (ident, "en") in committed:
                    todo[ident] = committed[(ident, "en")]
                else:
                    errors.append("%d: no English text in %s" % (ident, argv[5]))
            for (ident, lang) in committed:
                if lang == "en" and ident >= 2000 and committed[(ident, "en")] \
                        and (ident, "fr") not in committed and ident not in todo:
                    errors.append("%d: English text without a French twin" % ident)
        for (ident, lang), text in sorted(written.items()):
            if lang != "fr":
                errors.append("%d: not a French entry" % ident)
            elif ident not in todo:
                errors.append("%d: not an id of this file" % ident)
            else:
                for p in check_pair(ident, todo[ident], text):
                    errors.append("%d: %s" % (ident, p))
        missing = sorted(i for i in todo if (i, "fr") not in written)
        for e in errors:
            print(e)
        print("%d written, %d missing%s" % (len(written), len(missing),
                                            (": " + " ".join(map(str, missing))) if missing else ""))
        return 1 if errors else 0

    only_todo = len(argv) >= 3 and argv[2] == "--todo"
    for ident in sorted(entries):
        english, given = entries[ident]
        if only_todo and ident not in todo:
            continue
        flag = "given" if given else ("empty" if ident in empties else "todo")
        print("%d\t%s\t%s" % (ident, flag, english))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
