#!/usr/bin/env python3
"""The plug-in in the Linux hosts Debian ships, as a user meets it.

    host-check.py ardour-scan|ardour-session|ardour-export|qtractor-scan PLUGIN.vst

  ardour-scan     Ardour's VST scanner reads the plug-in as an instrument.
  ardour-session  ardour-session.lua (beside this script) records notes into a
                  MIDI track playing the plug-in, renders the track into float WAV
                  files, which must sound and hold only finite samples, and saves
                  and reloads the session, whose plug-in chunk must bring a changed
                  parameter back.
  ardour-export   ardour-record.lua (beside this script) records a song
                  (BRISEL_ARDOUR_SONG, a MIDI file; openttd-openmsx's tttheme2.mid
                  by default) into a session as a user plays it in, then
                  ardour7-export renders the session BRISEL_ARDOUR_EXPORTS times
                  (50 by default) in a row: every render that sounds must equal
                  every other sample for sample; of the renders that Ardour
                  itself loses (silent, hung, aborted, or the song moved in
                  time), a few are allowed.
  qtractor-scan   qtractor's plug-in scanner sees its MIDI input and parameters.

Each runs in a private home. A missing host package, or a plug-in that is
missing or built with a sanitizer (no host can load one), prints a line
starting "[  SKIPPED ]" and answers 0; any other failure answers 1.
"""
import array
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
SONG = "/usr/share/games/openttd/baseset/openmsx/tttheme2.mid"

UNIQUE_ID = 0x56735372  # 'VsSr'
NAME = "Brisel 3"
OUTPUTS = 18
PARAMETERS = 3920
CHANGED = 0.3  # the master volume the session script sets before saving


def skip(reason):
    print(f"[  SKIPPED ] {reason}")
    sys.exit(0)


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


def first_sound(fmt, samples):
    """The first frame in which any channel is not silent."""
    return (len(samples) - len(samples.lstrip(b"\0"))) // 4 // max(fmt[1], 1)


def moved_alike(fmt, a, b, frames):
    """Whether render b is render a started the given frames later (or
    earlier), within -20 dB: a shifted start moves where the blocks fall in
    the song, so the two need not agree sample for sample."""
    x, y = array.array("f", a), array.array("f", b)
    shift = frames * fmt[1]
    if shift < 0:
        x, y, shift = y, x, -shift
    n = min(len(x), len(y) - shift)
    if n <= 0:
        return False
    signal = sum(v * v for v in x[:n] if math.isfinite(v))
    error = sum((u - v) ** 2 for u, v in zip(x[:n], y[shift:shift + n]))
    return signal > 0 and error < 0.01 * signal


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


def install_for_ardour(so, root, env):
    """The plug-in as a user installs it: its bundle in a folder of LXVST_PATH
    (linked file by file where it can be, a copy of 130 MB otherwise), scanned."""
    lxvst = os.path.join(root, "lxvst")
    os.makedirs(lxvst)
    bundle = os.path.dirname(os.path.dirname(os.path.dirname(so)))

    def link_or_copy(source, target):
        try:
            os.link(source, target)
        except OSError:
            shutil.copy2(source, target)

    shutil.copytree(bundle, os.path.join(lxvst, "plugin.vst"), copy_function=link_or_copy)
    installed = os.path.join(lxvst, "plugin.vst", "Contents", "Linux", "plugin.so")
    # Ardour takes a cached scan only when the cache is newer than the plug-in,
    # and the scanner stamps its cache to the whole second.
    while time.time() - os.stat(installed).st_mtime < 2:
        time.sleep(0.5)
    # The headless tools take plug-ins from the scanner's cache only.
    ardour_scan(installed, env)
    env["LXVST_PATH"] = lxvst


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


def check_ardour_export(so, root):
    if not shutil.which(ARDOUR_LUA) or not shutil.which(ARDOUR_EXPORT) or not os.access(ARDOUR_SCANNER, os.X_OK):
        skip("ardour7-lua, ardour7-export or Ardour's VST scanner is missing (Debian package ardour)")
    song = os.environ.get("BRISEL_ARDOUR_SONG", SONG)
    if not os.path.isfile(song):
        skip(f"no song at {song} (Debian package openttd-openmsx)")
    count = int(os.environ.get("BRISEL_ARDOUR_EXPORTS", "50"))
    env = private_env(root)
    install_for_ardour(so, root, env)

    events = song_events(song)
    if not events:
        fail(f"{song} holds no channel events")
    listing = os.path.join(root, "song.events")
    with open(listing, "w") as f:
        for seconds, data in events:
            f.write(f"{seconds:.6f} {' '.join(str(b) for b in data)}\n")
    session = os.path.join(root, "session")
    env.update(BRISEL_SESSION_DIR=session, BRISEL_SESSION_NAME="song", BRISEL_SONG_EVENTS=listing)
    # The song plays in real time while it records.
    result = run([ARDOUR_LUA, os.path.join(HERE, "ardour-record.lua")], env, events[-1][0] + 300)
    if result.returncode != 0 or "saved" not in result.stdout.splitlines():
        tail = "\n".join((result.stdout + result.stderr).splitlines()[-20:])
        fail(f"the recording script answered {result.returncode}:\n{tail}")
    notes = next((l.split(" ", 1)[1] for l in result.stdout.splitlines() if l.startswith("region ")), "?")

    # A render takes seconds; a hung one is stopped long after the slowest
    # good one, and soon enough for the rest of the row to run.
    timeout = 60 + 2 * events[-1][0]

    # The limit the exports start with, as the host sets it.
    expected = {name: limit_text(resource.getrlimit(which)[0]) for name, which in LIMITS.items()}
    changed = []

    def export(n):
        wav = os.path.join(root, f"export-{n}.wav")
        process = subprocess.Popen([ARDOUR_EXPORT, "-b", "float", "-o", wav, session, "song"], env=env,
                                   stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, errors="replace")
        started, seen = time.time(), None
        while True:
            try:
                output, _ = process.communicate(timeout=0.2)
                break
            except subprocess.TimeoutExpired:
                # The limits while the plug-in is loaded, the last look before the end.
                seen = process_limits(process.pid) or seen
                if time.time() - started > timeout:
                    process.kill()
                    process.communicate()
                    return n, "hung", None, f"killed after {timeout:.0f} s"
        if seen and seen != expected:
            changed.append(seen)
        if process.returncode != 0 or not os.path.isfile(wav):
            tail = " | ".join(output.splitlines()[-3:])
            why = f"answered {process.returncode}: {tail}"
            # Ardour 7.3's tool now and then corrupts its heap and aborts
            # freeing its export channels on its way out, after the WAV is
            # written; such a render counts where it equals the others.
            found = wav_samples(wav, strict=False) if os.path.isfile(wav) else None
            if found:
                os.remove(wav)
                written[n] = hashlib.sha256(found[1]).hexdigest()
            return n, "aborted", None, why
        fmt, samples = wav_samples(wav)
        os.remove(wav)
        peak, _, bad, _ = wav_level_of(fmt, samples)
        if bad:
            return n, "not finite", None, f"{bad} samples NaN or infinite"
        if peak < 0.01:
            return n, "silent", None, f"peak {peak}"
        digest = hashlib.sha256(samples).hexdigest()
        # One render of each result is kept, to show where results part.
        kept.setdefault(digest, (fmt, samples))
        return n, "sounding", digest, f"peak {peak:.4f}"

    kept, written = {}, {}

    # One after another, as a user renders a mix again; each render is one
    # process. BRISEL_ARDOUR_PARALLEL runs several at a time, which loads the
    # machine and makes Ardour lose more of them.
    parallel = max(1, min(int(os.environ.get("BRISEL_ARDOUR_PARALLEL", "1")), count))
    with concurrent.futures.ThreadPoolExecutor(parallel) as pool:
        outcomes = list(pool.map(export, range(count)))
    results = collections.Counter(o[2] for o in outcomes if o[2])
    # Taking in the renders below only adds to the most common result and
    # takes from others, so it stays the most common.
    common = results.most_common(1)[0][0] if results else None
    if common:
        fmt, onset = kept[common][0], first_sound(*kept[common])
        for i, (n, kind, digest, why) in enumerate(outcomes):
            if written.get(n) == common:
                outcomes[i] = (n, "sounding", common, f"whole, then Ardour {why}")
            elif kind == "sounding" and digest != common:
                # Now and then Ardour starts the song some frames later or
                # earlier into its export, with any instrument (our probe's
                # sine too): such a render sounds first at another frame and
                # otherwise alike. One that differs from the same frame on is
                # ours.
                moved = first_sound(*kept[digest]) - onset
                if moved and moved_alike(fmt, kept[common][1], kept[digest][1], moved):
                    outcomes[i] = (n, "moved", None, f"the song sounds {moved:+d} frames from the others")
        results = collections.Counter(o[2] for o in outcomes if o[2])
    kinds = collections.Counter(o[1] for o in outcomes)
    print(f"ardour export: {notes} notes recorded; {count} exports, {parallel} at a time: "
          + ", ".join(f"{n} {k}" for k, n in sorted(kinds.items())) + f"; {len(results)} different results")
    for n, kind, _, why in outcomes:
        if kind != "sounding" or why.startswith("whole"):
            print(f"  export {n}: {kind}, {why}")
    if changed:
        fail(f"the host's stack limit changed while the plug-in was loaded: {changed[0]}, not {expected}")
    if len(results) > 1:
        # Where the most common result and each other first part, in seconds of the song.
        fmt, a = kept[common]
        frame = 4 * fmt[1]
        for digest, times in results.items():
            if digest == common:
                continue
            b = kept[digest][1]
            first = min(len(a), len(b))
            for at in range(0, first, 65536):
                if a[at:at + 65536] != b[at:at + 65536]:
                    first = next(i for i in range(at, min(at + 65536, first)) if a[i] != b[i])
                    break
            print(f"  {times} export(s) differ from the {results[common]} alike from {first // frame / fmt[2]:.3f} s on")
        fail(f"the exports came out {len(results)} different ways")
    # Ardour 7.3's headless export now and then plays none of a track's MIDI
    # with any instrument of a few thousand parameters (our probe reporting as
    # many does the same), hangs on its own disk thread, aborts in the C
    # library's heap checks or moves the song in time with any instrument; more
    # of them on a loaded machine. A render of ours that went wrong sounds, and
    # differs.
    lost = count - kinds["sounding"] - kinds["not finite"]
    if kinds["not finite"] or lost * 4 > count:
        fail(f"{count - kinds['sounding']} of {count} exports did not sound")
    if lost:
        print(f"ardour export: {lost} of {count} exports lost to the host's own faults")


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
    if len(sys.argv) != 3 or sys.argv[1] not in CHECKS:
        print(__doc__)
        return 2
    so = shared_object(os.path.abspath(sys.argv[2]))
    root = tempfile.mkdtemp(prefix="brisel-host-check-")
    try:
        CHECKS[sys.argv[1]](so, root)
    finally:
        shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
