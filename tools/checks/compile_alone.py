#!/usr/bin/python3
"""Checks that every source the unity build batches also compiles on its own.

The sanitized test build compiles a folder's sources a few to a unit, so a file that
leans on an include of the file before it in its batch builds there and breaks every
file-by-file build (make run, make tsan, make fuzz). This reads the build's
compile_commands.json, and compiles each batched source alone, syntax only, with its
batch's flags (no precompiled header, no sanitizers).

Checking every batched source costs over an hour of one core, so the check takes the
sources given, or with --since REV those that changed since that revision of the clone
(committed or not). A source is checked again only when it or a header it read changed
since it last passed (the stamps live in the build tree).

    compile_alone.py [--jobs N] [--since REV] BUILD_DIR [FILE ...]
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import shlex
import subprocess
import sys


def batched_sources(build_dir):
    """(source, compile arguments for it alone, working directory) for every batched source."""
    with open(os.path.join(build_dir, "compile_commands.json")) as f:
        entries = json.load(f)
    unity_root = os.path.join(os.path.realpath(build_dir), "unity") + os.sep
    for entry in entries:
        batch = os.path.realpath(entry["file"])
        if not batch.startswith(unity_root):
            continue
        args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
        with open(batch) as f:
            includes = [line.split('"')[1] for line in f if line.startswith("#include \"")]
        for rel in includes:
            source = os.path.normpath(os.path.join(os.path.dirname(batch), rel))
            yield source, alone_arguments(args, entry["file"], source), entry["directory"]


def alone_arguments(args, batch, source):
    out = []
    skip = False
    for i, arg in enumerate(args):
        if skip:
            skip = False
            continue
        if arg in ("-o", "-include", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if arg in ("-c", "-MD", "-MMD", "-Winvalid-pch") or arg.startswith("-fsanitize") or arg == "-g":
            continue
        if arg == batch or (i == len(args) - 1 and arg.endswith(".cpp")):
            continue
        out.append(arg)
    return out + ["-fsyntax-only", source]


def digest(paths):
    h = hashlib.sha1()
    for path in sorted(paths):
        h.update(path.encode())
        try:
            with open(path, "rb") as f:
                h.update(f.read())
        except OSError:
            h.update(b"<missing>")
    return h.hexdigest()


def stamp_path(stamps, source, args):
    key = hashlib.sha1((source + "\0" + "\0".join(args)).encode()).hexdigest()
    return os.path.join(stamps, key)


def up_to_date(stamp):
    try:
        with open(stamp) as f:
            record = json.load(f)
    except (OSError, ValueError):
        return False
    return digest(record["files"]) == record["digest"]


def check(source, args, directory, stamps):
    stamp = stamp_path(stamps, source, args)
    if up_to_date(stamp):
        return source, None
    depfile = stamp + ".d"
    run = subprocess.run(args + ["-MD", "-MF", depfile], cwd=directory, capture_output=True, text=True)
    if run.returncode != 0:
        if os.path.exists(depfile):
            os.remove(depfile)
        return source, run.stderr
    with open(depfile) as f:
        deps = f.read().replace("\\\n", " ").split(":", 1)[1].split()
    os.remove(depfile)
    files = sorted(set(os.path.normpath(os.path.join(directory, d)) for d in deps) | {source})
    with open(stamp, "w") as f:
        json.dump({"files": files, "digest": digest(files)}, f)
    return source, None


def changed_since(rev):
    """The files of the clone that differ from rev; with no such revision (a shallow clone),
    those of the last commit."""
    root = subprocess.run(["git", "rev-parse", "--show-toplevel"], capture_output=True, text=True,
                          cwd=os.path.dirname(os.path.realpath(__file__)))
    if root.returncode != 0:
        print("not a git clone: no sources to check")
        return set()
    top = root.stdout.strip()
    for base in (rev, "HEAD~1", "HEAD"):
        diff = subprocess.run(["git", "diff", "--name-only", base], capture_output=True, text=True, cwd=top)
        if diff.returncode == 0:
            if base != rev:
                print("no revision %s in this clone: checking what changed since %s" % (rev, base))
            return {os.path.realpath(os.path.join(top, name)) for name in diff.stdout.split()}
    return set()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build_dir")
    parser.add_argument("--jobs", type=int, default=os.cpu_count())
    parser.add_argument("--since")
    parser.add_argument("files", nargs="*")
    options = parser.parse_args()

    stamps = os.path.realpath(os.path.join(options.build_dir, "compile-alone"))
    os.makedirs(stamps, exist_ok=True)
    wanted = {os.path.realpath(f) for f in options.files}
    if options.since:
        wanted |= changed_since(options.since)
    work = [w for w in batched_sources(options.build_dir) if os.path.realpath(w[0]) in wanted]
    failed = []
    with concurrent.futures.ThreadPoolExecutor(options.jobs) as pool:
        for source, errors in pool.map(lambda w: check(*w, stamps), work):
            if errors is not None:
                failed.append(source)
                print("%s does not compile on its own:\n%s" % (source, errors[:4000]), file=sys.stderr)
    print("%d batched sources checked alone, %d failed" % (len(work), len(failed)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
