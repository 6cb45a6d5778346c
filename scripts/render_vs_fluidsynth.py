#!/usr/bin/env python3
"""Voices per core: our render benchmark beside FluidSynth on the same notes.

Writes a one-instrument SoundFont (a 16-bit mono 12 kHz looped sine over
every key, the sample hostRenderBench writes) and one MIDI file per scenario
(light: 40 held notes on one channel, stress: 220 on two, dense: 1,000 on
eight), renders them with `fluidsynth -F` and runs our benchmark, both pinned
to one core, checks that both outputs sound at matched levels with the
expected voice counts, and prints a table of voices per core and the ratio,
and each side's peak resident memory per scenario.

    scripts/render_vs_fluidsynth.py [--core N] [--build DIR] [--seconds S] [--repeat N]

FluidSynth (Debian package `fluidsynth`) is installed when missing. Our side
is sampler_kernels_multichannel_bench from a Release build (default
build/rel, configured and built when missing). FluidSynth's cost per audio
second is the CPU time of a long render less that of a short one, so its
start-up and SoundFont load do not count. Each side runs every case
`--repeat` times (3) and its fastest run counts, which keeps a busy
machine's slow moments out of either figure.
"""
import argparse
import array
import json
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH_TARGET = "sampler_kernels_multichannel_bench"
RATE = 44100
# name, MIDI channels, lowest and highest key: as in hostrender_bench.cpp.
SCENARIOS = [("light", 1, 40, 79), ("stress", 2, 10, 119), ("dense", 8, 2, 126)]
# name, our quality, FluidSynth's interpolation command (None: its default 4-point).
QUALITIES = [("linear", 0, "interp 1"), ("catmull-rom", 2, None)]
VELOCITY = 100
# The last of eight channels has started and sounded a little by then.
SETTLED = 1.0
SAMPLE_FRAMES = 12000
LOOP_START = 256
LOOP_END = 11776


def sine_sample():
    return [int(round(16000.0 * math.sin(2.0 * math.pi * f / 64.0))) for f in range(SAMPLE_FRAMES)]


def chunk(tag, data):
    pad = b"\0" if len(data) % 2 else b""
    return tag + struct.pack("<I", len(data)) + data + pad


def riff_list(kind, tag, body):
    return chunk(kind, tag + body)


def name20(text):
    return text.encode("ascii")[:19].ljust(20, b"\0")


def write_soundfont(path):
    """One preset, one instrument, one zone: the looped sine over keys 0-127."""
    samples = sine_sample()
    smpl = struct.pack("<%dh" % len(samples), *samples) + b"\0\0" * 46
    info = chunk(b"ifil", struct.pack("<HH", 2, 1)) + chunk(b"isng", b"EMU8000\0") + chunk(b"INAM", b"Bench sine\0\0")
    sdta = chunk(b"smpl", smpl)
    phdr = (name20("Sine") + struct.pack("<HHHIII", 0, 0, 0, 0, 0, 0) +
            name20("EOP") + struct.pack("<HHHIII", 0, 0, 1, 0, 0, 0))
    pbag = struct.pack("<HH", 0, 0) + struct.pack("<HH", 1, 0)
    pmod = b"\0" * 10
    pgen = struct.pack("<HH", 41, 0) + struct.pack("<HH", 0, 0)  # instrument 0
    inst = name20("Sine") + struct.pack("<H", 0) + name20("EOI") + struct.pack("<H", 1)
    ibag = struct.pack("<HH", 0, 0) + struct.pack("<HH", 4, 0)
    imod = b"\0" * 10
    igen = (struct.pack("<HBB", 43, 0, 127) +  # key range
            struct.pack("<HH", 54, 1) +  # loop continuously
            struct.pack("<Hh", 38, -12000) +  # release: 1 ms
            struct.pack("<HH", 53, 0) +  # sample 0
            struct.pack("<HH", 0, 0))
    shdr = (name20("Sine") + struct.pack("<IIIIIBbHH", 0, SAMPLE_FRAMES, LOOP_START, LOOP_END, 12000, 60, 0, 0, 1) +
            name20("EOS") + struct.pack("<IIIIIBbHH", 0, 0, 0, 0, 0, 0, 0, 0, 0))
    pdta = b"".join(chunk(t, d) for t, d in [(b"phdr", phdr), (b"pbag", pbag), (b"pmod", pmod), (b"pgen", pgen),
                                            (b"inst", inst), (b"ibag", ibag), (b"imod", imod), (b"igen", igen),
                                            (b"shdr", shdr)])
    body = riff_list(b"LIST", b"INFO", info) + riff_list(b"LIST", b"sdta", sdta) + riff_list(b"LIST", b"pdta", pdta)
    with open(path, "wb") as f:
        f.write(chunk(b"RIFF", b"sfbk" + body))


def varlen(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def write_midi(path, channels, low, high, seconds):
    """The notes of channel c start 0.1 s after those of channel c - 1 (so
    that one key on two channels does not sound in phase) and are held until
    `seconds`. The player renders until every voice has ended, so the notes
    end there (the zone's release is a millisecond)."""
    division = 480  # at the default 120 bpm: 960 ticks a second
    track = b""
    for c in range(channels):
        track += varlen(96 if c else 0) + bytes([0x90 | c, low, VELOCITY])
        for k in range(low + 1, high + 1):
            track += varlen(0) + bytes([0x90 | c, k, VELOCITY])
    delta = int(seconds * 960) - 96 * (channels - 1)
    for c in range(channels):
        for k in range(low, high + 1):
            track += varlen(delta) + bytes([0x80 | c, k, 0])
            delta = 0
    track += varlen(0) + b"\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, division))
        f.write(b"MTrk" + struct.pack(">I", len(track)) + track)


def ensure_fluidsynth():
    """FluidSynth, and GNU time for the peak memory, installed when missing."""
    missing = [p for p, there in (("fluidsynth", shutil.which("fluidsynth")),
                                  ("time", os.path.exists("/usr/bin/time"))) if not there]
    if not missing:
        return
    sudo = [] if os.geteuid() == 0 else ["sudo"]
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(sudo + ["apt-get", "update", "-qq"], check=True, env=env)
    subprocess.run(sudo + ["apt-get", "install", "-y", "-qq", "--no-install-recommends"] + missing, check=True,
                   env=env)


def ensure_bench(build):
    exe = os.path.join(build, BENCH_TARGET)
    if not os.path.exists(os.path.join(build, "build.ninja")):
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DBRISEL_DEBUG_INFO=lines"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", BENCH_TARGET, "-j", str(min(4, os.cpu_count() or 1))],
                   check=True, stdout=subprocess.DEVNULL)
    return exe


def run_child(cmd, capture=False):
    """Runs cmd and answers its standard output (when captured), its CPU
    seconds and its peak resident set in KiB. The peak comes from
    /usr/bin/time: a child forked from this script would count the script's
    own memory before it started the program."""
    fd, peak_file = tempfile.mkstemp(prefix="render-vs-fluidsynth-rss-")
    os.close(fd)
    try:
        proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak_file] + cmd,
                                stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, text=True)
        out = proc.stdout.read() if capture else ""
        _, status, usage = os.wait4(proc.pid, 0)
        proc.returncode = os.waitstatus_to_exitcode(status)
        if proc.returncode != 0:
            sys.exit("%s failed with %d" % (" ".join(cmd[:4]), proc.returncode))
        with open(peak_file) as f:
            peak = int(f.read().split()[-1])
    finally:
        os.unlink(peak_file)
    return out, usage.ru_utime + usage.ru_stime, peak


PEAK_RSS = {}


def child_cpu(cmd, name=None):
    """Runs cmd and answers the CPU seconds (user + system) it took."""
    _, cpu, peak = run_child(cmd)
    if name:
        PEAK_RSS[name] = max(PEAK_RSS.get(name, 0), peak)
    return cpu


def wav_rms(path, skip_seconds, until_seconds):
    """RMS of the left channel from `skip_seconds` to `until_seconds` (float
    or 16-bit WAVE), and the file's length in seconds."""
    with open(path, "rb") as f:
        data = f.read()
    # Walk the chunks ourselves: the wave module reads no float files.
    pos = 12
    fmt = None
    samples = None
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if tag == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif tag == b"data":
            samples = body
        pos += 8 + size + (size & 1)
    tag, channels, rate, _, align, bits = fmt
    frames = len(samples) // align
    first = int(skip_seconds * rate)
    last = min(frames, int(until_seconds * rate))
    if last <= first:
        return 0.0, frames / rate
    if bits == 32 and tag in (3, 0xFFFE):
        values = array.array("f")
        scale = 1.0
    else:
        values = array.array("h")
        scale = 1.0 / 32768.0
    values.frombytes(samples[first * align:last * align])
    left = values[::channels]
    total = math.fsum(x * x for x in left)
    return math.sqrt(total / len(left)) * scale, frames / rate


def fluidsynth_cmd(core, sf2, midi, out, gain, interp_file):
    cmd = ["taskset", "-c", str(core), "fluidsynth", "-ni", "-F", out, "-r", str(RATE),
           "-o", "synth.reverb.active=0", "-o", "synth.chorus.active=0", "-o", "synth.polyphony=1024",
           "-o", "synth.cpu-cores=1", "-o", "audio.file.format=float", "-g", "%.6f" % gain]
    if interp_file:
        cmd += ["-f", interp_file]
    return cmd + [sf2, midi]


def iteration_runs(report):
    """The runs of a Google Benchmark JSON report, without its aggregates."""
    return [b for b in report["benchmarks"] if b.get("run_type", "iteration") == "iteration"]


def run_ours(exe, core, scenario, quality, min_time, repeat):
    """Our benchmark's best of `repeat` runs, as FluidSynth's time is its
    best of as many."""
    out, _, peak = run_child(["taskset", "-c", str(core), exe,
                            "--benchmark_filter=^hostRenderBench/scenario:%d/quality:%d$" % (scenario, quality),
                            "--benchmark_format=json", "--benchmark_min_time=%g" % min_time,
                            "--benchmark_repetitions=%d" % repeat], capture=True)
    key = ("ours", SCENARIOS[scenario][0])
    PEAK_RSS[key] = max(PEAK_RSS.get(key, 0), peak)
    runs = iteration_runs(json.loads(out))
    if not runs or any("error_message" in r for r in runs):
        failed = [r for r in runs if "error_message" in r]
        sys.exit("our benchmark failed: %s" % (failed[0]["error_message"] if failed else "no run"))
    return max(runs, key=lambda r: r["voice_seconds_per_cpu_second"])


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--core", type=int, default=1, help="the one core both renderers run on")
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "rel"), help="Release build folder")
    parser.add_argument("--seconds", type=float, default=6.0, help="audio seconds FluidSynth renders past the short run, for 1,000 voices (more for fewer)")
    parser.add_argument("--min-time", type=float, default=2.0, help="CPU seconds each of our runs takes at least")
    parser.add_argument("--repeat", type=int, default=3,
                        help="runs of each renderer per case, of which the fastest counts")
    args = parser.parse_args()

    ensure_fluidsynth()
    exe = ensure_bench(os.path.abspath(args.build))
    work = tempfile.mkdtemp(prefix="render-vs-fluidsynth-")
    try:
        sf2 = os.path.join(work, "sine.sf2")
        write_soundfont(sf2)
        interp = os.path.join(work, "linear.txt")
        with open(interp, "w") as f:
            f.write("interp 1\n")
        short = 1.5
        rows = []
        failures = []
        gain = None
        for si, (name, channels, low, high) in enumerate(SCENARIOS):
            notes = channels * (high - low + 1)
            # Light scenarios render longer, so that FluidSynth's part is well
            # above the noise of a process start.
            long_ = short + min(150.0, args.seconds * 1000.0 / notes)
            midi_short = os.path.join(work, "%s-short.mid" % name)
            midi_long = os.path.join(work, "%s-long.mid" % name)
            write_midi(midi_short, channels, low, high, short)
            write_midi(midi_long, channels, low, high, long_)
            for qname, quality, command in QUALITIES:
                ours = run_ours(exe, args.core, si, quality, args.min_time, args.repeat)
                our_vps = ours["voice_seconds_per_cpu_second"]
                if gain is None:
                    # FluidSynth's gain set once so that its light level meets ours.
                    probe = os.path.join(work, "probe.wav")
                    subprocess.run(fluidsynth_cmd(args.core, sf2, midi_short, probe, 0.2, None), check=True,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                    level, _ = wav_rms(probe, SETTLED, short)
                    if level <= 0:
                        sys.exit("FluidSynth rendered silence")
                    gain = 0.2 * ours["rms"] / level
                wav_short = os.path.join(work, "short.wav")
                wav_long = os.path.join(work, "long.wav")
                interp_file = interp if command else None
                t_short = min(child_cpu(fluidsynth_cmd(args.core, sf2, midi_short, wav_short, gain, interp_file))
                              for _ in range(args.repeat))
                t_long = min(child_cpu(fluidsynth_cmd(args.core, sf2, midi_long, wav_long, gain, interp_file),
                                       ("fluidsynth", name)) for _ in range(args.repeat))
                _, short_length = wav_rms(wav_short, SETTLED, short)
                fs_level, long_length = wav_rms(wav_long, SETTLED, min(long_, SETTLED + 5.0))
                per_second = max(t_long - t_short, 1e-6) / (long_ - short)
                fs_vps = notes / per_second
                our_level = ours["rms"]
                db = 20.0 * math.log10(fs_level / our_level) if fs_level > 0 and our_level > 0 else float("inf")
                if our_level <= 0 or fs_level <= 0:
                    failures.append("%s %s: silent output" % (name, qname))
                elif abs(db) > 2.0:
                    failures.append("%s %s: levels differ by %.1f dB" % (name, qname, db))
                if int(ours["voices"]) != notes:
                    failures.append("%s %s: %d of our voices play, %d notes" % (name, qname, ours["voices"], notes))
                if abs(long_length - short_length - (long_ - short)) > 0.1:
                    failures.append("%s %s: FluidSynth rendered %.2f s more, not %.2f" %
                                    (name, qname, long_length - short_length, long_ - short))
                rows.append((name, qname, notes, 1.0 / our_vps * notes, per_second, our_vps, fs_vps, db))
                print("%-7s %-12s done" % (name, qname), file=sys.stderr)
        print("core %d, %d Hz, 256-frame blocks, one looped 12 kHz mono sine over every key" % (args.core, RATE))
        print("%-7s %-12s %6s %12s %12s %12s %12s %7s %8s" % ("case", "interp", "voices", "ours s/s", "fluid s/s",
                                                          "ours v/core", "fluid v/core", "ratio", "level dB"))
        for name, qname, notes, ours_t, fs_t, our_vps, fs_vps, db in rows:
            print("%-7s %-12s %6d %12.4f %12.4f %12.0f %12.0f %6.2fx %+8.2f" % (name, qname, notes, ours_t, fs_t,
                                                                            our_vps, fs_vps, our_vps / fs_vps, db))
        print("s/s: CPU seconds per second of audio; v/core: voices x audio seconds per CPU second")
        for name, _, _, _ in SCENARIOS:
            print("peak RSS %-7s ours %6.1f MiB  fluid %6.1f MiB" % (name, PEAK_RSS.get(("ours", name), 0) / 1024.0,
                                                                  PEAK_RSS.get(("fluidsynth", name), 0) / 1024.0))
        if failures:
            print("\n".join("FAILED: " + f for f in failures))
            return 1
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
