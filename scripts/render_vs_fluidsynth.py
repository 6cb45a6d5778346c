#!/usr/bin/env python3
"""Voices per core: our render beside FluidSynth's on the same notes.

Writes a one-instrument SoundFont (a 16-bit mono looped sine over every key,
the sample hostRenderBench writes; attack 1 ms, release 100 ms) and, per
case, the notes the render benchmark plays: notes coming and going as in a
song (hostTrafficBench: light 40 lanes at 20 notes a second, stress 220 at
200, dense 1,000 at 500; random keys, velocities and lengths, notes starting
and ending inside blocks), linear and Catmull-Rom (FluidSynth's 4-point).

Each side renders the same length of audio as a whole process, pinned to
one core, the two alternating run by run (`--runs`, at least 5): our
benchmark with a fixed block count, `fluidsynth -F` on a MIDI file of the
notes. Both count voices the same way: ours from the benchmark, FluidSynth's
through its library (the same notes played at their exact frames, the
active voices read after every 256 frames), and the counts must agree. The
library run also gives FluidSynth's time over the timed window alone, beside
our benchmark's own. Medians are printed with each side's spread (lowest
and highest run), and each side's peak resident memory.

Levels are checked on held notes that both play at the same frames (the
render benchmark's hostRenderBench notes, FluidSynth through its library),
so that no rounding of note starts can change how the voices sum.

    scripts/render_vs_fluidsynth.py [--core N] [--build DIR | --bench EXE] [--runs N] [--seconds S]
    scripts/render_vs_fluidsynth.py --song FILE.mid [--soundfont SF2] [--quendrix EXE]

--song times `quendrix --render` with its default bank against `fluidsynth
-F` with the same SoundFont (default /usr/share/sounds/sf2/TimGM6mb.sf2) on
a General MIDI song, both whole processes (CPU and wall time, medians with
the spread), our runs over one settings folder; FluidSynth's voices are
counted through its library.

FluidSynth (Debian package `fluidsynth`) is installed when missing. Our side
comes from a Release build (default build/rel, configured and built when
missing).
"""
import argparse
import array
import ctypes
import json
import math
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH_TARGET = "sampler_kernels_bench"
RATE = 44100
BLOCK = 256
# A tick of the notes' schedule: 64 frames, FluidSynth's own block, so that
# its note starts fall where ours do.
TICK = 64
TICKS_PER_BLOCK = BLOCK // TICK
# name, our quality, FluidSynth's interpolation (1 linear, 4 its 4-point).
QUALITIES = [("linear", 0, 1), ("catmull-rom", 2, 4)]
# As in hostrender_bench.cpp (change both together): held notes, name,
# channels, lowest and highest key, and 17 blocks between channels.
HELD = [("light", 1, 40, 79), ("stress", 2, 10, 119), ("dense", 8, 2, 126)]
HELD_CHANNEL_BLOCKS = 17
HELD_VELOCITY = 100
# Notes coming and going: name, lanes, channels, lowest and highest key, a
# lane's note and gap on average in ticks; the gap after a note-off.
TRAFFIC = [("light", 40, 4, 21, 108, 1378), ("stress", 220, 8, 10, 119, 758), ("dense", 1000, 8, 2, 126, 1378)]
TRAFFIC_GAP = 72
SAMPLE_FRAMES = 12000
SAMPLE_RATE = 12000
LOOP_START = 256
LOOP_END = 11776
# A MIDI file whose tick is one schedule tick: 441 ticks a quarter note at
# 640,000 microseconds a quarter.
MIDI_DIVISION = 441
MIDI_TEMPO = 640000
LEVEL_LIMIT_DB = 1.0
VOICE_LIMIT = 0.03
TIMGM = "/usr/share/sounds/sf2/TimGM6mb.sf2"


def sine_sample():
    return [int(round(16000.0 * math.sin(2.0 * math.pi * f / 64.0))) for f in range(SAMPLE_FRAMES)]


def chunk(tag, data):
    pad = b"\0" if len(data) % 2 else b""
    return tag + struct.pack("<I", len(data)) + data + pad


def name20(text):
    return text.encode("ascii")[:19].ljust(20, b"\0")


def timecents(seconds):
    return int(round(1200.0 * math.log2(seconds)))


def write_soundfont(path):
    """One preset, one instrument, one zone: the looped sine over keys
    0-127, root 60, attack 1 ms and release 100 ms."""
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
    igens = [struct.pack("<HBB", 43, 0, 127),  # key range
             struct.pack("<HH", 54, 1),  # loop continuously
             struct.pack("<Hh", 34, timecents(0.001)),  # attack
             struct.pack("<Hh", 38, timecents(0.1)),  # release
             struct.pack("<HH", 53, 0)]  # sample 0
    ibag = struct.pack("<HH", 0, 0) + struct.pack("<HH", len(igens), 0)
    imod = b"\0" * 10
    igen = b"".join(igens) + struct.pack("<HH", 0, 0)
    shdr = (name20("Sine") + struct.pack("<IIIIIBbHH", 0, SAMPLE_FRAMES, LOOP_START, LOOP_END, SAMPLE_RATE, 60, 0, 0, 1) +
            name20("EOS") + struct.pack("<IIIIIBbHH", 0, 0, 0, 0, 0, 0, 0, 0, 0))
    pdta = b"".join(chunk(t, d) for t, d in [(b"phdr", phdr), (b"pbag", pbag), (b"pmod", pmod), (b"pgen", pgen),
                                            (b"inst", inst), (b"ibag", ibag), (b"imod", imod), (b"igen", igen),
                                            (b"shdr", shdr)])
    body = (chunk(b"LIST", b"INFO" + info) + chunk(b"LIST", b"sdta" + sdta) + chunk(b"LIST", b"pdta" + pdta))
    with open(path, "wb") as f:
        f.write(chunk(b"RIFF", b"sfbk" + body))


class Lane:
    """One lane of hostTrafficBench's notes, the same numbers in the same
    order (32-bit linear congruential, seeded by the lane)."""

    def __init__(self, index, scenario):
        _, lanes, channels, low, high, period = scenario
        per_channel = (lanes + channels - 1) // channels
        self.seed = (index * 2654435761 + 12345) & 0xFFFFFFFF
        self.channel = index % channels
        self.first_key = low + index // channels
        self.key_step = per_channel
        self.key_count = (high - self.first_key) // per_channel + 1
        self.period = period
        self.next = self.draw(period)
        self.sounding = False
        self.key = 0

    def draw(self, n):
        self.seed = (self.seed * 1664525 + 1013904223) & 0xFFFFFFFF
        return (self.seed >> 16) % n

    def step(self):
        """The event at self.next: (status, key, velocity); moves next on."""
        if not self.sounding:
            self.key = self.first_key + self.draw(self.key_count) * self.key_step
            velocity = 1 + self.draw(127)
            held = self.period - TRAFFIC_GAP
            self.next += held // 2 + self.draw(held)
            self.sounding = True
            return 0x90 | self.channel, self.key, velocity
        self.next += TRAFFIC_GAP
        self.sounding = False
        return 0x80 | self.channel, self.key, 0


def traffic_warmup_blocks(scenario):
    return -(-2 * scenario[5] // TICKS_PER_BLOCK)


def traffic_events(scenario, blocks):
    """(tick, status, key, velocity) of the notes over `blocks` blocks, in
    the order the benchmark sends them, and the notes still sounding at the
    end as note-offs at the last tick."""
    lanes = [Lane(i, scenario) for i in range(scenario[1])]
    events = []
    for b in range(blocks):
        end = (b + 1) * TICKS_PER_BLOCK
        for lane in lanes:
            while lane.next < end:
                tick = lane.next
                events.append((tick,) + lane.step())
    events.sort(key=lambda e: e[0])
    tail = [(blocks * TICKS_PER_BLOCK, 0x80 | lane.channel, lane.key, 0) for lane in lanes if lane.sounding]
    return events, tail


def held_events(scenario, until=None):
    """hostRenderBench's notes: channel c's from block 17 c, a hundred a
    block; with `until` (seconds), their note-offs there."""
    _, channels, low, high = scenario
    events = []
    for c in range(channels):
        for q, k in enumerate(range(low, high + 1)):
            events.append(((HELD_CHANNEL_BLOCKS * c + q // 100) * TICKS_PER_BLOCK, 0x90 | c, k, HELD_VELOCITY))
    if until is not None:
        end = max(int(until * RATE / TICK), events[-1][0] + 1)
        events += [(end, 0x80 | c, k, 0) for c in range(channels) for k in range(low, high + 1)]
    return events


def varlen(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, 0x80 | (n & 0x7F))
        n >>= 7
    return bytes(out)


def write_midi(path, events):
    """A type-0 file of the events, one MIDI tick a schedule tick."""
    track = varlen(0) + b"\xff\x51\x03" + MIDI_TEMPO.to_bytes(3, "big")
    now = 0
    for tick, status, key, velocity in events:
        track += varlen(tick - now) + bytes([status, key, velocity])
        now = tick
    track += varlen(0) + b"\xff\x2f\x00"
    with open(path, "wb") as f:
        f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, MIDI_DIVISION))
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


def ensure_built(build, targets):
    if not os.path.exists(os.path.join(build, "build.ninja")):
        subprocess.run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                        "-DBRISEL_DEBUG_INFO=lines"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target"] + targets + ["-j", str(min(4, os.cpu_count() or 1))],
                   check=True, stdout=subprocess.DEVNULL)


def ensure_bench(build):
    ensure_built(build, [BENCH_TARGET])
    return os.path.join(build, BENCH_TARGET)


def run_child(cmd, capture=False, env=None):
    """Runs cmd and answers its standard output (when captured), its CPU
    seconds (user + system) and its peak resident set in KiB. The peak comes
    from /usr/bin/time: a child forked from this script would count the
    script's own memory before it started the program."""
    fd, peak_file = tempfile.mkstemp(prefix="render-vs-fluidsynth-rss-")
    os.close(fd)
    try:
        proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak_file] + cmd,
                                stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, text=True, env=env)
        out = proc.stdout.read() if capture else ""
        _, status, usage = os.wait4(proc.pid, 0)
        code = os.waitstatus_to_exitcode(status)
        if code != 0:
            sys.exit("%s failed with %d" % (" ".join(cmd[:6]), code))
        with open(peak_file) as f:
            words = f.read().split()
        # GNU time's figure; 0 (unknown) should it write none: the kernel's
        # count for the child would include this script's own pages.
        peak = int(words[-1]) if words and words[-1].isdigit() else 0
    finally:
        os.unlink(peak_file)
    return out, usage.ru_utime + usage.ru_stime, peak


def wav_frames(path):
    with open(path, "rb") as f:
        data = f.read()
    pos = 12
    align = 1
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        if tag == b"fmt ":
            align = struct.unpack("<H", data[pos + 20:pos + 22])[0]
        elif tag == b"data":
            return min(size, len(data) - pos - 8) // align
        pos += 8 + size + (size & 1)
    return 0


def iteration_runs(report):
    """The runs of a Google Benchmark JSON report, without its aggregates."""
    return [b for b in report["benchmarks"] if b.get("run_type", "iteration") == "iteration"]


def run_ours(exe, core, bench, scenario, quality, blocks):
    """One whole process of our benchmark rendering `blocks` timed blocks:
    its report, CPU seconds and peak memory."""
    env = dict(os.environ, BRISEL_RENDER_BLOCKS=str(blocks))
    name = "^%s/[a-z]+:%d/quality:%d/iterations:[0-9]+$" % (bench, scenario, quality)
    out, cpu, peak = run_child(["taskset", "-c", str(core), exe, "--benchmark_filter=" + name,
                                "--benchmark_format=json"], capture=True, env=env)
    runs = iteration_runs(json.loads(out))
    if len(runs) != 1 or "error_message" in runs[0]:
        sys.exit("our benchmark failed: %s" % (runs[0].get("error_message") if runs else "no run"))
    return runs[0], cpu, peak


def fluid_child(job):
    """Plays a schedule through FluidSynth's library at its exact frames and
    prints what it counted: voices after every block, the CPU time of the
    timed blocks' renders, and the left channel's level over them."""
    lib = ctypes.CDLL("libfluidsynth.so.3")
    vp = ctypes.c_void_p
    lib.new_fluid_settings.restype = vp
    lib.new_fluid_synth.restype = vp
    lib.new_fluid_synth.argtypes = [vp]
    lib.fluid_settings_setint.argtypes = [vp, ctypes.c_char_p, ctypes.c_int]
    lib.fluid_settings_setnum.argtypes = [vp, ctypes.c_char_p, ctypes.c_double]
    lib.fluid_synth_sfload.argtypes = [vp, ctypes.c_char_p, ctypes.c_int]
    lib.fluid_synth_set_interp_method.argtypes = [vp, ctypes.c_int, ctypes.c_int]
    lib.fluid_synth_noteon.argtypes = [vp, ctypes.c_int, ctypes.c_int, ctypes.c_int]
    lib.fluid_synth_noteoff.argtypes = [vp, ctypes.c_int, ctypes.c_int]
    lib.fluid_synth_get_active_voice_count.argtypes = [vp]
    fp = ctypes.POINTER(ctypes.c_float)
    lib.fluid_synth_write_float.argtypes = [vp, ctypes.c_int, fp, ctypes.c_int, ctypes.c_int, fp, ctypes.c_int,
                                            ctypes.c_int]
    settings = lib.new_fluid_settings()
    lib.fluid_settings_setnum(settings, b"synth.sample-rate", float(RATE))
    lib.fluid_settings_setint(settings, b"synth.polyphony", 1024)
    lib.fluid_settings_setint(settings, b"synth.reverb.active", 0)
    lib.fluid_settings_setint(settings, b"synth.chorus.active", 0)
    lib.fluid_settings_setint(settings, b"synth.cpu-cores", 1)
    lib.fluid_settings_setnum(settings, b"synth.gain", job["gain"])
    synth = lib.new_fluid_synth(settings)
    if lib.fluid_synth_sfload(synth, job["sf2"].encode(), 1) < 0:
        sys.exit("FluidSynth did not load the SoundFont")
    lib.fluid_synth_set_interp_method(synth, -1, job["interp"])
    events = [tuple(e) for e in job["events"]]
    first, last, total = job["first"], job["last"], job["total"]
    left = (ctypes.c_float * BLOCK)()
    right = (ctypes.c_float * BLOCK)()
    write = lib.fluid_synth_write_float
    count = lib.fluid_synth_get_active_voice_count
    voice_blocks = 0
    window_voice_blocks = 0
    window_cpu = 0.0
    energy = 0.0
    e = 0
    for b in range(total):
        timed = first <= b < last
        done = 0
        while done < BLOCK:
            tick = b * TICKS_PER_BLOCK + done // TICK
            while e < len(events) and events[e][0] <= tick:
                _, status, key, velocity = events[e]
                if status & 0xF0 == 0x90:
                    lib.fluid_synth_noteon(synth, status & 15, key, velocity)
                else:
                    lib.fluid_synth_noteoff(synth, status & 15, key)
                e += 1
            upto = BLOCK
            if e < len(events) and events[e][0] < (b + 1) * TICKS_PER_BLOCK:
                upto = (events[e][0] - b * TICKS_PER_BLOCK) * TICK
            if timed:
                t0 = time.thread_time()
                write(synth, upto - done, left, done, 1, right, done, 1)
                window_cpu += time.thread_time() - t0
            else:
                write(synth, upto - done, left, done, 1, right, done, 1)
            done = upto
        active = count(synth)
        voice_blocks += active
        if timed:
            window_voice_blocks += active
            if job["level"]:
                energy += math.fsum(x * x for x in left)
    blocks = max(last - first, 1)
    print(json.dumps({"voice_blocks": voice_blocks, "voices": window_voice_blocks / blocks,
                      "window_cpu": window_cpu, "window_voice_blocks": window_voice_blocks,
                      "rms": math.sqrt(energy / (blocks * BLOCK))}))


def run_fluid_library(core, sf2, interp, gain, events, first, last, total, level=False):
    job = {"sf2": sf2, "interp": interp, "gain": gain, "events": events, "first": first, "last": last,
            "total": total, "level": level}
    fd, path = tempfile.mkstemp(prefix="render-vs-fluidsynth-job-", suffix=".json")
    with os.fdopen(fd, "w") as f:
        json.dump(job, f)
    try:
        out = subprocess.run(["taskset", "-c", str(core), sys.executable, os.path.abspath(__file__),
                              "--fluid-child", path], check=True, capture_output=True, text=True).stdout
    finally:
        os.unlink(path)
    return json.loads(out)


def fluidsynth_cmd(core, sf2, midi, out, gain, interp):
    cmd = ["taskset", "-c", str(core), "fluidsynth", "-ni", "-F", out, "-r", str(RATE),
           "-o", "synth.reverb.active=0", "-o", "synth.chorus.active=0", "-o", "synth.polyphony=1024",
           "-o", "synth.cpu-cores=1", "-o", "audio.file.format=float", "-g", "%.6f" % gain]
    if interp is not None:
        cmd += ["-f", interp]
    return cmd + [sf2, midi]


def spread(values):
    return "%.3f [%.3f-%.3f]" % (statistics.median(values), min(values), max(values))


def check_levels(args, exe, sf2, failures):
    """Held notes at the same frames on both sides: the gain that makes
    FluidSynth's light level ours, then every case's level difference."""
    blocks = 200
    gain = None
    rows = []
    for si, held in enumerate(HELD):
        events = held_events(held)
        warm = held[1] * HELD_CHANNEL_BLOCKS
        for qname, quality, interp in QUALITIES:
            report, _, _ = run_ours(exe, args.core, "hostRenderBench", si, quality, blocks)
            if gain is None:
                probe = run_fluid_library(args.core, sf2, interp, 0.2, events, warm, warm + blocks,
                                          warm + blocks, True)
                if probe["rms"] <= 0:
                    sys.exit("FluidSynth rendered silence")
                gain = 0.2 * report["rms"] / probe["rms"]
            fs = run_fluid_library(args.core, sf2, interp, gain, events, warm, warm + blocks, warm + blocks, True)
            db = 20.0 * math.log10(fs["rms"] / report["rms"]) if fs["rms"] > 0 and report["rms"] > 0 else float("inf")
            notes = held[1] * (held[3] - held[2] + 1)
            if abs(db) > LEVEL_LIMIT_DB:
                failures.append("held %s %s: levels differ by %.2f dB" % (held[0], qname, db))
            if round(fs["voices"]) != notes or round(report["voices"]) != notes:
                failures.append("held %s %s: %g of our voices and %g of FluidSynth's play, %d notes" %
                                (held[0], qname, report["voices"], fs["voices"], notes))
            rows.append((held[0], qname, notes, db))
            print("levels  %-7s %-12s done" % (held[0], qname), file=sys.stderr)
    return gain, rows


def compare_traffic(args, exe, sf2, gain, failures):
    interp_files = {}
    for _, _, interp in QUALITIES:
        path = os.path.join(args.work, "interp%d.txt" % interp)
        with open(path, "w") as f:
            f.write("interp %d\n" % interp)
        interp_files[interp] = path
    rows = []
    peaks = {}
    for si, scenario in enumerate(TRAFFIC):
        name, lanes = scenario[0], scenario[1]
        if name not in args.cases:
            continue
        warm = traffic_warmup_blocks(scenario)
        seconds = min(300.0, args.seconds * 1000.0 / lanes)
        blocks = int(seconds * RATE / BLOCK)
        total = warm + blocks
        events, tail = traffic_events(scenario, total)
        midi = os.path.join(args.work, "%s.mid" % name)
        write_midi(midi, events + tail)
        for qname, quality, interp in QUALITIES:
            ours_cpu, fs_cpu, ours_window = [], [], []
            report = None
            wav = os.path.join(args.work, "out.wav")
            for _ in range(args.runs):
                report, cpu, peak = run_ours(exe, args.core, "hostTrafficBench", si, quality, blocks)
                ours_cpu.append(cpu)
                ours_window.append(report["voice_seconds_per_cpu_second"])
                peaks[("ours", name)] = max(peaks.get(("ours", name), 0), peak)
                _, cpu, peak = run_child(fluidsynth_cmd(args.core, sf2, midi, wav, gain, interp_files[interp]))
                if wav_frames(wav) < total * BLOCK:
                    failures.append("%s %s: a FluidSynth run rendered %.1f s of %.1f" %
                                    (name, qname, wav_frames(wav) / RATE, total * BLOCK / RATE))
                fs_cpu.append(cpu)
                peaks[("fluidsynth", name)] = max(peaks.get(("fluidsynth", name), 0), peak)
            # FluidSynth's voices over the frames its whole process rendered,
            # and its timed window, through its library.
            rendered_blocks = max(total, -(-wav_frames(wav) // BLOCK))
            fs_windows = []
            fs = None
            for _ in range(max(1, args.window_runs)):
                fs = run_fluid_library(args.core, sf2, interp, gain, events + tail, warm, total, rendered_blocks)
                fs_windows.append(fs["window_voice_blocks"] * BLOCK / RATE / max(fs["window_cpu"], 1e-9))
            ours_voice_seconds = report["voice_blocks"] * BLOCK / RATE
            fs_voice_seconds = fs["voice_blocks"] * BLOCK / RATE
            if abs(fs["voices"] - report["voices"]) > VOICE_LIMIT * report["voices"]:
                failures.append("%s %s: %.1f of our voices against %.1f of FluidSynth's" %
                                (name, qname, report["voices"], fs["voices"]))
            ours_vpc = [ours_voice_seconds / c for c in ours_cpu]
            fs_vpc = [fs_voice_seconds / c for c in fs_cpu]
            rows.append({"case": name, "interp": qname, "voices": report["voices"], "fs_voices": fs["voices"],
                         "ours_cpu": ours_cpu, "fs_cpu": fs_cpu, "ours_vpc": ours_vpc, "fs_vpc": fs_vpc,
                         "ours_window": ours_window, "fs_window": fs_windows, "audio": total * BLOCK / RATE,
                         "ns": report["ns_per_voice_sample"]})
            print("traffic %-7s %-12s done" % (name, qname), file=sys.stderr)
    return rows, peaks


def print_traffic(rows, peaks, runs, core):
    print("core %d, %d Hz, 256-frame blocks, notes coming and going (hostTrafficBench), %d whole processes a side, "
          "alternating" % (core, RATE, runs))
    print("%-7s %-12s %7s %7s %9s %22s %22s %8s %8s %7s %8s %8s %7s" % (
        "case", "interp", "voices", "fluid", "audio s", "ours CPU s med [lo-hi]", "fluid CPU s med [lo-hi]",
        "ours v/c", "fluid v/c", "ratio", "win ours", "win fl", "ratio"))
    for r in rows:
        ov, fv = statistics.median(r["ours_vpc"]), statistics.median(r["fs_vpc"])
        ow, fw = statistics.median(r["ours_window"]), statistics.median(r["fs_window"])
        print("%-7s %-12s %7.1f %7.1f %9.1f %22s %22s %8.0f %8.0f %6.2fx %8.0f %8.0f %6.2fx" % (
            r["case"], r["interp"], r["voices"], r["fs_voices"], r["audio"], spread(r["ours_cpu"]),
            spread(r["fs_cpu"]), ov, fv, ov / fv, ow, fw, ow / fw))
    print("v/c: voices x audio seconds per CPU second of the whole process; win: the same over the timed "
          "window alone (ours: the benchmark's own time, FluidSynth: its renders through the library)")
    print("spread of voices per core, lowest-highest run:")
    for r in rows:
        print("  %-7s %-12s ours %6.0f-%6.0f  fluid %6.0f-%6.0f  ours ns per voice-sample %.2f" % (
            r["case"], r["interp"], min(r["ours_vpc"]), max(r["ours_vpc"]), min(r["fs_vpc"]), max(r["fs_vpc"]),
            r["ns"]))
    for name in sorted({r["case"] for r in rows}, key=[t[0] for t in TRAFFIC].index):
        print("peak RSS %-7s ours %6.1f MiB  fluid %6.1f MiB" % (name, peaks.get(("ours", name), 0) / 1024.0,
                                                              peaks.get(("fluidsynth", name), 0) / 1024.0))


def fluid_song_child(job):
    """Plays a MIDI file through FluidSynth's library player (no reverb or
    chorus, as the song row's fluidsynth -F) and prints the active voices
    averaged over every 256 frames of the song, and over its first
    `window` frames."""
    lib = ctypes.CDLL("libfluidsynth.so.3")
    vp = ctypes.c_void_p
    for name in ["new_fluid_settings", "new_fluid_synth", "new_fluid_player"]:
        getattr(lib, name).restype = vp
    lib.new_fluid_synth.argtypes = [vp]
    lib.new_fluid_player.argtypes = [vp]
    lib.fluid_settings_setint.argtypes = [vp, ctypes.c_char_p, ctypes.c_int]
    lib.fluid_settings_setnum.argtypes = [vp, ctypes.c_char_p, ctypes.c_double]
    lib.fluid_synth_sfload.argtypes = [vp, ctypes.c_char_p, ctypes.c_int]
    lib.fluid_player_add.argtypes = [vp, ctypes.c_char_p]
    lib.fluid_player_play.argtypes = [vp]
    lib.fluid_player_get_status.argtypes = [vp]
    lib.fluid_synth_get_active_voice_count.argtypes = [vp]
    fp = ctypes.POINTER(ctypes.c_float)
    lib.fluid_synth_write_float.argtypes = [vp, ctypes.c_int, fp, ctypes.c_int, ctypes.c_int, fp, ctypes.c_int,
                                            ctypes.c_int]
    settings = lib.new_fluid_settings()
    lib.fluid_settings_setnum(settings, b"synth.sample-rate", float(RATE))
    lib.fluid_settings_setint(settings, b"synth.reverb.active", 0)
    lib.fluid_settings_setint(settings, b"synth.chorus.active", 0)
    lib.fluid_settings_setint(settings, b"synth.cpu-cores", 1)
    synth = lib.new_fluid_synth(settings)
    if lib.fluid_synth_sfload(synth, job["sf2"].encode(), 1) < 0:
        sys.exit("FluidSynth did not load the SoundFont")
    player = lib.new_fluid_player(synth)
    lib.fluid_player_add(player, job["song"].encode())
    lib.fluid_player_play(player)
    left = (ctypes.c_float * BLOCK)()
    right = (ctypes.c_float * BLOCK)()
    blocks = voice_blocks = window_voice_blocks = 0
    window_blocks = max(job["window"] // BLOCK, 1)
    # FLUID_PLAYER_PLAYING is 1.
    while lib.fluid_player_get_status(player) == 1:
        lib.fluid_synth_write_float(synth, BLOCK, left, 0, 1, right, 0, 1)
        active = lib.fluid_synth_get_active_voice_count(synth)
        voice_blocks += active
        if blocks < window_blocks:
            window_voice_blocks += active
        blocks += 1
    print(json.dumps({"voices": voice_blocks / max(blocks, 1), "seconds": blocks * BLOCK / RATE,
                      "window_voices": window_voice_blocks / window_blocks}))


def run_fluid_song_voices(core, sf2, song, window):
    job = {"sf2": sf2, "song": song, "window": window}
    fd, path = tempfile.mkstemp(prefix="render-vs-fluidsynth-job-", suffix=".json")
    with os.fdopen(fd, "w") as f:
        json.dump(job, f)
    try:
        out = subprocess.run(["taskset", "-c", str(core), sys.executable, os.path.abspath(__file__),
                              "--fluid-song-child", path], check=True, capture_output=True, text=True).stdout
    finally:
        os.unlink(path)
    return json.loads(out)


def run_timed(cmd, env=None):
    """Runs cmd as run_child does; answers CPU seconds, wall seconds and peak
    resident set in KiB."""
    start = time.monotonic()
    _, cpu, peak = run_child(cmd, env=env)
    return cpu, time.monotonic() - start, peak


def compare_song(args):
    """A General MIDI song: `quendrix --render` with its default bank against
    `fluidsynth -F` with the same SoundFont, whole processes, alternating."""
    if args.quendrix:
        quendrix = os.path.abspath(args.quendrix)
    else:
        ensure_built(os.path.abspath(args.build), ["quendrix"])
        quendrix = os.path.join(os.path.abspath(args.build), "quendrix")
    ours_wav = os.path.join(args.work, "ours.wav")
    fs_wav = os.path.join(args.work, "fluid.wav")
    # One settings folder for every run, as a user's: an untimed first run
    # makes its files (a first start writes the instrument's defaults), so
    # that each timed run starts from the same folder and, changing nothing,
    # writes nothing but its output.
    home = os.path.join(args.work, "home")
    os.makedirs(home)
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local", "share"))
    ours_cmd = ["taskset", "-c", str(args.core), quendrix, "--render", ours_wav, args.song]
    # Our render adds no reverb or chorus: FluidSynth's are off too, so that
    # both do the same work.
    fs_cmd = ["taskset", "-c", str(args.core), "fluidsynth", "-ni", "-F", fs_wav, "-r", str(RATE),
              "-o", "synth.cpu-cores=1", "-o", "synth.reverb.active=0", "-o", "synth.chorus.active=0",
              args.soundfont, args.song]
    run_timed(ours_cmd, env)
    run_timed(fs_cmd)
    ours, fluid = [], []
    for run in range(args.runs):
        ours.append(run_timed(ours_cmd, env))
        fluid.append(run_timed(fs_cmd))
    ours_len = wav_frames(ours_wav) / RATE
    fs_len = wav_frames(fs_wav) / RATE
    voices = run_fluid_song_voices(args.core, args.soundfont, args.song, wav_frames(ours_wav))
    print("song %s, SoundFont %s, core %d, %d whole processes a side, alternating, after one untimed run each" %
          (os.path.basename(args.song), os.path.basename(args.soundfont), args.core, args.runs))
    print("           CPU s median [min-max]   wall s median [min-max]   audio s  peak RSS MiB")
    for name, rows, length in (("ours", ours, ours_len), ("fluid", fluid, fs_len)):
        print("  %-6s   %-24s %-24s  %6.1f  %8.1f" % (name, spread([r[0] for r in rows]), spread([r[1] for r in rows]),
                                                       length, max(r[2] for r in rows) / 1024.0))
    print("FluidSynth's voices (its library, every 256 frames): %.1f on average over its %.1f s, %.1f over our %.1f s" %
          (voices["voices"], voices["seconds"], voices["window_voices"], ours_len))
    cpu = statistics.median([r[0] for r in fluid]) / statistics.median([r[0] for r in ours])
    wall = statistics.median([r[1] for r in fluid]) / statistics.median([r[1] for r in ours])
    per_second = cpu * ours_len / max(fs_len, 1e-9)
    print("ratio FluidSynth / ours, the whole song: CPU %.2fx, wall %.2fx; CPU per audio second %.2fx" %
          (cpu, wall, per_second))
    return 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--fluid-child":
        with open(sys.argv[2]) as f:
            fluid_child(json.load(f))
        return 0
    if len(sys.argv) == 3 and sys.argv[1] == "--fluid-song-child":
        with open(sys.argv[2]) as f:
            fluid_song_child(json.load(f))
        return 0
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--core", type=int, default=1, help="the one core both renderers run on")
    parser.add_argument("--build", default=os.path.join(ROOT, "build", "rel"), help="Release build folder")
    parser.add_argument("--seconds", type=float, default=20.0,
                        help="audio seconds each side renders past the warm-up for 1,000 voices (more for fewer)")
    parser.add_argument("--runs", type=int, default=5, help="whole processes of each side per case (at least 5)")
    parser.add_argument("--window-runs", type=int, default=3, help="FluidSynth library runs per case")
    parser.add_argument("--cases", default="light,stress,dense", help="the traffic cases to time, comma-separated")
    parser.add_argument("--bench", help="our benchmark program (default: built in --build)")
    parser.add_argument("--song", help="a General MIDI file: time quendrix --render against fluidsynth -F")
    parser.add_argument("--soundfont", default=TIMGM, help="the SoundFont of quendrix's default bank")
    parser.add_argument("--quendrix", help="our player for --song (default: built in --build)")
    args = parser.parse_args()
    args.cases = args.cases.split(",")
    if args.runs < 5:
        parser.error("--runs: at least 5")
    ensure_fluidsynth()
    args.work = tempfile.mkdtemp(prefix="render-vs-fluidsynth-")
    try:
        if args.song:
            return compare_song(args)
        exe = args.bench or ensure_bench(os.path.abspath(args.build))
        sf2 = os.path.join(args.work, "sine.sf2")
        write_soundfont(sf2)
        failures = []
        gain, levels = check_levels(args, exe, sf2, failures)
        rows, peaks = compare_traffic(args, exe, sf2, gain, failures)
        print_traffic(rows, peaks, args.runs, args.core)
        print("levels, held notes at the same frames (FluidSynth's gain set on light linear):")
        for name, qname, notes, db in levels:
            print("  %-7s %-12s %5d voices %+6.2f dB" % (name, qname, notes, db))
        if failures:
            print("\n".join("FAILED: " + f for f in failures))
            return 1
        return 0
    finally:
        shutil.rmtree(args.work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
