#!/usr/bin/env python3
"""Every quoted include of the system's code must reach its own folder or a
folder listed before it in the build order (SUITE_FOLDERS in CMakeLists.txt).
Tests and benchmarks may reach further and are skipped."""
import os
import re
import subprocess
import sys

os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

with open("CMakeLists.txt") as f:
    block = re.search(r"^set\(SUITE_FOLDERS\n(.*?)^\)", f.read(), re.S | re.M).group(1)
folders = [line.strip() for line in block.splitlines() if line.strip()]
rank = {f: i for i, f in enumerate(folders)}


def owner(path):
    """The build-order folder a path belongs to (longest prefix), or ""."""
    best = ""
    for f in folders:
        if (path + "/").startswith(f + "/") and len(f) > len(best):
            best = f
    return best


def list_sources():
    try:
        out = subprocess.run(["git", "ls-files", "*.h", "*.cpp"], capture_output=True, text=True, check=True)
        return out.stdout.split()
    except (OSError, subprocess.CalledProcessError):
        found = []
        for root, dirs, files in os.walk("."):
            dirs[:] = [d for d in dirs if not (root == "." and d.startswith("build"))]
            found += [os.path.relpath(os.path.join(root, n)) for n in files if n.endswith((".h", ".cpp"))]
        return found


skipped = re.compile(r"(^|/)tests/|^bench/")
sources = [s for s in list_sources() if not skipped.search(s)]
home = {}  # header file name -> the folders that hold one of that name
for s in sources:
    if s.endswith(".h"):
        home.setdefault(os.path.basename(s), []).append(owner(os.path.dirname(s)))

include = re.compile(r'^#include "([^"]*)"')
bad = False
for s in sources:
    here = os.path.dirname(s)
    source_owner = owner(here)
    if not source_owner:
        continue
    with open(s, errors="replace") as f:
        includes = [m.group(1) for m in map(include.match, f) if m]
    for inc in includes:
        if inc.startswith("runtime/"):
            targets = ["engine/runtime"]
        elif inc.startswith("math/"):
            targets = ["engine/math"]
        elif "/" in inc or os.path.exists(os.path.join(here, inc)):
            continue
        else:
            targets = home.get(inc)
            if targets is None:
                continue  # a system or package header
        if not any(t and rank[t] <= rank[source_owner] for t in targets):
            print(f'{s} includes "{inc}" from {" ".join(targets)}, above {source_owner}')
            bad = True
sys.exit(1 if bad else 0)
