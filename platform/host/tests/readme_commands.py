#!/usr/bin/env python3
"""readme_commands.py BIN_DIR SOURCE_DIR: runs the commands README.md shows.

A fenced code block of the README is a session at a shell when its lines
start with "$ ": each such line is a command, run by bash, and the lines
after it up to the next command are what it prints (stdout and stderr; "..."
in a line stands for any text): a halvard command must print each of them, in
any order, among others; any other command (a listing, the head of a file)
exactly them. A trailing "# exit N" on a
command is the exit status it must end with; without one it must end with 0.
A fenced block whose first line is "# NAME.script" is a host script: it is
written as NAME.script into every session's folder before the session runs.

Each session runs in a fresh folder holding a copy of the source tree's
examples/, with "build-main/bin/" of its commands replaced by the build's
program folder. The build commands (bash scripts/main.sh, bash scripts/test.sh)
are skipped: CI runs them itself, and they would build the tree again.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SKIPPED = re.compile(r"^bash scripts/(main|test)\.sh\b")
EXIT_NOTE = re.compile(r"\s+#\s*exit\s+(\d+)\s*$")
SCRIPT_HEAD = re.compile(r"^#\s*(\S+\.script)\b")


def fenced_blocks(text):
  blocks, block = [], None
  for line in text.splitlines():
    if line.startswith("```"):
      if block is None:
        block = []
      else:
        blocks.append(block)
        block = None
    elif block is not None:
      block.append(line)
  return blocks


def sessions(block):
  """The block's commands: (command, expected exit, expected lines)."""
  commands = []
  for line in block:
    if line.startswith("$ "):
      command = line[2:]
      note = EXIT_NOTE.search(command)
      status = int(note.group(1)) if note else 0
      if note:
        command = command[:note.start()]
      commands.append((command.strip(), status, []))
    elif commands and line.strip():
      commands[-1][2].append(line.strip())
  return commands


def line_pattern(expected):
  return re.compile("^" + ".*".join(re.escape(part) for part in expected.split("...")) + "$")


def run_session(commands, scripts, bin_dir, source_dir):
  failures = []
  folder = tempfile.mkdtemp(prefix="readme-")
  try:
    shutil.copytree(os.path.join(source_dir, "examples"), os.path.join(folder, "examples"))
    for name, lines in scripts.items():
      with open(os.path.join(folder, name), "w") as f:
        f.write("\n".join(lines) + "\n")
    for command, status, expected in commands:
      if SKIPPED.match(command):
        print(f"skipped (CI runs it): {command}")
        continue
      shell = command.replace("build-main/bin/", bin_dir.rstrip("/") + "/")
      done = subprocess.run(["bash", "-c", shell], cwd=folder, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=120)
      printed = [line.strip() for line in done.stdout.splitlines()]
      problems = []
      if done.returncode != status:
        problems.append(f"exit {done.returncode}, the README says {status}")
      if "halvard" in command:
        # Only the lines the README quotes: the usage, say, goes on below them.
        for line in expected:
          pattern = line_pattern(line)
          if not any(pattern.match(p) for p in printed):
            problems.append(f"printed no line \"{line}\"")
      elif len(expected) != len(printed) or not all(line_pattern(e).match(p) for e, p in zip(expected, printed)):
        problems.append("printed other lines than the README shows")
      print(("FAIL " if problems else "ok   ") + command)
      if problems:
        failures.append(command)
        for problem in problems:
          print("     " + problem)
        print("     it printed:\n" + "".join(f"       {p}\n" for p in printed))
  finally:
    shutil.rmtree(folder, ignore_errors=True)
  return failures


def main():
  bin_dir, source_dir = sys.argv[1], sys.argv[2]
  with open(os.path.join(source_dir, "README.md")) as f:
    blocks = fenced_blocks(f.read())
  scripts = {}
  for block in blocks:
    head = SCRIPT_HEAD.match(block[0]) if block else None
    if head:
      scripts[head.group(1)] = block
  runs = [s for s in (sessions(b) for b in blocks) if s]
  ran = sum(len(s) for s in runs)
  if ran == 0:
    print("README.md shows no command")
    return 1
  failures = []
  for commands in runs:
    failures += run_session(commands, scripts, bin_dir, source_dir)
  print(f"{ran - len(failures)} passed, {len(failures)} failed")
  return 1 if failures else 0


if __name__ == "__main__":
  sys.exit(main())
