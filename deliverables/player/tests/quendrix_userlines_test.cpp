// The player's and the bank tool's lines as a user reads them: one line per
// message whatever a file's name holds, files named as the command line
// named them, and the settings file named where it would be.
#include "quendrix_program_support.h"

#include "platform/midi/smffile.h"

using namespace quendrixtest;

namespace {

int lines(const std::string& text)
{
    return int(std::count(text.begin(), text.end(), '\n'));
}

class UserLines : public QuendrixProgram
{
protected:
    // brisel-bank ARGS in `folder`; its stderr.
    std::string bank(const std::vector<std::string>& args, const fs::path& folder, int& status)
    {
        std::string errors;
        status = bankToolIn(args, folder, root, &errors);
        return errors;
    }

    QuendrixRun render(const std::vector<std::string>& args, const fs::path& folder, const std::string& player)
    {
        RunOptions options;
        options.ui = RunOptions::Ui::NoDisplay;
        options.args = args;
        options.workingFolder = folder.string();
        return run(player, options);
    }
};

} // namespace

// A newline (or another control character) in a name is printed as its
// escape: the message stays one line.
TEST_F(UserLines, ANameWithANewlineKeepsItsMessageOnOneLine)
{
    const std::string player = layOutToneBank();
    const fs::path work = root / "work";
    fs::create_directories(work);
    writeBytes(work / "song.mid", shortSong());
    int status = 0;
    const std::string noFolder = bank({ "-o", "new\nline/b.fxb" }, work, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(noFolder, "brisel-bank: new\\nline/b.fxb: cannot be written (its folder new\\nline does not exist)\n");

    const QuendrixRun out = render({ "--render", "new\nline/out.wav", "song.mid" }, work, player);
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(programLines(out.errors).rfind("quendrix: new\\nline/out.wav: cannot be written (its folder ", 0), 0u)
        << out.errors;
    EXPECT_EQ(lines(programLines(out.errors)), 1) << out.errors;

    const QuendrixRun song = render({ "--render", "out.wav", "so\nng.mid" }, work, player);
    EXPECT_EQ(song.status, 1);
    EXPECT_EQ(lines(programLines(song.errors)), 1) << song.errors;
    EXPECT_NE(programLines(song.errors).find("so\\nng.mid"), std::string::npos) << song.errors;

    // A bank whose sample is missing, both named with a newline.
    fs::create_directories(work / "a\nb");
    ASSERT_EQ(bank({ "-o", "a\nb/t\tone.fxb" }, work, status), "");
    ASSERT_EQ(status, 0);
    fs::remove(work / "a\nb" / "t\tone.wav");
    const QuendrixRun missing = render({ "--render", "out.wav", "song.mid", "a\nb/t\tone.fxb" }, work, player);
    EXPECT_EQ(missing.status, 0) << missing.errors;
    EXPECT_NE(alertLines(missing.errors)
                  .find("quendrix: a\\nb/t\\tone.fxb: 1 of 1 samples did not load (the first: a\\nb/t\\tone.wav: "
                        "missing); their zones stay silent\n"),
              std::string::npos)
        << missing.errors;
}

// The samples line names the bank and its samples as the command line named
// the bank, as the other lines name files.
TEST_F(UserLines, TheSamplesLineNamesTheBankAndItsSamplesAsGiven)
{
    const std::string player = layOutToneBank();
    const fs::path work = root / "work";
    fs::create_directories(work / "banks");
    writeBytes(work / "song.mid", shortSong());
    int status = 0;
    ASSERT_EQ(bank({ "-o", "banks/tone.fxb" }, work, status), "");
    ASSERT_EQ(status, 0);
    std::ofstream(work / "banks" / "tone.wav", std::ios::binary) << "not a sound";
    const struct
    {
        const char* given;
        const char* sample;
    } cases[] = {
        { "banks/tone.fxb", "banks/tone.wav" },
        { "./banks/../banks/tone.fxb", "./banks/../banks/tone.wav" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        const QuendrixRun result = render({ "--render", "out.wav", "song.mid", c.given }, work, player);
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_NE(alertLines(result.errors)
                      .find(std::string("quendrix: ") + c.given + ": 1 of 1 samples did not load (the first: " + c.sample
                            + ": not a sound file we can read); their zones stay silent\n"),
                  std::string::npos)
            << result.errors;
    }
}

// With a home nothing can be written in (and no XDG_* set), the hints name
// the settings file where it would be, and say settings are not kept.
TEST_F(UserLines, WithAReadOnlyHomeTheHintsNameTheSettingsFolderAndThatNothingIsKept)
{
    // /proc takes no folder, whoever runs the test.
    const std::string hint = "in /proc/.config/Quendrix Standalone/Defaults.xml (whose folder cannot be made: settings "
                             "will not be kept) to \"";
    RunOptions options;
    options.environment = { { "HOME", "/proc" }, { "XDG_CONFIG_HOME", "" }, { "XDG_DATA_HOME", "" },
                            { "XDG_CACHE_HOME", "" } };
    bool said = false;
    options.whileRunning = [&](pid_t child) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!said && std::chrono::steady_clock::now() < until) {
            said = readText(root / "stderr.txt").find("no MIDI input is chosen") != std::string::npos;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(child, SIGTERM);
    };
    const QuendrixRun result = run(builtProgram(), options);
    ASSERT_TRUE(said) << result.errors;
    const std::string text = programLines(result.errors);
    size_t midi = text.find("quendrix: no MIDI input is chosen");
    ASSERT_NE(midi, std::string::npos) << text;
    EXPECT_NE(text.substr(midi, text.find('\n', midi) - midi).find(hint), std::string::npos) << text;
    // Where no sound card is there, the null device's line names it alike.
    const size_t audio = text.find("playing to \"Null Audio Device\"");
    if (audio != std::string::npos) {
        EXPECT_NE(text.substr(audio, text.find('\n', audio) - audio).find(hint), std::string::npos) << text;
    }
}
