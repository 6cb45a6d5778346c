// The lines that name a bank's samples as a user meets them: a bank moved
// where its samples' paths pass what the instrument names, the player's own
// default bank in a folder that deep, and the files named as given.
#include "quendrix_program_support.h"

#include "platform/midi/smffile.h"
#include "sampler/import/formats/tests/usfsf2writer.h"

using namespace quendrixtest;

namespace {

constexpr const char* kTooLong = "; the instrument names a file by at most 1023 characters";

// One preset over one sample, "S0", on every key.
std::string oneSampleSoundFont()
{
    sf2writer::Sf2File f;
    f.sinePool = true;
    f.frames = 4100;
    f.presets.push_back({ "Preset", { { { 41, 0 } } }, 0, 0 });
    f.instruments.push_back({ "Inst", { { { 53, 0 } } } });
    f.samples.push_back({ "S0", 0, 4000, 10, 3990, 0, 1 });
    return sf2writer::sf2Bytes(f);
}

std::vector<uint8_t> sweep()
{
    std::vector<std::array<uint32_t, 4>> notes;
    for (uint32_t key = 36, at = 0; key <= 96; key += 12, at += 96)
        notes.push_back({ at, at + 90, key, 110 });
    return platform::midi::writeSmf(0, 480, { noteTrack(notes) });
}

// A folder below `base` whose path has `length` characters, of components
// a file system takes.
fs::path folderOfLength(const fs::path& base, size_t length)
{
    std::string folder = base.string();
    while (folder.size() + 1 + 200 + 1 + 20 < length)
        folder += "/" + std::string(200, 'd');
    folder += "/" + std::string(length - folder.size() - 1, 'e');
    fs::create_directories(folder);
    return folder;
}

class SampleLines : public QuendrixProgram
{
protected:
    int bank(const std::vector<std::string>& args, const fs::path& folder) { return bankToolIn(args, folder, root); }
};

} // namespace

// Moved with its folder as the README tells, a bank whose samples' paths
// then pass the limit names the first where its folder puts it, and why.
TEST_F(SampleLines, ABankMovedWhereItsSamplesPathsPassTheLimitNamesThemThereWithWhy)
{
    const std::string player = layOutToneBank();
    fs::create_directories(root / "short");
    std::ofstream(root / "short" / "one.sf2", std::ios::binary) << oneSampleSoundFont();
    ASSERT_EQ(bank({ "one.sf2", "-o", "tim.fxb" }, root / "short"), 0) << readText(root / "bank-stderr.txt");
    writeBytes(root / "sweep.mid", sweep());
    // The bank's path has 1,022 characters, its sample's 1,029.
    const fs::path deep = folderOfLength(root / "deep", 1022 - std::string("/tim.fxb").size());
    fs::rename(root / "short" / "tim.fxb", deep / "tim.fxb");
    fs::rename(root / "short" / "tim", deep / "tim");
    const std::string moved = (deep / "tim.fxb").string();
    ASSERT_EQ(moved.size(), 1022u);
    const std::string sample = (deep / "tim" / "S0.wav").string();

    RunOptions options;
    options.ui = RunOptions::Ui::NoDisplay;
    options.args = { "--render", (root / "out.wav").string(), (root / "sweep.mid").string(), moved };
    const QuendrixRun result = run(player, options);
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_NE(alertLines(result.errors)
                  .find("quendrix: " + moved + ": 1 of 1 samples did not load (the first: " + sample
                        + ": the path is too long: its full path has " + std::to_string(sample.size()) + " characters"
                        + kTooLong + "); their zones stay silent\n"),
              std::string::npos)
        << result.errors;
}

// The player's bundle in a folder that deep: its default bank's samples are
// named where the bundle puts them, and a default bank whose own path does
// not fit is named with why.
TEST_F(SampleLines, TheDefaultBankInAFolderTooDeepIsNamedWithWhy)
{
    layOutToneBank();
    const fs::path contents = root / "Player.app" / "Contents" / "plugin.vst" / "Contents";
    fs::remove(contents / "briseldef.fxb");
    fs::remove(contents / "briseldef.wav");
    std::ofstream(root / "one.sf2", std::ios::binary) << oneSampleSoundFont();
    ASSERT_EQ(bank({ (root / "one.sf2").string(), "-o", (contents / "briseldef.fxb").string() }, root), 0)
        << readText(root / "bank-stderr.txt");
    writeBytes(root / "sweep.mid", sweep());
    const std::string inside = "/Player.app/Contents/plugin.vst/Contents/briseldef.fxb";
    const struct
    {
        const char* what;
        size_t bankLength;
        std::string line; // after the bank's path
    } cases[] = {
        { "its samples' paths pass the limit", 1022, "" },
        { "its own path passes the limit", 1024,
          " did not load: the path is too long: its full path has 1024 characters" + std::string(kTooLong) },
    };
    fs::path bundle = root / "Player.app";
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path deep = folderOfLength(root / ("deep" + std::to_string(++made)), c.bankLength - inside.size());
        fs::rename(bundle, deep / "Player.app");
        bundle = deep / "Player.app";
        const std::string defaultBank = deep.string() + inside;
        ASSERT_EQ(defaultBank.size(), c.bankLength);
        RunOptions options;
        options.ui = RunOptions::Ui::NoDisplay;
        options.args = { "--render", (root / "out.wav").string(), (root / "sweep.mid").string() };
        const QuendrixRun result = run((bundle / "Contents" / "Linux" / "quendrix").string(), options);
        EXPECT_EQ(result.status, 0) << result.errors;
        const std::string sample = (fs::path(defaultBank).parent_path() / "briseldef" / "S0.wav").string();
        const std::string expected = c.line.empty()
            ? "quendrix: " + defaultBank + ": 1 of 1 samples did not load (the first: " + sample
                + ": the path is too long: its full path has " + std::to_string(sample.size()) + " characters"
                + kTooLong + "); their zones stay silent\n"
            : "Brisel: no default bank: " + defaultBank + c.line + "\n";
        EXPECT_NE(programLines(result.errors).find(expected), std::string::npos) << result.errors;
    }
}
