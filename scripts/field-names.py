#!/usr/bin/env python3
"""Prints, per box and chunk type, the names of its typed fields as
tavrelin-inspect --json --fields gives them over the given files (default:
every file in tests/data), as the Markdown list of docs/field-names.md.

    scripts/field-names.py [--inspect BIN] [FILE...] > docs/field-names.md
"""
import argparse
import glob
import json
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
parser = argparse.ArgumentParser()
parser.add_argument("--inspect", default=os.path.join(here, "..", "build", "bin", "tavrelin-inspect"))
parser.add_argument("files", nargs="*")
args = parser.parse_args()
files = args.files or sorted(
    f for f in glob.glob(os.path.join(here, "..", "tests", "data", "*", "*")) if not f.endswith(".md"))

# The header lines every node begins with, listed once.
HEADER = {"boxSize", "boxType", "chunkId", "chunkSize", "groupId", "groupSize"}

names = {}
for path in files:
    out = subprocess.run([args.inspect, "--json", "--fields", "--all", path],
                         capture_output=True, text=True, check=False).stdout
    doc = json.loads(out)
    for sel in doc["selections"]:
        node = sel["node"]
        if not node:
            continue
        label = doc["tree"][node]["label"]
        seen = names.setdefault(label, [])
        for field in sel.get("fields", []):
            entry = field["name"] + (" (" + field["unit"] + ")" if field["unit"] else "")
            if field["name"] in HEADER or (label.startswith(("LIST ", "RIFF ")) and field["name"] == "type"):
                continue
            if field["name"] and entry not in seen:
                seen.append(entry)

print("# Typed field names\n")
print("The names `tavrelin-inspect --json --fields` gives the value lines of each box and")
print("chunk type (with their units), as read from the files in tests/data; made by")
print("`scripts/field-names.py`. Every box first gives its header, `boxSize` (bytes) and")
print("`boxType`; every AVI chunk `chunkId` and `chunkSize` (bytes); a RIFF form or LIST")
print("`groupId`, `groupSize` (bytes) and `type`. An entry of a table repeats its names.\n")
for label in sorted(names, key=lambda s: (s.lower(), s)):
    if names[label]:
        print("- `" + label + "`: " + ", ".join("`" + n + "`" for n in names[label]))
