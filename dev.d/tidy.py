#!/usr/bin/env python3
"""The clang-tidy stage of ./dev test: .clang-tidy's checks over the core and cli sources.

usage: tidy.py <source root> <build dir> <jobs>

Reads the build's compile database and ninja's header lists, so the build must be current. A
source is checked again only when its text, one of its headers, its compile command, the
checks or clang-tidy itself changed since it last passed: a pass is kept as a stamp under
<build dir>/tidy-passed/.
"""
import concurrent.futures
import hashlib
import json
import os
import shlex
import subprocess
import sys

root, build, jobs = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]), int(sys.argv[3])
src = os.path.join(root, "src") + os.sep
gui = os.path.join(root, "src", "gui") + os.sep
passed_dir = os.path.join(build, "tidy-passed")
os.makedirs(passed_dir, exist_ok=True)

tidy = "clang-tidy"
version = subprocess.run([tidy, "--version"], capture_output=True, text=True, check=True).stdout
with open(os.path.join(root, ".clang-tidy"), "rb") as f:
    config = f.read()

# ninja -t deps: "<object>: #deps N, …" followed by the object's inputs, one per indented line.
deps = {}
current = None
out = subprocess.run(["ninja", "-C", build, "-t", "deps"], capture_output=True, text=True,
                     check=True).stdout
for line in out.splitlines():
    if line and not line[0].isspace():
        current = line.split(":", 1)[0]
        deps[current] = []
    elif line.strip() and current is not None:
        deps[current].append(line.strip())

file_hashes = {}


def file_hash(path):
    if path not in file_hashes:
        try:
            with open(path, "rb") as f:
                file_hashes[path] = hashlib.sha256(f.read()).hexdigest()
        except OSError:
            file_hashes[path] = "missing"
    return file_hashes[path]


def key(entry):
    h = hashlib.sha256()
    h.update(version.encode())
    h.update(config)
    h.update(entry["command"].encode())
    words = shlex.split(entry["command"])
    obj = words[words.index("-o") + 1] if "-o" in words else None
    inputs = deps.get(obj) or [entry["file"]]
    for p in inputs:
        path = os.path.normpath(os.path.join(entry["directory"], p))
        h.update(path.encode())
        h.update(file_hash(path).encode())
    return h.hexdigest()


with open(os.path.join(build, "compile_commands.json")) as f:
    entries = [e for e in json.load(f)
               if e["file"].startswith(src) and not e["file"].startswith(gui)
               and "_autogen" not in e["file"]]

todo = []
for e in entries:
    stamp = os.path.join(passed_dir, key(e))
    if not os.path.exists(stamp):
        todo.append((e["file"], stamp))
print(f"-- {len(entries)} sources, {len(entries) - len(todo)} unchanged since they passed,"
      f" {len(todo)} to check", flush=True)


def check(item):
    path, stamp = item
    r = subprocess.run([tidy, "-p", build, "--quiet", path], capture_output=True, text=True)
    # clang-tidy counts the findings it hides (system headers) on stderr; those are not findings.
    found = r.returncode != 0 or "warning:" in r.stdout or "error:" in r.stdout
    if not found:
        open(stamp, "w").close()
    return path, found, r.stdout + (r.stderr if r.returncode != 0 else "")


failed = 0
with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
    for path, found, text in pool.map(check, todo):
        if found:
            failed += 1
            print(text, end="" if text.endswith("\n") else "\n", flush=True)
if failed:
    print(f"-- clang-tidy found faults in {failed} of {len(todo)} sources (.clang-tidy)")
    sys.exit(1)
