#!/usr/bin/env python3
"""The plug-in in the Linux hosts Debian ships, as a user meets it.

    host-check.py ardour-scan|ardour-session|qtractor-scan PLUGIN.vst
    host-check.py ardour-export PLUGIN.vst PROBE.so GRID.so RENDERER

  ardour-scan     Ardour's VST scanner reads the plug-in as an instrument.
  ardour-session  ardour-session.lua (beside this script) records notes into a
                  MIDI track playing the plug-in, renders the track into float WAV
                  files, which must sound and hold only finite samples, and saves
                  and reloads the session, whose plug-in chunk must bring a changed
                  parameter back.
  ardour-export   ardour-record.lua (beside this script) records a song
                  (BRISEL_ARDOUR_SONG, a MIDI file; openttd-openmsx's tttheme2.mid
                  by default) into a session as a user plays it in, and saves
                  it again with the project's test instrument (PROBE.so, the
                  module of platform/vst2/testplugin, with as many parameters)
                  in the plug-in's place, each followed on its track by GRID.so
                  (the probe's watcher, which passes the sound on and writes
                  down the blocks Ardour gives it and the MIDI that passes it);
                  then ardour7-export renders each BRISEL_ARDOUR_EXPORTS times
                  (25 by default), in turn. Every render that sounds must equal,
                  bit for bit, the instrument's offline render (RENDERER,
                  vst2offlinerender.cpp, at process level 4) of the recorded
                  MIDI on the blocks that render's watcher saw; one that got the
                  recorded MIDI and differs fails. The plug-in may lose (silent
                  or sounding with other MIDI than recorded, hung, aborted)
                  more renders than the probe only as far as chance explains at
                  1 %. A hung render's backtrace is shown, and an aborted one's
                  from its core; one with a thread of the host stuck in the
                  plug-in's code, or that a signal stopped inside it, fails.
  qtractor-scan   qtractor's plug-in scanner sees its MIDI input and parameters.

Each runs in a private home. A missing host package, or a plug-in that is
missing or built with a sanitizer (no host can load one), prints a line
starting "not run here" and answers 77, ctest's skip code; any other failure
answers 1.
"""
import array
import base64
import collections
import concurrent.futures
import glob
import hashlib
import math
import os
import re
import resource
import shutil
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ARDOUR_LIBS = "/usr/lib/ardour7"
ARDOUR_SCANNER = ARDOUR_LIBS + "/ardour-vst-scanner"
ARDOUR_LUA = "ardour7-lua"
ARDOUR_EXPORT = "ardour7-export"
# The program the tool's script runs, for a backtrace from a core it leaves.
EXPORT_PROGRAM = ARDOUR_LIBS + "/utils/" + ARDOUR_EXPORT
SONG = "/usr/share/games/openttd/baseset/openmsx/tttheme2.mid"

UNIQUE_ID = 0x56735372  # 'VsSr'
NAME = "Brisel 3"
OUTPUTS = 18
PARAMETERS = 3920
CHANGED = 0.3  # the master volume the session script sets before saving

# The export check's instruments and the session snapshot each plays: the
# plug-in, and the project's test instrument (platform/vst2/testplugin) with
# as many parameters as the variable says.
INSTRUMENTS = {"brisel": "song", "probe": "probe"}
LABELS = {"brisel": "Brisel", "probe": "the probe"}
# What an export can come to besides a sounding render equal to the
# instrument's offline render: Ardour's losses (a wrong render is one only
# where Ardour garbled the probe's too), and what fails the plug-in's check
# at once.
LOST = ("silent", "other MIDI", "hung", "aborted", "unwatched", "wrong")
KINDS = LOST + ("not finite", "hung inside", "crashed inside")
# The transport-plays flag of a block's time.
PLAYING = 2
PROBE_NAME = "Probe"
GRID_NAME = "Grid Probe"
PROBE_PARAMETERS = "BRISEL_VST2_PROBE_PARAMETERS"


# ctest's skip code: only a check that ran nothing can end with it.
def skip(reason):
    print(f"not run here: {reason}")
    sys.exit(77)


def fail(reason):
    print(f"host check failed: {reason}")
    sys.exit(1)


def private_env(root):
    home = os.path.join(root, "home")
    env = dict(os.environ)
    env.update(HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_DATA_HOME=os.path.join(home, ".local/share"))
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "LXVST_PATH", "VST_PATH", "LD_PRELOAD"):
        env.pop(name, None)
    os.makedirs(env["XDG_CONFIG_HOME"], exist_ok=True)
    return env


def shared_object(bundle):
    so = os.path.join(bundle, "Contents", "Linux", "plugin.so")
    if not os.path.isfile(so):
        skip(f"no plug-in at {so}; a host needs a build without sanitizers: "
             "cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release && cmake --build build/rel --target plugin_vst")
    return module(so)


def module(so):
    """A module a host can load: one of ours built without sanitizers."""
    if not os.path.isfile(so):
        skip(f"no module at {so}")
    needed = subprocess.run(["readelf", "-d", so], capture_output=True, text=True).stdout
    if re.search(r"\[lib(a|ub|t)san\.so", needed):
        skip(f"{so} is a sanitizer build, which no host can load; check build/rel's instead")
    return so


def run(command, env, timeout, stdin=None):
    try:
        return subprocess.run(command, env=env, input=stdin, capture_output=True, text=True, errors="replace",
                              timeout=timeout)
    except subprocess.TimeoutExpired:
        fail(f"{command[0]} did not finish in {timeout} s")


def ardour_scan(so, env):
    """The scanner's <VST2Info .../> line and its attributes."""
    scan_env = dict(env, LD_LIBRARY_PATH=ARDOUR_LIBS)
    result = run([ARDOUR_SCANNER, "-v", "-f", so], scan_env, 300)
    m = re.search(r"<VST2Info [^>]*>", result.stdout + result.stderr)
    if result.returncode != 0 or not m:
        fail(f"the scanner answered {result.returncode}:\n{result.stdout}{result.stderr}")
    return m.group(0), dict(re.findall(r'(\w+)="([^"]*)"', m.group(0)))


def check_ardour_scan(so, root):
    if not os.access(ARDOUR_SCANNER, os.X_OK):
        skip("Ardour's VST scanner is missing (Debian package ardour)")
    line, info = ardour_scan(so, private_env(root))
    print(line)
    want = {"id": str(UNIQUE_ID), "name": NAME, "n_inputs": "0", "n_outputs": str(OUTPUTS),
            "is_instrument": "1", "can_process_replace": "1", "has_editor": "1"}
    wrong = [f"{k}={info.get(k)!r}, not {v!r}" for k, v in want.items() if info.get(k) != v]
    if int(info.get("n_midi_inputs", "0")) < 1:
        wrong.append("no MIDI input")
    if wrong:
        fail("; ".join(wrong))


def wav_samples(path, strict=True):
    """The format and the sample bytes of a float WAV; None for a broken one
    when not strict."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        if not strict:
            return None
        fail(f"{path} is no WAV file")
    at, fmt, samples = 12, None, None
    while at + 8 <= len(data):
        chunk, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        if chunk == b"fmt ":
            fmt = struct.unpack("<HHIIHH", data[at + 8:at + 24])
        elif chunk == b"data":
            samples = data[at + 8:at + 8 + size]
        at += 8 + size + (size & 1)
    if not fmt or fmt[0] != 3 or fmt[5] != 32 or samples is None:
        if not strict:
            return None
        fail(f"{path} is not a 32-bit float WAV ({fmt})")
    return fmt, samples


def wav_level(path):
    """Peak, RMS and the count of samples that are not finite, of a float WAV."""
    return wav_level_of(*wav_samples(path))


def wav_level_of(fmt, samples):
    values = array.array("f", samples[:len(samples) // 4 * 4])
    if sys.byteorder == "big":
        values.byteswap()
    finite = [v for v in values if math.isfinite(v)]
    peak = max((abs(v) for v in finite), default=0.0)
    rms = math.sqrt(sum(v * v for v in finite) / len(values)) if values else 0.0
    return peak, rms, len(values) - len(finite), len(values) // max(fmt[1], 1) / fmt[2]


def check_ardour_session(so, root):
    if not shutil.which(ARDOUR_LUA) or not os.access(ARDOUR_SCANNER, os.X_OK):
        skip("ardour7-lua or Ardour's VST scanner is missing (Debian package ardour)")
    env = private_env(root)
    install_for_ardour(so, root, env)
    session = os.path.join(root, "session")
    env.update(BRISEL_SESSION_DIR=session)
    result = run([ARDOUR_LUA, os.path.join(HERE, "ardour-session.lua")], env, 600)
    out = result.stdout
    lines = dict(l.split(" ", 1) for l in out.splitlines() if re.match(r"^(region|restored|failed:) ", l))
    exports = [l.split(" ", 1)[1] for l in out.splitlines() if l.startswith("export ")]
    if "failed:" in lines or result.returncode != 0:
        tail = "\n".join((result.stdout + result.stderr).splitlines()[-20:])
        fail(f"the session script answered {result.returncode}: {lines.get('failed:', '')}\n{tail}")
    for key in ("region", "restored"):
        if key not in lines:
            fail(f"the session script said nothing of {key}:\n{out[-2000:]}")
    if not exports:
        fail(f"the session script rendered nothing:\n{out[-2000:]}")
    levels = [wav_level(path) for path in exports]
    peak = max(l[0] for l in levels)
    rms = max(l[1] for l in levels)
    bad = sum(l[2] for l in levels)
    seconds = levels[0][3]
    print(f"ardour session: {lines['region']} notes recorded; {len(exports)} channels rendered, {seconds:.2f} s, "
          f"peak {peak:.4f} ({20 * math.log10(peak) if peak > 0 else -math.inf:.1f} dBFS), rms {rms:.5f}, "
          f"{bad} samples not finite; master volume after the reload {lines['restored']}")
    if bad:
        fail(f"{bad} samples of the render are NaN or infinite")
    if peak < 0.01:
        fail(f"the render is silent (peak {peak})")
    if abs(float(lines["restored"]) - CHANGED) > 1e-3:
        fail(f"the reloaded session's master volume is {lines['restored']}, not {CHANGED}: the chunk did not restore it")


def song_events(path):
    """The channel events of a standard MIDI file as (seconds, bytes), in time order."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"MThd":
        fail(f"{path} is no MIDI file")
    header = struct.unpack(">I", data[4:8])[0]
    division = struct.unpack(">H", data[12:14])[0]
    if division & 0x8000:
        fail(f"{path} counts time in SMPTE frames")
    at, order, timed = 8 + header, 0, []
    while at + 8 <= len(data) and data[at:at + 4] == b"MTrk":
        end = at + 8 + struct.unpack(">I", data[at + 4:at + 8])[0]
        p, tick, status = at + 8, 0, 0

        def number():
            nonlocal p
            value = 0
            while p < end:
                byte = data[p]
                p += 1
                value = value << 7 | byte & 0x7F
                if not byte & 0x80:
                    break
            return value

        while p < end:
            tick += number()
            byte = data[p]
            if byte == 0xFF:
                kind = data[p + 1]
                p += 2
                size = number()
                if kind == 0x51:
                    timed.append((tick, order, "tempo", int.from_bytes(data[p:p + 3], "big")))
                p += size
                if kind == 0x2F:
                    break
            elif byte in (0xF0, 0xF7):
                p += 1
                p += number()
            else:
                if byte & 0x80:
                    status = byte
                    p += 1
                size = 1 if status & 0xF0 in (0xC0, 0xD0) else 2
                timed.append((tick, order, "midi", bytes([status]) + data[p:p + size]))
                p += size
            order += 1
        at = end
    timed.sort(key=lambda e: (e[0], e[1]))
    events, tempo, last, seconds = [], 500000, 0, 0.0
    for tick, _, kind, value in timed:
        seconds += (tick - last) * tempo / 1e6 / division
        last = tick
        if kind == "tempo":
            tempo = value
        else:
            events.append((seconds, value))
    return events


def install_for_ardour(so, root, env, others=()):
    """The plug-in as a user installs it: its bundle in a folder of LXVST_PATH
    (linked file by file where it can be, a copy of 130 MB otherwise), scanned;
    the other modules given beside it. Answers the installed modules' paths,
    the plug-in's first."""
    lxvst = os.path.join(root, "lxvst")
    os.makedirs(lxvst)
    bundle = os.path.dirname(os.path.dirname(os.path.dirname(so)))

    def link_or_copy(source, target):
        try:
            os.link(source, target)
        except OSError:
            shutil.copy2(source, target)

    shutil.copytree(bundle, os.path.join(lxvst, "plugin.vst"), copy_function=link_or_copy)
    installed = [os.path.join(lxvst, "plugin.vst", "Contents", "Linux", "plugin.so")]
    for other in others:
        installed.append(os.path.join(lxvst, os.path.basename(other)))
        link_or_copy(other, installed[-1])
    for module in installed:
        # Ardour takes a cached scan only when the cache is newer than the
        # plug-in, and the scanner stamps its cache to the whole second.
        while time.time() - os.stat(module).st_mtime < 2:
            time.sleep(0.5)
        # The headless tools take plug-ins from the scanner's cache only.
        ardour_scan(module, env)
    env["LXVST_PATH"] = lxvst
    return installed


# Ardour raises its own open-file limit; the stack limit it leaves alone.
LIMITS = {"Max stack size": resource.RLIMIT_STACK}


def limit_text(value):
    return "unlimited" if value == resource.RLIM_INFINITY else str(value)


def process_limits(pid):
    """The soft limits of a running process, as /proc shows them; None once it is gone."""
    try:
        with open(f"/proc/{pid}/limits") as f:
            lines = f.read().splitlines()
    except OSError:
        return None
    found = {}
    for line in lines:
        for name in LIMITS:
            if line.startswith(name):
                found[name] = line[len(name):].split()[0]
    return found if len(found) == len(LIMITS) else None


def last_line(path):
    """The last line a program has written to a file so far, a line ending
    in a carriage return too."""
    with open(path, "rb") as f:
        f.seek(max(0, os.path.getsize(path) - 400))
        lines = [l.strip() for l in f.read().replace(b"\r", b"\n").split(b"\n")]
    return next((l.decode(errors="replace") for l in reversed(lines) if l), "")


# Run in gdb after the backtraces: one line a thread, its id and the objects
# of its frames from the innermost out; first, the thread gdb chose (in a
# core, the one the signal stopped).
THREAD_OBJECTS = """
import gdb
print("first-thread %d" % gdb.selected_thread().ptid[1])
for thread in gdb.selected_inferior().threads():
    thread.switch()
    frame, objects = gdb.newest_frame(), []
    while frame is not None:
        objects.append(gdb.solib_name(frame.pc()) or "-")
        frame = frame.older()
    print("thread-objects %d %s" % (thread.ptid[1], " ".join(objects)))
"""

# What every thread runs on, whoever started it.
RUNTIME = re.compile(r"/(libc|libpthread|libstdc\+\+|libgcc_s|ld-linux[^/]*)\.so[^/]*$")


def backtrace(target, root):
    """Every thread's backtrace of a running process (its pid) or of a core
    ([program, core]); for each module the threads of the host (not started
    by the module) with its frames on their stack, {module: {thread ids}};
    and the objects on the stack of the thread gdb chose first."""
    script = os.path.join(root, "thread-objects.py")
    with open(script, "w") as f:
        f.write(THREAD_OBJECTS)
    env = {k: v for k, v in os.environ.items() if k != "DEBUGINFOD_URLS"}
    what = ["-p", str(target)] if isinstance(target, int) else list(target)
    try:
        result = subprocess.run(["gdb", "-nx", "-batch", "-iex", "set debuginfod enabled off", *what,
                                 "-ex", "set print frame-arguments presence", "-ex", "thread apply all bt",
                                 "-ex", f"source {script}"],
                                env=env, capture_output=True, text=True, errors="replace", timeout=300)
    except (OSError, subprocess.TimeoutExpired) as e:
        return f"no backtrace: {e}", {}, set()
    text, inside, first, objects_of = [], collections.defaultdict(set), None, {}
    for line in result.stdout.splitlines():
        if line.startswith("first-thread "):
            first = int(line.split()[1])
        elif line.startswith("thread-objects "):
            _, thread, *objects = line.split()
            objects = [os.path.realpath(o) if o != "-" else o for o in objects]
            objects_of[int(thread)] = set(objects)
            own = [o for o in objects if not RUNTIME.search(o)]
            starter = own[-1] if own else "-"
            for module in set(objects) - {starter, "-"}:
                inside[module].add(int(thread))
        elif (line.startswith(("Thread ", "Core was generated", "Program terminated"))
              or text and line.strip() and not line.startswith(("[", "warning:"))):
            # A frame of a template can run to thousands of characters.
            text.append(line if len(line) <= 300 else line[:297] + "...")
    if not text:
        text = [f"no backtrace: gdb answered {result.returncode}: {result.stderr.strip()}"]
    return "\n".join(text), inside, objects_of.get(first, set())


def stuck_inside(pid, root, module):
    """The backtraces of a hung process, and the threads of the host that sit
    inside the module's code in each of three looks a second apart (a host
    thread that only passes through it, rendering block after block while
    the host waits for something else, is seldom caught there thrice)."""
    text, inside, _ = backtrace(pid, root)
    stuck = inside.get(module, set())
    for _ in range(2):
        if not stuck:
            break
        time.sleep(1)
        stuck &= backtrace(pid, root)[1].get(module, set())
    return text, sorted(stuck)


def loss_test(lost, count, probe_lost, probe_count, alpha=0.01):
    """Whether the plug-in lost more exports than the probe beyond chance: a
    one-sided unconditional exact test (Barnard's, on the pooled z of the
    two rates) that fails where, were both lost at one rate, counts at least
    as far apart would come at most `alpha` of the time at any rate. Answers
    (fails, that chance)."""
    def z(a, b):
        pooled = (a + b) / (count + probe_count)
        if pooled in (0, 1):
            return 0.0
        return (a / count - b / probe_count) / math.sqrt(pooled * (1 - pooled) * (1 / count + 1 / probe_count))

    observed = z(lost, probe_lost)
    if observed <= 0:
        return False, 1.0
    far = [(a, b) for a in range(count + 1) for b in range(probe_count + 1) if z(a, b) >= observed - 1e-12]
    worst = 0.0
    for i in range(1, 400):
        rate = i / 400
        own = [math.comb(count, a) * rate ** a * (1 - rate) ** (count - a) for a in range(count + 1)]
        probe = [math.comb(probe_count, b) * rate ** b * (1 - rate) ** (probe_count - b) for b in range(probe_count + 1)]
        worst = max(worst, sum(own[a] * probe[b] for a, b in far))
    return worst <= alpha, worst


def export_verdict(kinds, probe_kinds, count, probe_count):
    """The export check's verdict from what the exports came to (Counters of
    kinds, the plug-in's and the probe's): the reason it fails, or None."""
    if kinds["not finite"]:
        return f"{kinds['not finite']} of {count} exports hold samples that are NaN or infinite"
    if kinds["crashed inside"]:
        return f"{kinds['crashed inside']} of {count} exports crashed inside the plug-in"
    if kinds["hung inside"]:
        return f"{kinds['hung inside']} of {count} exports hung inside the plug-in"
    # An export that got the recorded MIDI and differs from the plug-in's
    # offline render of it is the plug-in's; Ardour's own, where the probe
    # came out wrong too, only where some export came out right.
    if kinds["wrong"] and (not probe_kinds["wrong"] or not kinds["sounding"]):
        return (f"{kinds['wrong']} of {count} exports got the recorded MIDI and differ from the plug-in's "
                "offline render of it")
    if not kinds["sounding"]:
        return f"none of {count} exports sounded"
    if not probe_kinds["sounding"]:
        return f"none of the probe's {probe_count} exports sounded, so its losses tell nothing of Ardour's"
    lost = sum(kinds[k] for k in LOST)
    probe_lost = sum(probe_kinds[k] for k in LOST)
    fails, chance = loss_test(lost, count, probe_lost, probe_count)
    if fails:
        return (f"{lost} of {count} exports lost, the probe's {probe_lost} of {probe_count}: as far apart "
                f"{chance:.2%} of the time by chance")
    return None


def export_record(path):
    """What the watcher after the instrument wrote down of an export: its
    blocks ("block" lines as written) and the MIDI events of the blocks
    while the transport played, at their sample positions in the song."""
    blocks, events, pending = [], [], []
    with open(path) as f:
        for line in f:
            words = line.split()
            if words[:1] == ["midi"]:
                pending.append(tuple(int(w) for w in words[1:5]))
            elif words[:1] == ["block"]:
                blocks.append(line.strip())
                position, flags = int(words[2]), int(words[3])
                if flags & PLAYING:
                    events.extend((position + delta, status, one, two) for delta, status, one, two in pending)
                pending = []
    return blocks, tuple(events)


def rolling(blocks):
    """The blocks of an export from the one before the transport rolls on,
    as long as it rolls: the grid an offline render lays the song on."""
    first = next((i for i, b in enumerate(blocks) if int(b.split()[3]) & PLAYING), None)
    if first is None:
        return ()
    end = next((i for i in range(first, len(blocks)) if not int(blocks[i].split()[3]) & PLAYING), len(blocks))
    return tuple(blocks[max(first - 1, 0):end])


def offline_plan(path, rate, grid, events, chunk):
    """The plan of an offline render (vst2offlinerender.cpp): the events at
    their places in the grid's blocks."""
    with open(path, "w") as f:
        f.write(f"rate {rate}\nsize {max(int(b.split()[1]) for b in grid)}\n")
        if chunk:
            f.write(f"chunk bank {chunk}\n")
        at = 0
        for block in grid:
            frames, position, flags = (int(w) for w in block.split()[1:4])
            if flags & PLAYING:
                while at < len(events) and events[at][0] < position + frames:
                    e = events[at]
                    if e[0] >= position:
                        f.write(f"midi {e[0] - position} {e[1]} {e[2]} {e[3]}\n")
                    at += 1
            f.write(block + "\n")


def equal_from(render, truth, frame):
    """Where in the truth (in frames, from 0 up to a block) a render starts,
    the two equal bit for bit from there; None where they do not. Ardour
    starts its file now and then some frames into the song."""
    if render == truth[:len(render)]:
        return 0
    sound, truth_sound = len(render) - len(render.lstrip(b"\0")), len(truth) - len(truth.lstrip(b"\0"))
    start = (truth_sound - sound) // frame * frame
    if sound == len(render) or not 0 < start <= 4096 * frame:
        return None
    return start // frame if render == truth[start:start + len(render)] else None


def check_ardour_export(so, root, probe, watcher, renderer):
    if not shutil.which(ARDOUR_LUA) or not shutil.which(ARDOUR_EXPORT) or not os.access(ARDOUR_SCANNER, os.X_OK):
        skip("ardour7-lua, ardour7-export or Ardour's VST scanner is missing (Debian package ardour)")
    song = os.environ.get("BRISEL_ARDOUR_SONG", SONG)
    if not os.path.isfile(song):
        skip(f"no song at {song} (Debian package openttd-openmsx)")
    # An export that aborts leaves its core in its own folder, for a backtrace.
    with open("/proc/sys/kernel/core_pattern") as f:
        pattern = f.read().strip()
    if pattern.startswith("|") or "/" in pattern:
        skip(f"the machine sends its cores elsewhere ({pattern}); the check needs an aborted export's core "
             "in its folder")
    if resource.getrlimit(resource.RLIMIT_CORE)[1] == 0:
        skip("the hard limit of cores is 0; the check needs an aborted export's core")
    renderer = os.path.abspath(renderer)
    if not os.access(renderer, os.X_OK):
        skip(f"no offline renderer at {renderer}")
    count = int(os.environ.get("BRISEL_ARDOUR_EXPORTS", "25"))
    env = private_env(root)
    # The probe has as many parameters as the plug-in: Ardour's export loses
    # more renders of an instrument of thousands of them.
    env[PROBE_PARAMETERS] = str(PARAMETERS)
    installed = dict(zip(INSTRUMENTS, install_for_ardour(so, root, env, [probe, watcher])))

    events = song_events(song)
    if not events:
        fail(f"{song} holds no channel events")
    listing = os.path.join(root, "song.events")
    with open(listing, "w") as f:
        for seconds, data in events:
            f.write(f"{seconds:.6f} {' '.join(str(b) for b in data)}\n")
    session = os.path.join(root, "session")
    env.update(BRISEL_SESSION_DIR=session, BRISEL_SESSION_NAME=INSTRUMENTS["brisel"],
               BRISEL_SESSION_OTHER=f"{PROBE_NAME}:{INSTRUMENTS['probe']}", BRISEL_SONG_EVENTS=listing,
               BRISEL_SESSION_GRID=GRID_NAME)
    # The song plays in real time while it records; the same recording is
    # then saved again with the probe in the plug-in's place, so that both
    # render the same region from the same session.
    result = run([ARDOUR_LUA, os.path.join(HERE, "ardour-record.lua")], env, events[-1][0] + 300)
    if result.returncode != 0 or "saved" not in result.stdout.splitlines():
        tail = "\n".join((result.stdout + result.stderr).splitlines()[-20:])
        fail(f"the recording script answered {result.returncode}:\n{tail}")
    notes = next((l.split(" ", 1)[1] for l in result.stdout.splitlines() if l.startswith("region ")), "?")
    # Ardour keeps a value of every parameter in the session.
    for instrument, snapshot in INSTRUMENTS.items():
        with open(os.path.join(session, snapshot + ".ardour"), errors="replace") as f:
            text = f.read()
        if f'name="{NAME if instrument == "brisel" else PROBE_NAME}"' not in text:
            fail(f"the session's snapshot {snapshot} does not play {LABELS[instrument]}")
        if f'parameter="{PARAMETERS - 1}"' not in text or f'parameter="{PARAMETERS}"' in text:
            fail(f"{LABELS[instrument]} does not show Ardour {PARAMETERS} parameters")

    # A render takes seconds; a hung one is stopped long after the slowest
    # good one, and soon enough for the rest of the row to run. The tool
    # shows its progress every second: one that shows nothing new for half a
    # minute, and writes nothing, has stopped for good (its process thread
    # runs on, so its CPU time would not tell).
    timeout = 60 + 2 * events[-1][0]
    stalled = 30

    # The limit the exports start with, as the host sets it.
    expected = {name: limit_text(resource.getrlimit(which)[0]) for name, which in LIMITS.items()}
    changed = []

    def export(job):
        instrument, n = job
        # Its own folder, where a core it leaves lands.
        folder = os.path.join(root, f"export-{instrument}-{n}")
        os.makedirs(folder)
        wav, log = os.path.join(folder, "export.wav"), os.path.join(folder, "export.log")
        # The watcher after the instrument writes down the blocks Ardour
        # gives it and the MIDI that passes it.
        record = os.path.join(folder, "blocks.txt")
        with open(log, "w") as out:
            process = subprocess.Popen([ARDOUR_EXPORT, "-b", "float", "-o", wav, session, INSTRUMENTS[instrument]],
                                       env=dict(env, BRISEL_VST2_PROBE_BLOCKS=record), stdout=out,
                                       stderr=subprocess.STDOUT, cwd=folder)
        started, seen = time.time(), None
        shown, since = None, started
        while True:
            try:
                process.wait(timeout=0.2)
                break
            except subprocess.TimeoutExpired:
                # The limits while the plug-in is loaded, the last look before the end.
                seen = process_limits(process.pid) or seen
                # The tool shows its progress every second.
                now = last_line(log), os.path.getsize(wav) if os.path.exists(wav) else -1
                if now != shown:
                    shown, since = now, time.time()
                if time.time() - started > timeout or time.time() - since > stalled:
                    # Who it waits for: a thread of the host's inside the
                    # instrument's code is the instrument's hang.
                    text, ours = stuck_inside(process.pid, root, os.path.realpath(installed[instrument]))
                    process.kill()
                    process.wait()
                    why = f"killed after {time.time() - started:.0f} s, {shown[0]!r} the last it showed"
                    if ours:
                        why += f"; thread(s) {', '.join(map(str, ours))} of the host stuck inside the instrument"
                    backtraces.append(f"{LABELS[instrument]}'s hung export {n}, {why}:\n{text}")
                    finished(job, folder, wav, record)
                    return instrument, n, "hung inside" if ours else "hung", None, why
        with open(log, errors="replace") as f:
            output = f.read().replace("\r", "\n")
        took[instrument].append(time.time() - started)
        if seen and seen != expected:
            changed.append(seen)
        if process.returncode != 0 or not os.path.isfile(wav):
            tail = " | ".join([l.strip() for l in output.splitlines() if l.strip()][-3:])
            why = f"answered {process.returncode}: {tail}"
            # Whose code the thread the signal stopped was in.
            cores = glob.glob(os.path.join(folder, "core*"))
            kind = "aborted"
            if cores:
                text, _, objects = backtrace([EXPORT_PROGRAM, cores[0]], root)
                if os.path.realpath(installed[instrument]) in objects:
                    kind = "crashed inside"
                    why += "; the thread the signal stopped was inside the instrument"
                backtraces.append(f"{LABELS[instrument]}'s aborted export {n}, {why}:\n{text}")
            elif process.returncode < 0:
                backtraces.append(f"{LABELS[instrument]}'s aborted export {n}, {why}: it left no core")
            # Ardour 7.3's tool now and then corrupts its heap and aborts
            # freeing its export channels on its way out, after the WAV is
            # written; such a render counts where it is whole and right.
            finished(job, folder, wav, record)
            return instrument, n, kind, None, why
        finished(job, folder, wav, record)
        return instrument, n, "ended", None, ""

    def finished(job, folder, wav, record):
        """What the export wrote, kept once for each result, and what its
        watcher wrote down; its folder goes."""
        if os.path.isfile(wav):
            found = wav_samples(wav, strict=False)
            if found:
                digest = hashlib.sha256(found[1]).hexdigest()
                written[job] = digest
                kept.setdefault(digest, found)
        if os.path.isfile(record):
            records[job] = export_record(record)
        shutil.rmtree(folder, ignore_errors=True)

    kept, written, records, backtraces, took = {}, {}, {}, [], collections.defaultdict(list)
    # An export that crashes leaves a core; the exports inherit the limit.
    resource.setrlimit(resource.RLIMIT_CORE, (resource.getrlimit(resource.RLIMIT_CORE)[1],) * 2)

    # One after another, each render one process, the plug-in's and the
    # probe's in turn, so that both meet the machine as it is at the time.
    # BRISEL_ARDOUR_PARALLEL runs several at a time, which loads the machine
    # and makes Ardour lose more of them.
    jobs = [(instrument, n) for n in range(count) for instrument in INSTRUMENTS]
    parallel = max(1, min(int(os.environ.get("BRISEL_ARDOUR_PARALLEL", "1")), len(jobs)))
    begun = time.time()
    with concurrent.futures.ThreadPoolExecutor(parallel) as pool:
        outcomes = list(pool.map(export, jobs))
    print(f"ardour export: {notes} notes recorded; {count} exports each of {NAME} and the probe "
          f"({PARAMETERS} parameters) in turn, {parallel} at a time, in {time.time() - begun:.0f} s")

    # The recorded MIDI as Ardour plays it to an instrument: what most
    # exports' watchers saw pass.
    played = collections.Counter(events for _, events in records.values() if events)
    recorded = played.most_common(1)[0][0] if played else ()
    # Each instrument's offline render of the recorded MIDI on each grid an
    # export laid it on, from the state the session holds.
    chunk = session_chunk(os.path.join(session, INSTRUMENTS["brisel"] + ".ardour"), root)
    truths, levels = {}, {}

    def truth(instrument, grid, rate):
        if (instrument, grid) not in truths:
            plan, out = os.path.join(root, "offline.plan"), os.path.join(root, "offline.f32")
            offline_plan(plan, rate, grid, recorded, chunk if instrument == "brisel" else None)
            result = run([renderer, installed[instrument], plan, out], env, 600)
            if result.returncode != 0:
                fail(f"the offline render of {LABELS[instrument]} answered {result.returncode}: "
                     f"{result.stderr.strip()[-500:]}")
            with open(out, "rb") as f:
                data = f.read()
            if sys.byteorder == "big":
                values = array.array("f", data)
                values.byteswap()
                data = values.tobytes()
            truths[(instrument, grid)] = data
        return truths[(instrument, grid)]

    judged = []
    for instrument, n, kind, _, why in outcomes:
        job = (instrument, n)
        digest = written.get(job)
        blocks, events = records.get(job, ((), ()))
        grid = rolling(blocks)
        if kind in ("crashed inside", "hung inside") or not digest:
            judged.append((instrument, n, kind, why))
            continue
        fmt, samples = kept[digest]
        if digest not in levels:
            levels[digest] = wav_level_of(fmt, samples)
        peak, _, bad, _ = levels[digest]
        if bad:
            judged.append((instrument, n, "not finite", f"{bad} samples NaN or infinite"))
            continue
        start = equal_from(samples, truth(instrument, grid, fmt[2]), 4 * fmt[1]) if grid and recorded else None
        if start is not None and peak >= 0.01:
            note = f"the file starts {start} frames into the song" if start else ""
            if kind != "ended":
                note = f"whole, then Ardour {kind}: {why}" + (f"; {note}" if note else "")
            judged.append((instrument, n, "sounding", note))
        elif kind != "ended":
            judged.append((instrument, n, kind, why))
        elif not grid:
            judged.append((instrument, n, "unwatched", "the watcher wrote down no block of the song"))
        elif not recorded or events != recorded:
            notes_got = sum(1 for e in events if e[1] & 0xF0 == 0x90 and e[3])
            judged.append((instrument, n, "silent" if peak < 0.01 else "other MIDI",
                           f"peak {peak:.4f}; Ardour played {len(events)} events, {notes_got} notes, "
                           f"of the {len(recorded)} recorded"))
        else:
            a, b = samples, truth(instrument, grid, fmt[2])
            first = next((i for i in range(0, min(len(a), len(b)), 65536) if a[i:i + 65536] != b[i:i + 65536]),
                         None)
            if first is not None:
                first = next(i for i in range(first, min(first + 65536, len(a), len(b))) if a[i] != b[i])
            else:
                first = min(len(a), len(b))
            judged.append((instrument, n, "wrong", f"peak {peak:.4f}; differs from the offline render on its "
                           f"grid from {first // (4 * fmt[1]) / fmt[2]:.3f} s on"))

    tally = {}
    for instrument in INSTRUMENTS:
        mine = [j[1:] for j in judged if j[0] == instrument]
        kinds = collections.Counter(kind for _, kind, _ in mine)
        tally[instrument] = kinds
        lost = sum(kinds[k] for k in LOST)
        seconds = sorted(took[instrument])
        print(f"  {LABELS[instrument]}: {kinds['sounding']} sounding, each equal to its offline render"
              + "".join(f", {kinds[k]} {k}" for k in KINDS if kinds[k]) + f"; {lost} lost"
              + (f"; a render that ended took {seconds[len(seconds) // 2]:.1f} s, at most {seconds[-1]:.1f} s"
                 if seconds else ""))
        for n, kind, why in mine:
            if kind != "sounding" or why:
                print(f"    export {n}: {kind}, {why}")
    for text in backtraces:
        print(f"  backtrace of {text}")

    if changed:
        fail(f"the host's stack limit changed while the plug-in was loaded: {changed[0]}, not {expected}")
    failure = export_verdict(tally["brisel"], tally["probe"], count, count)
    if failure:
        fail(failure)
    lost, probe_lost = (sum(tally[i][k] for k in LOST) for i in INSTRUMENTS)
    if lost:
        print(f"ardour export: {lost} of {count} exports lost to the host's own faults, the probe's {probe_lost}")


def session_chunk(snapshot, root):
    """The plug-in's state a snapshot of the session holds, in a file; None
    where it holds none."""
    with open(snapshot, errors="replace") as f:
        found = re.search(r"<lxvst\b[^>]*>\s*<chunk\b[^>]*>([^<]*)</chunk>", f.read())
    if not found:
        return None
    path = os.path.join(root, "session.chunk")
    with open(path, "wb") as f:
        f.write(base64.b64decode(found.group(1)))
    return path


def check_qtractor_scan(so, root):
    scanners = glob.glob("/usr/lib/*/qtractor/qtractor_plugin_scan")
    if not scanners:
        skip("qtractor_plugin_scan is missing (Debian package qtractor)")
    env = private_env(root)
    env["QT_QPA_PLATFORM"] = "offscreen"
    result = run([scanners[0]], env, 300, stdin=f"VST2:{so}\n")
    line = next((l for l in result.stdout.splitlines() if l.startswith("VST|")), None)
    if result.returncode != 0 or not line:
        fail(f"the scanner answered {result.returncode}:\n{result.stdout}{result.stderr}")
    print(line)
    # VST|name|audio ins:outs|MIDI ins:outs|parameters:outputs|flags|path|index|unique id
    fields = line.split("|")
    wrong = []
    if len(fields) < 9:
        fail(f"unexpected line: {line}")
    if fields[1] != NAME:
        wrong.append(f"name {fields[1]!r}")
    if fields[2] != f"0:{OUTPUTS}":
        wrong.append(f"audio {fields[2]}")
    if int(fields[3].split(":")[0]) < 1:
        wrong.append(f"no MIDI input ({fields[3]})")
    if int(fields[4].split(":")[0]) != PARAMETERS:
        wrong.append(f"parameters {fields[4]}")
    if int(fields[8], 16) != UNIQUE_ID:
        wrong.append(f"id {fields[8]}")
    if wrong:
        fail("; ".join(wrong))


CHECKS = {"ardour-scan": check_ardour_scan, "ardour-session": check_ardour_session,
          "ardour-export": check_ardour_export, "qtractor-scan": check_qtractor_scan}


def main():
    others = 3 if sys.argv[1:2] == ["ardour-export"] else 0
    if len(sys.argv) != 3 + others or sys.argv[1] not in CHECKS:
        print(__doc__)
        return 2
    so = shared_object(os.path.abspath(sys.argv[2]))
    probe = [module(os.path.abspath(m)) for m in sys.argv[3:]]
    root = tempfile.mkdtemp(prefix="brisel-host-check-")
    try:
        CHECKS[sys.argv[1]](so, root, *probe)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
