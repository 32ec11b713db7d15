#!/usr/bin/env python3
"""Times Quarnel against cp and a Python peer and checks the targets (see file-tool.sh).

Usage: file_tool_bench.py QUARNEL SIZE_MIB
Each figure is the median of RUNS runs. Before every run the run's output is removed and the
file system synced, outside the timing, so earlier writes do not weigh on it; the figures take
turns within a round, so a slow moment of the machine does not fall on one of them only. A
first round warms the page cache and is not counted.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

KEY = "7d1f0c3a9b2e48d6a5c4e3f2019876543210fedcba9876543210fedcba987654"
PEER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "peer_storage_file.py")


def quarnel_command(quarnel, *arguments):
    return [quarnel, *arguments, "-key", KEY, "-BaseFromWorkingDir"]


def run(command, expected=None):
    printed = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    if expected is not None and printed != f"Files Processed: {expected}\n":
        sys.exit(f"{command[0]} printed {printed!r}")


def remove(path):
    if os.path.isdir(path):
        shutil.rmtree(path)
    elif os.path.exists(path):
        os.remove(path)


def timed(output, command, expected=None):
    remove(output)
    os.sync()
    start = time.perf_counter()
    run(command, expected)
    return time.perf_counter() - start


def make_data(size_mib, small_files):
    with open("plain.bin", "wb") as plain:
        for _ in range(size_mib):
            plain.write(os.urandom(1 << 20))
    os.makedirs("small-plain")
    for index in range(small_files):
        with open(f"small-plain/{index:05d}.bin", "wb") as small:
            small.write(os.urandom(1024))


def same_files(first, second):
    return subprocess.run(["cmp", "-s", first, second]).returncode == 0


def main():
    quarnel, size_mib = sys.argv[1], int(sys.argv[2])
    runs = int(os.environ.get("RUNS", "5"))
    small_files = int(os.environ.get("SMALL_FILES", "10000"))
    work = os.environ.get("BENCH_DIR") or tempfile.mkdtemp(
        prefix="quarnel-bench.", dir=os.environ.get("TMPDIR", "/tmp"))
    os.makedirs(work, exist_ok=True)
    os.chdir(work)
    print(f"Data in {work}: {size_mib} MiB, {small_files} files of 1 KiB", file=sys.stderr)
    try:
        make_data(size_mib, small_files)
        q = lambda *arguments: quarnel_command(quarnel, *arguments)
        run(q("-input", "plain.bin", "-output", "large.qh", "-encrypt", "-mode", "title"), 1)
        run(q("-input", "small-plain/", "-output", "small-qh", "-encrypt", "-mode", "title"),
            small_files)

        # cp copies inside the kernel (copy_file_range): one pass over the bytes where a
        # decryptor, Quarnel or the peer, reads them out and writes them back.
        figures = {
            "cp": ("copy.bin", ["cp", "plain.bin", "copy.bin"], None),
            "cp + sync": ("copy.bin", ["sh", "-c", "cp plain.bin copy.bin && sync copy.bin"],
                          None),
            "Quarnel encrypt": (
                "out.qh", q("-input", "plain.bin", "-output", "out.qh", "-encrypt", "-mode",
                            "title"), 1),
            "Quarnel decrypt": (
                "out.bin", q("-input", "large.qh", "-output", "out.bin", "-mode", "title"), 1),
            "peer encrypt": (
                "peer.qh", ["python3", PEER, "encrypt", KEY, "plain.bin", "peer.qh"], None),
            "peer decrypt": (
                "peer.bin", ["python3", PEER, "decrypt", KEY, "large.qh", "peer.bin"], None),
            "Quarnel small files": (
                "small-out", q("-input", "small-qh/", "-output", "small-out", "-mode", "title"),
                small_files),
            "peer small files": (
                "small-peer", ["python3", PEER, "decrypt", KEY, "small-qh", "small-peer"], None),
        }
        samples = {name: [] for name in figures}
        # Round 0 is not counted: it brings every input, program and library into the page
        # cache, which the data just written may have pushed out.
        for round_number in range(0, runs + 1):
            print(f"Round {round_number} of {runs}", file=sys.stderr)
            for name, (output, command, expected) in figures.items():
                seconds = timed(output, command, expected)
                if round_number > 0:
                    samples[name].append(seconds)
        if not (same_files("plain.bin", "out.bin") and same_files("plain.bin", "peer.bin")
                and same_files("small-plain/00000.bin", "small-out/00000.bin")):
            sys.exit("a decryption did not give back the plain bytes")

        peak_kib = 0
        for job in (q("-input", "plain.bin", "-output", "out.qh", "-encrypt", "-mode", "title"),
                    q("-input", "large.qh", "-output", "out.bin", "-mode", "title"),
                    q("-input", "small-qh/", "-output", "small-out", "-mode", "title")):
            measured = subprocess.run(["/usr/bin/time", "-f", "%M", *job], check=True,
                                      capture_output=True, text=True)
            peak_kib = max(peak_kib, int(measured.stderr.strip().splitlines()[-1]))
    finally:
        os.chdir("/")
        if not os.environ.get("BENCH_DIR"):
            shutil.rmtree(work, ignore_errors=True)

    m = {name: statistics.median(values) for name, values in samples.items()}
    print(f"\nMedians of {runs} runs, {size_mib} MiB file, page cache warm:")
    for name, seconds in m.items():
        print(f"  {name:<22} {seconds:8.3f} s   (runs: "
              + ", ".join(f"{value:.3f}" for value in samples[name]) + ")")
    print(f"\n  decrypt / cp             {m['Quarnel decrypt'] / m['cp']:6.2f}")
    print(f"  encrypt / (cp + sync)    {m['Quarnel encrypt'] / m['cp + sync']:6.2f}")
    print(f"  peer / Quarnel, decrypt  {m['peer decrypt'] / m['Quarnel decrypt']:6.2f}")
    print(f"  peer / Quarnel, encrypt  {m['peer encrypt'] / m['Quarnel encrypt']:6.2f}")
    print(f"  peer / Quarnel, small    {m['peer small files'] / m['Quarnel small files']:6.2f}")
    print(f"  Quarnel peak resident memory: {peak_kib} KiB")

    targets = [
        ("decrypt takes at most 2 x cp", m["Quarnel decrypt"] <= 2 * m["cp"]),
        ("encrypt takes at most 2 x (cp + sync)", m["Quarnel encrypt"] <= 2 * m["cp + sync"]),
        ("decrypt at least 3 x as fast as the peer",
         3 * m["Quarnel decrypt"] <= m["peer decrypt"]),
        ("encrypt at least 3 x as fast as the peer",
         3 * m["Quarnel encrypt"] <= m["peer encrypt"]),
        ("peak resident memory under 32 MiB", peak_kib < 32 * 1024),
        ("small files at least as fast as the peer",
         m["Quarnel small files"] <= m["peer small files"]),
    ]
    print("\nTargets:")
    for what, met in targets:
        print(f"  {'meets ' if met else 'MISSED'}  {what}")
    sys.exit(0 if all(met for _, met in targets) else 1)


if __name__ == "__main__":
    main()
