#!/usr/bin/env python3
"""Writes a deterministic web of static HTML sites for the peer benchmark.

Site k (1..N) lives in OUT/site<k>/ and is meant to be served on 127.0.1.<k>.
Each site has index.html and p1.html .. p<M-1>.html. Every page carries 36-44
links to pages of its own site (one of them to the next page, so every page is
reachable), 2 links to pages of other sites, and text, entities, percent
a style block and a script with a CDATA section, for 10-60 KiB in all. One page
in ten carries a messenger link. The same arguments always give the same
bytes.

    generate_web.py --out DIR [--sites 50] [--pages 400] [--seed 1] [--port 8431]

Prints the number of pages and the identifiers the web holds.
"""
import argparse
import os
import random

WORDS = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut "
         "labore et dolore magna aliqua enim ad minim veniam quis nostrud exercitation ullamco laboris "
         "nisi aliquip ex ea commodo consequat duis aute irure in reprehenderit voluptate velit esse "
         "cillum fugiat nulla pariatur excepteur sint occaecat cupidatat non proident sunt culpa qui "
         "officia deserunt mollit anim id est laborum").split()
ENTITIES = ("&amp;", "&eacute;", "&nbsp;", "&copy;", "&lt;", "&gt;", "&quot;", "&#233;", "&#39;", "&agrave;")


def host(site):
    return "127.0.1.%d" % site


def messenger_link(rng, site, page):
    """An anchor with a messenger link and the identifier it holds."""
    n = rng.randrange(8)
    tag = "s%dp%d" % (site, page)
    if n == 0:
        ident = "user.%s@example.org" % tag
        return '<a href="msnim:chat?contact=%s">Chat</a>' % ident, ident
    if n == 1:
        ident = "%s@jabber.example.org" % tag
        return '<a href="xmpp:%s">Jabber</a>' % ident, ident
    if n == 2:
        ident = "aim%s" % tag
        return '<a href="aim:goim?screenname=%s">AIM</a>' % ident, ident
    if n == 3:
        ident = "skype.%s" % tag
        return '<a href="skype:%s?call">Call me</a>' % ident, ident
    if n == 4:
        ident = str(1000000 + site * 1000 + page)
        return '<a href="gg:%s">GG</a>' % ident, ident
    if n == 5:
        ident = "yahoo_%s" % tag
        return '<a href="ymsgr:sendIM?%s">Yahoo</a>' % ident, ident
    if n == 6:
        ident = str(2000000 + site * 1000 + page)
        return '<a href="icq:%s">ICQ</a>' % ident, ident
    ident = "%s@gmail.example.com" % tag
    return '<a href="gtalk:chat?jid=%s">Talk</a>' % ident, ident


def paragraph(rng):
    words = []
    for _ in range(rng.randint(40, 120)):
        w = rng.choice(WORDS)
        if rng.random() < 0.04:
            w += rng.choice(ENTITIES)
        words.append(w)
    return "<p>" + " ".join(words) + "</p>\n"


def page_text(rng, site, page, sites, pages, port):
    base = "http://%s:%d" % (host(site), port)
    target = rng.randint(10, 60) * 1024
    head = ['<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n',
            '<title>Site %d &ndash; page %d</title>\n' % (site, page),
            '<meta name="description" content="Page %d of site %d, lorem &amp; ipsum">\n' % (page, site),
            '<style>\nbody { font-family: sans-serif; } #nav a { margin: 0 4px; }\n</style>\n',
            '<script type="text/javascript">\n//<![CDATA[\nvar page = %d; if (page < 10 && page > 0) { document.title += " &"; }\n//]]>\n</script>\n' % page,
            '</head>\n<body>\n<div id="nav">\n']
    links = []
    names = ["index.html"] + ["p%d.html" % k for k in range(1, pages)]
    links.append("/" + names[(page + 1) % pages])
    for _ in range(rng.randint(36, 44) - 1):
        target_page = rng.randrange(pages)
        form = rng.randrange(3)
        if form == 0:
            links.append("/" + names[target_page])
        elif form == 1:
            links.append(names[target_page])
        else:
            links.append("%s/%s" % (base, names[target_page]))
    body = []
    for k, link in enumerate(links):
        body.append('<a href="%s" title="Link %d">Go to %s</a>\n' % (link, k, rng.choice(WORDS)))
    body.append("</div>\n<div id=\"main\">\n")
    for _ in range(2):
        other = rng.randrange(1, sites) if sites > 1 else 1
        if other >= site and sites > 1:
            other += 1
        body.append('<p>See <a href="http://%s:%d/p%d.html">a friend</a>.</p>\n' % (host(other), port, rng.randrange(1, pages) if pages > 1 else 0))
    ident = None
    if rng.randrange(10) == 0:
        anchor, ident = messenger_link(rng, site, page)
        body.append("<p>Contact: %s</p>\n" % anchor)
    text = "".join(head) + "".join(body)
    tail = "</div>\n<div id=\"footer\">&copy; 2026 Site %d</div>\n</body>\n</html>\n" % site
    parts = [text]
    size = len(text) + len(tail)
    while size < target:
        p = paragraph(rng)
        parts.append(p)
        size += len(p)
    parts.append(tail)
    return "".join(parts), ident


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--sites", type=int, default=50)
    ap.add_argument("--pages", type=int, default=400)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--port", type=int, default=8431)
    args = ap.parse_args()
    if not 1 <= args.sites <= 254:
        ap.error("--sites must be 1..254")
    if args.pages < 1:
        ap.error("--pages must be at least 1")
    identifiers = 0
    total = 0
    for site in range(1, args.sites + 1):
        rng = random.Random("%d-%d" % (args.seed, site))
        folder = os.path.join(args.out, "site%d" % site)
        os.makedirs(folder, exist_ok=True)
        for page in range(args.pages):
            name = "index.html" if page == 0 else "p%d.html" % page
            text, ident = page_text(rng, site, page, args.sites, args.pages, args.port)
            with open(os.path.join(folder, name), "w", encoding="ascii") as f:
                f.write(text)
            total += len(text)
            if ident:
                identifiers += 1
    print("pages %d bytes %d identifiers %d" % (args.sites * args.pages, total, identifiers))


if __name__ == "__main__":
    main()
