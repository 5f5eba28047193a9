#!/usr/bin/env python3
"""Writes cmake/batch-order/<module>.txt: the functions of each of our modules
that a batch run executes, which the build places together ahead of the rest
of the module's code (suite_batch_order in cmake/SuiteTargets.cmake).

    batch_order.py [--build DIR]

Runs `halvard run` under valgrind's callgrind over the 3-line start-up deck
and then examples/rc_lowpass.nsx (an operating point, an AC and a transient
run); the first deck's functions come first. Every symbol at a function's
address is listed, so that a constructor or destructor named by one of its
aliases (C1/C2, D1/D2) finds its section. Re-run it when the code a batch run
goes through has moved a lot; a stale list costs only speed.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
from collections import defaultdict

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DECK3 = "start-up\nv1 1 0 dc 1\nr1 1 0 1k\n.options acct\n.save v(1)\n.op\n.end\n"
NAME = re.compile(r"^[A-Za-z_][A-Za-z0-9_.$]*$")


def executed(build, deck, folder):
    """Object path -> the functions callgrind saw run there, in its order."""
    out = os.path.join(folder, "callgrind.out")
    subprocess.run(["valgrind", "--tool=callgrind", "--demangle=no", "--callgrind-out-file=" + out,
                    os.path.join(build, "bin", "halvard"), "run", deck], cwd=folder, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    objects, functions, current = {}, {}, None
    seen = defaultdict(dict)
    for line in open(out):
        m = re.match(r"^(c?ob|c?fn)=\((\d+)\)(?: (.*))?$", line.rstrip("\n"))
        if not m: continue
        kind, index, name = m.groups()
        table = objects if kind.endswith("ob") else functions
        if name: table[index] = name
        if kind == "ob": current = objects[index]
        elif kind == "fn": seen[current].setdefault(re.sub(r"'\d+$", "", functions[index]), None)
    return {path: list(names) for path, names in seen.items()}


def aliases(path):
    """Function name -> every function symbol at its address."""
    at, names = defaultdict(list), {}
    listing = subprocess.run(["nm", "--defined-only", path], capture_output=True, text=True, check=True).stdout
    for line in listing.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in "tTwW":
            at[parts[0]].append(parts[2])
            names[parts[2]] = parts[0]
    return lambda name: at.get(names.get(name), [name])


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    args = parser.parse_args()
    if not shutil.which("valgrind"): sys.exit("valgrind is needed: apt-get install valgrind")
    bin_dir = os.path.realpath(os.path.join(args.build, "bin"))
    runs = []
    with tempfile.TemporaryDirectory(prefix="batch-order-") as work:
        first = os.path.join(work, "startup3")
        os.makedirs(first)
        with open(os.path.join(first, "startup3.nsx"), "w") as f: f.write(DECK3)
        runs.append(executed(args.build, "startup3.nsx", first))
        second = os.path.join(work, "examples")
        shutil.copytree(os.path.join(ROOT, "examples"), second)
        runs.append(executed(args.build, "rc_lowpass.nsx", second))
    modules = defaultdict(dict)
    for run in runs:
        for path, names in run.items():
            if os.path.dirname(os.path.realpath(path)) == bin_dir:
                for name in names: modules[path].setdefault(name, None)
    folder = os.path.join(ROOT, "cmake", "batch-order")
    os.makedirs(folder, exist_ok=True)
    for path, names in sorted(modules.items()):
        module = os.path.basename(path)
        module = module[:-3] if module.endswith(".so") else module
        symbols = aliases(path)
        listed = {}
        for name in names:
            for symbol in symbols(name):
                if NAME.match(symbol) and symbol not in ("_init", "_fini"): listed.setdefault(symbol, None)
        if len(listed) < 20:  # a module a batch run barely enters gains nothing
            print(f"{module}: {len(listed)} of {len(names)} functions, not listed")
            continue
        with open(os.path.join(folder, module + ".txt"), "w") as f:
            f.write("\n".join(listed) + "\n")
        print(f"{module}: {len(listed)} functions")


if __name__ == "__main__":
    main()
