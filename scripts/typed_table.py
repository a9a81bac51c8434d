#!/usr/bin/env python3
"""Prints the table of src/platform/core/kernel/typed_codes.inc: the code page 932
characters that keys type without an input method. That is every character that a
key of some X keyboard layout gives, or that a compose sequence of such keys gives
in some UTF-8 locale, as the code glibc's CP932 gives it (the code the lock
receives), ASCII aside. Reads the system's X keyboard data: keysymdef.h (libx11-dev),
the layouts (xkb-data) and the compose files (libx11-data).

    typed_table.py               prints the table (the file's numbers)
    typed_table.py --check FILE  compares it with the numbers in FILE: exits with 1
                                 and names each character one of them lacks"""
import glob
import os
import re
import subprocess
import sys

KEYSYMDEF = '/usr/include/X11/keysymdef.h'
SYMBOLS = '/usr/share/X11/xkb/symbols'
LOCALES = '/usr/share/X11/locale'
CHECK = len(sys.argv) == 3 and sys.argv[1] == '--check'

lacking = [p for p in (KEYSYMDEF, SYMBOLS, LOCALES) if not os.path.exists(p)]
if lacking:
    print('needs the X keyboard data (libx11-dev, xkb-data, libx11-data): no ' + ', '.join(lacking), file=sys.stderr)
    # A check that cannot run is skipped (ctest: exit code 77), but where CI runs.
    sys.exit(77 if CHECK and os.environ.get('CI') != 'true' else 1)

names = {}     # keysym name -> value
unicode = {}   # keysym value -> character
for line in open(KEYSYMDEF, encoding='utf-8'):
    m = re.match(r'#define XK_(\w+)\s+0x([0-9a-fA-F]+)\s*(?:/\*\s*(?:\(?U\+([0-9A-Fa-f]+)))?', line)
    if m:
        value = int(m.group(2), 16)
        names[m.group(1)] = value
        if m.group(3):
            unicode.setdefault(value, chr(int(m.group(3), 16)))


def keysym(token):
    if token in names:
        return names[token]
    m = re.fullmatch(r'U([0-9A-Fa-f]{4,6})', token)
    if m:
        return 0x1000000 + int(m.group(1), 16)
    m = re.fullmatch(r'0x([0-9A-Fa-f]+)', token)
    if m:
        return int(m.group(1), 16)
    return None


def character(value):
    if 0x1000000 <= value <= 0x110FFFF:
        return chr(value - 0x1000000)
    if 0x20 <= value <= 0x7E or 0xA0 <= value <= 0xFF:
        return chr(value)  # Latin-1 keysyms are their characters
    return unicode.get(value)


# Every keysym on a key of some layout: the lists in brackets of the symbols files.
on_keys = set()
for path in glob.glob(os.path.join(SYMBOLS, '**'), recursive=True):
    if not os.path.isfile(path):
        continue
    text = re.sub(r'//.*', '', open(path, encoding='utf-8', errors='replace').read())
    for group in re.findall(r'\[([^\]]*)\]', text):
        for token in re.split(r'[\s,]+', group):
            value = keysym(token.strip())
            if value is not None:
                on_keys.add(value)

typed = {c for c in map(character, on_keys) if c}
# Compose sequences whose every key is on some layout.
for path in glob.glob(os.path.join(LOCALES, '*UTF-8', 'Compose')):
    for line in open(path, encoding='utf-8', errors='replace'):
        m = re.match(r'\s*((?:<\w+>\s*)+):\s*"((?:[^"\\]|\\.)*)"', line)
        if not m:
            continue
        keys = [keysym(k) for k in re.findall(r'<(\w+)>', m.group(1))]
        if all(k is not None and k in on_keys for k in keys):
            typed.update(m.group(2).encode('latin-1', 'backslashreplace').decode('unicode_escape')
                         if '\\' in m.group(2) else m.group(2))


# One conversion for all, a character a line (no code page 932 byte is a newline);
# -c leaves out what the code page lacks, which leaves its line empty.
wide = sorted(c for c in typed if ord(c) >= 0x80)
lines = subprocess.run(['iconv', '-c', '-f', 'UTF-8', '-t', 'CP932'], input='\n'.join(wide).encode() + b'\n',
                       capture_output=True).stdout.split(b'\n')
if len(lines) != len(wide) + 1:
    sys.exit('iconv gave %d lines for %d characters' % (len(lines) - 1, len(wide)))
codes = {}  # code -> character
for c, b in zip(wide, lines):
    if b and b[0] >= 0x80:  # a yen sign arrives as 0x5C, which is ASCII
        codes.setdefault(int.from_bytes(b, 'big'), c)

if CHECK:
    source = open(sys.argv[2], encoding='utf-8').read()
    committed = {int(h, 16) for h in re.findall(r'0x([0-9A-Fa-f]+)', source)}
    if not committed:
        sys.exit('no table in ' + sys.argv[2])
    missing = sorted(set(codes) - committed)
    extra = sorted(committed - set(codes))
    for code in missing:
        print('0x%04X %s: keys type it, the table lacks it' % (code, codes[code]))
    for code in extra:
        print('0x%04X: in the table, no key types it' % code)
    if missing or extra:
        sys.exit(1)
    print('the table is the %d characters the keyboards type' % len(codes))
    sys.exit(0)
if len(sys.argv) != 1:
    sys.exit(__doc__)
ordered = sorted(codes)
for i in range(0, len(ordered), 12):
    print('    ' + ', '.join('0x%04X' % c for c in ordered[i:i + 12]) + ',')
