// The plug-in opened, played and closed through the kit's test host, in a
// process of its own, again and again over one settings folder: as a host
// that a user starts twice meets it. The test program starts itself as that
// process; the child's test exists only there.
#include "platform/aukit/testhost/testhost.h"
#include "platform/sys/tests/childwait.h"
#include "platform/ui/headless.h"
#include "platform/ui/ui.h"
#include "sampler/pluginui/pluginuimodule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr const char* kChildHome = "BRISEL_PLUGIN_OPEN_HOME";

// One life of the plug-in in a host: open, a note, close.
class PluginOpenedInAHost : public ::testing::Test
{
public:
    void TestBody() override
    {
        platform::ui::setBackend(std::make_unique<platform::ui::HeadlessBackend>());
        platform::aukit::ComponentDescription description;
        description.type = platform::aukit::fourCharCode("aumu");
        description.subtype = platform::aukit::fourCharCode("VsSr");
        description.manufacturer = platform::aukit::fourCharCode("Kvld");
        {
            platform::aukit::TestHost host(&BriselPluginEntry, description);
            ASSERT_EQ(host.open(), 0);
            ASSERT_EQ(host.setSampleRate(44100), 0);
            ASSERT_EQ(host.setMaxFrames(512), 0);
            ASSERT_EQ(host.initialize(), 0);
            ASSERT_EQ(host.sendMidi(0x90, 60, 100, 0), 0);
            for (int block = 0; block < 8; ++block)
                ASSERT_EQ(host.render(512), 0);
            ASSERT_EQ(host.sendMidi(0x80, 60, 64, 0), 0);
            ASSERT_EQ(host.render(512), 0);
            EXPECT_EQ(host.close(), 0);
        }
        platform::ui::setBackend(nullptr);
    }
};

// Registered only in the child, so that no other run lists it.
[[maybe_unused]] const bool gChildRegistered = std::getenv(kChildHome)
    && (::testing::RegisterTest("PluginOpenedInAHostChild", "OpensPlaysAndCloses", nullptr, nullptr, __FILE__,
                                __LINE__, []() -> ::testing::Test* { return new PluginOpenedInAHost; }),
        true);

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

struct ChildRun
{
    int status = -1;
    std::string output;
};

ChildRun runChild(const std::string& home)
{
    const std::string log = home + "/../child.txt";
    childwait::Launch launch;
    launch.argv = { "/proc/self/exe", "--gtest_filter=PluginOpenedInAHostChild.*" };
    launch.set = { { kChildHome, home }, { "HOME", home }, { "XDG_CONFIG_HOME", home + "/config" },
                   { "XDG_DATA_HOME", home + "/data" }, { "XDG_CACHE_HOME", home + "/cache" } };
    launch.unset = { "DISPLAY" };
    launch.out = launch.err = log;
    ChildRun run;
    run.status = childwait::run(launch, childwait::kChildLimit, [&] { return readAll(log); });
    run.output = readAll(log);
    return run;
}

// What a save writes before it renames it: our save temporaries and the
// unmarked form ("Defaults.xml.AbC123") they once had.
std::vector<std::string> saveTemporaries(const fs::path& folder)
{
    static const std::regex unmarked(R"(.*\.(xml|ini|bin)\.[A-Za-z0-9]{6})");
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find(".brisel-save") != std::string::npos || std::regex_match(name, unmarked))
            found.push_back(entry.path().string());
    }
    return found;
}

} // namespace

// The second and later lives once crashed at close: the import page's
// settings hook released the folder the settings had lent it.
TEST(PluginOpenedTwice, ThreeProcessesOverOneSettingsFolderEachEndCleanly)
{
    if (std::getenv(kChildHome))
        GTEST_SKIP() << "the child's own run";
    char pattern[] = "/tmp/plugin-twice-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const fs::path root = pattern;
    const std::string home = (root / "home").string();
    fs::create_directories(home);
    for (int life = 1; life <= 3; ++life) {
        SCOPED_TRACE(life);
        const ChildRun run = runChild(home);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("[  PASSED  ] 1 test"), std::string::npos) << run.output;
        EXPECT_TRUE(saveTemporaries(home).empty());
        const std::string settings = readAll(fs::path(home) / "config" / "Brisel 3" / "Defaults.xml");
        EXPECT_NE(settings.find("targetFolder"), std::string::npos) << "the import folders are kept";
    }
    std::error_code ignored;
    fs::remove_all(root, ignored);
}
