#include "controllers_test_support.h"

#include "framework/core/fmessage.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/umenuvalue.h"
#include "framework/gui/lists/utextdisplay.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/engine/ivseditor.h"
#include "sampler/files/platformutils.h"
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/files/vspatchcategory.h"
#include "sampler/files/vstmemorystream.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplerpatch.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace controllerstest {

namespace {

using EditorHooks = EditorFixture;

std::string hooksLastUrl;
bool hooksRecordUrl(const char* url)
{
    hooksLastUrl = url ? url : "";
    return true;
}

// The "midiActivity%d" lamps that are lit, as 0-based positions.
std::vector<int32_t> hooksLitLamps(BriselEditor* editor)
{
    std::vector<int32_t> lit;
    for (int32_t i = 0; i < 16; ++i)
        if (editor->getEditorValues().getValueOf(BriselEditor::kTagMidiActivityFirst + i) == 1)
            lit.push_back(i);
    return lit;
}

// A page that counts the idle passes it is given.
class IdleCountingPage : public VsEditorController
{
public:
    using VsEditorController::VsEditorController;
    int32_t receiveMessage(FMessage* message) override
    {
        if (message && message->isName("Idle"))
            ++idles;
        return VsEditorController::receiveMessage(message);
    }
    int32_t idles = 0;
};

} // namespace

TEST_F(EditorHooks, TheAlternatePageHasIdlePassesOnlyWhileTheWindowIsOpen)
{
    auto* alternate = new IdleCountingPage(editor());
    editor()->registerController("alternate", alternate);
    // The idle pass runs at most every 10 ms of the virtual clock.
    auto idlePass = [] {
        pluginUIHeadless().advance(20);
        gController->onIdle();
    };
    idlePass();
    EXPECT_EQ(alternate->idles, 0);
    openEditor();
    const int32_t opened = alternate->idles;
    idlePass();
    EXPECT_EQ(alternate->idles, opened + 1);
    ASSERT_EQ(host.closeView(), 0);
    idlePass();
    EXPECT_EQ(alternate->idles, opened + 1);
}

TEST_F(EditorHooks, KeyboardNotesTakeTheFocusChannelsVelocityTable)
{
    addZone(20000);
    uint8_t reversed[128];
    for (int32_t i = 0; i < 128; ++i)
        reversed[i] = uint8_t(127 - i);
    struct Case
    {
        int32_t focus, curve, velocity, played;
    } cases[] = {
        { 0, 3, 20, 127 },  // full
        { 0, 2, 64, 32 },   // squared
        { 0, 0, 64, 64 },   // linear
        { 2, -1, 100, 27 }, // the channel's own table
    };
    for (const Case& c : cases) {
        bind(c.focus, 0);
        sampler->setFocusChannel(c.focus);
        voices->setVelocityCurve(c.focus, c.curve, reversed);
        editor()->playNote(60, c.velocity, true);
        ASSERT_EQ(host.render(64), 0);
        EXPECT_EQ(voices->getKeyVelocities(c.focus)[60], c.played) << c.focus << " " << c.curve;
        editor()->playNote(60, c.velocity, false);
        ASSERT_EQ(host.render(64), 0);
    }
    // The table of the focus channel, not another's: channel 0 keeps "full".
    voices->setVelocityCurve(0, 3, nullptr);
    voices->setVelocityCurve(2, 0, nullptr);
    editor()->playNote(61, 50, true);
    ASSERT_EQ(host.render(64), 0);
    EXPECT_EQ(voices->getKeyVelocities(2)[61], 50);
}

TEST_F(EditorHooks, AnOutputItemOfTheProgramMenuSetsTheContextProgramsOutput)
{
    bind(0, 0);
    VstSample* a = addZone(1000);
    VstSample* b = addZone(1000);
    sampler->changeCurrentSample(a);
    LoggingPage* page = new LoggingPage(editor());
    editor()->registerController("log", page);
    auto* menu = new UMenu;
    editor()->buildOutputMenu(menu, 0, 10000);
    UMenuItem* stereo2 = nullptr;
    for (int32_t i = 0; i < menu->countItems(); ++i)
        if (std::string(menu->getItem(i)->getTitle()) == "Stereo 2")
            stereo2 = menu->getItem(i);
    ASSERT_NE(stereo2, nullptr);
    auto select = [&](UMenuItem* item) {
        FMessage message("MenuSelect");
        message.setObject("MenuItem", item, 0);
        message.setInt("Tag", item->getTag());
        return editor()->receiveMessage(&message);
    };
    const float before = a->getParameter(5);

    // Without a context program the item is taken and nothing changes.
    EXPECT_EQ(select(stereo2), 1);
    EXPECT_EQ(a->getParameter(5), before);
    EXPECT_TRUE(page->codes.empty());

    editor()->setContextProgram(program);
    EXPECT_EQ(select(stereo2), 1);
    const float want = float(stereo2->getTag() - 9991) / float(sampler->getOutputCount(0) + 8);
    EXPECT_FLOAT_EQ(a->getParameter(5), want);
    EXPECT_FLOAT_EQ(b->getParameter(5), want) << "every zone of the program";
    ASSERT_FALSE(page->codes.empty());
    EXPECT_EQ(page->codes.back(), IVsEditor::kNotifySampleChanged);

    // Items of other menus (tags up to 9000) leave the output alone.
    auto* other = new UMenu;
    other->addItem("Other", 9000);
    page->codes.clear();
    EXPECT_EQ(select(other->getItem(0)), 1);
    EXPECT_FLOAT_EQ(a->getParameter(5), want);
    EXPECT_TRUE(page->codes.empty());
    other->release();
    menu->release();
    editor()->setContextProgram(nullptr);
}

TEST_F(EditorHooks, TheBusyTickRunsOneLampAtMostEvery250MsAndDrawsOneWaitingUpdate)
{
    IVsEditor* face = editor();
    // The lamps are values of the editor, made with its pages.
    editor()->ensureBuilt();
    face->busyIdle();
    pluginUIHeadless().advance(250);
    face->busyIdle();
    const std::vector<int32_t> first = hooksLitLamps(editor());
    ASSERT_EQ(first.size(), 1u);
    face->busyIdle();
    pluginUIHeadless().advance(249);
    face->busyIdle();
    EXPECT_EQ(hooksLitLamps(editor()), first) << "not yet 250 ms";
    pluginUIHeadless().advance(1);
    face->busyIdle();
    EXPECT_EQ(hooksLitLamps(editor()), std::vector<int32_t> { (first[0] + 1) % 16 });

    openEditor();
    UWindow* window = editor()->getEditorWindow();
    ASSERT_NE(window, nullptr);
    window->invalidate();
    const int32_t presents = record().presents;
    face->busyIdle();
    EXPECT_EQ(record().presents, presents + 1) << "the waiting update was drawn";
    face->busyIdle();
    EXPECT_EQ(record().presents, presents + 1) << "nothing else waited";
}

TEST_F(EditorHooks, ThePageTravelsWithTheInstrumentsGlobalSettings)
{
    auto globals = [&] {
        VstMemoryStream s;
        s.setBigEndian(true);
        EXPECT_TRUE(sampler->writeGlobals(s));
        std::vector<uint8_t> out(size_t(s.getSize()));
        s.rewind();
        s.read(out.data(), int64_t(out.size()));
        return out;
    };
    editor()->selectPage(BriselEditor::kPageKeyZones);
    const std::vector<uint8_t> chunk = globals();
    editor()->selectPage(BriselEditor::kPageMacro);
    VstMemoryStream s(static_cast<const void*>(chunk.data()), int64_t(chunk.size()));
    s.setBigEndian(true);
    ASSERT_TRUE(sampler->readGlobals(s, false));
    EXPECT_EQ(editor()->getPage(), BriselEditor::kPageKeyZones);
    EXPECT_EQ(editor()->getEditorValues().getValueOf(BriselEditor::kTagPageFirst + BriselEditor::kPageKeyZones), 1);
    // A stored page outside 0..6 is ignored.
    static_cast<IVsEditor*>(editor())->setStoredState(9);
    EXPECT_EQ(editor()->getStoredState(), BriselEditor::kPageKeyZones);
}

TEST_F(EditorHooks, CommandOnAFavouriteRenamesItAndStoresTheName)
{
    bind(0, 0);
    VstSamplerPatch* focus = sampler->getFocusPatch();
    ASSERT_NE(focus, nullptr);
    UValueContainer& values = editor()->getEditorValues();
    values.setValueNotifyOf("progCategory", 1);
    std::string shown;
    int32_t asked = 0;
    UController::setModalLoopRunner([&](UWindow* w) {
        ++asked;
        auto* dialog = static_cast<UModalDialog*>(w);
        auto* field = cmCast<UTextDisplay>(dialog->getFocusView());
        ASSERT_NE(field, nullptr);
        FTypes::String text;
        field->getText(text);
        shown = text.text();
        field->setText("  Warm Pads ");
        UControl* ok = UModalDialog::findControl(dialog, 1);
        ASSERT_NE(ok, nullptr);
        ok->getValue()->setValueNotify(ok->getValue()->getMax());
    });
    const std::string before = VsPatchCategory::getName({ 1, 3 }, false);

    values.setValueNotifyOf("progSubCategory", 3);
    EXPECT_EQ(focus->subCategory, 3);
    EXPECT_EQ(asked, 0) << "without Command nothing is asked";

    gController->setKeyModifiers(UKeyCode::kCommand);
    values.setValueNotifyOf("progSubCategory", 1);
    EXPECT_EQ(asked, 0) << "only the favourites from the second on";
    values.setValueNotifyOf("progSubCategory", 3);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(shown, before);
    EXPECT_STREQ(VsPatchCategory::getName({ 1, 3 }, false), "Warm Pads");
    const char* stored = VstSettingsGroup("Favorites").getString("Fav2");
    ASSERT_NE(stored, nullptr);
    EXPECT_STREQ(stored, "Warm Pads");
    auto* subs = static_cast<UMenuValue*>(editor()->findEditorValue("progSubCategory"));
    bool inMenu = false;
    for (int32_t i = 0; i < subs->getMenuObject()->countItems(); ++i)
        inMenu = inMenu || std::string(subs->getMenuObject()->getItem(i)->getTitle()) == "Warm Pads";
    EXPECT_TRUE(inMenu) << "the menu was refilled";

    UController::setModalLoopRunner(nullptr);
    gController->setKeyModifiers(0);
    VsPatchCategory::setUserName(1, before.c_str());
    VstSettingsGroup("Favorites").setString("Fav2", before.c_str());
}

TEST_F(EditorHooks, TheAboutButtonShowsTheVersionAndFormat)
{
    namespace script = platform::dialogs::script;
    script::reset();
    editor()->setPluginFormat(VstSamplerEditor::kFormatVst);
    std::string version;
    std::string second;
    editor()->aboutTexts(version, second);
    EXPECT_EQ(version, "3.5.0.593 - Built on Dec 14 2007");
    EXPECT_NE(second.find(" - Version 32Bit - VST Format - "), std::string::npos);
    editor()->setPluginFormat(VstSamplerEditor::kFormatAudioUnit);
    editor()->aboutTexts(version, second);
    EXPECT_NE(second.find(" - Version 32Bit - AU Format - "), std::string::npos);

    script::answerButton(0);
    editor()->getEditorValues().setValueNotifyOf("about", 1);
    ASSERT_EQ(script::asked().size(), 1u);
    EXPECT_EQ(script::asked()[0].alert.message.rfind(version, 0), 0u);
    EXPECT_EQ(editor()->getEditorValues().getValueOf("about"), 0) << "a button";
    editor()->getEditorValues().setValueNotifyOf("about", 0);
    EXPECT_EQ(script::asked().size(), 1u);
    script::reset();
}

TEST_F(EditorHooks, TheManualOpensFromTheDocumentationFolder)
{
    FilesTempFolder dir;
    std::filesystem::create_directories(dir.file("Contents/Documentation/eng"));
    filesWriteBytes(dir.file("Contents/Documentation/eng/Brisel_3_Manual.pdf"), { 1 });
    FNPath contents(dir.file("Contents").c_str(), FPath::kFolder);
    FNPath::setWellKnownPath(FNPath::kContentsFolder, &contents);
    UrlOpener opener = setUrlOpener(hooksRecordUrl);
    EXPECT_TRUE(editor()->showManual());
    EXPECT_EQ(hooksLastUrl, "file://" + dir.file("Contents/Documentation/eng/Brisel_3_Manual.pdf"));
    setUrlOpener(opener);
    FNPath::setWellKnownPath(FNPath::kContentsFolder, nullptr);
}

} // namespace controllerstest
