#!/usr/bin/env python3
"""Simulated cache misses and mispredicted branches per voice and output
sample: our render benchmark beside FluidSynth on the same notes.

Runs both renderers under valgrind's callgrind with its cache and branch
simulation, on the scenarios of scripts/render_vs_fluidsynth.py (whose
SoundFont and MIDI writers it uses), and prints per voice and output sample:
instructions, first-level data read and write misses, last-level read and
write misses, and mispredicted conditional and indirect branches.

    scripts/render_events_vs_fluidsynth.py [--build DIR] [--ll BYTES] [--cases dense:catmull-rom ...]

Our side is hostRenderBench of sampler_kernels_bench (a Release
build, as render_vs_fluidsynth.py makes it), counted inside the host's
render call and divided by the voice blocks it rendered (each 256 samples),
which the benchmark counts itself. FluidSynth's side is the whole process
of a long render less that of a short one, so its start-up does not count.
The simulated first level is 48 KiB, 12 ways; the last level (--ll)
defaults to 1 MiB, 16 ways, a second level's size; a large one (32 MiB)
shows what misses the third level. The simulator knows no hardware
prefetching and predicts branches more simply than a current processor, so
the figures compare the two programs, not their time.
"""
import argparse
import collections
import importlib.util
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("render_vs_fluidsynth", os.path.join(HERE, "render_vs_fluidsynth.py"))
rvf = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(rvf)

EVENTS = ["Ir", "D1mr", "D1mw", "DLmr", "DLmw", "Bcm", "Bim"]
SHORT = 1.0  # every channel has started by then


def callgrind_costs(path):
    """Total cost, inclusive cost of calls into each function from outside it,
    and call counts, from a callgrind output file."""
    names = {}
    events = []
    npos = 1
    totals = None
    inclusive = collections.defaultdict(lambda: None)
    calls = collections.Counter()
    caller = callee = None
    pending = None

    def name(text):
        m = re.match(r"\((\d+)\)(?: (.*))?", text)
        if not m:
            return text
        if m.group(2) is not None:
            names[m.group(1)] = m.group(2)
        return names.get(m.group(1), text)

    with open(path, errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("positions:"):
                npos = len(line.split()) - 1
            elif line.startswith("events:"):
                events = line.split()[1:]
            elif line.startswith("totals:") or line.startswith("summary:"):
                totals = [int(x) for x in line.split()[1:]]
            elif line.startswith("fn="):
                caller = name(line[3:])
            elif line.startswith("cfn="):
                callee = name(line[4:])
            elif line.startswith("calls="):
                pending = int(line.split()[0][6:])
            elif pending is not None and line and (line[0].isdigit() or line[0] in "+-*"):
                parts = line.split()
                vals = [int(x) for x in parts[npos:]] + [0] * (len(events) - len(parts) + npos)
                key = (caller, callee)
                calls[key] += pending
                old = inclusive[key]
                inclusive[key] = vals if old is None else [a + b for a, b in zip(old, vals)]
                pending = None
    return events, totals, inclusive, calls


def valgrind(out, cmd, ll):
    return ["valgrind", "--tool=callgrind", "--cache-sim=yes", "--branch-sim=yes", "--I1=32768,8,64",
            "--D1=49152,12,64", "--LL=%d,16,64" % ll, "--callgrind-out-file=" + out] + cmd


def ours(exe, scenario, quality, ll, work):
    out = os.path.join(work, "ours.cg")
    report = os.path.join(work, "ours.json")
    subprocess.run(valgrind(out, [exe, "--benchmark_filter=^hostRenderBench/scenario:%d/quality:%d$" % (scenario, quality),
                                  "--benchmark_min_time=0.01", "--benchmark_out_format=json",
                                  "--benchmark_out=" + report], ll),
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    events, _, inclusive, calls = callgrind_costs(out)
    # The voice blocks of every render call the process made, as the
    # benchmark counts them over all its runs (the calls of an inlined
    # function could not be counted).
    with open(report) as f:
        runs = rvf.iteration_runs(json.load(f))
    blocks = runs[0].get("voice_blocks", 0) if runs else 0
    cost = None
    for (caller, callee), vals in inclusive.items():
        if callee and "TestHost::render" in callee and "TestHost::render" not in (caller or ""):
            cost = vals if cost is None else [a + b for a, b in zip(cost, vals)]
    if not blocks or cost is None:
        sys.exit("our benchmark rendered nothing")
    per = dict(zip(events, cost))
    return {e: per[e] / (blocks * 256.0) for e in EVENTS}


def fluidsynth(sf2, interp, name, channels, low, high, linear, seconds, ll, work):
    notes = channels * (high - low + 1)
    totals = []
    for length in (SHORT, SHORT + seconds):
        midi = os.path.join(work, "%s.mid" % name)
        rvf.write_midi(midi, rvf.held_events((name, channels, low, high), length))
        out = os.path.join(work, "fluid.cg")
        cmd = rvf.fluidsynth_cmd(0, sf2, midi, os.path.join(work, "out.wav"), 0.05, interp if linear else None)[3:]
        subprocess.run(valgrind(out, cmd, ll), check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        events, total, _, _ = callgrind_costs(out)
        totals.append(dict(zip(events, total)))
    samples = notes * seconds * rvf.RATE
    return {e: (totals[1][e] - totals[0][e]) / samples for e in EVENTS}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", default=os.path.join(rvf.ROOT, "build", "rel"), help="Release build folder")
    parser.add_argument("--ll", type=int, default=1 << 20, help="simulated last-level cache in bytes")
    parser.add_argument("--cases", nargs="*", default=["stress:linear", "stress:catmull-rom", "dense:linear",
                                                     "dense:catmull-rom"], help="scenario:interpolation pairs")
    parser.add_argument("--seconds", type=float, default=0.5,
                        help="audio seconds FluidSynth renders past the short run, for 1,000 voices (more for fewer)")
    args = parser.parse_args()
    if not shutil.which("valgrind"):
        sys.exit("valgrind is needed")
    rvf.ensure_fluidsynth()
    exe = rvf.ensure_bench(os.path.abspath(args.build))
    work = tempfile.mkdtemp(prefix="render-events-")
    try:
        sf2 = os.path.join(work, "sine.sf2")
        rvf.write_soundfont(sf2)
        interp = os.path.join(work, "linear.txt")
        with open(interp, "w") as f:
            f.write("interp 1\n")
        print("per voice and output sample; D1 48 KiB 12-way, LL %d KiB 16-way (simulated)" % (args.ll // 1024))
        print("%-7s %-12s %-10s" % ("case", "interp", "renderer") + "".join("%9s" % e for e in EVENTS))
        for case in args.cases:
            scenario, qname = case.split(":")
            si = [s[0] for s in rvf.HELD].index(scenario)
            name, channels, low, high = rvf.HELD[si]
            quality = dict((q[0], q[1]) for q in rvf.QUALITIES)[qname]
            notes = channels * (high - low + 1)
            seconds = min(10.0, args.seconds * 1000.0 / notes)
            rows = [("ours", ours(exe, si, quality, args.ll, work)),
                    ("fluidsynth", fluidsynth(sf2, interp, name, channels, low, high, quality == 0, seconds, args.ll,
                                              work))]
            for who, figures in rows:
                print("%-7s %-12s %-10s" % (name, qname, who) + "".join("%9.4f" % figures[e] for e in EVENTS))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
