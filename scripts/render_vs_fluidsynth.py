#!/usr/bin/env python3
"""Voices per core: our render beside FluidSynth's on the same notes.

Writes a one-instrument SoundFont (a 16-bit mono looped sine over every key,
the sample hostRenderBench writes; attack 1 ms, release 100 ms) and, per
case, the notes the render benchmark plays: held notes (hostRenderBench:
light 40, stress 220, dense 1,000, started before the clock) and notes
coming and going as in a song (hostTrafficBench: light 40 lanes at 20 notes
a second, stress 220 at 200, dense 1,000 at 500; random keys, velocities
and lengths, notes starting and ending inside blocks), linear and
Catmull-Rom (FluidSynth's 4-point).

Each side renders the same length of audio, pinned to one core, the two
alternating run by run (`--runs`, at least 5), timed two ways that the
table names: "bench/-F" sets our benchmark's whole process (the instrument
set up in code, no bank, MIDI or WAV file) against FluidSynth's whole
`fluidsynth -F` process on a MIDI file of the notes; "window" sets the
timed blocks alone against each other (ours: the benchmark's own time;
FluidSynth: its renders through its library, the same notes at their exact
frames). Both count voices the same way, the active voices after every 256
frames (ours from the benchmark, FluidSynth's through its library), and the
counts must agree. Then, unless --no-whole, the same notes as a MIDI file go
through `quendrix --render` with a bank the bank tool makes of the same
instrument, against `fluidsynth -F` with its own default interpolation:
whole processes on both sides, files read and written. Medians are printed
with each side's spread (lowest and highest run), and each side's peak
resident memory.

Levels are checked on held notes that both play at the same frames (the
render benchmark's hostRenderBench notes, FluidSynth through its library),
so that no rounding of note starts can change how the voices sum.

    scripts/render_vs_fluidsynth.py [--core N] [--build DIR | --bench EXE] [--runs N] [--seconds S]
                                    [--cases held,traffic:dense] [--interps linear] [--no-whole]
    scripts/render_vs_fluidsynth.py --suite [--song FILE.mid ...] [--target 3] [--quendrix EXE]
    scripts/render_vs_fluidsynth.py --check

--song (repeatable) and --suite time `quendrix --render` with its default
bank against `fluidsynth -F` with the same SoundFont (default
/usr/share/sounds/sf2/TimGM6mb.sf2) on General MIDI songs, both whole
processes (CPU and wall time, medians with the spread, peak memory), our
runs over one settings folder. --suite takes the long suite (the songs of
Debian's openttd-openmsx and, where installed, pianobooster, gzip-packed
ones too) and the demo song as a row of its own. Each side's voices are
counted: ours by the instrument itself, in our song benchmark
(hostSongBench) playing the song's messages with the same bank, FluidSynth's
through its library player; each side's render alone is timed there too.
The summary gives the lowest, median and highest ratio over the suite and
the songs under --target.

--check runs the demo song and the light cases once each: a quick test
that every part works and counts voices on both sides; its times prove
nothing.

FluidSynth (Debian package `fluidsynth`) is installed when missing. Our side
comes from a Release build (default build/rel, configured and built when
missing).
"""
import argparse
import array
import ctypes
import gzip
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


def write_soundfont(path, presets=1):
    """One instrument of one zone, the looped sine over keys 0-127, root
    60, attack 1 ms and release 100 ms, under presets 0 to `presets` - 1 of
    bank 0 (more than one for a bank of ours: MIDI channel c plays its
    program c)."""
    samples = sine_sample()
    smpl = struct.pack("<%dh" % len(samples), *samples) + b"\0\0" * 46
    info = chunk(b"ifil", struct.pack("<HH", 2, 1)) + chunk(b"isng", b"EMU8000\0") + chunk(b"INAM", b"Bench sine\0\0")
    sdta = chunk(b"smpl", smpl)
    phdr = b"".join(name20("Sine %d" % p if p else "Sine") + struct.pack("<HHHIII", p, 0, p, 0, 0, 0)
                    for p in range(presets))
    phdr += name20("EOP") + struct.pack("<HHHIII", 0, 0, presets, 0, 0, 0)
    pbag = b"".join(struct.pack("<HH", p, 0) for p in range(presets + 1))
    pmod = b"\0" * 10
    pgen = struct.pack("<HH", 41, 0) * presets + struct.pack("<HH", 0, 0)  # instrument 0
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


def read_varlen(data, pos):
    n = 0
    while True:
        if pos >= len(data):
            raise ValueError("a number runs past the end")
        b = data[pos]
        pos += 1
        n = (n << 7) | (b & 0x7F)
        if not b & 0x80:
            return n, pos


def read_song(path):
    """The channel messages of a Standard MIDI File (gzip-packed ones too)
    in play order, as (seconds, status, data1, data2): every track merged
    by tick (equal ticks in track order), times from the tempo map of all
    tracks or from the SMPTE division; and the song's length in seconds,
    end-of-track events included."""
    with (gzip.open if path.endswith(".gz") else open)(path, "rb") as f:
        data = f.read()
    if data[:4] != b"MThd":
        raise ValueError("%s: not a Standard MIDI File" % path)
    size = struct.unpack(">I", data[4:8])[0]
    _, ntracks, division = struct.unpack(">HHH", data[8:14])
    pos = 8 + size
    events = []  # (tick, track, order, kind, payload)
    for track in range(ntracks):
        while pos + 8 <= len(data) and data[pos:pos + 4] != b"MTrk":
            pos += 8 + struct.unpack(">I", data[pos + 4:pos + 8])[0]
        if pos + 8 > len(data):
            break
        end = min(len(data), pos + 8 + struct.unpack(">I", data[pos + 4:pos + 8])[0])
        pos += 8
        tick = 0
        running = 0
        while pos < end:
            delta, pos = read_varlen(data, pos)
            tick += delta
            status = data[pos]
            if status == 0xFF:
                kind = data[pos + 1]
                length, pos = read_varlen(data, pos + 2)
                events.append((tick, track, len(events), "meta", (kind, data[pos:pos + length])))
                pos += length
                if kind == 0x2F:
                    break
            elif status in (0xF0, 0xF7):
                length, pos = read_varlen(data, pos + 1)
                pos += length
            else:
                if status & 0x80:
                    running = status
                    pos += 1
                elif not running:
                    raise ValueError("%s: a data byte without a status" % path)
                count = 1 if running & 0xF0 in (0xC0, 0xD0) else 2
                body = data[pos:pos + count]
                pos += count
                events.append((tick, track, len(events), "msg", (running, body[0], body[1] if count == 2 else 0)))
        pos = end
    events.sort(key=lambda e: e[:3])
    if division & 0x8000:
        frames_per_second = 256 - (division >> 8)
        tick_seconds = 1.0 / (frames_per_second * (division & 0xFF))
        tempo_change = False
    else:
        tick_seconds = 0.5 / division
        tempo_change = True
    now = 0.0
    last = 0
    out = []
    for tick, _, _, kind, payload in events:
        now += (tick - last) * tick_seconds
        last = tick
        if kind == "meta":
            if tempo_change and payload[0] == 0x51 and len(payload[1]) == 3:
                tick_seconds = int.from_bytes(payload[1], "big") / 1e6 / division
        else:
            out.append((now,) + payload)
    return out, now


def write_song_events(path, messages, frames):
    """The messages for our song benchmark: "frames N", then one line a
    message with its frame at our rate."""
    with open(path, "w") as f:
        f.write("frames %d\n" % frames)
        for seconds, status, data1, data2 in messages:
            f.write("%d %d %d %d\n" % (int(round(seconds * RATE)), status, data1, data2))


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


def median(values):
    return statistics.median(values) if values else float("nan")


def settings_env(args):
    """One settings folder for every run of quendrix, as a user's."""
    home = os.path.join(args.work, "home")
    os.makedirs(home, exist_ok=True)
    return dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                XDG_DATA_HOME=os.path.join(home, ".local", "share"))


def run_song_bench(exe, core, messages, frames, bank, work):
    """Our song benchmark on the messages, `frames` long, with the bank: the
    voices the instrument counted (its active voices after every 256
    frames, averaged) and the CPU seconds of its render alone."""
    events = os.path.join(work, "song-events.txt")
    write_song_events(events, messages, frames)
    env = dict(os.environ, BRISEL_SONG_EVENTS=events, BRISEL_SONG_BANK=bank)
    out, _, _ = run_child(["taskset", "-c", str(core), exe, "--benchmark_filter=^hostSongBench",
                           "--benchmark_format=json"], capture=True, env=env)
    runs = iteration_runs(json.loads(out))
    if len(runs) != 1 or "error_message" in runs[0]:
        sys.exit("our song benchmark failed: %s" % (runs[0].get("error_message") if runs else "no run"))
    run = runs[0]
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[run.get("time_unit", "ns")]
    return {"voices": run["voices"], "cpu": run["cpu_time"] * scale, "seconds": run["audio_seconds"]}


def song_bench_ready(exe):
    """Whether the benchmark program plays songs (older builds do not)."""
    if not exe or not os.path.exists(exe):
        return False
    with open(exe, "rb") as f:
        return b"BRISEL_SONG_EVENTS" in f.read()


def compare_scenarios(args, exe, sf2, gain, failures):
    """Held notes and notes coming and going, per case and interpolation:
    our benchmark's process against FluidSynth's whole -F process, and
    the timed window of each (ours: the benchmark's own time; FluidSynth:
    its renders through the library)."""
    interp_files = {}
    for _, _, interp in QUALITIES:
        path = os.path.join(args.work, "interp%d.txt" % interp)
        with open(path, "w") as f:
            f.write("interp %d\n" % interp)
        interp_files[interp] = path
    rows = []
    peaks = {}
    cases = []
    for si, held in enumerate(HELD):
        notes = held[1] * (held[3] - held[2] + 1)
        warm = held[1] * HELD_CHANNEL_BLOCKS
        seconds = min(300.0, args.seconds * 1000.0 / notes)
        blocks = int(seconds * RATE / BLOCK)
        events = held_events(held, (warm + blocks) * BLOCK / RATE)
        cases.append(("held", held[0], si, "hostRenderBench", warm, blocks, events, notes))
    for si, scenario in enumerate(TRAFFIC):
        warm = traffic_warmup_blocks(scenario)
        seconds = min(300.0, args.seconds * 1000.0 / scenario[1])
        blocks = int(seconds * RATE / BLOCK)
        events, tail = traffic_events(scenario, warm + blocks)
        cases.append(("traffic", scenario[0], si, "hostTrafficBench", warm, blocks, events + tail, None))
    midis = {}
    for kind, name, si, bench, warm, blocks, events, notes in cases:
        if "%s:%s" % (kind, name) not in args.cases and name not in args.cases:
            continue
        total = warm + blocks
        midi = os.path.join(args.work, "%s-%s.mid" % (kind, name))
        write_midi(midi, events)
        midis[(kind, name)] = (midi, events, total)
        for qname, quality, interp in QUALITIES:
            if qname not in args.interps:
                continue
            ours_cpu, fs_cpu, ours_window = [], [], []
            report = None
            wav = os.path.join(args.work, "out.wav")
            for _ in range(args.runs):
                report, cpu, peak = run_ours(exe, args.core, bench, si, quality, blocks)
                ours_cpu.append(cpu)
                ours_window.append(report["voice_seconds_per_cpu_second"])
                peaks[("ours", kind, name)] = max(peaks.get(("ours", kind, name), 0), peak)
                _, cpu, peak = run_child(fluidsynth_cmd(args.core, sf2, midi, wav, gain, interp_files[interp]))
                if wav_frames(wav) < total * BLOCK:
                    failures.append("%s %s %s: a FluidSynth run rendered %.1f s of %.1f" %
                                    (kind, name, qname, wav_frames(wav) / RATE, total * BLOCK / RATE))
                fs_cpu.append(cpu)
                peaks[("fluidsynth", kind, name)] = max(peaks.get(("fluidsynth", kind, name), 0), peak)
            # FluidSynth's voices over the frames its whole process rendered,
            # and its timed window, through its library.
            rendered_blocks = max(total, -(-wav_frames(wav) // BLOCK))
            fs_windows = []
            fs = None
            for _ in range(max(1, args.window_runs)):
                fs = run_fluid_library(args.core, sf2, interp, gain, events, warm, total, rendered_blocks)
                fs_windows.append(fs["window_voice_blocks"] * BLOCK / RATE / max(fs["window_cpu"], 1e-9))
            ours_voice_seconds = report["voice_blocks"] * BLOCK / RATE
            fs_voice_seconds = fs["voice_blocks"] * BLOCK / RATE
            if notes is not None:
                if round(fs["voices"]) != notes or round(report["voices"]) != notes:
                    failures.append("held %s %s: %g of our voices and %g of FluidSynth's play, %d notes" %
                                    (name, qname, report["voices"], fs["voices"], notes))
            elif abs(fs["voices"] - report["voices"]) > VOICE_LIMIT * report["voices"]:
                failures.append("%s %s: %.1f of our voices against %.1f of FluidSynth's" %
                                (name, qname, report["voices"], fs["voices"]))
            rows.append({"kind": kind, "case": name, "interp": qname, "voices": report["voices"],
                         "fs_voices": fs["voices"], "ours_cpu": ours_cpu, "fs_cpu": fs_cpu,
                         "ours_vpc": [ours_voice_seconds / c for c in ours_cpu],
                         "fs_vpc": [fs_voice_seconds / c for c in fs_cpu],
                         "ours_window": ours_window, "fs_window": fs_windows, "audio": total * BLOCK / RATE,
                         "ns": report["ns_per_voice_sample"]})
            print("%-7s %-7s %-12s done" % (kind, name, qname), file=sys.stderr)
    return rows, peaks, midis


def compare_whole(args, exe, sf2, gain, midis):
    """The same notes as a MIDI file through `quendrix --render` with a bank
    the bank tool makes of the same instrument, against `fluidsynth -F`:
    both whole processes (files read and written), each with its own
    default interpolation. Our voices are the instrument's count on the
    same notes and bank (the song benchmark), FluidSynth's its library's."""
    quendrix = find_quendrix(args)
    bank_tool = find_bank_tool(args, quendrix)
    folder = os.path.join(args.work, "sinebank")
    os.makedirs(folder)
    sf2_16 = os.path.join(folder, "sine16.sf2")
    write_soundfont(sf2_16, 16)
    bank = os.path.join(folder, "sine.fxb")
    subprocess.run([bank_tool, sf2_16, "-o", bank], check=True, stdout=subprocess.DEVNULL)
    env = settings_env(args)
    counting = song_bench_ready(exe)
    rows = []
    for (kind, name), (midi, events, total) in midis.items():
        ours_wav = os.path.join(args.work, "whole-ours.wav")
        fs_wav = os.path.join(args.work, "whole-fluid.wav")
        ours_cmd = ["taskset", "-c", str(args.core), quendrix, "--render", ours_wav, midi, bank]
        fs_cmd = fluidsynth_cmd(args.core, sf2, midi, fs_wav, gain, None)
        run_timed(ours_cmd, env)
        ours, fluid = [], []
        for _ in range(args.runs):
            ours.append(run_timed(ours_cmd, env))
            fluid.append(run_timed(fs_cmd))
        frames = wav_frames(ours_wav)
        messages = [(tick * TICK / RATE, status, key, velocity) for tick, status, key, velocity in events]
        ours_voices = run_song_bench(exe, args.core, messages, frames, bank, args.work)["voices"] if counting else None
        rendered = -(-wav_frames(fs_wav) // BLOCK)
        fs = run_fluid_library(args.core, sf2, 4, gain, events, 0, rendered, rendered)
        rows.append({"kind": kind, "case": name, "ours": ours, "fluid": fluid, "ours_len": frames / RATE,
                     "fs_len": wav_frames(fs_wav) / RATE, "voices": ours_voices, "fs_voices": fs["voices"],
                     "fs_voice_seconds": fs["voice_blocks"] * BLOCK / RATE})
        print("whole   %-7s %-7s done" % (kind, name), file=sys.stderr)
    return rows


def print_scenarios(rows, peaks, whole, runs, core):
    print("core %d, %d Hz, 256-frame blocks, held notes (hostRenderBench) and notes coming and going "
          "(hostTrafficBench), %d runs a side, alternating" % (core, RATE, runs))
    print("bench/-F: our benchmark's whole process (the instrument set up in code: no bank, MIDI or WAV file) "
          "against FluidSynth's whole -F process (SoundFont and MIDI file read, WAV written)")
    print("window: the timed blocks alone on both sides (ours: the benchmark's own time; FluidSynth: its "
          "renders through its library, the same notes at the same frames)")
    print("%-7s %-7s %-12s %7s %7s %7s %22s %22s %8s %8s %8s %8s %8s %8s" % (
        "rows", "case", "interp", "voices", "fluid", "audio s", "ours CPU s med [lo-hi]", "fluid CPU s med [lo-hi]",
        "ours v/c", "fluid v/c", "bench/-F", "win ours", "win fl", "window"))
    for r in rows:
        ov, fv = median(r["ours_vpc"]), median(r["fs_vpc"])
        ow, fw = median(r["ours_window"]), median(r["fs_window"])
        print("%-7s %-7s %-12s %7.1f %7.1f %7.1f %22s %22s %8.0f %8.0f %7.2fx %8.0f %8.0f %7.2fx" % (
            r["kind"], r["case"], r["interp"], r["voices"], r["fs_voices"], r["audio"], spread(r["ours_cpu"]),
            spread(r["fs_cpu"]), ov, fv, ov / fv, ow, fw, ow / fw))
    print("v/c: voices x audio seconds per CPU second; win: the same over the timed window alone")
    print("spread of voices per core, lowest-highest run:")
    for r in rows:
        print("  %-7s %-7s %-12s ours %6.0f-%6.0f  fluid %6.0f-%6.0f  ours ns per voice-sample %.2f" % (
            r["kind"], r["case"], r["interp"], min(r["ours_vpc"]), max(r["ours_vpc"]), min(r["fs_vpc"]),
            max(r["fs_vpc"]), r["ns"]))
    for kind, name in dict.fromkeys((r["kind"], r["case"]) for r in rows):
        print("peak RSS %-7s %-7s ours %6.1f MiB  fluid %6.1f MiB" % (
            kind, name, peaks.get(("ours", kind, name), 0) / 1024.0, peaks.get(("fluidsynth", kind, name), 0) / 1024.0))
    if not whole:
        return
    print()
    print("whole processes on the same notes as a MIDI file: quendrix --render with a bank of the same instrument "
          "(brisel-bank), its default interpolation and voice limits, against fluidsynth -F (4-point)")
    print("%-7s %-7s %7s %7s %7s %7s %22s %22s %7s %7s %8s %8s" % (
        "rows", "case", "voices", "fluid", "audio s", "fluid s", "ours CPU s med [lo-hi]", "fluid CPU s med [lo-hi]",
        "CPU", "per v-s", "RSS ours", "RSS fl"))
    for r in whole:
        cpu = median([x[0] for x in r["fluid"]]) / median([x[0] for x in r["ours"]])
        per_voice = (cpu * r["voices"] * r["ours_len"] / r["fs_voice_seconds"]
                     if r["voices"] is not None and r["fs_voice_seconds"] > 0 else None)
        print("%-7s %-7s %7s %7.1f %7.1f %7.1f %22s %22s %6.2fx %7s %8.1f %8.1f" % (
            r["kind"], r["case"], "%.1f" % r["voices"] if r["voices"] is not None else "n/a", r["fs_voices"],
            r["ours_len"], r["fs_len"], spread([x[0] for x in r["ours"]]), spread([x[0] for x in r["fluid"]]), cpu,
            "%.2fx" % per_voice if per_voice is not None else "n/a", max(x[2] for x in r["ours"]) / 1024.0,
            max(x[2] for x in r["fluid"]) / 1024.0))
    print("voices: active voices after every 256 frames, averaged over each side's render (ours: the instrument's "
          "count in our song benchmark on the same notes and bank; FluidSynth: its library); per v-s: the CPU "
          "ratio per voice-second, each side's voices over its whole render (a program's voice group holds "
          "16 voices unless its bank says otherwise)")


def fluid_song_child(job):
    """Plays a MIDI file through FluidSynth's library player (no reverb or
    chorus, as the song row's fluidsynth -F) and prints the active voices
    averaged over every 256 frames of the song, and over its first
    `window` frames, and the CPU time of its renders (the player's events
    are sent from inside them)."""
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
    write = lib.fluid_synth_write_float
    count = lib.fluid_synth_get_active_voice_count
    blocks = voice_blocks = window_voice_blocks = 0
    cpu = 0.0
    window_blocks = max(job["window"] // BLOCK, 1)
    # FLUID_PLAYER_PLAYING is 1.
    while lib.fluid_player_get_status(player) == 1:
        t0 = time.thread_time()
        write(synth, BLOCK, left, 0, 1, right, 0, 1)
        cpu += time.thread_time() - t0
        active = count(synth)
        voice_blocks += active
        if blocks < window_blocks:
            window_voice_blocks += active
        blocks += 1
    print(json.dumps({"voices": voice_blocks / max(blocks, 1), "seconds": blocks * BLOCK / RATE,
                      "window_voices": window_voice_blocks / window_blocks, "cpu": cpu}))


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


def find_quendrix(args):
    if args.quendrix:
        return os.path.abspath(args.quendrix)
    ensure_built(os.path.abspath(args.build), ["quendrix"])
    return os.path.join(os.path.abspath(args.build), "quendrix")


def find_bank_tool(args, quendrix):
    """The bank tool: given, else the one of quendrix's build folder, else
    built in --build."""
    if args.bank_tool:
        return os.path.abspath(args.bank_tool)
    beside = os.path.join(os.path.dirname(quendrix), "deliverables", "plugin", "brisel-bank")
    if os.path.exists(beside):
        return beside
    build = os.path.abspath(args.build)
    ensure_built(build, ["brisel_bank"])
    return os.path.join(build, "deliverables", "plugin", "brisel-bank")


def default_bank(quendrix):
    """The bank quendrix plays without one given: its plug-in's own."""
    contents = os.path.dirname(os.path.dirname(os.path.realpath(quendrix)))
    return os.path.join(contents, "plugin.vst", "Contents", "briseldef.fxb")


def long_suite():
    """The long suite: the General MIDI songs of Debian's openttd-openmsx and
    pianobooster packages, where installed, in name order."""
    songs = []
    for folder in ("/usr/share/games/openttd/baseset/openmsx", "/usr/share/doc/pianobooster/courses"):
        for top, _, names in os.walk(folder):
            songs += [os.path.join(top, n) for n in names if n.endswith(".mid") or n.endswith(".mid.gz")]
    return sorted(songs)


def plain_song(path, work):
    """A gzip-packed song unpacked into the work folder; others as they are."""
    if not path.endswith(".gz"):
        return path
    plain = os.path.join(work, "song-" + os.path.basename(path)[:-3])
    with gzip.open(path, "rb") as f, open(plain, "wb") as out:
        shutil.copyfileobj(f, out)
    return plain


def compare_song(args, song, quendrix, bench, bank, env):
    """A General MIDI song: `quendrix --render` with its default bank against
    `fluidsynth -F` with the same SoundFont, whole processes, alternating
    after an untimed run each; the voices each played; and each side's
    render alone (our song benchmark, FluidSynth's library player)."""
    ours_wav = os.path.join(args.work, "ours.wav")
    fs_wav = os.path.join(args.work, "fluid.wav")
    plain = plain_song(song, args.work)
    ours_cmd = ["taskset", "-c", str(args.core), quendrix, "--render", ours_wav, plain]
    # Our render adds no reverb or chorus: FluidSynth's are off too, so that
    # both do the same work.
    fs_cmd = ["taskset", "-c", str(args.core), "fluidsynth", "-ni", "-F", fs_wav, "-r", str(RATE),
              "-o", "synth.cpu-cores=1", "-o", "synth.reverb.active=0", "-o", "synth.chorus.active=0",
              args.soundfont, plain]
    # The untimed first runs make the settings folder's files (a first
    # start writes the instrument's defaults) and bring the files into the
    # page cache, so that every timed run starts alike.
    run_timed(ours_cmd, env)
    run_timed(fs_cmd)
    ours, fluid = [], []
    for _ in range(args.runs):
        ours.append(run_timed(ours_cmd, env))
        fluid.append(run_timed(fs_cmd))
    frames = wav_frames(ours_wav)
    row = {"song": os.path.basename(song), "ours": ours, "fluid": fluid, "ours_len": frames / RATE,
           "fs_len": wav_frames(fs_wav) / RATE, "voices": None, "ours_window": None}
    fs_windows = []
    for _ in range(max(1, args.window_runs)):
        fs = run_fluid_song_voices(args.core, args.soundfont, plain, frames)
        fs_windows.append(fs["cpu"])
    row.update(fs_voices=fs["window_voices"], fs_voice_seconds=fs["voices"] * fs["seconds"],
               fs_window=median(fs_windows))
    if bench:
        messages, _ = read_song(plain)
        windows = []
        for _ in range(max(1, args.window_runs)):
            report = run_song_bench(bench, args.core, messages, frames, bank, args.work)
            windows.append(report["cpu"])
        row.update(voices=report["voices"], ours_window=median(windows))
    if plain != song:
        os.unlink(plain)
    return row


def song_ratios(r):
    """CPU ratio FluidSynth / ours of the whole processes; the same per
    voice-second, each side's voices over its whole render (equal work);
    and of the renders alone."""
    cpu = median([x[0] for x in r["fluid"]]) / median([x[0] for x in r["ours"]])
    per_voice = (cpu * r["voices"] * r["ours_len"] / r["fs_voice_seconds"]
                 if r["voices"] is not None and r["fs_voice_seconds"] > 0 else None)
    window = r["fs_window"] / r["ours_window"] if r["ours_window"] else None
    return cpu, per_voice, window


def print_songs(rows, args, suite_count):
    print("songs: quendrix --render with its default bank against fluidsynth -F %s (no reverb or chorus), core %d, "
          "%d whole processes a side, alternating, after one untimed run each" %
          (os.path.basename(args.soundfont), args.core, args.runs))
    print("voices: active voices after every 256 frames, averaged over our render's length (ours: the instrument's "
          "count in our song benchmark, the same bank and messages; FluidSynth: its library player); v-s: "
          "voice-seconds over each side's whole render")
    print("%-28s %6s %6s %6s %6s %6s %7s %22s %22s %7s %7s %7s %7s %7s %7s %6s %6s" % (
        "song", "audio", "fl aud", "voices", "fluid", "v-s", "fl v-s", "ours CPU s med [lo-hi]",
        "fluid CPU s med [lo-hi]", "CPU", "wall", "per v-s", "render", "fl rend", "render", "RSS", "RSS fl"))
    for i, r in enumerate(rows):
        if i == suite_count:
            print("(not in the long suite)")
        cpu, per_voice, window = song_ratios(r)
        wall = median([x[1] for x in r["fluid"]]) / median([x[1] for x in r["ours"]])
        print("%-28s %6.1f %6.1f %6s %6.1f %6s %7.0f %22s %22s %6.2fx %6.2fx %7s %7s %7.3f %7s %6.1f %6.1f" % (
            r["song"][:28], r["ours_len"], r["fs_len"], "%.1f" % r["voices"] if r["voices"] is not None else "n/a",
            r["fs_voices"], "%.0f" % (r["voices"] * r["ours_len"]) if r["voices"] is not None else "n/a",
            r["fs_voice_seconds"], spread([x[0] for x in r["ours"]]), spread([x[0] for x in r["fluid"]]), cpu, wall,
            "%.2fx" % per_voice if per_voice is not None else "n/a",
            "%.3f" % r["ours_window"] if r["ours_window"] else "n/a", r["fs_window"],
            "%.2fx" % window if window else "n/a", max(x[2] for x in r["ours"]) / 1024.0,
            max(x[2] for x in r["fluid"]) / 1024.0))
    print("audio, fl aud: seconds each whole process rendered (ours: the song and a 2 s tail; FluidSynth: until its "
          "last voice ends); CPU, wall: FluidSynth / ours, medians; per v-s: the CPU ratio per voice-second; "
          "render: CPU s of each side's render alone, no file work (ours: the song benchmark; FluidSynth: its "
          "library player; medians of %d) and their ratio; RSS: peak MiB" % max(1, args.window_runs))


def print_song_summary(rows, args, suite_count):
    suite = rows[:suite_count]
    others = rows[suite_count:]
    if suite:
        ratios = sorted((song_ratios(r)[0], r["song"]) for r in suite)
        values = [v for v, _ in ratios]
        print("summary over the %d songs of the long suite, CPU ratio FluidSynth / ours: lowest %.2fx (%s), median "
              "%.2fx, highest %.2fx (%s)" % (len(suite), values[0], ratios[0][1], statistics.median(values),
                                             values[-1], ratios[-1][1]))
        per_voice = [p for p in (song_ratios(r)[1] for r in suite) if p is not None]
        if per_voice:
            print("  per voice-second: lowest %.2fx, median %.2fx, highest %.2fx" %
                  (min(per_voice), statistics.median(per_voice), max(per_voice)))
        under = [(v, n) for v, n in ratios if v < args.target]
        print("  %d of %d under %.2fx%s" % (len(under), len(suite), args.target,
                                            ": " + ", ".join("%s %.2fx" % (n, v) for v, n in under) if under else ""))
    for r in others:
        cpu = song_ratios(r)[0]
        print("%s: %.2fx%s" % (r["song"], cpu, " (under %.2fx)" % args.demo_target if cpu < args.demo_target else ""))
    heavier = [r["song"] for r in rows if max(x[2] for x in r["ours"]) >= max(x[2] for x in r["fluid"])]
    print("peak memory: ours below FluidSynth's in %d of %d rows%s" % (
        len(rows) - len(heavier), len(rows), "; not in " + ", ".join(heavier) if heavier else ""))


def compare_songs(args):
    quendrix = find_quendrix(args)
    bench = args.bench or ensure_bench(os.path.abspath(args.build))
    if not song_bench_ready(bench):
        print("%s plays no songs: our voices are not counted" % bench, file=sys.stderr)
        bench = None
    bank = args.bank or default_bank(quendrix)
    env = settings_env(args)
    songs = list(args.song or [])
    suite_count = 0
    if args.suite:
        suite = long_suite()
        if not suite:
            sys.exit("no song of the long suite is installed (Debian packages openttd-openmsx, pianobooster)")
        songs = suite + songs + [os.path.join(ROOT, "deliverables", "player", "demo.mid")]
        suite_count = len(suite)
    rows = []
    for song in songs:
        rows.append(compare_song(args, song, quendrix, bench, bank, env))
        print("song %-28s done" % os.path.basename(song), file=sys.stderr)
    print_songs(rows, args, suite_count)
    print_song_summary(rows, args, suite_count)
    return rows


def self_check(args):
    """One short song and the light cases, one run each: that every part
    of the script runs and counts voices on both sides."""
    args.runs = 1
    args.window_runs = 1
    args.seconds = 2.0
    args.cases = ["held:light", "traffic:light"]
    args.interps = ["linear"]
    args.song = [os.path.join(ROOT, "deliverables", "player", "demo.mid")]
    args.suite = False
    rows = compare_songs(args)
    problems = []
    for r in rows:
        if r["voices"] is None or not r["voices"] > 0 or not r["fs_voices"] > 0:
            problems.append("%s: voices %s, FluidSynth's %s" % (r["song"], r["voices"], r["fs_voices"]))
    return scenarios(args, problems)


def scenarios(args, failures):
    exe = args.bench or ensure_bench(os.path.abspath(args.build))
    sf2 = os.path.join(args.work, "sine.sf2")
    write_soundfont(sf2)
    gain, levels = check_levels(args, exe, sf2, failures)
    rows, peaks, midis = compare_scenarios(args, exe, sf2, gain, failures)
    whole = compare_whole(args, exe, sf2, gain, midis) if args.whole else []
    print_scenarios(rows, peaks, whole, args.runs, args.core)
    print("levels, held notes at the same frames (FluidSynth's gain set on light linear):")
    for name, qname, notes, db in levels:
        print("  %-7s %-12s %5d voices %+6.2f dB" % (name, qname, notes, db))
    if failures:
        print("\n".join("FAILED: " + f for f in failures))
        return 1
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
    parser.add_argument("--window-runs", type=int, default=3,
                        help="runs of each side's render alone per case (FluidSynth's library, our song benchmark)")
    parser.add_argument("--cases", default="held,traffic",
                        help="the cases to time, comma-separated: held, traffic, a kind's case (traffic:dense) "
                             "or a case of both kinds (light)")
    parser.add_argument("--interps", default="linear,catmull-rom", help="the interpolations of the cases")
    parser.add_argument("--no-whole", dest="whole", action="store_false",
                        help="no whole-process rows of quendrix on the cases' notes")
    parser.add_argument("--bench", help="our benchmark program (default: built in --build)")
    parser.add_argument("--song", action="append", help="a General MIDI file (repeatable): time quendrix --render "
                                                        "against fluidsynth -F")
    parser.add_argument("--suite", action="store_true",
                        help="every song of the long suite, and the demo song as a row of its own")
    parser.add_argument("--target", type=float, default=3.0, help="the suite's songs under this ratio are listed")
    parser.add_argument("--demo-target", type=float, default=2.5, help="the same for the demo song")
    parser.add_argument("--soundfont", default=TIMGM, help="the SoundFont of quendrix's default bank")
    parser.add_argument("--quendrix", help="our player (default: built in --build)")
    parser.add_argument("--bank", help="the bank our song benchmark counts voices with (default: quendrix's own)")
    parser.add_argument("--bank-tool", help="brisel-bank, for the whole-process rows (default: beside quendrix)")
    parser.add_argument("--check", action="store_true",
                        help="a quick self-check: the demo song and the light cases, one run each, no timing claims")
    args = parser.parse_args()
    cases = []
    for word in args.cases.split(","):
        cases += ["%s:%s" % (word, c[0]) for c in (HELD if word == "held" else TRAFFIC)] \
            if word in ("held", "traffic") else [word]
    args.cases = cases
    args.interps = args.interps.split(",")
    if args.runs < 5 and not args.check:
        parser.error("--runs: at least 5")
    ensure_fluidsynth()
    args.work = tempfile.mkdtemp(prefix="render-vs-fluidsynth-")
    try:
        if args.check:
            return self_check(args)
        if args.song or args.suite:
            compare_songs(args)
            return 0
        return scenarios(args, [])
    finally:
        shutil.rmtree(args.work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
