// The built plug-in loaded by our headless VST 2 test host as a process of
// its own, by the path a host builds: absolute, relative to the host's
// working folder, through a linked folder. The module finds its bundle, and
// with it its default bank, however the path was written.
#include "quendrix_program_support.h"

using namespace quendrixtest;

namespace {

// A field stays at -1 when the host's status file has no line for it. That keeps a missing peak
// apart from a silent one, which is 0.
struct HostRun
{
    int status = -1;
    std::string errors;
    float peak = -1;
    long long bank = -1;
};

// Every call reuses the same status, errors and home paths under root, so runs sharing a root must
// follow one another. A relative module path is resolved against folder, the child's working
// folder.
HostRun runTestHost(const std::string& module, const fs::path& folder, const fs::path& root)
{
    const fs::path status = root / "status";
    const fs::path errors = root / "errors";
    // A host that ended before writing its status would otherwise pass on the peak and bank of the
    // run before.
    fs::remove(status);
    childwait::Launch launch;
    launch.argv = { binaryDir() + "/deliverables/player/vst2_x11_testhost", module, status.string(), "--headless" };
    launch.folder = folder.string();
    launch.set = { { "HOME", (root / "home").string() }, { "XDG_CONFIG_HOME", (root / "home/config").string() },
                   { "XDG_DATA_HOME", (root / "home/data").string() },
                   { "XDG_CACHE_HOME", (root / "home/cache").string() } };
    launch.unset = { "DISPLAY" };
    launch.out = launch.err = errors.string();
    HostRun run;
    run.status = childwait::run(launch);
    run.errors = readText(errors);
    std::istringstream lines(readText(status));
    // Reads pairs of a key and its value: "peak 0.25" sets peak to 0.25. After an unknown key the
    // rest of its line is skipped, so its values are not taken for keys.
    for (std::string key; lines >> key;) {
        if (key == "peak")
            lines >> run.peak;
        else if (key == "bank")
            lines >> run.bank;
        else
            lines.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return run;
}

// The lines the plug-in itself said (without the leak checker's summary).
std::string briselLines(const std::string& errors)
{
    std::string lines;
    std::istringstream in(errors);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Brisel: ", 0) == 0)
            lines += line + "\n";
    return lines;
}

} // namespace

TEST_F(QuendrixProgram, APlugInLoadedByARelativeOrLinkedPathFindsItsBundleAndPlaysItsDefaultBank)
{
    const fs::path contents = fs::path(binaryDir()) / "Quendrix" / "Contents";
    const std::string inside = "plugin.vst/Contents/Linux/plugin.so";
    ASSERT_TRUE(fs::exists(contents / inside));
    fs::create_directories(root / "home");
    fs::create_directories(root / "hosts");
    fs::create_directory_symlink(contents, root / "hosts" / "linked");
    const HostRun absolute = runTestHost((contents / inside).string(), root, root);
    ASSERT_EQ(absolute.status, 0) << absolute.errors;
    // Stops here because the cases below compare with this value: two runs that both lacked a bank
    // would agree at -1.
    ASSERT_GT(absolute.bank, 0);
    EXPECT_GT(absolute.peak, 0.001f) << "the default bank plays (silence is 0)";
    EXPECT_EQ(briselLines(absolute.errors), "");
    // Each module is written as seen from its folder. The last is absolute but passes through the
    // link, so its folder plays no part in finding it.
    const struct
    {
        std::string module;
        fs::path folder;
    } cases[] = {
        { inside, contents },
        { "./" + inside, contents },
        { "Contents/" + inside, contents.parent_path() },
        { "linked/" + inside, root / "hosts" },
        { (root / "hosts" / "linked" / inside).string(), root },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        const HostRun run = runTestHost(c.module, c.folder, root);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(run.bank, absolute.bank) << "the whole default bank";
        EXPECT_FLOAT_EQ(run.peak, absolute.peak);
        EXPECT_EQ(briselLines(run.errors), "");
    }
}

// A bundle without its default bank plays nothing: it says so, once.
TEST_F(QuendrixProgram, APlugInWithoutItsDefaultBankSaysSoOnce)
{
    const fs::path bundle = root / "Lone.vst" / "Contents" / "Linux";
    fs::create_directories(bundle);
    fs::create_directories(root / "home");
    placeBinary(fs::path(binaryDir()) / "Quendrix/Contents/plugin.vst/Contents/Linux/plugin.so", bundle / "plugin.so");
    const HostRun run = runTestHost("Lone.vst/Contents/Linux/plugin.so", root, root);
    EXPECT_EQ(run.status, 0) << run.errors;
    // Exactly 0 also shows that the host reported a peak, as an unreported one would be -1.
    EXPECT_EQ(run.peak, 0.0f);
    // Comparing the whole text catches a repeated message too. The plug-in names the resolved path
    // although it was loaded by a relative one, hence canonical, in case root itself lies behind a
    // link.
    EXPECT_EQ(briselLines(run.errors),
              "Brisel: no default bank: " + fs::canonical(root).string() + "/Lone.vst/Contents/briseldef.fxb is missing\n");
}
