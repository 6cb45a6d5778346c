// The values the pages serve have a control in the skin where a user looks
// for them: the lamps and pedals in the editor's header, the list pop-ups by
// the program and sample names, the browser's tree buttons and sample state,
// the zoom buttons, the modulation page's wheel lamps and the adjust panel's
// curve switch, and the about box's ticker.
#include "editorpages_support.h"

#include "framework/gui/controls/uscrolldisplay.h"
#include "sampler/editor/controllers/vsmodulationcontroller.h"
#include "sampler/editor/controllers/vstaboutdialog.h"

namespace editorpagestest {

namespace {

class EditorPlaces : public EditorPages
{
protected:
    CmObject* adjustValue(const char* name)
    {
        auto* modulation = pageOf<VsModulationController>("modulation");
        IController* adjust = modulation ? modulation->getController("adjust") : nullptr;
        return adjust ? adjust->findValue(name) : nullptr;
    }
};

std::vector<std::string> editorHeaderNames()
{
    std::vector<std::string> names = { "RelativeEditMode", "SelectEditMode", "SelectionStatus", "Learn", "Learning",
                                       "FxUsed", "programList", "sampleList", "sampleOutput", "sustainPedal",
                                       "sustenutoPedal", "softPedal", "about" };
    for (int32_t n = 1; n <= 16; ++n) {
        names.push_back("midiActivity" + std::to_string(n));
        names.push_back("midiSelected" + std::to_string(n));
    }
    return names;
}

} // namespace

TEST_F(EditorPlaces, TheSelectionStatusTooltipNamesEachOfItsValues)
{
    showPage(BriselEditor::kPageGlobal);
    UControl* status = shownControlOf(full()->findValue("SelectionStatus"));
    ASSERT_NE(status, nullptr);
    const std::string tip = status->getTooltip();
    // 2 is what it shows while "Select" is off.
    for (const char* value : { "0 ", "1 ", "2 ", "3 " })
        EXPECT_NE(tip.find(value), std::string::npos) << value << " in \"" << tip << "\"";
}

TEST_F(EditorPlaces, EveryValueOfTheHeaderAndThePagesHasAControlBoundToIt)
{
    // The header, on every page but the macro page (which has a window of its own).
    for (const int32_t page : { BriselEditor::kPageGlobal, BriselEditor::kPageSound }) {
        showPage(page);
        for (const std::string& name : editorHeaderNames()) {
            CmObject* value = full()->findValue(name.c_str());
            ASSERT_NE(value, nullptr) << name;
            EXPECT_NE(shownControlOf(value), nullptr) << name << " on page " << page;
        }
    }
    struct Placed
    {
        const char* controller;
        const char* name;
        int32_t page;
        const char* script;
    };
    const Placed placed[] = {
        { "import", "expandAll", BriselEditor::kPageImport, "" },
        { "import", "collapseAll", BriselEditor::kPageImport, "" },
        { "sampleInfo", "state", BriselEditor::kPageImport, "" },
        { "sampleInfo", "hasLoop", BriselEditor::kPageImport, "" },
        { "keyzones:navigation", "zoomInX", BriselEditor::kPageKeyZones, "" },
        { "keyzones:navigation", "zoomOutX", BriselEditor::kPageKeyZones, "" },
        { "modulation", "modWheelUsed", BriselEditor::kPageSound, "click 139 119\nclick 45 143" },
        { "modulation", "pitchWheelUsed", BriselEditor::kPageSound, "click 139 119\nclick 45 143" },
    };
    for (const Placed& p : placed) {
        SCOPED_TRACE(p.name);
        showPage(p.page);
        run(p.script);
        CmObject* value = nullptr;
        const std::string controller = p.controller;
        if (controller == "sampleInfo" || controller == "keyzones:navigation") {
            const size_t colon = controller.find(':');
            auto* outer = dynamic_cast<IController*>(
                full()->findControllerObject(colon == std::string::npos ? "import" : controller.substr(0, colon).c_str()));
            ASSERT_NE(outer, nullptr);
            IController* inner = outer->getController(colon == std::string::npos ? "sampleInfo" : "navigation");
            ASSERT_NE(inner, nullptr);
            value = inner->findValue(p.name);
        } else {
            value = valueOf(p.controller, p.name);
        }
        ASSERT_NE(value, nullptr);
        EXPECT_NE(shownControlOf(value), nullptr);
    }

    // The adjust panel of the first row's source (a standard source or a
    // MIDI controller) shows whether its curve is on.
    showPage(BriselEditor::kPageSound);
    run("click 139 119\nclick 45 143");
    UValue* edit = valueOf("modulation", "editSource1");
    ASSERT_NE(edit, nullptr);
    edit->setValueNotify(1);
    settle();
    CmObject* curve = adjustValue("xfadeEnabled");
    ASSERT_NE(curve, nullptr);
    EXPECT_NE(shownControlOf(curve), nullptr);
}

// The thanks loop on while the box shows: mode 1 would be a single fast pass
// that then stands still, so the ticker binds no mode of the box's values.
TEST_F(EditorPlaces, TheAboutBoxTickerLoopsWhateverTheDialogsScrollValueHolds)
{
    auto* dialog = new VstAboutDialog("3.5", " - thanks to everyone", nullptr);
    ASSERT_TRUE(dialog->builtFromTemplate());
    UScrollDisplay* ticker = nullptr;
    std::function<void(UView*)> find = [&](UView* v) {
        for (UView* sub = v->getFirstSubview(); sub && !ticker; sub = v->getNextSubview(sub)) {
            if (sub->isKindOf("UScrollDisplay"))
                ticker = static_cast<UScrollDisplay*>(sub);
            else
                find(sub);
        }
    };
    find(dialog);
    ASSERT_NE(ticker, nullptr);
    EXPECT_EQ(static_cast<UValue*>(dialog->findValue("scroll"))->getValue(), 1);
    EXPECT_EQ(ticker->getMode(), 0) << "the thanks loop on";
    static_cast<UValue*>(dialog->findValue("scroll"))->setValue(0);
    EXPECT_EQ(ticker->getMode(), 0);
    dialog->release();
}

TEST_F(EditorPlaces, ANoteOnChannelOneLightsItsLampAndThePedalLampFollowsController64)
{
    showPage(BriselEditor::kPageGlobal);
    CmObject* activity = full()->findValue("midiActivity1");
    CmObject* sustain = full()->findValue("sustainPedal");
    ASSERT_NE(activity, nullptr);
    ASSERT_NE(sustain, nullptr);
    UControl* lamp = shownControlOf(activity);
    UControl* pedal = shownControlOf(sustain);
    ASSERT_NE(lamp, nullptr);
    ASSERT_NE(pedal, nullptr);
    EXPECT_EQ(lamp->getValue()->getValue(), 0);

    host.sendMidi(0x90, 60, 100, 0);
    run("render 4");
    // The meters are read every 32nd idle pass of the 40 ms timer.
    settle(1500);
    EXPECT_EQ(lamp->getValue()->getValue(), 1) << "the lamp of channel 1 is lit while its note sounds";
    EXPECT_EQ(static_cast<UValue*>(full()->findValue("midiActivity2"))->getValue(), 0);

    host.sendMidi(0xB0, 64, 127, 0);
    run("render 2");
    settle();
    EXPECT_EQ(pedal->getValue()->getValue(), 1);
    host.sendMidi(0xB0, 64, 0, 0);
    run("render 2");
    settle();
    EXPECT_EQ(pedal->getValue()->getValue(), 0);
    host.sendMidi(0x80, 60, 0, 0);
    run("render 2");
}

TEST_F(EditorPlaces, PressingTheProgramListButtonPopsUpTheMenuOfThe128Slots)
{
    showPage(BriselEditor::kPageGlobal);
    UControl* button = shownControlOf(full()->findValue("programList"));
    ASSERT_NE(button, nullptr);
    const FTypes::Rect r = shownRect(button);
    full()->menuLines.clear();
    run("click " + std::to_string((r.left + r.right) / 2) + " " + std::to_string((r.top + r.bottom) / 2));
    ASSERT_EQ(full()->menuLines.size(), 128u);
    EXPECT_EQ(full()->menuLines.front().rfind("01. ", 0), 0u) << full()->menuLines.front();
    EXPECT_EQ(full()->menuLines.back().rfind("128. ", 0), 0u) << full()->menuLines.back();
    EXPECT_EQ(button->getValue()->getValue(), 0) << "the button is let go";
}

} // namespace editorpagestest
