#!/usr/bin/env python3
"""Builds the built-in lists of the file-type catalogue.

Writes data/filetypes/builtin_extensions.txt from two tables that every Debian
machine carries:

  * the shared MIME database, /usr/share/mime/packages/freedesktop.org.xml
    (package shared-mime-info): every <glob pattern="*.ext"> of a MIME type;
  * /etc/mime.types (package media-types): "type ext ext ...".

The program never reads those files: the output is committed and compiled in.
Run again (python3 scripts/generate_filetypes.py) when the mapping changes.

Mapping rules
-------------
1. Only plain extension globs are taken: "*.ext" where ext is made of letters,
   digits, "_", "+" and "-" (no dots, brackets or wildcards: "*.tar.gz",
   "*.so.[0-9]*" and file names such as "Makefile" are left out). Extensions
   are lower-cased.
2. Each MIME type is tested against the category rules of TYPE_RULES below
   (exact types, type prefixes and regular expressions over the type). A type
   can fall in several categories; an extension falls in the union of the
   categories of all types that claim it.
3. A type that no rule claims falls in the category of its top-level type
   (TOP_LEVEL_FALLBACK): text -> doc, application/chemical/x-epoc -> data,
   image -> bitmap, audio -> audio, video -> video, model -> cad,
   font -> font, message -> doc. Types of other top levels (multipart) are left out.
4. WELL_KNOWN adds, per category, a few extensions that every user of those
   files knows and the two tables do not tie to a type of that category
   (Windows system files, backup suffixes, plug-in packages, ...).
5. FIXED holds the entries whose place and flag are set for this catalogue:
   LEADING entries open their category in the order given; the other FIXED
   entries join the category with the flag given. Every other entry carries
   the flag "1".
6. Order inside a category: the LEADING entries, then every other entry in
   byte order. In that order a shorter extension comes before the longer ones
   it begins, so the prefix duplicate test of the catalogue (an extension is
   dropped when an entry already present begins with it) drops nothing
   except exact repeats; the script applies the same test and reports what
   it dropped, so the file holds exactly the lists the program ends with.

Output format: see data/filetypes/README.md.
"""

import os
import re
import sys
import xml.etree.ElementTree as ET

FREEDESKTOP = "/usr/share/mime/packages/freedesktop.org.xml"
MIME_TYPES = "/etc/mime.types"
OUTPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "filetypes",
                      "builtin_extensions.txt")

# Category codes in catalogue order.
CATEGORIES = ["web", "font", "bitmap", "audio", "video", "vector", "cad", "db", "comp", "enc", "exe",
              "disk", "system", "settings", "plugin", "backup", "game", "doc", "data", "dev", "emul",
              "bin"]

# Each rule: exact types (set), prefixes (tuple) and patterns (list of regexes).
TYPE_RULES = {
    "web": {
        "exact": {"text/html", "application/xhtml+xml", "text/css", "application/javascript",
                  "text/javascript", "application/ecmascript", "application/x-php", "application/x-asp",
                  "application/rss+xml", "application/atom+xml", "text/vnd.wap.wml",
                  "text/vnd.wap.wmlscript", "application/vnd.mozilla.xul+xml", "application/x-mimearchive",
                  "text/cache-manifest", "application/x-mswinurl", "application/vnd.adobe.flash.movie",
                  "application/futuresplash", "text/x-component", "application/x-ns-proxy-autoconfig",
                  "application/hta", "application/wasm", "text/x-scss", "text/x-sass", "text/x-twig",
                  "application/atomcat+xml", "application/atomsvc+xml", "application/atomserv+xml",
                  "text/x-opml+xml", "application/x-xbel", "application/manifest+json",
                  "application/x-shockwave-flash"},
    },
    "font": {
        "prefix": ("font/", "application/x-font", "application/font"),
        "exact": {"application/vnd.ms-fontobject", "application/x-gz-font-linux-psf", "application/x-tex-gf",
                  "application/x-tex-pk"},
    },
    "bitmap": {
        # image/* that are not vector or 3D (see the "vector" and "cad" rules).
        "pattern": [r"^image/(?!svg|x-eps|x-bzeps|x-gzeps|cgm|emf|wmf|x-emf|x-wmf|x-xfig|x-skencil|vnd\.dwg"
                    r"|vnd\.dxf|x-3ds|x-lwo|x-lws|x-msod|x-applix-graphics|vnd\.rn-realpix|x-coreldraw)"],
        "exact": {"video/x-mng", "application/x-navi-animation", "application/x-krita",
                  "application/vnd.oasis.opendocument.image", "application/dicom"},
    },
    "audio": {
        "prefix": ("audio/",),
        "exact": {"application/ogg", "application/x-shorten", "application/ram", "text/x-iMelody",
                  "application/vnd.smaf", "application/x-nwc", "audio/x-mpegurl",
                  "application/vnd.apple.mpegurl", "application/vnd.ms-wpl", "application/xspf+xml",
                  "application/vnd.rn-realmedia"},
    },
    "video": {
        "prefix": ("video/",),
        "exact": {"application/vnd.rn-realmedia", "application/vnd.ms-asf", "application/x-netshow-channel",
                  "application/x-matroska", "application/ogg", "application/annodex",
                  "application/vnd.adobe.flash.movie", "application/x-subrip", "text/vtt", "application/x-sami",
                  "text/x-microdvd", "text/x-mpsub", "text/x-ssa", "text/x-subviewer", "text/x-mpl2",
                  "application/x-quicktime-media-link", "application/x-quicktimeplayer", "application/mxf",
                  "application/x-director", "application/smil+xml", "application/dash+xml",
                  "application/x-ms-wmd", "application/x-ms-wmz", "image/vnd.rn-realpix",
                  "text/vnd.rn-realtext"},
    },
    "vector": {
        "pattern": [r"^image/(svg|x-eps|x-bzeps|x-gzeps|cgm|emf|wmf|x-emf|x-wmf|x-xfig|x-skencil|x-msod"
                    r"|x-applix-graphics|x-coreldraw)", r"^application/vnd\.(ms-)?visio", r"^application/vnd\.oasis\.opendocument\.graphics",
                    r"^application/vnd\.sun\.xml\.draw"],
        "exact": {"application/illustrator", "application/postscript", "application/vnd.corel-draw",
                  "application/x-karbon", "application/x-killustrator", "application/vnd.hp-hpgl",
                  "application/x-dia-diagram", "application/x-dia-shape", "application/x-kivio",
                  "application/x-wpg", "application/x-tgif", "application/vnd.stardivision.draw",
                  "application/x-xfig", "application/x-graphite", "text/vnd.graphviz"},
    },
    "cad": {
        "prefix": ("model/",),
        "exact": {"image/vnd.dwg", "image/vnd.dxf", "image/x-3ds", "image/x-lwo", "image/x-lws",
                  "application/x-blender", "application/x-kpovmodeler", "text/x.gcode", "text/x-gcode-gx",
                  "application/sla", "application/vnd.ms-pki.stl", "application/x-vrml", "application/iges",
                  "application/x-qgis", "text/vnd.in3d.3dml", "application/vnd.sketchup.skp",
                  "application/x-comsol"},
        "pattern": [r"^chemical/x-(chem3d|kinemage|mdl-molfile|pdb|xyz|vmd|macromodel)"],
    },
    "db": {
        "exact": {"application/vnd.sqlite3", "application/x-sqlite2", "application/vnd.ms-access",
                  "application/msaccess", "application/x-msaccess", "application/x-dbf",
                  "application/vnd.oasis.opendocument.database", "application/x-kexiproject-sqlite2",
                  "application/x-kexiproject-sqlite3", "application/x-kexiproject-shortcut",
                  "application/x-kexi-connectiondata", "application/sql", "application/vnd.ms-works",
                  "application/x-gnucash", "application/vnd.stardivision.base", "application/vnd.sun.xml.base",
                  "application/x-hdf", "application/x-netcdf", "application/x-cdf"},
        "pattern": [r"sqlite", r"database", r"\bdbf\b"],
    },
    "comp": {
        "exact": {"application/zip", "application/x-tar", "application/gzip", "application/x-gzip",
                  "application/x-bzip", "application/x-bzip2", "application/x-xz", "application/x-lzma",
                  "application/x-lzip", "application/x-lzop", "application/x-lz4", "application/zstd",
                  "application/x-compress", "application/x-7z-compressed", "application/vnd.rar",
                  "application/x-rar-compressed", "application/x-arj", "application/x-lha", "application/x-lhz",
                  "application/x-lzh", "application/x-lzx", "application/x-cpio", "application/x-cpio-compressed",
                  "application/x-archive", "application/x-ace", "application/x-alz", "application/x-dar",
                  "application/x-zoo", "application/x-stuffit", "application/x-shar",
                  "application/vnd.ms-cab-compressed", "application/x-xar", "application/x-qpress",
                  "application/zlib", "application/x-lrzip", "application/x-ustar", "application/x-sv4cpio",
                  "application/x-sv4crc", "application/x-bcpio", "application/x-gtar",
                  "application/x-gtar-compressed", "application/x-java-archive", "application/java-archive",
                  "application/vnd.debian.binary-package", "application/x-rpm", "application/x-source-rpm",
                  "application/x-redhat-package-manager", "application/x-xpinstall",
                  "application/vnd.android.package-archive", "application/x-asar", "application/x-java-pack200",
                  "application/x-cb7", "application/x-cbt", "application/vnd.comicbook+zip",
                  "application/vnd.comicbook-rar", "application/x-compressed-iso", "application/x-pak",
                  "application/x-windows-themepack", "application/vnd.flatpak", "application/vnd.snap",
                  "application/x-gzip-compressed", "application/x-zip-compressed", "application/x-arc",
                  "application/x-apple-diskimage"},
        "pattern": [r"compressed-tar$", r"^application/x-[a-z0-9]+-compressed$", r"^application/x-tarz$",
                    r"^application/x-tzo$"],
    },
    "enc": {
        "prefix": ("application/pgp", "application/pkcs", "application/pkix", "application/x-pkcs",
                   "application/x-x509"),
        "exact": {"application/x-java-keystore", "application/x-java-jce-keystore", "text/x-uuencode",
                  "application/mac-binhex40", "application/x-pem-file", "application/pkixcmp",
                  "application/x-xxencode", "application/vnd.ms-pki.seccat", "application/x-pgp-plugin"},
    },
    "exe": {
        "exact": {"application/x-ms-dos-executable", "application/x-msdos-program", "application/x-executable",
                  "application/x-sharedlib", "application/x-object", "application/x-msi",
                  "application/x-msdownload", "application/vnd.microsoft.portable-executable",
                  "application/x-java", "application/x-python-bytecode", "application/x-python-code",
                  "application/x-nintendo-3ds-executable", "application/x-iso9660-appimage",
                  "application/vnd.appimage", "application/x-mach-binary", "application/x-elf",
                  "application/efi", "application/x-shared-library-la", "application/vnd.symbian.install",
                  "x-epoc/x-sisx-app", "application/x-oz-application", "application/x-silverlight",
                  "application/x-ms-application", "application/x-archive"},
    },
    "disk": {
        "exact": {"application/x-cd-image", "application/x-iso9660-image", "application/x-raw-disk-image",
                  "application/x-raw-floppy-disk-image", "application/x-apple-diskimage",
                  "application/x-compressed-iso", "application/x-cdrdao-toc", "application/x-gd-rom-cue",
                  "application/x-discjuggler-cd-image", "application/x-cue", "application/x-qemu-disk",
                  "application/x-qed-disk", "application/x-vhd-disk", "application/x-vhdx-disk",
                  "application/x-vmdk-disk", "application/x-vdi-disk", "application/ovf", "application/x-ms-wim",
                  "application/vnd.squashfs", "application/x-hfe-floppy-image", "application/x-amiga-disk-format",
                  "application/x-fds-disk", "application/x-mame-chd", "application/x-thomson-sap-image",
                  "application/x-iso9660-appimage"},
    },
    "system": {
        "exact": {"text/x-systemd-unit", "text/x-dbus-service", "application/x-navi-animation",
                  "image/x-win-bitmap", "application/x-windows-themepack", "application/x-theme",
                  "text/x-iptables", "image/vnd.microsoft.icon", "image/x-icns", "application/x-desktop",
                  "application/vnd.ms-pki.seccat", "application/x-internet-signup", "application/x-info",
                  "application/x-core"},
    },
    "settings": {
        "exact": {"application/x-desktop", "text/x-ms-regedit", "application/x-cisco-vpn-settings",
                  "application/toml", "application/x-yaml", "application/yaml", "application/x-e-theme",
                  "text/x-iptables", "application/x-ica", "application/vnd.flatpak.repo",
                  "application/vnd.flatpak.ref", "application/x-theme", "application/x-windows-themepack",
                  "application/x-kexi-connectiondata", "application/x-ns-proxy-autoconfig",
                  "application/x-rdp", "application/vnd.iccprofile", "text/x-systemd-unit",
                  "text/x-dbus-service", "application/x-internet-signup", "application/x-xbel",
                  "application/x-jbuilder-project", "text/x-maven+xml", "text/x-cmake",
                  "application/x-java-jnlp-file"},
    },
    "plugin": {
        "exact": {"application/x-xpinstall", "application/vnd.openofficeorg.extension",
                  "application/x-chrome-extension", "application/vnd.ms-excel.addin.macroEnabled.12",
                  "application/vnd.ms-powerpoint.addin.macroEnabled.12", "application/x-gimp-plugin",
                  "application/widget", "application/x-pgp-plugin"},
    },
    "backup": {
        "exact": {"application/x-trash", "application/x-partial-download", "application/x-par2",
                  "text/x-reject"},
    },
    "game": {
        "pattern": [r"-rom$", r"\.rom$", r"^application/x-(doom|doom-wad|wii-wad|godot-[a-z]+|gdscript)$",
                    r"^application/x-thomson-"],
        "exact": {"application/x-go-sgf", "application/vnd.chess-pgn", "application/x-pak",
                  "application/x-nintendo-3ds-executable", "application/x-ips-patch", "application/x-bps-patch",
                  "audio/prs.sid", "application/x-chess-pgn", "application/x-fds-disk", "application/x-mame-chd",
                  "video/vnd.radgamettools.bink", "video/vnd.radgamettools.smacker", "image/x-dds",
                  "image/ktx", "image/ktx2"},
    },
    "doc": {
        "exact": {"application/pdf", "application/rtf", "text/rtf", "application/epub+zip",
                  "application/x-mobipocket-ebook", "application/vnd.amazon.mobi8-ebook", "image/vnd.djvu",
                  "image/vnd.djvu+multipage", "application/x-dvi", "application/postscript",
                  "application/x-lyx", "application/x-abiword", "application/vnd.wordperfect",
                  "application/vnd.lotus-wordpro", "application/vnd.lotus-1-2-3", "application/x-kword",
                  "application/x-kpresenter", "application/x-kspread", "application/x-mswrite",
                  "application/x-hwp", "application/x-hwt", "application/vnd.ms-xpsdocument", "application/oxps",
                  "application/x-fictionbook+xml", "application/vnd.ms-htmlhelp", "application/winhlp",
                  "application/x-troff-man", "application/x-troff-me", "application/x-troff-ms",
                  "application/x-pagemaker", "application/vnd.ms-publisher", "application/vnd.framemaker",
                  "application/x-maker", "application/vnd.apple.pages", "application/vnd.apple.keynote",
                  "application/vnd.apple.numbers", "application/x-gnumeric", "application/x-applix-word",
                  "application/x-applix-spreadsheet", "application/x-amipro", "application/x-t602",
                  "application/x-pocket-word", "application/x-aportisdoc", "application/x-mif",
                  "application/x-planperfect", "application/x-quattropro", "application/x-siag",
                  "application/x-oleo", "application/x-docbook+xml", "application/mbox", "application/x-latex",
                  "application/x-texinfo", "application/x-123", "application/x-wingz",
                  "application/vnd.comicbook+zip", "application/vnd.comicbook-rar", "application/x-cb7",
                  "application/x-cbt", "application/onenote", "application/x-appleworks-document",
                  "application/x-pyspread-spreadsheet", "application/x-pyspread-bz-spreadsheet",
                  "application/x-wwf", "application/x-kchart", "application/x-kformula", "application/x-kugar",
                  "application/msword", "application/msword-template", "application/vnd.ms-tnef",
                  "application/andrew-inset", "application/x-freemind", "application/x-ganttproject",
                  "application/vnd.palm", "application/x-gedcom"},
        "prefix": ("application/vnd.ms-word", "application/vnd.ms-excel", "application/vnd.ms-powerpoint",
                   "application/vnd.openxmlformats-officedocument.", "application/vnd.oasis.opendocument.text",
                   "application/vnd.oasis.opendocument.spreadsheet",
                   "application/vnd.oasis.opendocument.presentation", "application/vnd.oasis.opendocument.chart",
                   "application/vnd.oasis.opendocument.formula", "application/vnd.stardivision.",
                   "application/vnd.sun.xml.", "message/"),
        # Text types that are prose, mail, tables or markup rather than program code.
        "pattern": [r"^text/(plain|markdown|x-markdown|x-rst|prs\.fallenstein\.rst|richtext|enriched|sgml|SGML"
                    r"|x-tex|x-texinfo|troff|x-troff|x-readme|x-nfo|x-log|x-bibtex|x-txt2tags|x-setext|org"
                    r"|calendar|x-vcalendar|vcard|x-vcard|csv|tab-separated-values|spreadsheet|x-lilypond|x-mup"
                    r"|texmacs|vnd\.ascii-art|x-changelog|x-copying|x-authors|x-credits|x-install)"],
    },
    "data": {
        "exact": {"application/json", "application/xml", "text/xml", "text/csv", "text/tab-separated-values",
                  "application/x-bittorrent", "application/x-nzb", "application/metalink+xml",
                  "application/metalink4+xml", "application/x-gnucash", "application/x-spss-por",
                  "application/x-spss-sav", "application/x-gedcom", "application/vnd.tcpdump.pcap",
                  "application/x-partial-download", "application/x-hdf", "application/x-netcdf",
                  "application/fits", "application/dicom", "application/vnd.google-earth.kml+xml",
                  "application/vnd.google-earth.kmz", "application/geo+json", "application/gpx+xml",
                  "text/calendar", "text/vcard", "application/x-xbel", "application/mathematica",
                  "application/x-gettext-translation", "text/x-gettext-translation",
                  "text/x-gettext-translation-template", "application/x-sqlite2", "application/vnd.sqlite3",
                  "application/vnd.iccprofile", "application/x-openzim", "application/gnunet-directory",
                  "application/vnd.youtube.yt", "application/vnd.apple.pkpass", "application/x-qtiplot"},
        "pattern": [r"^chemical/", r"\+json$", r"\+xml$", r"^application/x-kexi"],
    },
    "dev": {
        "exact": {"application/x-shellscript", "application/x-sh", "application/x-csh", "application/x-perl",
                  "application/x-ruby", "application/x-php", "application/javascript", "text/javascript",
                  "application/ecmascript", "application/x-awk", "application/x-m4", "application/x-gdscript",
                  "application/x-godot-shader", "application/x-java-jnlp-file", "application/x-designer",
                  "application/x-glade", "application/x-gtk-builder", "application/x-jbuilder-project",
                  "application/vnd.coffeescript", "text/vbscript", "application/xml-dtd", "application/xslt+xml",
                  "application/sql", "text/x-sql", "application/x-object", "application/x-shared-library-la",
                  "application/x-java", "application/x-python-bytecode", "application/x-python-code",
                  "application/x-asp", "application/x-tcl", "application/x-gnuplot", "application/x-fluid",
                  "application/x-wais-source", "application/x-ipynb+json", "application/x-scilab",
                  "application/x-scilab-xcos", "application/x-markaby", "application/x-magicpoint",
                  "application/relax-ng-compact-syntax", "application/x-source-rpm", "application/wasm",
                  "application/yang", "application/x-java-archive", "application/x-bsdiff",
                  "text/vnd.trolltech.linguist", "text/vnd.curl", "application/x-profile",
                  "text/x-kaitai-struct", "application/x-archive"},
        # Every remaining text/x-* (and a few text/* code types) is source code or a script.
        "pattern": [r"^text/x-(?!tex$|texinfo|troff|readme|nfo|log|bibtex|txt2tags|setext|markdown|rst"
                    r"|lilypond|mup|vcalendar|vcard|changelog|copying|authors|credits|install|uuencode"
                    r"|microdvd|mpsub|ssa|subviewer|mpl2|iMelody|gettext|ms-regedit|systemd-unit|dbus-service"
                    r"|iptables|opml|mrml|google-video-pointer|reject|component|scss|sass)",
                    r"^text/(tcl|rust|wgsl|x\.gcode|css)$"],
    },
    "emul": {
        "pattern": [r"-rom$", r"\.rom$", r"^application/x-thomson-"],
        "exact": {"application/x-amiga-disk-format", "application/x-fds-disk", "application/x-mame-chd",
                  "application/x-gd-rom-cue", "application/x-hfe-floppy-image", "application/x-ips-patch",
                  "application/x-bps-patch", "application/x-wii-wad", "application/x-nintendo-3ds-executable",
                  "application/x-discjuggler-cd-image", "audio/prs.sid", "audio/x-psf", "audio/x-minipsf",
                  "audio/x-psflib"},
    },
    "bin": {
        "exact": {"application/octet-stream", "application/x-object", "application/x-sharedlib",
                  "application/x-archive", "application/x-java", "application/x-python-bytecode",
                  "application/x-python-code", "application/x-core", "application/x-bsdiff",
                  "application/x-ms-dos-executable", "application/x-msdos-program", "application/x-executable",
                  "application/vnd.tcpdump.pcap", "application/x-raw-disk-image", "application/efi",
                  "application/cbor", "application/x-mame-chd"},
    },
}

TOP_LEVEL_FALLBACK = {
    "text": "doc", "application": "data", "chemical": "data", "x-epoc": "data", "image": "bitmap",
    "audio": "audio", "video": "video", "model": "cad", "font": "font", "message": "doc",
}

# Well-known extensions that the two tables do not give to these categories.
WELL_KNOWN = {
    "web": ["aspx", "asmx", "ashx", "axd", "cfm", "cgi", "jsp", "jspx", "shtml", "xhtml", "htaccess"],
    "font": ["fon", "fnt", "pfm", "eot"],
    "comp": ["exe", "sfx"],
    "exe": ["exe", "dll", "com", "ocx", "scr", "bat", "cmd"],
    "disk": ["nrg", "mdf", "mds", "ccd", "bin", "vcd", "gho"],
    "system": ["sys", "drv", "vxd", "cpl", "inf", "msc", "lnk", "pif", "dll", "ko", "mui", "ocx", "evtx"],
    "settings": ["ini", "cfg", "conf", "config", "prefs", "plist", "properties", "inf"],
    "plugin": ["crx", "vsix", "8bf", "vst", "vst3", "xll", "xla", "aex"],
    "backup": ["bak", "bkp", "bck", "bkf", "backup", "gho", "orig", "tmp"],
    "game": ["exe", "sav", "gam"],
    "doc": ["txt", "text", "nfo", "diz", "log", "me"],
    "dev": ["exe", "bas", "frm", "vbp", "bat", "cmd", "ps1", "asm", "dpr", "dfm", "dpk", "inc", "sln",
            "csproj", "vcxproj", "mak", "lib", "pdb"],
    "bin": ["exe", "bin", "dat", "dll", "dump", "img", "rom"],
}

# Entries fixed for this catalogue: (category, extension, flag). The LEADING
# ones open their category in this order.
LEADING = {
    "web": [("1", "adr"), ("1", "ap"), ("1", "aro"), ("1", "asa"), ("1", "ascx")],
    "bitmap": [("1", "bmp")],
    "video": [("0", "bin")],
}
FIXED = {
    "web": [("1", "html"), ("1", "htm"), ("1", "php"), ("1", "asp")],
    "bitmap": [("1", "jpg")],
    "audio": [("1", "mp3"), ("0", "temp"), ("0", "txt"), ("0", "vb")],
    "font": [("0", "chm")],
}

EXT_RE = re.compile(r"^[a-z0-9_+\-]+$")


def plain_extension(pattern):
    """The extension of a "*.ext" glob, lower-cased, or None."""
    if not pattern.startswith("*."):
        return None
    ext = pattern[2:].lower()
    return ext if EXT_RE.match(ext) else None


def read_freedesktop(path):
    ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
    pairs = []
    for mime in ET.parse(path).getroot().findall("m:mime-type", ns):
        mtype = mime.get("type")
        for glob in mime.findall("m:glob", ns):
            ext = plain_extension(glob.get("pattern", ""))
            if ext:
                pairs.append((mtype, ext))
    return pairs


def read_mime_types(path):
    pairs = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.split("#", 1)[0].split()
            if len(fields) < 2:
                continue
            for ext in fields[1:]:
                ext = plain_extension("*." + ext)
                if ext:
                    pairs.append((fields[0], ext))
    return pairs


def rule_matches(rule, mtype):
    low = mtype.lower()
    if low in {t.lower() for t in rule.get("exact", ())}:
        return True
    if any(low.startswith(p.lower()) for p in rule.get("prefix", ())):
        return True
    return any(re.search(p, mtype) for p in rule.get("pattern", ()))


def categories_of(mtype):
    found = [c for c in CATEGORIES if c in TYPE_RULES and rule_matches(TYPE_RULES[c], mtype)]
    if not found:
        top = mtype.split("/", 1)[0].lower()
        if top in TOP_LEVEL_FALLBACK:
            found = [TOP_LEVEL_FALLBACK[top]]
    return found


def is_duplicate(entries, entry):
    """The catalogue's test: some entry's text after its flag begins with "/" + extension."""
    tail = entry[1:]
    return any(e.find(tail) == 1 for e in entries)


def build():
    pairs = read_freedesktop(FREEDESKTOP) + read_mime_types(MIME_TYPES)
    members = {c: set() for c in CATEGORIES}
    for mtype, ext in pairs:
        for c in categories_of(mtype):
            members[c].add(ext)
    for c, exts in WELL_KNOWN.items():
        members[c].update(exts)

    lists = {}
    dropped = []
    for c in CATEGORIES:
        flags = {}
        for flag, ext in FIXED.get(c, []) + LEADING.get(c, []):
            flags[ext] = flag
            members[c].add(ext)
        leading = [ext for _, ext in LEADING.get(c, [])]
        order = leading + sorted(members[c] - set(leading))
        entries = []
        for ext in order:
            entry = flags.get(ext, "1") + "/" + ext
            if is_duplicate(entries, entry):
                dropped.append((c, entry))
            else:
                entries.append(entry)
        lists[c] = entries
    return lists, dropped


def main():
    for path in (FREEDESKTOP, MIME_TYPES):
        if not os.path.exists(path):
            sys.exit(f"missing {path}: install the shared-mime-info and media-types packages")
    lists, dropped = build()
    os.makedirs(os.path.dirname(OUTPUT), exist_ok=True)
    with open(OUTPUT, "w", encoding="ascii", newline="\n") as out:
        out.write("# Built-in lists of the file-type catalogue. Generated by scripts/generate_filetypes.py\n")
        out.write("# from the shared MIME database and /etc/mime.types; do not edit by hand.\n")
        for c in CATEGORIES:
            out.write(f"[{c}]\n")
            for entry in lists[c]:
                out.write(entry + "\n")
    for c in CATEGORIES:
        print(f"{c:10} {len(lists[c])}")
    print(f"total      {sum(len(v) for v in lists.values())}")
    for c, entry in dropped:
        print(f"dropped by the prefix test: {c} {entry}", file=sys.stderr)


if __name__ == "__main__":
    main()
