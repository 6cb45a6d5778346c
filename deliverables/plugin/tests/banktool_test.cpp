// The bank tool's run as a user meets it: one run per output, nothing half
// made after a failure or a kill, and each failure said in a line of its own.
#include "banktool_support.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/vstpath.h"
#include "sampler/import/formats/tests/usfexswriter.h"
#include "sampler/import/formats/tests/usfsf2writer.h"
#include "sampler/pluginshell/tests/voiceengine_testsupport.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sched.h>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace plugintest {

namespace {

namespace fs = std::filesystem;

// A stem and a number: appended, since g++ 12 optimising the insert of
// "text" + number warns of overlapping copies that cannot happen.
std::string numbered(const char* stem, int32_t n)
{
    std::string text(stem);
    text += std::to_string(n);
    return text;
}

// A SoundFont of `presets` presets of bank 0, each an instrument over
// `perPreset` samples of `frames` frames side by side on the keyboard.
std::string toolSoundFont(int32_t presets, int32_t perPreset, uint32_t frames)
{
    sf2writer::Sf2File f;
    f.sinePool = true;
    f.frames = uint32_t(presets * perPreset) * (frames + 100);
    for (int32_t p = 0; p < presets; ++p) {
        f.presets.push_back({ numbered("Preset ", p), { { { 41, uint16_t(p) } } }, p, 0 });
        sf2writer::Sf2Named instrument { numbered("Inst ", p), {} };
        for (int32_t z = 0; z < perPreset; ++z) {
            const int32_t index = p * perPreset + z;
            const int low = z * 128 / perPreset;
            const int high = (z + 1) * 128 / perPreset - 1;
            instrument.zones.push_back({ { 43, sf2writer::sf2Range(low, high) }, { 53, uint16_t(index) } });
            const uint32_t start = uint32_t(index) * (frames + 100);
            f.samples.push_back({ numbered("S", index), start, start + frames, start + 10, start + frames - 10,
                                  0, 1 });
        }
        f.instruments.push_back(instrument);
    }
    return sf2writer::sf2Bytes(f);
}

// Every file below the folder, with its size, by its path inside it.
std::map<std::string, uintmax_t> filesBelow(const fs::path& folder)
{
    std::map<std::string, uintmax_t> files;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        if (entry.is_regular_file())
            files[fs::relative(entry.path(), folder).string()] = entry.file_size();
    return files;
}

// The mode bits of the folder and of everything below it, by path inside it
// ("." the folder itself).
std::string octal(unsigned mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode);
    return text;
}

std::map<std::string, std::string> modesBelow(const fs::path& folder)
{
    std::map<std::string, std::string> modes;
    struct stat st {};
    if (stat(folder.c_str(), &st) == 0)
        modes["."] = octal(st.st_mode & 07777);
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error))
        if (stat(entry.path().c_str(), &st) == 0)
            modes[fs::relative(entry.path(), folder).string()] = octal(st.st_mode & 07777);
    return modes;
}

// An EXS24 instrument over one WAVE file of its own beside it, which the
// tool copies.
std::string exsWithSample(const std::string& folder, mode_t sampleMode)
{
    std::vector<unsigned char> frames;
    for (int32_t i = 0; i < 2000; ++i) {
        const int16_t v = int16_t(8000.0 * std::sin(double(i) * 0.05));
        frames.push_back(uint8_t(v & 0xFF));
        frames.push_back(uint8_t((v >> 8) & 0xFF));
    }
    const std::vector<unsigned char> wave = audioWave(1, 1, 44100, 16, frames);
    const std::string sample = folder + "/Tone.wav";
    std::ofstream(sample, std::ios::binary).write(reinterpret_cast<const char*>(wave.data()),
                                                  std::streamsize(wave.size()));
    chmod(sample.c_str(), sampleMode);
    exswriter::ExsInstrument instrument;
    instrument.groups = { { "Group", 96, 0, 127, 0, 0, 1, 0, 0, 0 } };
    instrument.zones = { { "Zone", 8, 60, 0, 127, 1, 127, 0, 0, 0, 0, 0, 0 } };
    instrument.samples = { { "Tone.wav", "Nowhere:Samples:" } };
    const std::vector<uint8_t> bytes = exswriter::exsFile(instrument, false);
    const std::string path = folder + "/Tone.exs";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                std::streamsize(bytes.size()));
    return path;
}

bool writeProcFile(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    const bool ok = fd >= 0 && write(fd, text.data(), text.size()) == ssize_t(text.size());
    if (fd >= 0)
        close(fd);
    return ok;
}

// In the child: a mount namespace of its own (inside a user namespace when
// the test is not root), with a tmpfs of `size` at the folder.
bool mountTmpfs(const std::string& folder, const char* size)
{
    if (unshare(CLONE_NEWNS) != 0) {
        const uid_t uid = getuid();
        const gid_t gid = getgid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeProcFile("/proc/self/setgroups", "deny")
            || !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1")
            || !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
            return false;
    }
    return mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
        && mount("tmpfs", folder.c_str(), "tmpfs", 0, size) == 0;
}

constexpr int kCannotMount = 126;

// The names in the folder that start with a dot.
std::vector<std::string> hiddenIn(const fs::path& folder)
{
    std::vector<std::string> hidden;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.path().filename().string()[0] == '.')
            hidden.push_back(entry.path().filename().string());
    return hidden;
}

std::vector<std::string> entriesOf(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// WAVE files a run has written so far in the staging folders beside `bank`.
int32_t stagedWaves(const fs::path& folder)
{
    int32_t count = 0;
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 4 && name[0] != '.' && name.compare(name.size() - 4, 4, ".wav") == 0
            && entry.path().string().find("/.out.fxb.brisel-bank-") != std::string::npos)
            ++count;
    }
    return count;
}

// Stops the run again and again until its staging folders below `folder`
// hold `samples` WAVE files, then acts on it while it is stopped and lets it
// go on; false when the run ended before.
bool actOnceStaged(pid_t child, const fs::path& folder, int32_t samples, const std::function<void()>& act)
{
    for (int32_t looks = 0; looks < 1000000; ++looks) {
        kill(child, SIGSTOP);
        int status = 0;
        if (waitpid(child, &status, WUNTRACED) != child || !WIFSTOPPED(status))
            return false;
        const bool staged = stagedWaves(folder) >= samples;
        if (staged)
            act();
        kill(child, SIGCONT);
        if (staged)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

std::string withThousands(uintmax_t n)
{
    // Built up instead of inserted into, as numbered() is.
    const std::string digits = std::to_string(n);
    std::string text;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

// A SoundFont's bytes with its sample chunk's size set to 0: its samples'
// data no longer counts as theirs.
std::string withEmptySampleChunk(std::string bytes)
{
    const size_t at = bytes.find("smpl");
    if (at != std::string::npos && at + 8 <= bytes.size())
        bytes.replace(at + 4, 4, std::string(4, '\0'));
    return bytes;
}

// A SoundFont's bytes with every instrument zone naming sample `number`.
std::string withZonesNaming(std::string bytes, uint16_t number)
{
    const size_t at = bytes.find("igen");
    if (at == std::string::npos || at + 8 > bytes.size())
        return bytes;
    const uint32_t size = uint32_t(uint8_t(bytes[at + 4])) | uint32_t(uint8_t(bytes[at + 5])) << 8
        | uint32_t(uint8_t(bytes[at + 6])) << 16 | uint32_t(uint8_t(bytes[at + 7])) << 24;
    for (size_t g = at + 8; g + 4 <= std::min(bytes.size(), at + 8 + size_t(size)); g += 4)
        if (uint8_t(bytes[g]) == 53 && bytes[g + 1] == 0) {
            bytes[g + 2] = char(number & 0xFF);
            bytes[g + 3] = char(number >> 8);
        }
    return bytes;
}

// A SoundFont's bytes with the rate of each sample header (its
// terminal one aside) set to rate(index).
std::string withSampleRates(std::string bytes, const std::function<uint32_t(size_t)>& rate)
{
    const size_t at = bytes.find("shdr");
    if (at == std::string::npos || at + 8 > bytes.size())
        return bytes;
    const uint32_t size = uint32_t(uint8_t(bytes[at + 4])) | uint32_t(uint8_t(bytes[at + 5])) << 8
        | uint32_t(uint8_t(bytes[at + 6])) << 16 | uint32_t(uint8_t(bytes[at + 7])) << 24;
    for (size_t i = 0; i + 1 < size / 46 && at + 8 + i * 46 + 40 <= bytes.size(); ++i) {
        const uint32_t r = rate(i);
        for (size_t b = 0; b < 4; ++b)
            bytes[at + 8 + i * 46 + 36 + b] = char((r >> (8 * b)) & 0xFF);
    }
    return bytes;
}

// A SoundFont's bytes with preset `index` holding no zones: its bag range
// is the next preset's.
std::string withPresetEmptied(std::string bytes, size_t index)
{
    const size_t at = bytes.find("phdr");
    const size_t next = at + 8 + (index + 1) * 38 + 24;
    if (at == std::string::npos || next + 2 > bytes.size())
        return bytes;
    bytes[next - 38] = bytes[next];
    bytes[next - 37] = bytes[next + 1];
    return bytes;
}

bool installed(const std::string& path)
{
    if (fs::exists(path))
        return true;
    std::printf("%s is not installed: its rows are not run\n", path.c_str());
    return false;
}

class BankToolRun : public VoiceEngineFixture
{
protected:
    void SetUp() override
    {
        VoiceEngineFixture::SetUp();
        root = bundle.home.path() + "/runs";
        temporary = root + "/tmp";
        out = root + "/banks";
        fs::create_directories(temporary);
        fs::create_directories(out);
    }

    std::vector<std::pair<std::string, std::string>> environment() const { return { { "TMPDIR", temporary } }; }

    ToolRun tool(const std::vector<std::string>& args, const std::function<bool()>& inChild = {})
    {
        return runBankTool(args, root, environment(), inChild);
    }

    std::string soundFont(const std::string& name, const std::string& bytes)
    {
        const std::string path = root + "/" + name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // The bank loads and every zone of it names a file that is there.
    void expectWholeBank(const std::string& bank, int32_t zones)
    {
        ASSERT_TRUE(sampler->loadBankFile(VstPath(bank.c_str()), nullptr));
        int32_t seen = 0;
        for (int32_t slot = 0; slot < 128; ++slot) {
            VstPatchSampleIterator walk(sampler->getProgramSlot(slot));
            while (VstSample* zone = walk.next()) {
                ++seen;
                ASSERT_NE(zone->getSamplePath(), nullptr);
                EXPECT_TRUE(fs::is_regular_file(zone->getSamplePath()->getCString()))
                    << zone->getSamplePath()->getCString();
            }
        }
        EXPECT_EQ(seen, zones);
    }

    std::string root;
    std::string temporary;
    std::string out;
};

} // namespace

// Two runs started together onto one output: one writes the bank, the other
// ends with one line (the output is taken, or already holds the samples),
// and nothing of either is left half made.
TEST_F(BankToolRun, OfTwoRunsOntoOneOutputExactlyOneWritesAWholeBank)
{
    const std::string input = soundFont("small.sf2", toolSoundFont(4, 2, 2000));
    const std::string bank = out + "/out.fxb";
    for (int32_t round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        pid_t children[2] = {};
        for (int32_t i = 0; i < 2; ++i) {
            childwait::Launch launch = bankToolLaunch({ input, "-o", bank }, root, "run" + std::to_string(i));
            launch.set = environment();
            children[i] = childwait::spawn(launch);
            ASSERT_GT(children[i], 0);
        }
        int32_t succeeded = 0;
        for (int32_t i = 0; i < 2; ++i) {
            int status = 0;
            ASSERT_TRUE(childwait::waitFor(children[i], status, "brisel-bank"));
            const int code = childwait::exitCode(status);
            const std::string errors = readAll(root + "/run" + std::to_string(i) + "-stderr.txt");
            if (code == 0) {
                ++succeeded;
                EXPECT_EQ(errors, "");
                continue;
            }
            EXPECT_EQ(code, 1);
            const bool busy = errors.rfind("brisel-bank: " + bank + " is being written by another brisel-bank, process ", 0)
                == 0;
            const bool done = errors == "brisel-bank: " + out + "/out holds files already; the samples need an empty folder\n";
            EXPECT_TRUE(busy || done) << errors;
            EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
        }
        EXPECT_EQ(succeeded, 1);
        EXPECT_EQ(hiddenIn(out), std::vector<std::string> {});
        EXPECT_EQ(entriesOf(temporary), std::vector<std::string> {});
        expectWholeBank(bank, 8);
        EXPECT_EQ(filesBelow(out + "/out").size(), 8u);
        fs::remove_all(out + "/out");
        fs::remove(bank);
    }
}

// A run killed part way, at about 30 % and 60 % of its samples, leaves the
// output as it was; the next run removes what it left and writes the same
// bank, byte for byte, with the same files.
TEST_F(BankToolRun, ARunKilledPartWayLeavesNothingAndTheNextWritesTheSameBank)
{
    constexpr int32_t kSamples = 360;
    const std::string input = soundFont("large.sf2", toolSoundFont(120, 3, 12000));
    const std::string bank = out + "/out.fxb";
    const ToolRun whole = tool({ input, "-o", bank });
    ASSERT_EQ(whole.status, 0) << whole.errors;
    const std::string wholeBytes = readAll(bank);
    const std::map<std::string, uintmax_t> wholeFiles = filesBelow(out + "/out");
    ASSERT_EQ(wholeFiles.size(), size_t(kSamples));
    fs::remove_all(out + "/out");
    fs::remove(bank);

    for (const double part : { 0.3, 0.6 }) {
        SCOPED_TRACE(part);
        childwait::Launch launch = bankToolLaunch({ input, "-o", bank }, root, "killed");
        launch.set = environment();
        const pid_t child = childwait::spawn(launch);
        ASSERT_GT(child, 0);
        // Stopped while its staging folder is counted, killed once it holds
        // the part's samples.
        const bool killed = actOnceStaged(child, out, int32_t(part * kSamples), [child] { kill(child, SIGKILL); });
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(killed) << "the run ended before " << part * 100 << " % of its samples";
        EXPECT_LT(stagedWaves(out), kSamples);
        EXPECT_FALSE(fs::exists(bank));
        EXPECT_FALSE(fs::exists(out + "/out"));
        EXPECT_FALSE(hiddenIn(out).empty()) << "the killed run's staging folder";
        EXPECT_FALSE(entriesOf(temporary).empty()) << "the killed run's scratch home";

        const ToolRun again = tool({ input, "-o", bank });
        ASSERT_EQ(again.status, 0) << again.errors;
        EXPECT_EQ(readAll(bank), wholeBytes);
        EXPECT_EQ(filesBelow(out + "/out"), wholeFiles);
        EXPECT_EQ(hiddenIn(out), std::vector<std::string> {});
        EXPECT_EQ(entriesOf(temporary), std::vector<std::string> {});
        fs::remove_all(out + "/out");
        fs::remove(bank);
    }
}

// Each thing wrong with a SoundFont has a line of its own; none of them, nor
// a sample that cannot be written, changes the bank named as the output or
// makes its folder.
TEST_F(BankToolRun, EachBadSoundFontIsALineOfItsOwnAndLeavesTheOutputAsItWas)
{
    const std::string whole = toolSoundFont(2, 1, 100000);
    sf2writer::Sf2File three;
    three.major = 3;
    three.presets.push_back({ "P", { { { 41, 0 } } } });
    three.instruments.push_back({ "I", { { { 53, 0 } } } });
    three.samples.push_back({ "S", 0, 40, 0, 0, 0, 1 });
    const std::string bank = out + "/kept.fxb";
    const std::string kept = "the user's own bank\n";
    std::ofstream(bank, std::ios::binary) << kept;
    const auto tooSmall = [] {
        // Files of the run may grow to 64 KiB: a sample of 200 KB cannot
        // be written, and the write says so instead of ending the process.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { 65536, 65536 };
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
    };
    const struct
    {
        const char* what;
        std::string input;
        std::string line;
        std::function<bool()> inChild;
    } cases[] = {
        { "SoundFont 3", soundFont("three.sf2", sf2writer::sf2Bytes(three)),
          ": is a SoundFont 3 file (compressed samples); brisel-bank reads SoundFont 2", {} },
        { "cut in half", soundFont("half.sf2", whole.substr(0, whole.size() / 2)),
          ": is cut short: its header announces " + withThousands(whole.size()) + " bytes, the file has "
              + withThousands(whole.size() / 2),
          {} },
        { "cut at 100 bytes", soundFont("hundred.sf2", whole.substr(0, 100)),
          ": is cut short: its header announces " + withThousands(whole.size()) + " bytes, the file has 100", {} },
        { "an empty RIFF sfbk", soundFont("empty.sf2", std::string("RIFF\x04\0\0\0sfbk", 12)),
          ": has no preset table", {} },
        { "a sample that cannot be written", soundFont("fine.sf2", whole),
          "cannot write the samples in " + out + "/kept: " + std::strerror(EFBIG), tooSmall },
    };
    std::vector<std::string> lines;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = tool({ c.input, "-o", bank }, c.inChild);
        EXPECT_EQ(run.status, 1);
        const std::string named = c.line[0] == ':' ? c.input + c.line : c.line;
        EXPECT_EQ(run.errors, "brisel-bank: " + named + "\n");
        EXPECT_EQ(run.output, "");
        lines.push_back(run.errors);
        EXPECT_EQ(readAll(bank), kept);
        EXPECT_EQ(entriesOf(out), std::vector<std::string> { "kept.fxb" });
        EXPECT_EQ(entriesOf(temporary), std::vector<std::string> {});
    }
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(std::unique(lines.begin(), lines.end()), lines.end());
}

// The folder the bank goes into: an existing one takes the bank and says
// so; a missing one is not made; one that takes no file is named with the
// system's reason.
TEST_F(BankToolRun, TheOutputFolderMustExistAndTakeFiles)
{
    const std::string input = soundFont("small.sf2", toolSoundFont(3, 1, 2000));
    const std::string unwritable = "/proc/brisel-bank-test.fxb";
    const int refused = ::open(unwritable.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_LT(refused, 0) << "a file could be made in /proc";
    const std::string reason = std::strerror(errno);
    const struct
    {
        const char* what;
        std::string bank;
        int status;
        std::string output;
        std::string errors;
    } cases[] = {
        { "existing", out + "/made.fxb", 0,
          "brisel-bank: wrote " + out + "/made.fxb: 3 programs, 3 zones, 3 samples (0.0 MB) in " + out + "/made\n", "" },
        { "missing", out + "/none/made.fxb", 1, "",
          "brisel-bank: " + out + "/none/made.fxb: cannot be written (its folder " + out + "/none does not exist)\n" },
        { "unwritable", unwritable, 1, "",
          "brisel-bank: " + unwritable + ": cannot be written in /proc: " + reason + "\n" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = tool({ input, "-o", c.bank });
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.output, c.output);
        EXPECT_EQ(run.errors, c.errors);
    }
    EXPECT_FALSE(fs::exists(out + "/none"));
    EXPECT_EQ(entriesOf(out), (std::vector<std::string> { "made", "made.fxb" }));
    EXPECT_EQ(entriesOf(temporary), std::vector<std::string> {});
}

// What a run writes is made as the user's new files are, 0666 (folders
// 0777) less the umask, whatever wrote it: the bank, the samples it
// converted, a sample it copied (whose own mode is the source's business),
// the one tone. Another user then plays a bank made under umask 022.
TEST_F(BankToolRun, EveryFileItWritesTakesTheUmasksMode)
{
    const std::string soundFontInput = soundFont("modes.sf2", toolSoundFont(2, 2, 2000));
    fs::create_directories(root + "/exs");
    const std::string exsInput = exsWithSample(root + "/exs", 0640);
    for (const mode_t mask : { mode_t(022), mode_t(077) }) {
        const std::string file = octal(0666 & ~unsigned(mask));
        const std::string folder = octal(0777 & ~unsigned(mask));
        const struct
        {
            const char* what;
            std::vector<std::string> inputs;
            std::map<std::string, std::string> modes; // below `out`
        } cases[] = {
            { "a SoundFont", { soundFontInput },
              { { "out.fxb", file }, { "out", folder }, { "out/S0.wav", file }, { "out/S1.wav", file },
                { "out/S2.wav", file }, { "out/S3.wav", file } } },
            { "a library whose sample is copied", { exsInput },
              { { "out.fxb", file }, { "out", folder }, { "out/Tone.wav", file } } },
            { "two inputs", { soundFontInput, exsInput },
              { { "out.fxb", file }, { "out", folder }, { "out/modes", folder }, { "out/modes/S0.wav", file },
                { "out/modes/S1.wav", file }, { "out/modes/S2.wav", file }, { "out/modes/S3.wav", file },
                { "out/Tone", folder }, { "out/Tone/Tone.wav", file } } },
            { "the tone", {}, { { "out.fxb", file }, { "out.wav", file } } },
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.what) + ", umask " + octal(mask));
            std::vector<std::string> args = c.inputs;
            args.insert(args.end(), { "-o", out + "/out.fxb" });
            const ToolRun run = tool(args, [mask] {
                umask(mask);
                return true;
            });
            ASSERT_EQ(run.status, 0) << run.errors;
            std::map<std::string, std::string> modes = modesBelow(out);
            modes.erase(".");
            EXPECT_EQ(modes, c.modes);
            fs::remove_all(out);
            fs::create_directories(out);
        }
    }
}

// A first SoundFont that fills all 128 programs leaves none for those after
// it: the bank is the first's, the line says what was left out, and no
// folder is made for an input that got nothing.
TEST_F(BankToolRun, AfterASoundFontThatFillsEveryProgramTheRestIsLeftOutAndTheBankWritten)
{
    const std::string full = soundFont("full.sf2", toolSoundFont(128, 1, 200));
    const std::string small = soundFont("small.sf2", toolSoundFont(3, 1, 200));
    const std::string gm = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    const std::string gs = "/usr/share/sounds/sf2/FluidR3_GS.sf2";
    const struct
    {
        const char* what;
        std::vector<std::string> inputs;
        std::string leftOut;
        std::string folder; // of the first input's samples, below out/
        int32_t zones;
    } cases[] = {
        { "a full one and a small one", { full, small }, "left out: 3 presets of bank 0", "full", 128 },
        { "a full one twice", { full, full }, "left out: 128 presets of bank 0", "full", 128 },
        { "TimGM6mb twice", { gm, gm }, "left out: 129 presets of bank 0, 15 drum kits of bank 128", "TimGM6mb",
          1352 },
        { "TimGM6mb and FluidR3_GS", { gm, gs },
          "left out: 1 preset of bank 0, 32 presets of banks 1\u20138, 8 drum kits of bank 128", "TimGM6mb", 1352 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!fs::exists(c.inputs.back()) || !fs::exists(c.inputs.front())) {
            // Not gtest's skip marker: that would make a failure of another row a skip.
            std::printf("not run here: %s: %s is not installed\n", c.what, c.inputs.back().c_str());
            continue;
        }
        const std::string bank = out + "/out.fxb";
        const ToolRun run = tool({ c.inputs[0], c.inputs[1], "-o", bank });
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.errors, "brisel-bank: " + c.leftOut + "\n");
        EXPECT_EQ(run.output.rfind("brisel-bank: wrote " + bank + ": 128 programs, ", 0), 0u) << run.output;
        expectWholeBank(bank, c.zones);
        EXPECT_EQ(entriesOf(out + "/out"), std::vector<std::string> { c.folder });
        fs::remove_all(out + "/out");
        fs::remove(bank);
    }
}

// A disk that fills up, at the first sample or some programs in: the run
// ends with the write's line alone, no program of it blamed for holding
// nothing.
TEST_F(BankToolRun, OnAFullDiskTheWriteFailureIsTheOnlyLine)
{
    const std::string gm = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    const struct
    {
        const char* what;
        std::string input;
        const char* size;
    } cases[] = {
        { "a generated SoundFont, full at the first sample", soundFont("first.sf2", toolSoundFont(4, 1, 20000)),
          "size=1m" },
        { "a generated SoundFont, full some programs in", soundFont("later.sf2", toolSoundFont(12, 1, 200000)),
          "size=3m" },
        { "TimGM6mb", gm, "size=1m" },
    };
    int32_t ran = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!fs::exists(c.input)) {
            std::printf("not run here: %s: not installed\n", c.input.c_str());
            continue;
        }
        const std::string bank = out + "/out.fxb";
        const ToolRun run = tool({ c.input, "-o", bank }, [this, &c] { return mountTmpfs(out, c.size); });
        if (run.status == kCannotMount) {
            std::printf("not run here: %s: no mount namespace with a tmpfs (unshare or mount refused)\n", c.what);
            continue;
        }
        ++ran;
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors,
                  "brisel-bank: cannot write the samples in " + out + "/out: " + std::strerror(ENOSPC) + "\n");
        EXPECT_EQ(run.output, "");
    }
    EXPECT_EQ(entriesOf(out), std::vector<std::string> {});
    EXPECT_EQ(entriesOf(temporary), std::vector<std::string> {});
    if (ran == 0)
        GTEST_SKIP() << "no row could run here";
}

// A folder below `base` whose absolute path has `length` characters, made of
// components a file system takes (at most 200 characters each), the last
// of them long.
std::string folderOfLength(const std::string& base, size_t length)
{
    std::string folder = base;
    while (folder.size() + 402 < length)
        folder += "/" + std::string(200, 'd');
    if (folder.size() + 202 < length)
        folder += "/" + std::string((length - folder.size() - 2) / 2, 'd');
    folder += "/" + std::string(length - folder.size() - 1, 'd');
    fs::create_directories(folder);
    return folder;
}

// A bank whose paths, or its samples', would not fit in what the instrument
// names is refused in one line before anything is written. A file where such
// a path cut to fit would lie stays as it was.
TEST_F(BankToolRun, APathLongerThanTheInstrumentNamesIsRefusedBeforeAnythingIsWritten)
{
    const std::string input = soundFont("small.sf2", toolSoundFont(3, 1, 2000));
    const std::string tail = "; the instrument names a file by at most 1023 characters\n";
    const struct
    {
        const char* what;
        size_t folderLength;
        const char* bankFile;
        bool withInput;
        bool cutBeside; // a path cut to fit would name a file beside the staging folder
    } cases[] = {
        { "a folder longer than the limit, the tone", 1027, "tone.fxb", false, true },
        { "a folder longer than the limit, a SoundFont", 1027, "gs.fxb", true, true },
        { "a folder that fits, the staged tone not", 1018, "tone.fxb", false, true },
        { "a folder that fits, the staged bank too, its samples not", 985, "gs.fxb", true, false },
    };
    int32_t made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base = root + "/long" + std::to_string(++made);
        const std::string folder = folderOfLength(base, c.folderLength);
        ASSERT_EQ(folder.size(), c.folderLength);
        const std::string bank = folder + "/" + c.bankFile;
        // The staged bank and its files lie in ".NAME.fxb.brisel-bank-XXXXXX"
        // beside it: cut, their paths begin with this.
        std::string cut;
        if (c.cutBeside) {
            cut = (folder + "/." + c.bankFile).substr(0, VstPath::kMaxText - 1);
            ASSERT_LT(cut.size(), (folder + "/." + c.bankFile).size());
            std::ofstream(cut, std::ios::binary) << "kept";
        }
        const std::map<std::string, uintmax_t> before = filesBelow(base);
        std::vector<std::string> args;
        if (c.withInput)
            args.push_back(input);
        args.insert(args.end(), { "-o", bank });
        const ToolRun run = tool(args);
        EXPECT_EQ(run.status, 1);
        const std::string head = "brisel-bank: " + bank + ": the path is too long: the longest path the run makes for "
            + (c.withInput ? "the bank and its samples" : "the bank and its tone") + " would have ";
        EXPECT_EQ(run.errors.rfind(head, 0), 0u) << run.errors;
        EXPECT_GE(run.errors.size(), head.size() + tail.size()) << run.errors;
        EXPECT_EQ(run.errors.substr(run.errors.size() - std::min(run.errors.size(), tail.size())), tail);
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
        EXPECT_EQ(run.output, "");
        if (!cut.empty()) {
            EXPECT_EQ(readAll(cut), "kept");
        }
        EXPECT_EQ(filesBelow(base), before);
        EXPECT_EQ(entriesOf(folder), cut.size() > folder.size() ? std::vector<std::string> { fs::path(cut).filename() }
                                                               : std::vector<std::string> {});
        EXPECT_EQ(entriesOf(temporary), std::vector<std::string> {});
    }

    // An input the importers cannot take by its whole path is named so.
    const std::string far = folderOfLength(root + "/far", 1020) + "/small.sf2";
    fs::copy_file(input, far);
    const ToolRun farRun = tool({ far, "-o", out + "/far.fxb" });
    EXPECT_EQ(farRun.status, 1);
    EXPECT_EQ(farRun.errors, "brisel-bank: " + far + ": the path is too long: its full path has "
                                 + std::to_string(far.size()) + " characters" + tail);
    EXPECT_EQ(entriesOf(out), std::vector<std::string> {});

    // Deep, and still within: the bank names every sample where it lies.
    const std::string folder = folderOfLength(root + "/deep", 800);
    const std::string bank = folder + "/gs.fxb";
    const ToolRun run = tool({ input, "-o", bank });
    ASSERT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(run.errors, "");
    expectWholeBank(bank, 3);
}

// A wrong argument is one line naming it and why, exit 2, and nothing
// written; the extension may be upper case, the bank keeping the name given.
TEST_F(BankToolRun, EachWrongArgumentIsNamedWithItsReason)
{
    const std::string input = soundFont("small.sf2", toolSoundFont(2, 1, 2000));
    const std::string tail = " (brisel-bank --help tells the usage)\n";
    const std::string bank = out + "/bank.fxb";
    fs::create_directories(root + "/folder.fxb");
    const struct
    {
        const char* what;
        std::vector<std::string> args;
        std::string errors;
    } cases[] = {
        { "no argument", {}, "usage: brisel-bank [IN...] -o OUT.fxb\n" },
        { "no extension", { input, "-o", out + "/mybank" },
          "brisel-bank: " + out + "/mybank: a bank's name ends in .fxb" + tail },
        { "another extension", { input, "-o", out + "/a.wav" },
          "brisel-bank: " + out + "/a.wav: a bank's name ends in .fxb, not .wav" + tail },
        { "only the extension", { input, "-o", out + "/.fxb" },
          "brisel-bank: " + out + "/.fxb: the bank needs a name before .fxb" + tail },
        { "a folder", { input, "-o", out },
          "brisel-bank: " + out + " is a folder; -o names the bank file to write, such as " + out + "/NAME.fxb"
              + tail },
        { "a folder named like a bank", { input, "-o", root + "/folder.fxb" },
          "brisel-bank: " + root + "/folder.fxb is a folder; -o names the bank file to write, such as " + root
              + "/folder.fxb/NAME.fxb" + tail },
        { "a missing folder", { input, "-o", out + "/none.fxb/" },
          "brisel-bank: " + out + "/none.fxb/ names a folder; a bank's name ends in .fxb" + tail },
        { "an unknown option", { input, "--bogus", "-o", bank }, "brisel-bank: unknown option --bogus" + tail },
        { "an unknown short option", { "-x", input, "-o", bank }, "brisel-bank: unknown option -x" + tail },
        { "two outputs", { input, "-o", bank, "-o", out + "/other.fxb" },
          "brisel-bank: -o is given twice (" + bank + " and " + out + "/other.fxb); a run writes one bank" + tail },
        { "-o last", { input, "-o" }, "brisel-bank: -o needs the bank to write after it" + tail },
        { "no -o", { input }, "brisel-bank: no bank to write: -o OUT.fxb names it" + tail },
        { "an empty output", { input, "-o", "" }, "brisel-bank: -o names no bank (an empty name)" + tail },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ToolRun run = tool(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.errors, c.errors);
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(entriesOf(out), std::vector<std::string> {});
    }

    const ToolRun upper = tool({ input, "-o", out + "/MyBank.FXB" });
    EXPECT_EQ(upper.status, 0) << upper.errors;
    EXPECT_EQ(upper.errors, "");
    EXPECT_EQ(entriesOf(out), (std::vector<std::string> { "MyBank", "MyBank.FXB" }));
    expectWholeBank(out + "/MyBank.FXB", 2);
}

// A library of which no program can be played fails in one line that counts
// its programs and says what is wrong with its samples: no warning of each
// program comes before it.
TEST_F(BankToolRun, ARunWithNoSampleDataToReadFailsInOneLineThatSaysWhy)
{
    const std::string gm = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    const std::string gs = "/usr/share/sounds/sf2/FluidR3_GS.sf2";
    sf2writer::Sf2File pastChunk;
    pastChunk.frames = 1000;
    for (int32_t p = 0; p < 3; ++p) {
        pastChunk.presets.push_back({ numbered("P", p), { { { 41, uint16_t(p) } } }, p, 0 });
        pastChunk.instruments.push_back({ numbered("I", p), { { { 53, uint16_t(p) } } } });
        pastChunk.samples.push_back({ numbered("S", p), 5000, 6000, 5010, 5990, 0, 1 });
    }
    const std::string generated = toolSoundFont(3, 2, 2000);
    const struct
    {
        const char* what;
        std::string source; // a Debian file, or empty for `bytes`
        std::function<std::string(const std::string&)> damage;
        std::string bytes;
        std::string line; // after "IN: "
    } cases[] = {
        { "a generated SoundFont, its sample chunk 0 bytes", "", withEmptySampleChunk, generated,
          "none of its 3 programs holds sample data we can read: its sample chunk is empty" },
        { "a generated SoundFont whose zones name sample 60000", "",
          [](const std::string& b) { return withZonesNaming(b, 60000); }, generated,
          "none of its 3 programs holds sample data we can read: its zones name samples its table does not hold "
          "(the first: sample 60000; it holds 6 samples)" },
        { "a generated SoundFont whose samples lie past its sample chunk", "", nullptr,
          sf2writer::sf2Bytes(pastChunk),
          "none of its 3 programs holds sample data we can read: the samples its zones name lie past the end of its "
          "sample chunk" },
        { "TimGM6mb, its sample chunk 0 bytes", gm, withEmptySampleChunk, "",
          "none of its 136 programs holds sample data we can read: its sample chunk is empty" },
        { "FluidR3_GS, its sample chunk 0 bytes", gs, withEmptySampleChunk, "",
          "none of its 33 programs holds sample data we can read: its sample chunk is empty" },
        { "FluidR3_GS whose zones name sample 60000", gs,
          [](const std::string& b) { return withZonesNaming(b, 60000); }, "",
          "none of its 33 programs holds sample data we can read: its zones name samples its table does not hold "
          "(the first: sample 60000; it holds 48 samples)" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.source.empty() && !installed(c.source))
            continue;
        const std::string bytes = c.source.empty() ? c.bytes : readAll(c.source);
        const std::string input = soundFont("damaged.sf2", c.damage ? c.damage(bytes) : bytes);
        const ToolRun run = tool({ input, "-o", out + "/out.fxb" });
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, "brisel-bank: " + input + ": " + c.line + "\n");
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(entriesOf(out), std::vector<std::string> {});
        EXPECT_EQ(entriesOf(temporary), std::vector<std::string> {});
    }
}

// Of two inputs that give nothing, or one that gives nothing beside one
// whose data is whole, the line names the one whose data is at fault first,
// and counts the programs each file holds.
TEST_F(BankToolRun, WithTwoInputsTheLineNamesTheOneWhoseDataIsAtFaultAndCountsWhatItHolds)
{
    const std::string gm = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    const std::string gs = "/usr/share/sounds/sf2/FluidR3_GS.sf2";
    if (!installed(gm) || !installed(gs))
        return;
    // FluidR3_GS's first preset is its drum kit "SFX".
    const std::string kitless = soundFont("kitless.sf2", withPresetEmptied(readAll(gs), 0));
    const std::string silent = soundFont("silent.sf2", withEmptySampleChunk(readAll(gm)));
    const std::string chunk = ": none of its 136 programs holds sample data we can read: its sample chunk is empty";
    const struct
    {
        const char* what;
        std::vector<std::string> inputs;
        std::string line;
    } cases[] = {
        { "the kit emptied, then the sample chunk emptied", { kitless, silent },
          silent + chunk + "; " + kitless + ": the one of its 33 programs given a slot holds nothing we can play" },
        { "the sample chunk emptied, then the kit emptied", { silent, kitless }, silent + chunk },
        { "the sample chunk emptied alone", { silent }, silent + chunk },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = c.inputs;
        args.insert(args.end(), { "-o", out + "/out.fxb" });
        const ToolRun run = tool(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.errors, "brisel-bank: " + c.line + "\n");
        EXPECT_EQ(run.output, "");
        EXPECT_EQ(entriesOf(out), std::vector<std::string> {});
    }
    // Alone, the SoundFont whose kit is empty gives a bank and one warning.
    const ToolRun alone = tool({ kitless, "-o", out + "/out.fxb" });
    EXPECT_EQ(alone.status, 0) << alone.errors;
    EXPECT_EQ(alone.errors.rfind("brisel-bank: warning: " + kitless + ": program \"SFX\" is left out: ", 0), 0u)
        << alone.errors;
}

// Samples whose headers give no rate are written at the rate most of the
// file's other samples have, else at 44,100 Hz, with one warning: the bank
// plays.
TEST_F(BankToolRun, SamplesWithoutARateAreWrittenAtARateThePlayerReads)
{
    const std::string gm = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    const std::string generated = toolSoundFont(3, 2, 2000);
    const struct
    {
        const char* what;
        std::string source; // a Debian file, or empty for the generated one
        std::function<uint32_t(size_t)> rate;
        uint32_t written;
        std::string warning; // after "IN: "
    } cases[] = {
        { "no sample gives a rate", "", [](size_t) { return 0u; }, 44100,
          "6 samples give no sample rate; they are written at 44,100 Hz" },
        { "one of six gives 22,050 Hz", "", [](size_t i) { return i == 2 ? 22050u : 0u; }, 22050,
          "5 samples give no sample rate; they are written at 22,050 Hz, the rate most of its other samples have" },
        { "one gives none", "", [](size_t i) { return i == 0 ? 0u : 32000u; }, 32000,
          "1 sample gives no sample rate; it is written at 32,000 Hz, the rate most of its other samples have" },
        { "TimGM6mb, no sample giving a rate", gm, [](size_t) { return 0u; }, 44100,
          "520 samples give no sample rate; they are written at 44,100 Hz" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.source.empty() && !installed(c.source))
            continue;
        const std::string input
            = soundFont("rateless.sf2", withSampleRates(c.source.empty() ? generated : readAll(c.source), c.rate));
        const std::string bank = out + "/out.fxb";
        const ToolRun run = tool({ input, "-o", bank });
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_NE(run.errors.find("brisel-bank: warning: " + input + ": " + c.warning + "\n"), std::string::npos)
            << run.errors;
        int32_t waves = 0;
        for (const auto& entry : fs::recursive_directory_iterator(out + "/out")) {
            if (!entry.is_regular_file())
                continue;
            ++waves;
            const VstPath path(entry.path().c_str());
            auto* audio = new AudioFile(&path, 0);
            EXPECT_GT(audio->getFrames(), 0) << entry.path();
            EXPECT_EQ(audio->getSampleRate(), float(c.written)) << entry.path();
            audio->release();
        }
        EXPECT_GT(waves, 0);
        fs::remove_all(out + "/out");
        fs::remove(bank);
    }
}

// Where the samples fit and the bank file does not, the bank's write is the
// one line: the programs left out and the warnings come only with a bank.
TEST_F(BankToolRun, WhereTheSamplesFitAndTheBankDoesNotItsWriteIsTheOnlyLine)
{
    // 130 presets: two are left out. Samples of 200 frames, a bank of 2 MB.
    const std::string generated = soundFont("many.sf2", toolSoundFont(130, 8, 200));
    const std::string bank = out + "/out.fxb";
    const auto fileLimit = [] {
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit { 1 << 20, 1 << 20 };
        return setrlimit(RLIMIT_FSIZE, &limit) == 0;
    };
    const ToolRun limited = tool({ generated, "-o", bank }, fileLimit);
    EXPECT_EQ(limited.status, 1);
    EXPECT_EQ(limited.errors, "brisel-bank: cannot write " + bank + ": " + std::strerror(EFBIG) + "\n");
    EXPECT_EQ(limited.output, "");
    const ToolRun whole = tool({ generated, "-o", bank });
    EXPECT_EQ(whole.status, 0) << whole.errors;
    EXPECT_EQ(whole.errors, "brisel-bank: left out: 2 presets of bank 0\n");
    EXPECT_GT(fs::file_size(bank), uintmax_t(1) << 20);
    fs::remove_all(out + "/out");
    fs::remove(bank);

    // TimGM6mb on an 8 MB disk: its 5.7 MB of samples fit, its bank of 2.8 MB
    // does not.
    const std::string gm = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    if (!installed(gm))
        return;
    const ToolRun run = tool({ gm, "-o", bank }, [this] { return mountTmpfs(out, "size=8m"); });
    if (run.status == kCannotMount) {
        std::printf("no mount namespace with a tmpfs here (unshare or mount refused): the 8 MB disk is not tried\n");
        return;
    }
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "brisel-bank: cannot write " + bank + ": " + std::strerror(ENOSPC) + "\n");
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(entriesOf(out), std::vector<std::string> {});
    EXPECT_EQ(entriesOf(temporary), std::vector<std::string> {});
}

// Ctrl-C, Ctrl-\, a closed terminal or SIGTERM part way: the run says so,
// takes back its staging folder, scratch home and lock, and ends by the
// signal; the output stays as it was.
TEST_F(BankToolRun, ARunStoppedByASignalTakesBackWhatItWroteAndEndsByIt)
{
    const std::string input = soundFont("large.sf2", toolSoundFont(120, 3, 12000));
    const std::string bank = out + "/out.fxb";
    for (const int stop : { SIGINT, SIGTERM, SIGHUP, SIGQUIT }) {
        SCOPED_TRACE(strsignal(stop));
        childwait::Launch launch = bankToolLaunch({ input, "-o", bank }, root, "stopped");
        launch.set = environment();
        launch.inChild = [] {
            const rlimit none { 0, 0 };
            return setrlimit(RLIMIT_CORE, &none) == 0;
        };
        const pid_t child = childwait::spawn(launch);
        ASSERT_GT(child, 0);
        bool sent = false;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!sent && std::chrono::steady_clock::now() < until) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, WNOHANG), 0) << "the run ended before a sample was written";
            if (stagedWaves(out) >= 20) {
                kill(child, stop);
                sent = true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        int status = 0;
        ASSERT_TRUE(childwait::waitFor(child, status, "brisel-bank, stopped"));
        ASSERT_TRUE(sent);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == stop) << status;
        EXPECT_EQ(readAll(root + "/stopped-stderr.txt"), "brisel-bank: interrupted\n");
        EXPECT_EQ(readAll(root + "/stopped-stdout.txt"), "");
        EXPECT_EQ(entriesOf(out), std::vector<std::string> {});
        EXPECT_EQ(entriesOf(temporary), std::vector<std::string> {});
    }
}

// The lines name the bank and its folders as the command line did.
TEST_F(BankToolRun, ItsLinesNameTheBankAsGiven)
{
    const std::string input = soundFont("small.sf2", toolSoundFont(3, 1, 2000));
    fs::create_directories(out + "/sub");
    const struct
    {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::string output;
        std::string errors;
    } cases[] = {
        { "a name", { "../small.sf2", "-o", "gm.fxb" }, 0,
          "brisel-bank: wrote gm.fxb: 3 programs, 3 zones, 3 samples (0.0 MB) in gm\n", "" },
        { "a folder and a name", { "../small.sf2", "-o", "sub/gm.fxb" }, 0,
          "brisel-bank: wrote sub/gm.fxb: 3 programs, 3 zones, 3 samples (0.0 MB) in sub/gm\n", "" },
        { "the tone", { "-o", "./tone.fxb" }, 0,
          "brisel-bank: wrote ./tone.fxb: 1 program, 1 zone, 1 sample (0.1 MB) in ./tone.wav\n", "" },
        { "a missing folder", { "../small.sf2", "-o", "none/gm.fxb" }, 1, "",
          "brisel-bank: none/gm.fxb: cannot be written (its folder none does not exist)\n" },
        { "a samples folder that holds files", { "../small.sf2", "-o", "sub.fxb" }, 1, "",
          "brisel-bank: sub holds files already; the samples need an empty folder\n" },
    };
    std::ofstream(out + "/sub/kept.txt") << "kept\n";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        childwait::Launch launch = bankToolLaunch(c.args, root);
        launch.set = environment();
        launch.folder = out;
        const int status = childwait::run(launch, childwait::kChildLimit, [&] { return readAll(launch.err); });
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(readAll(launch.out), c.output);
        EXPECT_EQ(readAll(launch.err), c.errors);
    }
    expectWholeBank(out + "/sub/gm.fxb", 3);
}

// The bank's folder moved or removed part way through a run: the run ends
// with one line naming it, and keeps nothing of its own there, hidden or
// not, wherever the folder went.
TEST_F(BankToolRun, AnOutputFolderMovedOrRemovedDuringARunEndsItAndKeepsNothingThere)
{
    constexpr int32_t kSamples = 360;
    const std::string input = soundFont("large.sf2", toolSoundFont(120, 3, 12000));
    const std::string bank = out + "/out.fxb";
    const std::string moved = root + "/moved";
    const struct
    {
        const char* what;
        std::function<void()> change;
        const char* reason;
    } cases[] = {
        { "moved", [&] { fs::rename(out, moved); }, "moved" },
        { "removed", [&] { fs::remove_all(out); }, "removed" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(out);
        childwait::Launch launch = bankToolLaunch({ input, "-o", bank }, root, "changed");
        launch.set = environment();
        const pid_t child = childwait::spawn(launch);
        ASSERT_GT(child, 0);
        // Stopped while its staging folder is counted; the folder changes
        // once a third of the samples are written.
        EXPECT_TRUE(actOnceStaged(child, out, kSamples / 3, c.change)) << "the run ended before a third of its samples";
        int status = 0;
        ASSERT_TRUE(childwait::waitFor(child, status, "brisel-bank"));
        EXPECT_EQ(childwait::exitCode(status), 1);
        EXPECT_EQ(readAll(root + "/changed-stderr.txt"),
                  "brisel-bank: " + bank + ": cannot be written (its folder " + out + " was " + c.reason
                      + " during the run)\n");
        EXPECT_EQ(readAll(root + "/changed-stdout.txt"), "");
        EXPECT_FALSE(fs::exists(bank));
        EXPECT_EQ(entriesOf(moved), std::vector<std::string> {});
        EXPECT_EQ(entriesOf(temporary), std::vector<std::string> {});
        fs::remove_all(moved);
        fs::remove_all(out);
    }
}

} // namespace plugintest
