/*
 * Checks that the sound, wave, modulation and quick-control pages build their views, bind them to
 * the data of the zone or program, and pass edits on. A view comes either from a controller's
 * createControl, fed with a hand-made node, or from the skin through UIWizard. Scripted drags then
 * run from the view through its page to the zone, and the tests read the envelopes, parameters,
 * linked controls and recorded host events. Controllers hold a made view until it ends, so the
 * tests also check that a second request gives null and that a destroyed view is forgotten.
 */
#include "views_test_support.h"

#include "framework/gui/description/fviewnode.h"
#include "framework/gui/description/uiwizard.h"
#include "sampler/editor/controllers/vsmacrocontroller.h"
#include "sampler/editor/controllers/vsmodulationcontroller.h"
#include "sampler/editor/controllers/vsquickcontrolseditor.h"
#include "sampler/editor/controllers/vssoundeditorcontroller.h"
#include "sampler/editor/controllers/vssoundenvelopeviews.h"
#include "sampler/editor/controllers/vswaveloopeditorcontroller.h"
#include "sampler/editor/views/multimpeeditor.h"
#include "sampler/editor/views/offsetzoomcontrol.h"
#include "sampler/editor/views/stepenvelopeeditor.h"
#include "sampler/editor/views/vswaveloopview.h"
#include "sampler/editor/views/vswaveoverview.h"
#include "sampler/editor/views/vswavexscaleview.h"
#include "sampler/editor/views/wavepeakcache.h"
#include "sampler/editor/views/xfadeeditor.h"
#include "sampler/voicedata/stepenvelope.h"
#include "sampler/voicedata/xfadeenvelope.h"
#include "sampler/engine/vstsampler.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/model/vstsample.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace viewstest {

namespace aukit = platform::aukit;

namespace {

// The host's automation record of our unit: value changes and gestures.
class ViewsAutomationLog
{
public:
    // The unit is stored before the body registers this object, so hear can compare against it
    // from the first event on.
    explicit ViewsAutomationLog(aukit::MusicDevice* unit)
        : unit(unit)
    {
        aukit::addParameterListener(&ViewsAutomationLog::hear, this);
    }
    // Unregisters with the same function and pointer as the constructor, so that no event reaches
    // a log that is gone. Copying is deleted because a copy would never have been registered, yet
    // its destructor would unregister its own address.
    ~ViewsAutomationLog() { aukit::removeParameterListener(&ViewsAutomationLog::hear, this); }
    ViewsAutomationLog(const ViewsAutomationLog&) = delete;
    ViewsAutomationLog& operator=(const ViewsAutomationLog&) = delete;

    // A plain callback without an object of its own: self is the pointer given at registration.
    // Events of other units are dropped here, so the queries below need not look at the unit.
    static void hear(void* self, const aukit::ParameterEvent& e)
    {
        auto* log = static_cast<ViewsAutomationLog*>(self);
        if (e.unit == log->unit)
            log->events.emplace_back(e.kind, int32_t(e.id));
    }
    // A value change of a zone parameter of the focus channel 0.
    bool heard(int32_t zoneParameter) const { return has(aukit::kParameterEventValueChange, VstSampler::kGlobalParameters + zoneParameter); }
    bool has(uint32_t kind, int32_t id) const
    {
        return std::find(events.begin(), events.end(), std::make_pair(kind, id)) != events.end();
    }
    // Counts exact pairs of kind and identifier, which lets a test tell one published change from
    // a repeated one.
    int32_t count(uint32_t kind, int32_t id) const
    {
        return int32_t(std::count(events.begin(), events.end(), std::make_pair(kind, id)));
    }
    bool anyGesture() const
    {
        return std::any_of(events.begin(), events.end(), [](const auto& e) {
            return e.first == aukit::kParameterEventBeginGesture || e.first == aukit::kParameterEventEndGesture;
        });
    }
    // No event on a host identifier other than id.
    bool onlyOn(int32_t id) const
    {
        return std::all_of(events.begin(), events.end(), [id](const auto& e) { return e.second == id; });
    }

    aukit::MusicDevice* unit;
    std::vector<std::pair<uint32_t, int32_t>> events;
};

// A skin node of a name and rectangle.
class ViewNode
{
public:
    ViewNode(const char* name, const URect& r)
        : node(new FViewNode)
    {
        node->setName(name);
        node->position = UPoint(r.left, r.top);
        node->width = r.getWidth();
        node->height = r.getHeight();
    }
    ~ViewNode() { delete node; }
    ViewNode(const ViewNode&) = delete;
    ViewNode& operator=(const ViewNode&) = delete;
    FViewNode* node;
};

class PageViews : public ViewsFixture
{
protected:
    // Looks the controller up anew at each call. A failed lookup stays null through the static
    // cast, so a test can check the result before use.
    VsSoundEditorController* sound()
    {
        return static_cast<VsSoundEditorController*>(editor()->findControllerObject("sound", "VsSoundEditorController"));
    }
    // The sound page's envelope editor, in our frame.
    WaveMultiMPEEditor* makeEnvelopeEditor()
    {
        ViewNode node("mpeEditor", URect(0, 0, 420, 180));
        // The page hands out this editor once while the earlier one lives, so a second call
        // returns null here and adds nothing to the frame.
        auto* view = dynamic_cast<WaveMultiMPEEditor*>(sound()->createControl(node.node, nullptr));
        if (view)
            add(view);
        return view;
    }
    // Builds one script line with its line break, so that lines can be joined with +. The rest
    // follows the coordinates and carries the button and modifier: "down", (12, 30) and "1 Option"
    // give "down 12 30 1 Option".
    static std::string at(const char* command, const UPoint& p, const char* rest = "")
    {
        char line[96];
        std::snprintf(line, sizeof line, "%s %d %d %s\n", command, int(p.x), int(p.y), rest);
        return line;
    }
    UPoint centreOf(MPEEditor* e, int32_t i)
    {
        // Handles are laid out before the rectangle is read, since an edit or a zoom may have
        // moved them. The centre lies one margin in from the left and top edges. The editor sits
        // at the frame's origin, so the result serves as a script position unchanged.
        e->layoutHandles();
        const CRect& r = e->getHandleRect(i);
        return UPoint(r.left + e->getMargin(), r.top + e->getMargin());
    }
};

} // namespace

// Follows the views from creation to their end: the page makes each one for its name, binds it to
// the zone's data and links the zoom bar to the editor. A repeated name gives null while the first
// view lives, and so does a name that the page has no view for.
TEST_F(PageViews, TheSoundPageMakesEachViewOnceByName)
{
    ASSERT_NE(sound(), nullptr);
    WaveMultiMPEEditor* envelopeView = makeEnvelopeEditor();
    ASSERT_NE(envelopeView, nullptr);
    EXPECT_EQ(envelopeView->getOptions(), 13);
    EXPECT_EQ(envelopeView->getSelectedEnvelope(), 1) << "the amplifier envelope first";
    EXPECT_EQ(envelopeView->getEditedEnvelope(), zone->getAmpEnvelope());
    EXPECT_EQ(envelopeView->getEnvelopeAt(0), zone->getFilterEnvelope());
    EXPECT_TRUE(envelopeView->getStyle()->phaseColors);
    ASSERT_NE(envelopeView->getWaveSource(), nullptr);
    EXPECT_TRUE(envelopeView->getWaveSource()->isValid()) << "the zone's sample behind the curves";
    EXPECT_NE(dynamic_cast<const WavePeakCache*>(envelopeView->getWaveSource()), nullptr)
        << "the page reads its peaks through the views' peak cache";
    ViewNode again("mpeEditor", URect(0, 0, 100, 100));
    EXPECT_EQ(sound()->createControl(again.node, nullptr), nullptr);

    ViewNode zoomNode("mpeOffsetZoom", URect(0, 190, 420, 206));
    auto* bar = dynamic_cast<COffsetZoomControl*>(sound()->createControl(zoomNode.node, nullptr));
    ASSERT_NE(bar, nullptr);
    add(bar);
    EXPECT_EQ(bar->getStyle(), 2048);
    EXPECT_EQ(envelopeView->getZoomControl(), bar);

    ViewNode stepNode("stepEditor", URect(0, 210, 160, 290));
    auto* steps = dynamic_cast<StepEnvelopeEditor*>(sound()->createControl(stepNode.node, nullptr));
    ASSERT_NE(steps, nullptr);
    add(steps);
    EXPECT_EQ(steps->getEnvelope(), zone->getStepEnvelope());
    // The value is set after the view exists, so this shows that the page passes a later change on
    // to it.
    sound()->setValueNotifyOf("stepSnap", 1);
    EXPECT_TRUE(steps->getSnap());

    ViewNode other("keyzones", URect(0, 0, 10, 10));
    EXPECT_EQ(sound()->createControl(other.node, nullptr), nullptr);

    // Choosing the filter envelope switches the editor.
    sound()->setValueNotifyOf("vcfSelect", 1);
    EXPECT_EQ(envelopeView->getSelectedEnvelope(), 0);
    EXPECT_EQ(envelopeView->getEditedEnvelope(), zone->getFilterEnvelope());

    // A view that ends is forgotten, so the next build makes a new one.
    frame->removeView(envelopeView);
    delete envelopeView;
    EXPECT_EQ(sound()->getEnvelopeViews()->getEnvelopeEditor(), nullptr);
    EXPECT_EQ(sound()->getLastEnvelope(), 0);
    EXPECT_NE(makeEnvelopeEditor(), nullptr);
}

// Drags the attack, release and sustain points in turn and then inserts a point, checking after
// each step both the envelope and what the host heard. The record is cleared between the steps, so
// a check cannot pass on an earlier event.
TEST_F(PageViews, EnvelopeEditsReachTheZoneThroughTheSoundPage)
{
    MultiPointEnvelope* amp = zone->getAmpEnvelope();
    shapeEnvelope(*amp, { { 0.02, 1.0 }, { 0.03, 0.7 }, { 0.03, 0.5 }, { 0.0, 0.0 } }, 2);
    WaveMultiMPEEditor* envelopeView = makeEnvelopeEditor();
    ASSERT_NE(envelopeView, nullptr);
    envelopeView->setZoom(1.0);
    ViewsAutomationLog log(sampler);

    // Point 1 to the left: the attack time, published once, inside a
    // gesture on the same host parameter; the gesture's closing notice
    // reports nothing again.
    const int32_t attack = VstSampler::kGlobalParameters + 154;
    // Point 1's time is the duration of point 0, so moving it 5 pixels to the left shortens that
    // duration below 0.02.
    UPoint c = centreOf(envelopeView, 1);
    script(envelopeView, at("down", c) + at("move", UPoint(c.x - 5, c.y)) + at("up", UPoint(c.x - 5, c.y)));
    pluginUIPump();
    EXPECT_LT(amp->getPoint(0).duration, 0.02);
    EXPECT_EQ(log.count(aukit::kParameterEventValueChange, attack), 1) << "DCA Attack, once";
    EXPECT_EQ(log.count(aukit::kParameterEventBeginGesture, attack), 1);
    EXPECT_EQ(log.count(aukit::kParameterEventEndGesture, attack), 1);
    EXPECT_TRUE(log.onlyOn(attack)) << "only the attack";

    // The last point dragged up and left: the release time, level still 0.
    // Release and sustain lie beyond the host's zone parameters: the zone
    // takes them and the host hears no gesture (one on their numbers would
    // name other parameters).
    log.events.clear();
    const float release = sampler->getFocusPatchParameter(240);
    // The centres are taken again because the first drag moved the later points along with point
    // 1.
    c = centreOf(envelopeView, 3);
    script(envelopeView, at("down", c) + at("move", UPoint(c.x - 20, 30)) + at("up", UPoint(c.x - 20, 30)));
    pluginUIPump();
    // The drag goes up to y 30, yet the level stays 0: the last point moves in time alone. Its
    // time is the duration of point 2, which started at 0.03.
    EXPECT_EQ(amp->getPoint(3).level, 0.0);
    EXPECT_LT(amp->getPoint(2).duration, 0.03);
    EXPECT_NE(sampler->getFocusPatchParameter(240), release) << "DCA Release";
    // The sampler's focus value and the zone's own must agree, or the edit would have reached just
    // one of them.
    EXPECT_EQ(sampler->getFocusPatchParameter(240), zone->getParameter(240));
    EXPECT_FALSE(log.anyGesture());

    // The sustain level.
    log.events.clear();
    const float sustain = sampler->getFocusPatchParameter(239);
    c = centreOf(envelopeView, 2);
    // Both the button and the modifier go with the press and the release, while the move takes the
    // modifier alone. 25 pixels down lowers the level from 0.5.
    script(envelopeView, at("down", c, "1 Option") + at("move", UPoint(c.x, c.y + 25), "Option") +
                             at("up", UPoint(c.x, c.y + 25), "1 Option"));
    pluginUIPump();
    EXPECT_LT(amp->getPoint(2).level, 0.5);
    EXPECT_NE(sampler->getFocusPatchParameter(239), sustain) << "DCA Sustain";
    EXPECT_FALSE(log.anyGesture());

    // A double click between points 1 and 2 inserts a point and republishes
    // the whole envelope.
    log.events.clear();
    const UPoint p1 = centreOf(envelopeView, 1), p2 = centreOf(envelopeView, 2);
    const UPoint between((p1.x + p2.x) / 2, 40);
    // Sets the first press well apart from the drag before it, so that the two presses 100 apart
    // form the double click, and not the drag's press and the next one.
    pluginUIHeadless().advance(1000);
    script(envelopeView, at("down", between) + at("up", between) + "advance 100\n" + at("down", between) +
                             at("up", between));
    pluginUIPump();
    EXPECT_EQ(amp->getCount(), 5);
    EXPECT_TRUE(log.heard(154)) << "DCA Attack among the republished";

    // Validating a copy must change nothing, which shows that the edits left the envelope in a
    // valid state by themselves.
    MultiPointEnvelope copy(*amp);
    copy.validate();
    EXPECT_EQ(describeEnvelope(copy), describeEnvelope(*amp));
}

// Values set on the page must act on the editor at once, without a drag or a pump. Filling takes
// the envelope from 4 points to 8 while the pixels per unit stay as they were.
TEST_F(PageViews, FillAndGridValuesReachTheEnvelopeEditor)
{
    WaveMultiMPEEditor* envelopeView = makeEnvelopeEditor();
    ASSERT_NE(envelopeView, nullptr);
    MultiPointEnvelope* amp = zone->getAmpEnvelope();
    shapeEnvelope(*amp, { { 0.2, 1.0 }, { 0.2, 0.7 }, { 0.2, 0.5 }, { 0.0, 0.0 } }, 2);
    const double P = envelopeView->getPixelsPerUnit();
    sound()->setValueNotifyOf("mpeFillPoints", 1); // "4"
    sound()->setValueNotifyOf("mpeFill", 1);
    EXPECT_EQ(amp->getCount(), 8);
    EXPECT_NEAR(envelopeView->getPixelsPerUnit(), P, 1e-6) << "the scale is kept";
    MultiPointEnvelope copy(*amp);
    copy.validate();
    EXPECT_EQ(describeEnvelope(copy), describeEnvelope(*amp));

    // The value is an index into the choices, not the denominator: index 3 selects 8, and the page
    // still reports 3.
    sound()->setValueNotifyOf("mpeGridDenom", 3); // 1/8
    EXPECT_EQ(envelopeView->getGridDenominator(), 8);
    EXPECT_EQ(sound()->getValueOf("mpeGridDenom"), 3);
    sound()->setValueNotifyOf("mpeEditMode", 1);
    EXPECT_EQ(envelopeView->getTimeEditMode(), 1);
}

// An envelope edit has to reach two other places: the macro page's release knob and the zoom bar.
// Both are first set to 0 without an edit, so a value found there afterwards must come from the
// edit under test.
TEST_F(PageViews, AnEnvelopeEditBringsTheMacroKnobsAndTheZoomBarAlong)
{
    auto* macro = dynamic_cast<VsMacroController*>(editor()->findControllerObject("macro"));
    ASSERT_NE(macro, nullptr);
    auto* release = dynamic_cast<UValue*>(macro->findValue("DCAEnv4"));
    ASSERT_NE(release, nullptr);
    MultiPointEnvelope* amp = zone->getAmpEnvelope();
    shapeEnvelope(*amp, { { 0.02, 1.0 }, { 0.03, 0.7 }, { 0.03, 0.5 }, { 0.0, 0.0 } }, 2);
    WaveMultiMPEEditor* envelopeView = makeEnvelopeEditor();
    ASSERT_NE(envelopeView, nullptr);
    envelopeView->setZoom(1.0);
    ViewNode zoomNode("mpeOffsetZoom", URect(0, 190, 420, 206));
    auto* bar = dynamic_cast<COffsetZoomControl*>(sound()->createControl(zoomNode.node, nullptr));
    ASSERT_NE(bar, nullptr);
    add(bar);

    // The release is no host parameter: only the page tells the macro page.
    release->setNormalized(0.0f);
    const UPoint c = centreOf(envelopeView, 3);
    script(envelopeView, at("down", c) + at("move", UPoint(c.x - 20, c.y)) + at("up", UPoint(c.x - 20, c.y)));
    pluginUIPump();
    EXPECT_GT(zone->getParameter(240), 0.0f);
    // The knob is compared in its normalized form, and the tolerance of 0.01 is one step on its
    // scale of 0 to 100.
    EXPECT_NEAR(release->getNormalized(), zone->getParameter(240), 0.01) << "a knob of 0..100";

    // More points: the bar's zoom follows the editor's scale.
    const auto expectedZoom = [&] {
        const double n = envelopeView->getEditorPointCount();
        const double r = envelopeView->getEditorScale();
        return 1.0 - std::cbrt((1.0 / (n - 1.01)) * (1.0 / r - 0.01));
    };
    // updateZoom sends no notice, so this puts the bar out of step without changing the editor.
    bar->updateZoom(0.0f);
    sound()->setValueNotifyOf("mpeFillPoints", 3); // "16"
    sound()->setValueNotifyOf("mpeFill", 1);
    ASSERT_GT(amp->getCount(), 4);
    EXPECT_NEAR(bar->getZoom(), expectedZoom(), 1e-5);
    EXPECT_GT(bar->getZoom(), 0.0f);

    // And after an edit in the editor.
    bar->updateZoom(0.0f);
    const UPoint p1 = centreOf(envelopeView, 1);
    script(envelopeView, at("down", p1) + at("move", UPoint(p1.x + 3, p1.y)) + at("up", UPoint(p1.x + 3, p1.y)));
    pluginUIPump();
    EXPECT_NEAR(bar->getZoom(), expectedZoom(), 1e-5);
}

// The two zooms run in opposite directions: 0.25 on the bar is 1 - 0.25 = 0.75 in the editor. The
// bar's offset is a fraction, which the page turns into a time: 0.5 gives half of the amplifier
// envelope's total duration.
TEST_F(PageViews, TheZoomBarZoomsAndScrollsTheEnvelopeEditor)
{
    WaveMultiMPEEditor* envelopeView = makeEnvelopeEditor();
    ASSERT_NE(envelopeView, nullptr);
    ViewNode zoomNode("mpeOffsetZoom", URect(0, 190, 420, 206));
    auto* bar = dynamic_cast<COffsetZoomControl*>(sound()->createControl(zoomNode.node, nullptr));
    ASSERT_NE(bar, nullptr);
    add(bar);
    bar->setZoom(0.25f, nullptr);
    EXPECT_DOUBLE_EQ(envelopeView->getZoom(), 0.75);
    bar->setOffset(0.5f, nullptr);
    EXPECT_DOUBLE_EQ(envelopeView->getScroll(), 0.5 * zone->getAmpEnvelope()->getTotalDuration());
}

// Paints one step and looks at three zones: the one shown in the editor, a selected one that must
// follow, and an unselected one that must not.
TEST_F(PageViews, StepPaintsReachTheSelectedZonesThroughTheSoundPage)
{
    VstSample* selected = addZone(4000);
    VstSample* other = addZone(4000);
    selected->setSelected(true);
    other->setSelected(false);
    editor()->getEditorValues().setValueNotifyOf(BriselEditor::kTagSelectEditMode, 1);
    const double before = *other->getStepEnvelope()->getStep(0);
    // The other zone's step must differ clearly from 0.9 beforehand, or leaving it alone would
    // look the same as painting it.
    ASSERT_GT(std::abs(before - 0.9), 0.01);
    ViewNode stepNode("stepEditor", URect(0, 0, 160, 100));
    auto* steps = dynamic_cast<StepEnvelopeEditor*>(sound()->createControl(stepNode.node, nullptr));
    ASSERT_NE(steps, nullptr);
    add(steps);
    StepEnvelope* own = zone->getStepEnvelope();
    const int32_t n = own->getCount();
    // The view is 100 pixels high, so y 10 stands for a level of 1 - 10 / 100 = 0.9. Both x
    // positions fall in the first step.
    script(steps, "down 5 10\nmove 6 10\nup 6 10");
    EXPECT_NEAR(*own->getStep(0), 0.9, 1e-9);
    EXPECT_GE(n, 2);
    // The page's selection rule decides where the edit spreads.
    EXPECT_NEAR(*selected->getStepEnvelope()->getStep(0), 0.9, 1e-9);
    EXPECT_DOUBLE_EQ(*other->getStepEnvelope()->getStep(0), before);
}

// The adjust controller makes an editor and a read-only preview of the same modulation curve. The
// record is configured before the views are made and chooses curve 3, the one the editor is then
// checked against.
TEST_F(PageViews, TheModulationPanelMakesItsCurveViews)
{
    auto* modulation =
        static_cast<VsModulationController*>(editor()->findControllerObject("modulation", "VsModulationController"));
    ASSERT_NE(modulation, nullptr);
    VsModAdjustController* adjust = modulation->getAdjust();
    ASSERT_NE(adjust, nullptr);
    VsModAdjustController::Record record;
    record.curve = 3;
    adjust->configure(record);
    ViewNode editorNode("XFadeEditor", URect(0, 0, 137, 145));
    ViewNode previewNode("XFadePreview", URect(200, 0, 300, 80));
    auto* curveEditor = dynamic_cast<XFadeEditor*>(adjust->createControl(editorNode.node, nullptr));
    auto* preview = dynamic_cast<XFadeEditor*>(adjust->createControl(previewNode.node, nullptr));
    ASSERT_NE(curveEditor, nullptr);
    ASSERT_NE(preview, nullptr);
    add(curveEditor);
    add(preview);
    EXPECT_EQ(curveEditor->getTag(), 106);
    EXPECT_EQ(curveEditor->getCurve(), zone->getModCurve(3, false));
    EXPECT_FALSE(preview->getMouseEnabled());
    EXPECT_EQ(preview->getOptions() & XFadeEditor::kReadOnly, XFadeEditor::kReadOnly);
    EXPECT_EQ(adjust->createControl(editorNode.node, nullptr), nullptr) << "once";

    curveEditor->layout();
    // Handle 1 is grabbed 5 pixels in from its corner. As the view lies at the frame's origin, its
    // handle rectangle can be used for the script directly.
    const UPoint c1(curveEditor->getHandle(1).left + 5, curveEditor->getHandle(1).top + 5);
    script(curveEditor, at("down", c1) + at("move", UPoint(c1.x + 20, c1.y - 20)) +
                            at("up", UPoint(c1.x + 20, c1.y - 20)));
    const XFadeEnvelope* curve = zone->getModCurve(3, false);
    EXPECT_TRUE(curve->getX(1) != 0 || curve->getX(2) != 0) << "the drag reached the zone's curve";
    preview->setDirty(false);
    // Called by hand after the mark is cleared, so the preview's redraw can be put down to this
    // notice and not to the drag before it.
    adjust->valueChanged(curveEditor);
    EXPECT_TRUE(preview->isDirty()) << "the preview follows the editor";

    frame->removeView(preview);
    delete preview;
    EXPECT_EQ(adjust->getCurvePreview(), nullptr);
}

namespace {

// The first view of type V under a view (deep); none.
template <typename V> V* firstUnder(UView* view)
{
    // Searches depth first and tests a child before the views below it, so an outer match wins
    // over a nested one. The starting view itself is not tested, and a null view gives null. The
    // dynamic cast also accepts classes derived from V.
    for (UView* sub = view ? view->getFirstSubview() : nullptr; sub; sub = view->getNextSubview(sub)) {
        if (auto* found = dynamic_cast<V*>(sub))
            return found;
        if (V* deeper = firstUnder<V>(sub))
            return deeper;
    }
    return nullptr;
}

} // namespace

// Builds the whole page from the skin, with no hand-made nodes, and checks that the views found in
// the tree are the same objects the controller holds. Two views of the right type would not do, as
// the page's values would then drive views that nobody sees.
TEST_F(PageViews, TheSoundPageFromTheSkinShowsTheEnvelopeViews)
{
    UView* page = UIWizard::getInstance()->createView("soundEditor", editor(), nullptr);
    ASSERT_NE(page, nullptr);
    auto* envelopeView = firstUnder<WaveMultiMPEEditor>(page);
    auto* bar = firstUnder<COffsetZoomControl>(page);
    auto* steps = firstUnder<StepEnvelopeEditor>(page);
    ASSERT_NE(envelopeView, nullptr);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(steps, nullptr);
    VsSoundEnvelopeViews* views = sound()->getEnvelopeViews();
    EXPECT_EQ(views->getEnvelopeView(), envelopeView);
    EXPECT_EQ(views->getZoomView(), bar);
    EXPECT_EQ(views->getStepView(), steps);
    EXPECT_EQ(envelopeView->getZoomControl(), bar) << "the bar comes after the editor in the skin";
    EXPECT_EQ(envelopeView->getEditedEnvelope(), zone->getAmpEnvelope());
    EXPECT_EQ(steps->getEnvelope(), zone->getStepEnvelope());
    // The page's controls reach its values.
    EXPECT_NE(controllerstest::controlShowing(page, sound()->findValue("mpeFill")), nullptr);
    EXPECT_NE(controllerstest::controlShowing(page, sound()->findValue("mpeGridDenom")), nullptr);
    // The page was never added to the frame, so this release ends it together with its views. The
    // envelope views object belongs to the controller and can still be asked afterwards.
    page->release();
    EXPECT_EQ(views->getEnvelopeView(), nullptr) << "forgotten with the page";
    EXPECT_EQ(views->getStepView(), nullptr);
}

// Looks for the three waveform views by type and for the controls by the value they show. The name
// is added to the failure text because the loop would not tell otherwise which value lacks its
// control.
TEST_F(PageViews, TheWavePageFromTheSkinShowsItsWaveformViewsAndControls)
{
    auto* wave = static_cast<VsWaveLoopEditorController*>(
        editor()->findControllerObject("waveLoop", "VsWaveLoopEditorController"));
    ASSERT_NE(wave, nullptr);
    UView* page = UIWizard::getInstance()->createView("loopEditor", editor(), nullptr);
    ASSERT_NE(page, nullptr);
    EXPECT_NE(firstUnder<VsWaveLoopView>(page), nullptr);
    EXPECT_NE(firstUnder<VsWaveXScaleView>(page), nullptr);
    EXPECT_NE(firstUnder<VsWaveOverview>(page), nullptr);
    for (const char* name : { "startLoop1", "endLoop1", "modeLoop1", "startOffset", "waveSnapToZero" })
        EXPECT_NE(controllerstest::controlShowing(page, wave->findValue(name)), nullptr) << name;
    page->release();
}

TEST_F(PageViews, TheModulationPanelAndItsCurveDialogFromTheSkinShowTheCurveViews)
{
    auto* modulation =
        static_cast<VsModulationController*>(editor()->findControllerObject("modulation", "VsModulationController"));
    ASSERT_NE(modulation, nullptr);
    VsModAdjustController* adjust = modulation->getAdjust();
    VsModAdjustController::Record record;
    record.curve = 2;
    adjust->configure(record);
    // The two panels are built one after the other over the same controller, which holds a single
    // preview. Each panel is released and the pointer checked for null before the next is built,
    // so the second preview cannot be mistaken for the first.
    for (const char* panelName : { "modulation:stdCtrlView", "modulation:midiCtrlView" }) {
        UView* panel = UIWizard::getInstance()->createView(panelName, modulation, nullptr);
        ASSERT_NE(panel, nullptr) << panelName;
        auto* preview = firstUnder<XFadeEditor>(panel);
        ASSERT_NE(preview, nullptr) << panelName;
        EXPECT_EQ(adjust->getCurvePreview(), preview) << panelName;
        EXPECT_EQ(preview->getCurve(), zone->getModCurve(2, false)) << panelName;
        panel->release();
        EXPECT_EQ(adjust->getCurvePreview(), nullptr) << panelName;
    }
    // The curve dialog runs over the adjust controller itself.
    UView* dialog = UIWizard::getInstance()->createView("modulation:XFadeDialog", adjust, nullptr);
    ASSERT_NE(dialog, nullptr);
    auto* curveEditor = firstUnder<XFadeEditor>(dialog);
    ASSERT_NE(curveEditor, nullptr);
    EXPECT_EQ(adjust->getCurveEditor(), curveEditor);
    EXPECT_EQ(curveEditor->getTag(), 106);
    EXPECT_NE(controllerstest::controlShowing(dialog, adjust->findValue("xfadePreset1")), nullptr);
    dialog->release();
}

// The dialog is made for entry 2 of the quick controls and must edit that entry's curve with its
// end points fixed. The view tree and the controller end separately: the page goes first, and the
// test's own reference keeps the controller alive to be asked about its editor.
TEST_F(PageViews, TheQuickControlDialogEditsTheEntrysCurveWithFixedEnds)
{
    VsUserParamSet* set = program->getQuickControls(true);
    ASSERT_NE(set, nullptr);
    auto* dialog = new ParamEditController(set, 2, program);
    UView* page = UIWizard::getInstance()->createView("quickParamEditDialog", dialog, nullptr);
    ASSERT_NE(page, nullptr);
    auto* curveEditor = firstUnder<XFadeEditor>(page);
    ASSERT_NE(curveEditor, nullptr);
    EXPECT_EQ(dialog->getCurveEditor(), curveEditor);
    EXPECT_EQ(curveEditor->getCurve(), set->getCurve(2, false)) << "made for the entry";
    EXPECT_EQ(curveEditor->getOptions() & XFadeEditor::kFixedEnds, XFadeEditor::kFixedEnds);
    ViewNode again("XFadeEditor", URect(0, 0, 137, 145));
    EXPECT_EQ(dialog->createControl(again.node, nullptr), nullptr) << "once";

    // A loaded curve preset redraws the editor.
    VsParamCurve bent;
    bent.setCurves(0.5f, -0.5f);
    CPresetItem item("Bent", nullptr, 0);
    // The item gets a separate heap copy of the bent curve, so it does not point at the local one.
    auto* stored = new VsParamCurve;
    stored->assign(bent);
    item.setObject(stored);
    // Cleared first, so the dirty mark checked below comes from applying the preset.
    curveEditor->setDirty(false);
    EXPECT_TRUE(dialog->handlePreset(IPresetTarget::kApplyPreset, &item, 0));
    EXPECT_TRUE(curveEditor->isDirty());

    page->release();
    EXPECT_EQ(dialog->getCurveEditor(), nullptr) << "forgotten with the dialog's views";
    // Gives up the test's reference last, after the final question to the controller.
    dialog->decRef();
}

} // namespace viewstest
