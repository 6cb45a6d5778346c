// Where a render and the bank tool put their files, as a user meets it: a
// file its owner made read-only, a render of the tone's name, and an output
// folder moved or removed while the render runs.
#include "quendrix_program_support.h"

#include "platform/midi/smffile.h"

#include <sys/stat.h>

using namespace quendrixtest;

namespace {

struct BankRun
{
    int status = -1;
    std::string errors;
    std::string output;
};

// brisel-bank ARGS in `folder`, its scratch home beside it.
BankRun bankTool(const std::vector<std::string>& args, const fs::path& folder)
{
    BankRun run;
    run.status = bankToolIn(args, folder, folder.parent_path(), &run.errors, &run.output);
    return run;
}

std::string modeOf(const fs::path& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return "none";
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(st.st_mode & 07777));
    return text;
}

} // namespace

// The one-tone bank NAME.fxb writes its tone as NAME.wav: a render of that
// name is not written over, nor any other file there but the tone the
// existing NAME.fxb plays.
TEST_F(QuendrixProgram, TheToneBankTakesNoNameOfAFileItDoesNotPlay)
{
    const fs::path work = root / "work";
    fs::create_directories(work);
    writeBytes(work / "song.mid", shortSong());
    RunOptions options;
    options.ui = RunOptions::Ui::NoDisplay;
    options.args = { "--render", "song.wav", "song.mid" };
    options.workingFolder = work.string();
    const QuendrixRun rendered = run(builtProgram(), options);
    ASSERT_EQ(rendered.status, 0) << rendered.errors;
    const std::string render = readText(work / "song.wav");
    ASSERT_FALSE(render.empty());

    const BankRun refused = bankTool({ "-o", "song.fxb" }, work);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.errors,
              "brisel-bank: song.wav is there already and is not the tone of song.fxb; the tone needs that name\n");
    EXPECT_EQ(refused.output, "");
    EXPECT_EQ(readText(work / "song.wav"), render);
    EXPECT_FALSE(fs::exists(work / "song.fxb"));

    // Its own tone, written again; another bank's tone is not its own.
    const BankRun first = bankTool({ "-o", "tone.fxb" }, work);
    ASSERT_EQ(first.status, 0) << first.errors;
    const BankRun again = bankTool({ "-o", "tone.fxb" }, work);
    EXPECT_EQ(again.status, 0) << again.errors;
    EXPECT_EQ(again.output, "brisel-bank: wrote tone.fxb: 1 program, 1 zone, 1 sample (0.1 MB) in tone.wav\n");
    fs::rename(work / "tone.fxb", work / "other.fxb");
    const BankRun other = bankTool({ "-o", "tone.fxb" }, work);
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.errors,
              "brisel-bank: tone.wav is there already and is not the tone of tone.fxb; the tone needs that name\n");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "other.fxb", "song.mid", "song.wav", "tone.wav" }));
}

// A file its owner made read-only (0444) is not written over by either
// tool: one line each, the same words, exit 1, the file as it was.
TEST_F(QuendrixProgram, AReadOnlyOutputIsRefusedByTheRenderAndTheBankToolAlike)
{
    const fs::path work = root / "work";
    fs::create_directories(work);
    writeBytes(work / "song.mid", shortSong());
    const std::string kept = "the user's own file\n";
    for (const char* name : { "out.wav", "bank.fxb", "tone.fxb" })
        std::ofstream(work / name, std::ios::binary) << kept;
    ASSERT_EQ(bankTool({ "-o", "tone.fxb" }, work).status, 0);
    for (const char* name : { "out.wav", "bank.fxb", "tone.wav" })
        fs::permissions(work / name, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::string refusal = ": is read-only (mode 0444); it is not written over\n";

    RunOptions options;
    options.ui = RunOptions::Ui::NoDisplay;
    options.args = { "--render", "out.wav", "song.mid" };
    options.workingFolder = work.string();
    const QuendrixRun render = run(builtProgram(), options);
    EXPECT_EQ(render.status, 1);
    EXPECT_EQ(programLines(render.errors), "quendrix: out.wav" + refusal);
    EXPECT_EQ(render.output, "");

    const struct
    {
        const char* what;
        const char* bank;
        std::string line;
    } cases[] = {
        { "a bank", "bank.fxb", "brisel-bank: bank.fxb" + refusal },
        { "the tone of a bank", "tone.fxb", "brisel-bank: tone.wav" + refusal },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BankRun bank = bankTool({ "-o", c.bank }, work);
        EXPECT_EQ(bank.status, 1);
        EXPECT_EQ(bank.errors, c.line);
        EXPECT_EQ(bank.output, "");
    }
    EXPECT_EQ(readText(work / "out.wav"), kept);
    EXPECT_EQ(readText(work / "bank.fxb"), kept);
    for (const char* name : { "out.wav", "bank.fxb", "tone.wav" })
        EXPECT_EQ(modeOf(work / name), "0444") << name;
    EXPECT_EQ(temporaries(), std::vector<std::string> {});
}

// The output's folder moved or removed while the render writes into it:
// the render ends at its next write with one line, exit 1, and leaves no
// file anywhere, hidden or not.
TEST_F(QuendrixProgram, AnOutputFolderMovedOrRemovedDuringTheRenderEndsItAndLeavesNothing)
{
    const fs::path song = root / "long.mid";
    const uint32_t end = uint32_t(600 * kTicksPerSecond);
    writeBytes(song, platform::midi::writeSmf(0, 480, { noteTrack({ { 0, 480, 60, 100 }, { end - 480, end, 60, 1 } }) }));
    const fs::path folder = root / "X";
    const struct
    {
        const char* what;
        std::function<void()> change;
        const char* reason;
    } cases[] = {
        { "moved", [&] { fs::rename(folder, root / "X2"); }, "moved" },
        { "removed", [&] { fs::remove_all(folder); }, "removed" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(folder);
        const std::string out = (folder / "out.wav").string();
        RunOptions options;
        options.ui = RunOptions::Ui::NoDisplay;
        options.args = { "--render", out, song.string() };
        bool writing = false;
        options.whileRunning = [&](pid_t) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            while (!writing && std::chrono::steady_clock::now() < until) {
                writing = !temporaries().empty();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            c.change();
        };
        const QuendrixRun result = run(builtProgram(), options);
        ASSERT_TRUE(writing) << "the render began writing its file";
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(programLines(result.errors), "quendrix: " + out + ": cannot be written (its folder "
                                                   + folder.string() + " was " + c.reason + " during the render)\n");
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(temporaries(), std::vector<std::string> {});
        EXPECT_FALSE(fs::exists(out));
        EXPECT_FALSE(fs::exists(root / "X2" / "out.wav"));
        fs::remove_all(root / "X2");
        fs::remove_all(folder);
    }
}
