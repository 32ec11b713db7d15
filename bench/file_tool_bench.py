#!/usr/bin/env python3
"""Times Quarnel against cp, cp + sync, a Python peer and a floor decryptor, and checks the
targets (see file-tool.sh).

Usage: file_tool_bench.py QUARNEL FLOOR [BASELINE]
FLOOR is the minimal decryptor built from floor_decrypt.c: what plain read, decrypt and write
reach on the machine at hand. BASELINE, when given, is an earlier Quarnel timed in the same
rounds, so that before and after come from one run.

Every figure is timed RUNS times after a warm-up round that is not counted, and reported as the
best and the median. Before every run the file system is synced, the run's output removed and
the file system synced again, outside the timing, so earlier writes do not weigh on it; the
figures take turns within a round, in a new order each round, so a slow moment of the machine
does not fall on one of them only. Peak resident memory and user time come from the system's
accounting of each run (GNU time).
"""
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

KEY = "7d1f0c3a9b2e48d6a5c4e3f2019876543210fedcba9876543210fedcba987654"
PEER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "peer_storage_file.py")
MIB = 1 << 20


class Sample:
    def __init__(self, seconds, user_seconds, peak_kib):
        self.seconds, self.user_seconds, self.peak_kib = seconds, user_seconds, peak_kib


def quarnel_command(quarnel, *arguments):
    return [quarnel, *arguments, "-key", KEY, "-BaseFromWorkingDir"]


def run(command, expected=None):
    """Runs command to its end; returns its seconds, user seconds and peak resident KiB."""
    # GNU time reports the command's own accounting: a child forked from Python would count
    # Python's memory as its own.
    start = time.perf_counter()
    finished = subprocess.run(["/usr/bin/time", "-f", "%U %M", "-o", "usage.txt", *command],
                              capture_output=True, text=True)
    seconds = time.perf_counter() - start
    if finished.returncode != 0:
        sys.exit(f"{command} ended with {finished.returncode}: {finished.stderr}")
    if expected is not None and finished.stdout != f"Files Processed: {expected}\n":
        sys.exit(f"{command[0]} printed {finished.stdout!r}")
    with open("usage.txt") as usage:
        user_seconds, peak_kib = usage.read().split()[-2:]
    return Sample(seconds, float(user_seconds), int(peak_kib))


def remove(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.remove(path)


def timed(output, command, expected=None):
    # The slow sync, of the previous run's output, comes before the removal: a virtual machine
    # that reports freed memory to its host (virtio free page reporting) does so about a second
    # after it is freed, and a run that then takes its page cache from memory the host has taken
    # back pays a host fault per page, seconds per GiB. So every run starts with the freed memory
    # still in the guest; the second sync only has the removal to write.
    os.sync()
    remove(output)
    os.sync()
    return run(command, expected)


def write_random(path, size):
    with open(path, "wb") as plain:
        for _ in range(size // MIB):
            plain.write(os.urandom(MIB))
        plain.write(os.urandom(size % MIB))


def make_folder(path, count, size):
    os.makedirs(path)
    for index in range(count):
        write_random(f"{path}/{index:05d}.bin", size)


def same_files(first, second):
    return subprocess.run(["cmp", "-s", first, second]).returncode == 0


def futex_calls(command):
    """The futex calls of every thread of one run, counted by strace."""
    traced = subprocess.run(["strace", "-f", "-c", "-e", "trace=futex", "-o", "futex.txt",
                             *command], capture_output=True, text=True)
    if traced.returncode != 0:
        return None
    with open("futex.txt") as counts:
        for line in counts:
            fields = line.split()
            if fields and fields[-1] == "futex":
                return int(fields[3])
    return 0


def main():
    quarnel, floor = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    baseline = os.path.abspath(sys.argv[3]) if len(sys.argv) > 3 else None
    runs = int(os.environ.get("RUNS", "5"))
    sizes = [int(size) for size in os.environ.get("SIZES_MIB", "256 1024").split()]
    small_files = int(os.environ.get("SMALL_FILES", "10000"))
    medium_files = int(os.environ.get("MEDIUM_FILES", "100"))
    work = os.environ.get("BENCH_DIR") or tempfile.mkdtemp(
        prefix="quarnel-bench.", dir=os.environ.get("TMPDIR", "/tmp"))
    os.makedirs(work, exist_ok=True)
    os.chdir(work)
    print(f"Data in {work}: files of {sizes} MiB, {small_files} files of 1 KiB, "
          f"{medium_files} files of 10 MiB", file=sys.stderr)
    programs = {"Quarnel": quarnel}
    if baseline:
        programs["baseline"] = baseline
    q = lambda *arguments: quarnel_command(quarnel, *arguments)

    figures = {}  # name -> (output, command, expected Files Processed or None)
    checks = []  # (plain, decrypted) pairs that must match
    try:
        for size in sizes:
            plain, encrypted = f"plain-{size}.bin", f"large-{size}.qh"
            write_random(plain, size * MIB)
            run(q("-input", plain, "-output", encrypted, "-encrypt", "-mode", "title"), 1)
            rows = {
                "cp": ("copy.bin", ["cp", plain, "copy.bin"], None),
                "cp + sync": ("copy.bin",
                              ["sh", "-c", f"cp {plain} copy.bin && sync copy.bin"], None),
                "floor decrypt": ("floor.bin", [floor, KEY, encrypted, "floor.bin"], None),
                "peer encrypt": ("peer.qh", ["python3", PEER, "encrypt", KEY, plain, "peer.qh"],
                                 None),
                "peer decrypt": ("peer.bin",
                                 ["python3", PEER, "decrypt", KEY, encrypted, "peer.bin"], None),
            }
            for label, program in programs.items():
                p = lambda *arguments, program=program: quarnel_command(program, *arguments)
                rows[f"{label} encrypt"] = (
                    "out.qh", p("-input", plain, "-output", "out.qh", "-encrypt", "-mode",
                                "title"), 1)
                rows[f"{label} decrypt"] = (
                    "out.bin", p("-input", encrypted, "-output", "out.bin", "-mode", "title"), 1)
            for name, row in rows.items():
                figures[f"{size} MiB: {name}"] = row
            checks.append((plain, f"{size} MiB", encrypted))

        for label, count, size in (("small", small_files, 1024), ("medium", medium_files,
                                                                    10 * MIB)):
            if count == 0:
                continue
            plain, encrypted = f"{label}-plain", f"{label}-qh"
            make_folder(plain, count, size)
            run(q("-input", plain + "/", "-output", encrypted, "-encrypt", "-mode", "title"),
                count)
            title = f"{count} x {size // 1024} KiB"
            figures[f"{title}: cp -r"] = (f"{label}-copy", ["cp", "-r", plain, f"{label}-copy"],
                                          None)
            figures[f"{title}: peer decrypt"] = (
                f"{label}-peer", ["python3", PEER, "decrypt", KEY, encrypted, f"{label}-peer"],
                None)
            for program_label, program in programs.items():
                figures[f"{title}: {program_label} decrypt"] = (
                    f"{label}-out", quarnel_command(program, "-input", encrypted + "/",
                                                    "-output", f"{label}-out", "-mode", "title"),
                    count)

        samples = {name: [] for name in figures}
        # Round 0 is not counted: it brings every input, program and library into the page
        # cache, which the data just written may have pushed out.
        for round_number in range(0, runs + 1):
            print(f"Round {round_number} of {runs}", file=sys.stderr)
            # A new order each round: on a virtual machine whose host takes freed memory back,
            # a run can land in a slow moment that the run before it made; in a fixed order the
            # same figure would land there every round.
            order = list(figures.items())
            random.Random(round_number).shuffle(order)
            for name, (output, command, expected) in order:
                sample = timed(output, command, expected)
                if round_number > 0:
                    samples[name].append(sample)
            if round_number == 0:
                for plain, size_label, encrypted in checks:
                    for label in programs:
                        output = f"check-{label}.bin"
                        run(quarnel_command(programs[label], "-input", encrypted, "-output",
                                            output, "-mode", "title"), 1)
                        if not same_files(plain, output):
                            sys.exit(f"{label} did not give back the plain bytes ({size_label})")
                        remove(output)

        # SIZES_MIB may be empty, to time the folders alone.
        largest = max(sizes, default=None)
        futexes = {}
        for label, program in programs.items() if largest else ():
            remove("out.bin")
            os.sync()
            futexes[label] = futex_calls(quarnel_command(
                program, "-input", f"large-{largest}.qh", "-output", "out.bin", "-mode",
                "title"))
    finally:
        os.chdir("/")
        if not os.environ.get("BENCH_DIR"):
            shutil.rmtree(work, ignore_errors=True)

    best = {name: min(s.seconds for s in values) for name, values in samples.items()}
    median = {name: statistics.median(s.seconds for s in values)
              for name, values in samples.items()}
    print(f"\n{runs} runs each after a warm-up, page cache warm; seconds, best and median:")
    for name, values in samples.items():
        peak = max(s.peak_kib for s in values)
        user = statistics.median(s.user_seconds for s in values)
        print(f"  {name:<34} {best[name]:8.3f} {median[name]:8.3f}   "
              f"user {user:6.3f} s   peak {peak / 1024:6.1f} MiB")

    def ratio(numerator, denominator):
        return (best[numerator] / best[denominator], median[numerator] / median[denominator])

    lines = []
    for size in sizes:
        f = lambda name, size=size: f"{size} MiB: {name}"
        for label in programs:
            lines += [
                (f"{size} MiB {label} decrypt / floor", ratio(f(f"{label} decrypt"),
                                                               f("floor decrypt"))),
                (f"{size} MiB {label} decrypt / cp", ratio(f(f"{label} decrypt"), f("cp"))),
                (f"{size} MiB {label} encrypt / (cp + sync)",
                 ratio(f(f"{label} encrypt"), f("cp + sync"))),
                (f"{size} MiB peer / {label}, decrypt", ratio(f("peer decrypt"),
                                                              f(f"{label} decrypt"))),
                (f"{size} MiB peer / {label}, encrypt", ratio(f("peer encrypt"),
                                                              f(f"{label} encrypt"))),
            ]
        lines.append((f"{size} MiB floor / cp", ratio(f("floor decrypt"), f("cp"))))
    for name in figures:
        match = re.match(r"(.*): cp -r$", name)
        if match:
            title = match.group(1)
            for label in programs:
                lines += [
                    (f"{title} {label} / cp -r", ratio(f"{title}: {label} decrypt", name)),
                    (f"{title} peer / {label}", ratio(f"{title}: peer decrypt",
                                                      f"{title}: {label} decrypt")),
                ]
    print("\nRatios, best and median:")
    for what, (of_best, of_median) in lines:
        print(f"  {what:<44} {of_best:6.2f} {of_median:6.2f}")
    if largest:
        print(f"\nOne decryption of {largest} MiB:")
    for label in programs if largest else ():
        user = statistics.median(s.user_seconds for s in samples[f"{largest} MiB: {label} decrypt"])
        print(f"  {label:<10} futex calls {futexes[label]}, user time {user:.3f} s (median)")

    targets = []
    for size in sizes:
        f = lambda name, size=size: f"{size} MiB: {name}"
        decrypt, encrypt = f("Quarnel decrypt"), f("Quarnel encrypt")
        targets += [
            (f"{size} MiB decrypt at most 1.1 x the floor or 1.3 x cp",
             median[decrypt] <= 1.1 * median[f("floor decrypt")]
             or median[decrypt] <= 1.3 * median[f("cp")]),
            (f"{size} MiB encrypt at most 1.3 x (cp + sync)",
             median[encrypt] <= 1.3 * median[f("cp + sync")]),
            (f"{size} MiB decrypt at least 3.5 x as fast as the peer",
             3.5 * median[decrypt] <= median[f("peer decrypt")]),
            (f"{size} MiB encrypt at least 3.5 x as fast as the peer",
             3.5 * median[encrypt] <= median[f("peer encrypt")]),
            (f"{size} MiB peak resident memory at most 16 MiB",
             max(s.peak_kib for name in (decrypt, encrypt) for s in samples[name]) <= 16 * 1024),
        ]
    # Folders run on the default worker count: one per processor this process may run on.
    workers = len(os.sched_getaffinity(0))
    for name in figures:
        match = re.match(r"(.*): cp -r$", name)
        if not match:
            continue
        title = match.group(1)
        decrypt = f"{title}: Quarnel decrypt"
        if title.endswith(" x 1 KiB"):
            targets += [
                (f"{title} at most 1.5 x cp -r", median[decrypt] <= 1.5 * median[name]),
                (f"{title} at least 2 x as fast as the peer",
                 2 * median[decrypt] <= median[f"{title}: peer decrypt"]),
            ]
        targets.append(
            (f"{title} peak resident memory at most 16 MiB + 4 MiB x {workers} workers",
             max(s.peak_kib for s in samples[decrypt]) <= (16 + 4 * workers) * 1024))
    print("\nTargets (medians):")
    for what, met in targets:
        print(f"  {'meets ' if met else 'MISSED'}  {what}")
    sys.exit(0 if all(met for _, met in targets) else 1)


if __name__ == "__main__":
    main()
