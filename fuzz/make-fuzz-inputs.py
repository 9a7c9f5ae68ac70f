#!/usr/bin/env python3
"""Writes the fuzzers' dictionaries from the names the model and the editors use.

Run after adding classes, types or enumerations:  python3 fuzz/make-dictionaries.py
Material files store names with a 16-bit length in front, so each name goes in twice:
bare, and as it stands in a file.
"""
import pathlib
import re

root = pathlib.Path(__file__).resolve().parent.parent
out = root / "fuzz" / "dictionaries"

names = set()
for source in sorted((root / "model").rglob("*")):
    if source.suffix in (".h", ".cpp"):
        for name in re.findall(r'"([A-Za-z][A-Za-z0-9_<>\[\] ]{2,})"', source.read_text()):
            names.add(name.strip())
# Template type names as the files spell them.
for enum in re.findall(r'"(eE[A-Za-z]+)",', (root / "model/material/EnumTables.cpp").read_text()):
    if "_" not in enum:
        names.add("bTPropertyContainer<" + enum + ">")


def escaped(data: bytes) -> str:
    return "".join(chr(b) if 32 <= b < 127 and b not in (34, 92) else "\\x%02X" % b for b in data)


def entries(values):
    lines = []
    for value in sorted(values):
        data = value.encode("latin-1")
        lines.append('"%s"' % escaped(data))
        lines.append('"%s"' % escaped(len(data).to_bytes(2, "little") + data))
    return lines


header = "# Made by fuzz/make-dictionaries.py; do not edit.\n"
(out / "xmat.dict").write_text(header + "\n".join(entries(names) + [
    '"GR01"', '"GD01"', '"._xmat"', '"\\x00\\x00\\x00\\x00"', '"\\xFF\\xFF\\xFF\\xFF"',
    '"\\x01\\x00"', '"\\xDE\\x00"']) + "\n")

# The GUID editor: the characters and texts a user types or pastes.
(out / "guid.dict").write_text(header + "\n".join([
    '"{"', '"}"', '"-"', '"#GUID"', '"#NOGUID"',
    '"{00000000-0000-0000-0000-000000000000}"',
    '"{33221100-5544-7766-8899-AABBCCDDEEFF}"',
    '"00112233445566778899aabbccddeeff"', '"abcdef"', '"ABCDEF"', '"0123456789"']) + "\n")
