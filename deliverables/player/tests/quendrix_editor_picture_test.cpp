#include "framework/files/fnpath.h"
#include "framework/files/fresourcearchive.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/views/uwindow.h"
#include "platform/aukit/testhost/testhost.h"
#include "platform/fonts/tests/testfonts.h"
#include "platform/image/tests/goldenpicture.h"
#include "platform/ui/headless.h"
#include "player/app/vstplughost.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vsglobaleditorcontroller.h"
#include "sampler/editor/controllers/vsplexorcontroller.h"
#include "sampler/pluginshell/pluginmodule.h"
#include "sampler/pluginshell/brisel.h"
#include "sampler/pluginui/briselvsteffect.h"
#include "sampler/pluginui/editoridlepump.h"
#include "sampler/pluginui/pluginuimodule.h"
#include "sampler/pluginui/uplugineditor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The sampler's editor with its skin, opened by the player in its own window
// in this process, drawn headless and compared with a stored picture.

namespace {

class PictureEditor : public BriselEditor
{
public:
    using BriselEditor::BriselEditor;
    static VstSamplerEditor* make(VstSampler* instrument) { return new PictureEditor(instrument); }
    bool createPageControllers() override
    {
        registerController("global", new VsGlobalEditorController(this));
        registerController("plexor", new VsPlexorController(this));
        return true;
    }
};

// The skin packed from its source folder, as the bundle ships it.
bool packEditorSkin(const std::string& target)
{
    FResourceArchive::registerResourceFileType();
    FNPath archivePath(target.c_str(), FNPath::kFile);
    auto* archive = new FResourceArchive(&archivePath);
    const std::string source = std::string(BRISEL_SOURCE_DIR) + "/sampler/editor/controllers/skin";
    FNPath folder(source.c_str(), FNPath::kFolder);
    const bool built = archive->buildFromFolder(&folder, FResourceArchive::kIncludeSubFolders, nullptr, nullptr);
    archive->release();
    return built;
}

} // namespace

TEST(QuendrixEditorPicture, TheSamplersEditorDrawsInThePlayersWindow)
{
    if (!testfonts::available())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    auto home = std::make_unique<platform::aukit::TemporaryHome>();
    auto backend = std::make_unique<platform::ui::HeadlessBackend>();
    platform::ui::HeadlessBackend& ui = *backend;
    platform::ui::setBackend(std::move(backend));
    const std::string skin = home->path() + "/" + kPluginSkinFileName;
    ASSERT_TRUE(packEditorSkin(skin));
    setPluginEditorFactory(&PictureEditor::make);
    auto host = std::make_unique<VstPlugHost>();
    VstPlug* plug = host->loadPluginEntry("plugin", &BriselVstPluginMain);
    ASSERT_NE(plug, nullptr);
    // The skin goes to the application the instrument's start made.
    ASSERT_TRUE(UPluginEditor::loadSkinOnce(skin.c_str()));

    ASSERT_TRUE(host->openEditor(plug));
    // The test handles the editor's events and draws it itself, as a host
    // call would: the editor's idle pump, which steps in when no host idle
    // comes, must keep out meanwhile (player and editor share one toolkit).
    std::unique_lock<std::recursive_mutex> asHost(EditorIdlePump::dispatchLock());
    UWindow* window = host->getEditorWindow(plug);
    ASSERT_NE(window, nullptr);
    auto* instrument = dynamic_cast<VstSamplerEdit*>(briselVstInstrument(plug->getEffect()));
    ASSERT_NE(instrument, nullptr);
    auto* editor = dynamic_cast<BriselEditor*>(instrument->getEditorObject());
    ASSERT_NE(editor, nullptr);
    UWindow* content = editor->getEditorWindow();
    ASSERT_NE(content, nullptr);
    platform::ui::HeadlessBackend::WindowRecord record;
    ASSERT_TRUE(ui.getWindowRecord(content->getPlatformWindow(), record));
    EXPECT_EQ(record.desc.foreignParent, ui.getNativeId(window->getPlatformWindow()));

    platform::ui::Event event;
    while (ui.nextEvent(event, 0))
        if (gEventHandler)
            gEventHandler->handleEvent(event);
    content->redrawWindow(true);
    UWindow::presentAllImmediateDrawing();
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
    ASSERT_TRUE(ui.readWindowPixels(content->getPlatformWindow(), pixels, width, height));
    // The player's window holds the editor at its size.
    EXPECT_EQ(window->getFrame().getWidth(), width);
    EXPECT_EQ(window->getFrame().getHeight(), height);
    const std::string golden = std::string(BRISEL_SOURCE_DIR) + "/deliverables/player/tests/golden/editor.png";
    std::string error;
    // Shapes match exactly; glyph edges may move by a shade between library versions.
    const int32_t off = countPixelsOffGolden(pixels, width, height, golden, 24, error);
    ASSERT_GE(off, 0) << error;
    EXPECT_LE(off, 400) << off << " pixels differ";

    host->closeEditor(plug);
    host.reset();
    setPluginEditorFactory(nullptr);
    platform::ui::setBackend(nullptr);
    home.reset();
}

// With player and instrument in one process, both close the editor's window
// at quit: the desktop closes every window, the host closes the plug-in and
// with it the editor. Either may come first; the window goes once.
TEST(QuendrixEditorPicture, TheEditorOpenAtQuitGoesOnceWhicheverSideClosesFirst)
{
    if (!testfonts::available())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    for (const bool desktopFirst : { true, false }) {
        SCOPED_TRACE(desktopFirst ? "the desktop first" : "the host first");
        auto home = std::make_unique<platform::aukit::TemporaryHome>();
        platform::ui::setBackend(std::make_unique<platform::ui::HeadlessBackend>());
        const std::string skin = home->path() + "/" + kPluginSkinFileName;
        ASSERT_TRUE(packEditorSkin(skin));
        setPluginEditorFactory(&PictureEditor::make);
        auto host = std::make_unique<VstPlugHost>();
        VstPlug* plug = host->loadPluginEntry("plugin", &BriselVstPluginMain);
        ASSERT_NE(plug, nullptr);
        ASSERT_TRUE(UPluginEditor::loadSkinOnce(skin.c_str()));
        ASSERT_TRUE(host->openEditor(plug));
        std::unique_lock<std::recursive_mutex> asHost(EditorIdlePump::dispatchLock());
        auto* instrument = dynamic_cast<VstSamplerEdit*>(briselVstInstrument(plug->getEffect()));
        ASSERT_NE(instrument, nullptr);
        auto* editor = dynamic_cast<BriselEditor*>(instrument->getEditorObject());
        ASSERT_NE(editor, nullptr);
        ASSERT_NE(editor->getEditorWindow(), nullptr);

        // The quit question, were it asked, answers its first button: "Quit".
        if (desktopFirst) {
            ASSERT_NE(gDesktop, nullptr);
            EXPECT_TRUE(gDesktop->closeAll());
            EXPECT_EQ(editor->getEditorWindow(), nullptr) << "the editor let go of its closed window";
            EXPECT_EQ(host->getEditorWindow(plug), nullptr);
            host.reset();
        } else {
            host.reset();
            ASSERT_NE(gDesktop, nullptr);
            EXPECT_TRUE(gDesktop->closeAll());
        }
        setPluginEditorFactory(nullptr);
        platform::ui::setBackend(nullptr);
        home.reset();
    }
}
