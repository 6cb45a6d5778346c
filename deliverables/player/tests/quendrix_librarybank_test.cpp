// Other samplers' libraries on the user's road: the bank tool converts one,
// the player renders a song with the bank it wrote. The libraries are the
// importers' own small fixtures, and a Kontakt 1 program that plays without
// a key switch.
#include "quendrix_program_support.h"

#include "platform/midi/smffile.h"
#include "sampler/import/formats/tests/usfsf2writer.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

using namespace quendrixtest;

namespace {

// A fixture of the format readers' fuzz corpora, or of this folder's data/.
std::string corpusFile(const char* name)
{
    if (std::strncmp(name, "data/", 5) == 0)
        return std::string(brisel_source_dir()) + "/deliverables/player/tests/" + name;
    return std::string(brisel_source_dir()) + "/sampler/import/formats/fuzz/corpus/" + name;
}

// The disk readers' fixtures describe an image as pieces over zeros: its
// size (32-bit little-endian), then {offset (32-bit), length (16-bit),
// bytes}. The image itself, as a user's disk file holds it.
std::vector<uint8_t> sparseDiskImage(const std::string& described)
{
    const std::string in = readText(described);
    auto load = [&](size_t at, int bytes) {
        uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | uint8_t(in[at + size_t(i)]);
        return value;
    };
    if (in.size() < 4)
        return {};
    std::vector<uint8_t> image(std::min<uint32_t>(load(0, 4), 8u << 20), 0);
    for (size_t at = 4; at + 6 <= in.size();) {
        const size_t offset = load(at, 4);
        const size_t length = std::min<size_t>(load(at + 4, 2), in.size() - at - 6);
        at += 6;
        for (size_t i = 0; i < length && offset + i < image.size(); ++i)
            image[offset + i] = uint8_t(in[at + i]);
        at += length;
    }
    return image;
}

// Half a second of a 440 Hz sine, 16-bit mono: a sample a library names.
std::vector<uint8_t> sineWave()
{
    constexpr uint32_t kFrames = 22050;
    std::vector<uint8_t> bytes;
    auto put = [&](uint32_t value, int size) {
        for (int i = 0; i < size; ++i)
            bytes.push_back(uint8_t(value >> (8 * i)));
    };
    auto tag = [&](const char* text) { bytes.insert(bytes.end(), text, text + 4); };
    tag("RIFF");
    put(36 + kFrames * 2, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2);
    put(1, 2);
    put(44100, 4);
    put(88200, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(kFrames * 2, 4);
    for (uint32_t i = 0; i < kFrames; ++i)
        put(uint32_t(uint16_t(int16_t(std::lround(12000 * std::sin(2 * M_PI * 440 * i / 44100.0))))), 2);
    return bytes;
}

// A note every 0.1 s from the lowest keys to the highest on channel 1:
// whatever keys the program maps, some of them sound.
std::vector<uint8_t> keySweepSong()
{
    std::vector<std::array<uint32_t, 4>> notes;
    uint32_t at = 0;
    for (uint32_t key = 24; key <= 108; key += 4, at += 96)
        notes.push_back({ at, at + 90, key, 110 });
    return platform::midi::writeSmf(0, 480, { noteTrack(notes) });
}

std::string bankTool()
{
    return binaryDir() + "/deliverables/plugin/brisel-bank";
}

class LibraryBank : public QuendrixProgram
{
protected:
    QuendrixRun tool(const std::vector<std::string>& args)
    {
        RunOptions options;
        options.args = args;
        options.timeoutSeconds = 120;
        return run(bankTool(), options);
    }
};

struct Library
{
    const char* kind;
    const char* fixture; // see corpusFile
    const char* file; // its name in the user's folder
    bool describedDisk; // a disk reader's fixture, made into its image
    const char* sample; // a sample file the library names, written beside it
    size_t silentFrames = 0; // where its 16-bit frames are all zero: they are
    size_t silentFramesAt = 0; // given a square wave, to be heard
};

} // namespace

TEST_F(LibraryBank, EachImportersLibraryBecomesABankThePlayerRenders)
{
    const Library libraries[] = {
        { "SoundFont 2", "usf_sf2/stereo_pair", "lib/strings.sf2", false, nullptr },
        { "SoundFont 2, loop points past its samples", "usf_sf2/offsets_past_range", "lib/far.sf2", false, nullptr },
        { "GigaStudio", "usf_gig/dimensions", "lib/piano.gig", false, nullptr },
        { "DLS", "usf_gig/dls_plain", "lib/organ.dls", false, nullptr, 10, 584 },
        { "EXS24", "usf_exs/little", "lib/inst.exs", false, "lib/a.wav" },
        { "Kontakt 1", "data/keys-kontakt1.nki", "lib/keys.nki", false, "lib/Samples/Piano A3.wav" },
        { "Kontakt 2 bank", "usf_nki/kontakt2_bank", "lib/set/bank.nkb", false, "lib/Samples/a.wav" },
        { "Akai S1000 disk", "usf_s13/s1000_piano", "lib/akai.img", true, nullptr },
        { "Roland S-7xx disk", "usf_rd7/studio", "lib/roland.img", true, nullptr },
        { "E-mu disk", "usf_emu/eiii", "lib/emu.img", false, nullptr },
        { "Kurzweil file", "usf_krz/program", "lib/prog.krz", false, nullptr },
        { "FAT disk of a Kurzweil", "usf_krz_disk/disk", "lib/fat.img", false, nullptr },
    };
    const fs::path song = root / "sweep.mid";
    writeBytes(song, keySweepSong());
    // The render plays the bank on the command line, not the default bank
    // the player loads before it: the one-tone bank loads in a fraction of
    // the General MIDI bank's time.
    const std::string player = layOutToneBank();
    int made = 0;
    for (const Library& library : libraries) {
        SCOPED_TRACE(library.kind);
        fs::remove_all(root / "lib");
        const fs::path input = root / library.file;
        fs::create_directories(input.parent_path());
        if (library.describedDisk) {
            writeBytes(input, sparseDiskImage(corpusFile(library.fixture)));
        } else {
            fs::copy_file(corpusFile(library.fixture), input);
        }
        if (library.silentFrames) {
            std::string bytes = readText(input);
            ASSERT_LE(library.silentFramesAt + 2 * library.silentFrames, bytes.size());
            for (size_t i = 0; i < library.silentFrames; ++i)
                bytes[library.silentFramesAt + 2 * i + 1] = char(i % 4 < 2 ? 0x30 : 0xD0);
            std::ofstream(input, std::ios::binary) << bytes;
        }
        if (library.sample) {
            fs::create_directories((root / library.sample).parent_path());
            writeBytes(root / library.sample, sineWave());
        }
        const std::string bank = (root / ("bank" + std::to_string(++made) + ".fxb")).string();
        const QuendrixRun converted = tool({ input.string(), "-o", bank });
        ASSERT_EQ(converted.status, 0) << converted.errors;
        // Warnings name what was left out; nothing else is said.
        std::istringstream lines(converted.errors);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.find('\r') == std::string::npos) {
                EXPECT_EQ(line.rfind("brisel-bank: warning: " + input.string() + ": ", 0), 0u) << line;
            }
        }
        ASSERT_TRUE(fs::exists(bank));
        ASSERT_TRUE(fs::is_directory(bank.substr(0, bank.size() - 4))) << "the samples' folder beside the bank";

        // Moved away from the library: the bank plays its own copies.
        fs::remove_all(root / "lib");
        const std::string out = (root / "out.wav").string();
        const QuendrixRun rendered = run(player, false, false, { "--render", out, song.string(), bank });
        ASSERT_EQ(rendered.status, 0) << rendered.errors;
        // The sweep passes keys a library maps no zone to, which the render
        // tells, and the samples a library names without having them.
        const bool namesAbsentSamples = converted.errors.find("samples are not there") != std::string::npos;
        std::string told;
        std::istringstream alerts(alertLines(rendered.errors));
        for (std::string line; std::getline(alerts, line);)
            if (line.find("notes fall on keys where their program has no zone") == std::string::npos
                && !(namesAbsentSamples && line.rfind("quendrix: " + bank + ": ", 0) == 0
                     && line.find(" samples did not load (the first: ") != std::string::npos))
                told += line + "\n";
        EXPECT_EQ(told, "");
        // The fixtures' samples are short and some of them quiet.
        EXPECT_GT(wavPeak(readFloatWav(out), 0, 3), 1e-5f) << "the bank's program 1 plays";
    }
}

// What the tool cannot convert it says in one line naming the file, and
// writes no bank.
TEST_F(LibraryBank, ALibraryThatCannotBecomeABankIsOneLineAndNoBank)
{
    fs::create_directories(root / "lib");
    std::ofstream(root / "lib/notes.img") << "a text, not a disk\n";
    fs::copy_file(corpusFile("usf_exs/little"), root / "lib/alone.exs");
    const struct
    {
        const char* file;
        std::string reason;
    } cases[] = {
        { "lib/notes.img", "is not a library or disk image our importers read" },
        { "lib/alone.exs", "none of the 2 samples it names is there (the first: " + (root / "lib/a.wav").string() + ")" },
        { "lib/gone.sf2", "No such file or directory" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string bank = (root / "out.fxb").string();
        const QuendrixRun converted = tool({ (root / c.file).string(), "-o", bank });
        EXPECT_EQ(converted.status, 1);
        EXPECT_EQ(programLines(converted.errors), "brisel-bank: " + (root / c.file).string() + ": " + c.reason + "\n");
        EXPECT_FALSE(fs::exists(bank));
        EXPECT_FALSE(fs::exists(root / "out"));
    }
}

namespace {

// A SoundFont of one preset in bank 0 over one loud sample on every key.
std::string oneToneSoundFont()
{
    sf2writer::Sf2File f;
    f.sinePool = true;
    f.frames = 44100;
    f.presets.push_back({ "Tone", { { { 41, 0 } } }, 0, 0 });
    f.instruments.push_back({ "Tone inst", { { { 53, 0 } } } });
    f.samples.push_back({ "Tone", 0, 44000, 100, 43900, 0, 1 });
    return sf2writer::sf2Bytes(f);
}

} // namespace

// A bank whose samples folder is gone, beside another bank made from the same
// SoundFont (its samples named alike): the render names the bank, the count
// and the first missing file, and plays nothing of the other bank. A copy
// put beside the bank is found, and named as taken from there.
TEST_F(LibraryBank, ABankWithoutItsSamplesIsNamedAndItsSiblingsSamplesAreNotPlayed)
{
    const fs::path banks = root / "banks";
    fs::create_directories(banks);
    const fs::path input = root / "tone.sf2";
    std::ofstream(input, std::ios::binary) << oneToneSoundFont();
    for (const char* name : { "mine.fxb", "other.fxb" }) {
        const QuendrixRun made = tool({ input.string(), "-o", (banks / name).string() });
        ASSERT_EQ(made.status, 0) << made.errors;
    }
    std::vector<fs::path> samples;
    for (const auto& entry : fs::directory_iterator(banks / "mine"))
        samples.push_back(entry.path());
    ASSERT_EQ(samples.size(), 1u);
    ASSERT_TRUE(fs::exists(banks / "other" / samples[0].filename()));
    fs::remove_all(banks / "mine");

    const fs::path song = root / "sweep.mid";
    writeBytes(song, keySweepSong());
    const std::string player = layOutToneBank();
    const std::string bank = (banks / "mine.fxb").string();
    const std::string out = (root / "out.wav").string();
    const QuendrixRun silent = run(player, false, false, { "--render", out, song.string(), bank });
    ASSERT_EQ(silent.status, 0) << silent.errors;
    const std::string told = alertLines(silent.errors);
    EXPECT_NE(told.find("quendrix: " + bank + ": 1 of 1 samples did not load (the first: " + samples[0].string()
                        + ": missing); their zones stay silent\n"),
              std::string::npos)
        << told;
    EXPECT_EQ(told.find("taken from"), std::string::npos) << told;
    EXPECT_LT(wavPeak(readFloatWav(out), 0, 10), 1e-6f) << "nothing of the other bank sounds";

    fs::copy_file(banks / "other" / samples[0].filename(), banks / samples[0].filename());
    const QuendrixRun found = run(player, false, false, { "--render", out, song.string(), bank });
    ASSERT_EQ(found.status, 0) << found.errors;
    EXPECT_NE(alertLines(found.errors).find("quendrix: " + bank + ": 1 sample taken from " + banks.string() + "\n"),
              std::string::npos)
        << found.errors;
    EXPECT_EQ(alertLines(found.errors).find("missing"), std::string::npos) << found.errors;
    EXPECT_GT(wavPeak(readFloatWav(out), 0, 10), 0.01f);
}

namespace {

// Three presets in bank 0, each over a sample of its own.
std::string threeToneSoundFont()
{
    sf2writer::Sf2File f;
    f.sinePool = true;
    f.frames = 44100;
    const char* names[] = { "Low", "Mid", "High" };
    for (uint16_t i = 0; i < 3; ++i) {
        f.presets.push_back({ names[i], { { { 41, i } } }, i, 0 });
        f.instruments.push_back({ std::string(names[i]) + " inst", { { { 53, i } } } });
        f.samples.push_back({ names[i], 0, uint32_t(14000 * (i + 1)), 100, uint32_t(14000 * (i + 1) - 100), 0, 1 });
    }
    return sf2writer::sf2Bytes(f);
}

// In the child: without the capabilities that let root read any file, so
// that a file's mode keeps the player out as it keeps out other users. True
// once `path` cannot be opened for reading.
bool withoutReadingAnyFile(const char* path)
{
    if (geteuid() == 0) {
        if (prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) != 0
            || prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) != 0)
            return false;
        __user_cap_header_struct header { _LINUX_CAPABILITY_VERSION_3, 0 };
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] {};
        if (syscall(SYS_capget, &header, data) != 0)
            return false;
        const uint32_t drop = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        data[0].effective &= ~drop;
        data[0].permitted &= ~drop;
        data[0].inheritable &= ~drop;
        if (syscall(SYS_capset, &header, data) != 0)
            return false;
    }
    const int fd = open(path, O_RDONLY);
    if (fd >= 0)
        close(fd);
    return fd < 0 && errno == EACCES;
}

} // namespace

// Samples that are there but cannot be played are counted with the missing
// ones, and the first is named with its reason.
TEST_F(LibraryBank, EverySampleThatDidNotLoadIsCountedAndTheFirstNamedWithItsReason)
{
    const fs::path input = root / "three.sf2";
    std::ofstream(input, std::ios::binary) << threeToneSoundFont();
    const fs::path song = root / "sweep.mid";
    writeBytes(song, keySweepSong());
    const std::string player = layOutToneBank();
    enum Damage { kNone, kGone, kCut, kLocked };
    const struct
    {
        const char* what;
        Damage damage[3];
        int silent;
        int first;
        const char* reason;
    } cases[] = {
        { "a cut WAV", { kNone, kCut, kNone }, 1, 1, "not a sound file we can read" },
        { "a sample without read permission", { kLocked, kNone, kNone }, 1, 0, "not readable (Permission denied)" },
        { "missing before cut", { kNone, kGone, kCut }, 2, 1, "missing" },
        { "cut before missing", { kCut, kLocked, kGone }, 3, 0, "not a sound file we can read" },
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path banks = root / ("banks" + std::to_string(++made));
        fs::create_directories(banks);
        const std::string bank = (banks / "three.fxb").string();
        const QuendrixRun converted = tool({ input.string(), "-o", bank });
        ASSERT_EQ(converted.status, 0) << converted.errors;
        // The samples in their programs' order: the bank tool names them
        // after the SoundFont's samples.
        std::vector<fs::path> samples;
        for (const char* name : { "Low", "Mid", "High" }) {
            fs::path found;
            for (const auto& entry : fs::directory_iterator(banks / "three"))
                if (entry.path().stem().string().find(name) != std::string::npos)
                    found = entry.path();
            ASSERT_FALSE(found.empty()) << name;
            samples.push_back(found);
        }
        std::string locked;
        for (size_t i = 0; i < 3; ++i) {
            if (c.damage[i] == kGone) {
                fs::remove(samples[i]);
            } else if (c.damage[i] == kCut) {
                fs::resize_file(samples[i], 30);
            } else if (c.damage[i] == kLocked) {
                fs::permissions(samples[i], fs::perms::none);
                locked = samples[i].string();
            }
        }
        RunOptions options;
        options.ui = RunOptions::Ui::NoDisplay;
        options.args = { "--render", (root / "out.wav").string(), song.string(), bank };
        if (!locked.empty())
            options.inChild = [&locked] { return withoutReadingAnyFile(locked.c_str()); };
        const QuendrixRun rendered = run(player, options);
        if (rendered.status == kChildCannotSetUp) {
            // Not gtest's skip marker: that would make a failure of another row a skip.
            std::printf("not run here: %s: a file's mode keeps nobody out\n", c.what);
            continue;
        }
        ASSERT_EQ(rendered.status, 0) << rendered.errors;
        EXPECT_NE(alertLines(rendered.errors)
                      .find("quendrix: " + bank + ": " + std::to_string(c.silent) + " of 3 samples did not load (the first: "
                            + samples[size_t(c.first)].string() + ": " + c.reason + "); their zones stay silent\n"),
                  std::string::npos)
            << rendered.errors;
    }
}

// The default bank the tool makes names no folder of this machine; its
// relation to its samples finds them where the bundle is, at the first try:
// a render opens or looks up no sample file that is not there.
TEST_F(LibraryBank, ARenderOfAToolMadeDefaultBankLooksUpNoSampleThatIsNotThere)
{
    if (!fs::exists("/usr/bin/strace"))
        GTEST_SKIP() << "strace is not installed";
    const std::string player = layOut("Quendrix", {});
    const fs::path plugin = root / "Player.app" / "Contents" / "plugin.vst";
    placeBundle(binaryDir() + "/Quendrix/Contents/plugin.vst", plugin);
    fs::remove_all(plugin / "Contents" / "briseldef");
    fs::remove(plugin / "Contents" / "briseldef.fxb");
    const fs::path input = root / "tone.sf2";
    std::ofstream(input, std::ios::binary) << oneToneSoundFont();
    const QuendrixRun made = tool({ input.string(), "-o", (plugin / "Contents" / "briseldef.fxb").string() });
    ASSERT_EQ(made.status, 0) << made.errors;

    const fs::path song = root / "sweep.mid";
    writeBytes(song, keySweepSong());
    const std::string out = (root / "out.wav").string();
    const std::string trace = (root / "trace.txt").string();
    RunOptions options;
    options.ui = RunOptions::Ui::NoDisplay;
    // The leak checker cannot stop a traced process's threads.
    const char* asan = std::getenv("ASAN_OPTIONS");
    options.environment = { { "ASAN_OPTIONS", std::string(asan ? asan : "") + ":detect_leaks=0" } };
    options.args = { "-f", "-qq", "-o", trace, "-e", "trace=open,openat,stat,lstat,newfstatat,statx,access",
                     player, "--render", out, song.string() };
    const QuendrixRun rendered = run("/usr/bin/strace", options);
    ASSERT_EQ(rendered.status, 0) << rendered.errors;
    EXPECT_GT(wavPeak(readFloatWav(out), 0, 10), 0.01f);
    std::ifstream calls(trace);
    int32_t sampleLooks = 0;
    for (std::string line; std::getline(calls, line);) {
        if (line.find(".wav\"") == std::string::npos || line.find(out) != std::string::npos)
            continue;
        ++sampleLooks;
        EXPECT_EQ(line.find("ENOENT"), std::string::npos) << line;
        EXPECT_EQ(line.find("/nonexistent/"), std::string::npos) << line;
    }
    EXPECT_GT(sampleLooks, 0) << "the trace shows the sample's own open";
}

namespace {

// Two presets of bank 0 over a sample each: "Low" on program 1, which
// channel 1 starts on, "Strings" on program 49, which no channel starts on.
std::string programChangeSoundFont()
{
    sf2writer::Sf2File f;
    f.sinePool = true;
    f.frames = 44100;
    const struct
    {
        const char* name;
        uint16_t preset;
    } presets[] = { { "Low", 0 }, { "Strings", 48 } };
    for (uint16_t i = 0; i < 2; ++i) {
        f.presets.push_back({ presets[i].name, { { { 41, i } } }, presets[i].preset, 0 });
        f.instruments.push_back({ std::string(presets[i].name) + " inst", { { { 53, i } } } });
        f.samples.push_back({ presets[i].name, 0, uint32_t(14000 * (i + 1)), 100, uint32_t(14000 * (i + 1) - 100), 0, 1 });
    }
    return sf2writer::sf2Bytes(f);
}

} // namespace

class ProgramChangeBank : public LibraryBank
{
protected:
    // A bank of programChangeSoundFont, a song whose channel 1 takes program
    // 49 by a program change before its notes, and the render of it after
    // `damage` did its work on the Strings sample; with `inChild` the player
    // runs as it says.
    struct Rendered
    {
        std::string bank;
        std::string strings; // the Strings sample
        QuendrixRun run;
    };
    Rendered renderDamaged(const std::function<void(const fs::path&)>& damage,
                           const std::function<bool()>& inChild = {})
    {
        Rendered made;
        const fs::path input = root / "change.sf2";
        std::ofstream(input, std::ios::binary) << programChangeSoundFont();
        const fs::path song = root / "change.mid";
        std::vector<std::array<uint32_t, 4>> notes;
        for (uint32_t key = 36, at = 0; key <= 96; key += 6, at += 96)
            notes.push_back({ at, at + 90, key, 110 });
        writeBytes(song, platform::midi::writeSmf(0, 480, { noteTrack(notes, 0, 48) }));
        const std::string player = layOutToneBank();
        fs::create_directories(root / "banks");
        made.bank = (root / "banks" / "change.fxb").string();
        const QuendrixRun converted = tool({ input.string(), "-o", made.bank });
        EXPECT_EQ(converted.status, 0) << converted.errors;
        for (const auto& entry : fs::directory_iterator(root / "banks" / "change"))
            if (entry.path().stem().string().find("Strings") != std::string::npos)
                made.strings = entry.path().string();
        EXPECT_FALSE(made.strings.empty());
        if (made.strings.empty())
            return made;
        damage(made.strings);
        RunOptions options;
        options.ui = RunOptions::Ui::NoDisplay;
        options.args = { "--render", (root / "out.wav").string(), song.string(), made.bank };
        options.inChild = inChild;
        made.run = run(player, options);
        return made;
    }

    static std::string silentLine(const Rendered& made, const std::string& reason)
    {
        return "quendrix: " + made.bank + ": 1 of 2 samples did not load (the first: " + made.strings + ": " + reason
            + "); their zones stay silent\n";
    }
};

// A sample of a program no channel plays at load, which the song brings in
// by a program change, is named at load as the others are.
TEST_F(ProgramChangeBank, ACutSampleOfAProgramReachedByAProgramChangeIsNamedAtLoad)
{
    const Rendered made = renderDamaged([](const fs::path& sample) { fs::resize_file(sample, 30); });
    ASSERT_EQ(made.run.status, 0) << made.run.errors;
    EXPECT_NE(alertLines(made.run.errors).find(silentLine(made, "not a sound file we can read")), std::string::npos)
        << made.run.errors;
}

TEST_F(ProgramChangeBank, AnUnreadableSampleOfAProgramReachedByAProgramChangeIsNamedAtLoad)
{
    std::string locked;
    const Rendered made = renderDamaged(
        [&locked](const fs::path& sample) {
            fs::permissions(sample, fs::perms::none);
            locked = sample.string();
        },
        [&locked] { return withoutReadingAnyFile(locked.c_str()); });
    if (made.run.status == kChildCannotSetUp)
        GTEST_SKIP() << "a file's mode keeps nobody out here (the capabilities to read any file cannot be dropped)";
    ASSERT_EQ(made.run.status, 0) << made.run.errors;
    EXPECT_NE(alertLines(made.run.errors).find(silentLine(made, "not readable (Permission denied)")), std::string::npos)
        << made.run.errors;
}

// A sample that is a FIFO is no sound file we can read: named, and the
// render goes on to its end, however long the FIFO waits for a writer.
TEST_F(LibraryBank, ASampleThatIsAFifoIsNamedAndTheRenderEnds)
{
    const std::string player = layOutToneBank();
    const fs::path song = root / "sweep.mid";
    writeBytes(song, keySweepSong());
    fs::create_directories(root / "banks");
    const std::string bank = (root / "banks" / "tone.fxb").string();
    const QuendrixRun made = tool({ "-o", bank });
    ASSERT_EQ(made.status, 0) << made.errors;
    const std::string sample = (root / "banks" / "tone.wav").string();
    ASSERT_TRUE(fs::remove(sample));
    ASSERT_EQ(mkfifo(sample.c_str(), 0600), 0);
    RunOptions options;
    options.ui = RunOptions::Ui::NoDisplay;
    options.args = { "--render", (root / "out.wav").string(), song.string(), bank };
    // Far above a render of this song under the sanitizers on a loaded
    // machine; a reader waiting for the FIFO's writer never ends.
    options.timeoutSeconds = 120;
    const QuendrixRun rendered = run(player, options);
    ASSERT_EQ(rendered.status, 0) << rendered.errors;
    EXPECT_NE(alertLines(rendered.errors)
                  .find("quendrix: " + bank + ": 1 of 1 samples did not load (the first: " + sample
                        + ": not a sound file we can read); their zones stay silent\n"),
              std::string::npos)
        << rendered.errors;
    EXPECT_TRUE(fs::exists(root / "out.wav"));
    EXPECT_EQ(temporaries(), std::vector<std::string> {});
}

// A bank the instrument cannot be told by its whole path ends the render
// before anything is written, in one line; a cut path would name another.
TEST_F(LibraryBank, ABankWhosePathDoesNotFitEndsTheRenderInOneLine)
{
    const std::string player = layOutToneBank();
    const fs::path song = root / "sweep.mid";
    writeBytes(song, keySweepSong());
    fs::path deep = root / "banks";
    while (deep.string().size() < 1024)
        deep /= std::string(200, 'd');
    fs::create_directories(deep);
    const std::string bank = (deep / "tone.fxb").string();
    const QuendrixRun made = tool({ "-o", (root / "tone.fxb").string() });
    ASSERT_EQ(made.status, 0) << made.errors;
    fs::copy_file(root / "tone.fxb", bank);
    fs::rename(root / "tone.wav", deep / "tone.wav");
    fs::remove(root / "tone.fxb");
    RunOptions options;
    options.ui = RunOptions::Ui::NoDisplay;
    options.args = { "--render", (root / "out.wav").string(), song.string(), bank };
    const QuendrixRun rendered = run(player, options);
    EXPECT_EQ(rendered.status, 1);
    EXPECT_EQ(alertLines(rendered.errors), "quendrix: " + bank + ": the path is too long: its full path has "
                                               + std::to_string(bank.size())
                                               + " characters; the instrument names a file by at most 1023 characters\n");
    EXPECT_EQ(rendered.output, "");
    EXPECT_FALSE(fs::exists(root / "out.wav"));
    EXPECT_EQ(temporaries(), std::vector<std::string> {});
}
