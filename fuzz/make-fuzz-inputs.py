#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the fuzzers' dictionaries from the names the model and the editors use, and the
seeds of the targets that take no material files.

Run after adding classes, types or enumerations:  python3 fuzz/make-fuzz-inputs.py
The command-line target's seeds include JSON exports of the examples, made with
build/cli/glazewright-cli when it is there (else those seeds are left as they are).
Material files store names with a 16-bit length in front, so each name goes in twice:
bare, and as it stands in a file. The material targets' seeds are the files that
build/tools/xmatgen composes (examples/, tests/material/data/, fuzz/seeds/).
"""
import pathlib
import re
import subprocess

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


header = "# Made by fuzz/make-fuzz-inputs.py; do not edit.\n"
(out / "xmat.dict").write_text(header + "\n".join(entries(names) + [
    '"GR01"', '"GD01"', '"._xmat"', '"\\x00\\x00\\x00\\x00"', '"\\xFF\\xFF\\xFF\\xFF"',
    '"\\x01\\x00"', '"\\xDE\\x00"']) + "\n")

# The GUID editor: the characters and texts a user types or pastes.
(out / "guid.dict").write_text(header + "\n".join([
    '"{"', '"}"', '"-"', '"#GUID"', '"#NOGUID"',
    '"{00000000-0000-0000-0000-000000000000}"',
    '"{33221100-5544-7766-8899-AABBCCDDEEFF}"',
    '"00112233445566778899aabbccddeeff"', '"abcdef"', '"ABCDEF"', '"0123456789"']) + "\n")


def seeds(directory, named):
    target = root / "fuzz" / directory
    target.mkdir(exist_ok=True)
    for old in target.iterdir():
        old.unlink()
    for name, data in named.items():
        (target / name).write_bytes(data)


# GUID editor: 16 start bytes, then steps (see fuzz/fuzz_guid.cpp).
start = bytes(range(0x10, 0x20))
seeds("seeds-guid", {
    "type-digits": start + b"\x00\x10\x00\x11\x00\x2A\x00\x45",
    "type-and-delete": start + b"\x05\x04\x04\x00\x41\x01\x01\x02\x02\x03\x00\x5A",
    "paste-whole-guid": start + b"\x07\x06\x26{00112233-4455-6677-8899-AABBCCDDEEFF}",
    "paste-in-the-middle": start + b"\x04\x04\x04\x04\x06\x08deadBEEF\x06\x03x-y",
    "select-cut-click": start + b"\x07\x09\x08\x20\x00\x47\x85\x83\x83\x01",
})

# File streams: mode byte (high bit: output), then the file length or the first step.
seeds("seeds-filestream", {
    "small-window-reads": b"\x0E\x00\x10" + b"\x00\x05\x01\x40\x00\x04\x05\x07\x02\x00\x01",
    "seeks-and-skips": b"\x01\x00\x04" + b"\x02\x00\x02\x03\x10\x00\x03\xF0\xFF\x00\x20",
    "past-the-end": b"\x03\x20\x00" + b"\x02\x20\x00\x00\x01\x86\xFF\xFF\xFF\x7F\x04",
    "writes": b"\x83" + b"\x00\x10\x01\x00\x02\x02\x04\x00\x00\x08\x03\xFC\xFF\x02\xFF\x00",
})


# The command-line tool: a command byte (low three bits the command, then the flags
# 8 folder, 16 dry run, 32 -o OUT, 64 a file name that is no text; the top bit picks the
# one-file commands by the low two bits), a 16-bit length and the first file, then argument
# lines (see fuzz/fuzz_cli.cpp).
CHECK, SET, IMPORT, EXPORT, GET, DIFF, IMPORT_FOLDER, EXPORT_FOLDER = range(8)
DESCRIBE, ROWS, RESAVE, GRAPH = 128, 129, 130, 131
FOLDER, DRY_RUN, OUTPUT, ODD_NAME = 8, 16, 32, 64
json_keys = ["format", "formatVersion", "glazewright-material", "PropertyData", "ClassData",
             "Header", "Data", "Properties", "ShaderElements", "Items", "Value", "Type",
             "ClassName", "<unknown data format>", "Time", "Red", "Green", "Blue", "Varor"]
(out / "cli.dict").write_text(header + "\n".join(
    ['"\\"%s\\""' % escaped(name.encode("latin-1")) for name in sorted(names | set(json_keys))] +
    ['"%s"' % escaped(name.encode("latin-1")) for name in sorted(names)] +
    ['"{"', '"}"', '"["', '"]"', '":"', '","', '"\\\\u00"', '"true"', '"false"', '"null"',
     '"inf"', '"-inf"', '"nan"', '"nan(0x7FC00000)"', '"1e-45"', '"4294967295"', '"-2147483648"',
     '"{00000000-0000-0000-0000-000000000000}"', '"/"', '"="', '"\\x0A"', '"Data/"',
     '"Header/"', '"Properties["', '"ShaderElements["', '"]/"', '"Data/Value="',
     '"._xmat"', '".json"']) + "\n")


def cli_seed(command, first, lines=()):
    return bytes([command]) + len(first).to_bytes(2, "little") + first + \
        "\n".join(lines).encode("utf-8")


assignments = ["Data/BlendMode=eEShaderMaterialBlendMode_Darken",
               "Data/Properties[13]/Properties[1]/Data/Value=7",
               "Data/Properties[13]/Properties[12]/Data/Value=Smooth caf\u00e9",
               "Data/ClassData/ColorSrcDiffuse/ColorComponent=eEShaderColorSrcComponent_A",
               "Data/Properties[13]/Properties[11]/Data/Value=-2147483648",
               "Data/Properties[13]/Properties[10]/Data/Value=1e10",
               "Data/Properties[13]/Properties[3]/Data/Value=true",
               "Data/ClassData/ColorSrcDiffuse/Token/Guid={5A7E0006-0000-4000-8000-00000000C0B2}",
               "Data/ShaderElements[2]/ImageFilePath=Textures/Other.dds"]
paths = ["Data/BlendMode", "Data/Properties[13]/Properties[0]/Data/Value",
         "Data/ShaderElements[2]/ImageFilePath", "Header", "Data/Version"]
materials = sorted((root / "examples").glob("*._xmat")) + \
    sorted((root / "tests/material/data").glob("*._xmat")) + sorted((root / "fuzz/seeds").glob("*"))
cli = {}
for index, path in enumerate(materials):
    data = path.read_bytes()
    name = path.name.replace("._xmat", "")
    flags = [0, FOLDER, FOLDER | ODD_NAME][index % 3]
    cli["check-" + name] = cli_seed(CHECK | flags, data)
    cli["set-" + name] = cli_seed(SET | [0, OUTPUT, DRY_RUN, FOLDER | ODD_NAME][index % 4], data,
                                  assignments[index % 6:index % 6 + 4])
    cli["export-" + name] = cli_seed([EXPORT, EXPORT_FOLDER | ODD_NAME][index % 2], data)
    cli["get-" + name] = cli_seed(GET, data, paths)
    cli["diff-" + name] = cli_seed(DIFF, data)
    cli["describe-" + name] = cli_seed(DESCRIBE, data)
    cli["rows-" + name] = cli_seed(ROWS, data)
    # Resave to a new file, in place, or into a folder that does not exist.
    cli["resave-" + name] = cli_seed(RESAVE | [0, DRY_RUN, FOLDER][index % 3], data)
    # The graph as Graphviz text, as a picture (which the target cannot draw), or nowhere.
    cli["graph-" + name] = cli_seed(GRAPH | [0, 0, OUTPUT, FOLDER][index % 4], data)
tool = root / "build" / "cli" / "glazewright-cli"
seed_folder = root / "fuzz" / "seeds-cli"
if tool.exists():
    for index, path in enumerate(sorted((root / "examples").glob("*._xmat"))):
        json = subprocess.run([str(tool), "export", str(path)], check=True,
                              capture_output=True).stdout
        name = path.name.replace("._xmat", "")
        cli["import-" + name] = cli_seed([IMPORT, IMPORT_FOLDER | ODD_NAME][index % 2], json)
else:
    # Keep the JSON seeds made before.
    for old in seed_folder.glob("import-*"):
        cli[old.name] = old.read_bytes()
cli["import-broken"] = cli_seed(IMPORT, b'{"format": "glazewright-material", "formatVersion": 1, "Revision": [1, 2}')
seeds("seeds-cli", cli)
