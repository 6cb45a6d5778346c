// What the module's set-up shares between the instances, as the first
// instrument opened through the module's entry leaves it.
#include "pluginui_test_support.h"

#include "framework/commands/gaction.h"
#include "framework/gui/app/ghtmlbrowser.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ulinkview.h"
#include "framework/gui/draw/uicondict.h"
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/pluginshell/pluginmodule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace pluginuitest {

namespace {

class PluginModule : public PluginUIFixture
{
};

// An "xdg-open" of the test's own first on PATH, which writes its
// arguments into a file, one per line.
class OpenerOnPath
{
public:
    OpenerOnPath()
    {
        record = folder.file("opened.txt");
        const std::string script = folder.file("xdg-open");
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << record
                              << ".part'\nmv '" << record << ".part' '" << record << "'\n";
        chmod(script.c_str(), 0755);
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        setenv("PATH", (folder.path + ":" + oldPath).c_str(), 1);
    }
    ~OpenerOnPath() { setenv("PATH", oldPath.c_str(), 1); }

    // What the opener was given, once it ran (empty after a few seconds without).
    std::string opened()
    {
        for (int32_t i = 0; i < 500 && !std::filesystem::exists(record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    FilesTempFolder folder;
    std::string record;
    std::string oldPath;
};

} // namespace

TEST_F(PluginModule, TheSetUpMakesTheSharedServices)
{
    ASSERT_TRUE(isPluginModuleSetUp());
    const PluginModuleHooks& hooks = pluginModuleHooks();
    EXPECT_NE(hooks.setAlertPluginMode, nullptr);
    EXPECT_NE(hooks.createIconsAndBrowser, nullptr);
    EXPECT_NE(hooks.createActionProcessor, nullptr);
    EXPECT_TRUE(UAlert::getAlertWindowOption()) << "alerts are marked as shown inside a host";
    ASSERT_NE(UIconDict::get(), nullptr);
    EXPECT_NE(UIconDict::get()->getFolderIcon(), nullptr);
    ASSERT_NE(gHTMLBrowser, nullptr);
    EXPECT_EQ(gHTMLBrowser->getKind(), 0) << "the plug-in's browser";
    ASSERT_NE(gActionProcessor, nullptr);
    // A second instrument finds them as they are.
    UIconDict* icons = UIconDict::get();
    GHTMLBrowser* browser = gHTMLBrowser;
    {
        aukit::TestHost second(&BriselPluginEntry, plugintest::description());
        ASSERT_EQ(second.open(), 0);
        EXPECT_EQ(UIconDict::get(), icons);
        EXPECT_EQ(gHTMLBrowser, browser);
        ASSERT_EQ(second.close(), 0);
    }
}

// A link in the plug-in's editor opens its address in the desktop's program.
TEST_F(PluginModule, AClickedLinkOpensItsAddressThroughTheDesktopsOpener)
{
    OpenerOnPath opener;
    ASSERT_EQ(host.openView(&BriselViewEntry, pluginUIHostWindow(), 0, 0), 0);
    UWindow* window = editor()->getEditorWindow();
    ASSERT_NE(window, nullptr);
    ULinkView* link = ULinkView::createTextLink(FTypes::Rect(10, 10, 200, 30), "Home", "https://example.org/x?a=1&b=$(id)");
    window->addView(link);
    pluginUIPump();
    // As the window hands a click to the view under the mouse.
    EXPECT_TRUE(link->onMouseDown(FTypes::Point(3, 3)));
    // The link posts its address; the browser takes it on an idle pass.
    pluginUIAdvance(50);
    EXPECT_EQ(opener.opened(), "https://example.org/x?a=1&b=$(id)\n");
    host.closeView();
}

} // namespace pluginuitest
