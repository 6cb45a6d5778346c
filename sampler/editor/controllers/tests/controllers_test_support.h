#pragma once
#include "framework/files/fnpath.h"
#include "framework/files/fresourcearchive.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/views/uwindow.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/vseditorcontroller.h"
#include "sampler/editor/controllers/vsglobaleditorcontroller.h"
#include "sampler/editor/controllers/vsplexorcontroller.h"
#include "sampler/editor/controllers/vssoundeditorcontroller.h"
#include "sampler/editor/controllers/vsmacrocontroller.h"
#include "sampler/editor/controllers/vswaveloopeditorcontroller.h"
#include "sampler/editor/controllers/vsmodulationcontroller.h"
#include "sampler/editor/controllers/vseffectscontroller.h"
#include "sampler/editor/controllers/vsoptionseditorcontroller.h"
#include "sampler/editor/controllers/vsquickcontrolseditor.h"
#include "framework/gui/lists/umenu.h"
#include "platform/aukit/component.h"
#include "sampler/pluginui/tests/pluginui_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace controllerstest {

namespace aukit = platform::aukit;
using pluginuitest::pluginUIAdvance;
using pluginuitest::pluginUIHeadless;
using pluginuitest::pluginUIHostWindow;
using pluginuitest::pluginUIPump;

// Our editor skin, packed from its source folder into the bundle's
// Resources as "skin.krf" (the editor loads the skin once per process).
inline bool writeEditorSkin(const std::string& bundle)
{
    const std::string resources = bundle + "/Contents/Resources";
    mkdir(resources.c_str(), 0700);
    FResourceArchive::registerResourceFileType();
    const std::string target = resources + "/" + kPluginSkinFileName;
    FNPath archivePath(target.c_str(), FNPath::kFile);
    auto* archive = new FResourceArchive(&archivePath);
    const std::string source = std::string(BRISEL_SOURCE_DIR) + "/sampler/editor/controllers/skin";
    FNPath folder(source.c_str(), FNPath::kFolder);
    const bool built = archive->buildFromFolder(&folder, FResourceArchive::kIncludeSubFolders, nullptr, nullptr);
    archive->release();
    return built;
}

// The first control under a view (deep) that shows the value; none.
inline UControl* controlShowing(UView* view, CmObject* value)
{
    for (UView* sub = view ? view->getFirstSubview() : nullptr; sub; sub = view->getNextSubview(sub)) {
        if (auto* control = dynamic_cast<UControl*>(sub); control && value && control->getValue() == value)
            return control;
        if (UControl* deeper = controlShowing(sub, value))
            return deeper;
    }
    return nullptr;
}

// A page that records the change codes and zone notices it hears.
class LoggingPage : public VsEditorController
{
public:
    explicit LoggingPage(BriselEditor* editor)
        : VsEditorController(editor)
    {
        static_cast<UPluginEditor*>(editor)->addDependent(this);
    }
    ~LoggingPage() override { static_cast<UPluginEditor*>(editor)->removeDependent(this); }

    void update(CmObject* sender, int32_t message) override
    {
        if (sender == static_cast<UPluginEditor*>(editor))
            codes.push_back(message);
    }
    void zoneNotice(int32_t notice, VstSample* zone) override { notices.emplace_back(notice, zone); }
    bool hearsZoneNotice(int32_t, const VstSample*) const override { return true; }

    std::vector<int32_t> codes;
    std::vector<std::pair<int32_t, VstSample*>> notices;
};

// The editor the tests run: what it sent for the track ball is kept.
class TestEditor : public BriselEditor
{
public:
    using BriselEditor::BriselEditor;

    static VstSamplerEditor* make(VstSampler* instrument) { return new TestEditor(instrument); }

    // The pages this layer has, as the full editor registers them.
    bool createPageControllers() override
    {
        registerController("global", new VsGlobalEditorController(this));
        registerController("plexor", new VsPlexorController(this));
        registerController("sound", new VsSoundEditorController(this));
        registerController("modulation", new VsModulationController(this));
        registerController("insertFx", new VsEffectsController(this, VsEffectsController::kInsert));
        registerController("programFx", new VsEffectsController(this, VsEffectsController::kProgram));
        registerController("sendFx", new VsEffectsController(this, VsEffectsController::kSend));
        registerController("options", new VsOptionsEditorController(this));
        registerController("quickControls", new VsQuickControlsEditor(this));
        registerController("macro", new VsMacroController(this));
        registerController("waveLoop", new VsWaveLoopEditorController(this));
        return true;
    }

    int32_t bendLsb = -1;
    int32_t bendMsb = -1;
    int32_t modulation = -1;
    // What the next pop-up menu answers (-1 cancels) and what it showed.
    int32_t popupAnswer = -1;
    int32_t popupCheck = -2;
    std::vector<std::string> popupTitles;

protected:
    bool popupMenu(UMenu* menu, int32_t checkIndex, int32_t& tag) override
    {
        popupCheck = checkIndex;
        popupTitles.clear();
        for (int32_t i = 0; i < menu->countItems(); ++i)
            popupTitles.push_back(menu->getItem(i)->getTitle());
        tag = popupAnswer;
        return popupAnswer >= 0;
    }

    void sendTrackBall(int32_t lsb, int32_t msb, int32_t mod) override
    {
        bendLsb = lsb;
        bendMsb = msb;
        modulation = mod;
        BriselEditor::sendTrackBall(lsb, msb, mod);
    }
};

// An opened instrument made through the module's entry with our editor and
// skin; program 0 takes zones on small WAVE files.
class EditorFixture : public plugintest::VoiceEngineFixture
{
protected:
    EditorFixture()
        : VoiceEngineFixture(&BriselPluginEntry)
    {
        pluginUIHeadless();
        skinBuilt = writeEditorSkin(bundle.bundle);
        setPluginEditorFactory(&TestEditor::make);
    }
    ~EditorFixture() override
    {
        if (gController)
            gController->setKeyModifiers(0);
        setPluginEditorFactory(nullptr);
        aukit::setHostIdentity(aukit::HostIdentity());
    }

    // The module is set up once per process, with the first test's bundle:
    // the skin is loaded from the bundle of whichever test comes first.
    void SetUp() override
    {
        VoiceEngineFixture::SetUp();
        const std::string skin = bundle.bundle + "/Contents/Resources/" + kPluginSkinFileName;
        UPluginEditor::loadSkinOnce(skin.c_str());
    }

    TestEditor* editor() { return static_cast<TestEditor*>(pluginuitest::pluginUIEditorOf(host)); }

    void openEditor()
    {
        ASSERT_TRUE(skinBuilt);
        ASSERT_EQ(host.openView(&BriselViewEntry, pluginUIHostWindow()), 0);
        pluginUIPump();
    }

    // The child window's record on the backend.
    platform::ui::HeadlessBackend::WindowRecord record()
    {
        platform::ui::HeadlessBackend::WindowRecord r;
        UWindow* w = editor()->getEditorWindow();
        if (w)
            pluginUIHeadless().getWindowRecord(w->getPlatformWindow(), r);
        return r;
    }

    // The page button of a page pressed as a user would.
    void pressPage(int32_t page)
    {
        editor()->getEditorValues().setValueNotifyOf(BriselEditor::kTagPageFirst + page, 1);
        // The switch comes with the posted message, on the next idle pass.
        pluginUIAdvance(40);
    }

    bool skinBuilt = false;
};

} // namespace controllerstest
