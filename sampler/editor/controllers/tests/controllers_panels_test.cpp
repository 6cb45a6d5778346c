/*
 * Tests of what the editor shows through its skin: panels opened by switches, the navigation's
 * zoom and scroll values, and the controls, bars, icons, fonts and brushes of the schemes. The
 * panel tests register a panel controller with a live editor, then drive its switch values and
 * compare them with the windows. The navigation tests need no editor and work on the values
 * directly. The scheme tests load small skins from a temporary folder into the shared wizard, so
 * their fixture saves the wizard's skin and the application scheme first and puts them back
 * afterwards.
 */
#include "controllers_test_support.h"

#include "framework/gui/app/ubaseview.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/controls/ubitmapscrollbar.h"
#include "framework/gui/views/uscrollvalue.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uoffscreen.h"
#include "framework/gui/views/udrawport.h"
#include "platform/image/png.h"
#include "sampler/editor/controllers/briselschemes.h"
#include "sampler/editor/controllers/vskeyzonescontroller.h"
#include "sampler/editor/controllers/vstpanelcontroller.h"

#include <cstring>
#include <fstream>

namespace controllerstest {

namespace {

using EditorPanels = EditorFixture;

// A panel's window closed as a user closes it: the platform's close request.
void panelsCloseByHand(UWindow* window)
{
    platform::ui::Event event;
    event.type = platform::ui::EventType::closeRequest;
    event.window = window->getPlatformWindow();
    pluginUIHeadless().inject(event);
    // The callers check the panel's state right after this returns, so the close has to be worked
    // off here.
    pluginUIPump();
}

} // namespace

TEST_F(EditorPanels, ASkinSwitchOpensItsPanelAndClosingTheWindowTurnsItOff)
{
    // Registered before the editor opens and not released here; the pointer is used until the end
    // of the test.
    auto* panels = new VstPanelController;
    panels->addPanel("quickControlsPanel", editor());
    // A name without a template is accepted here; the lack shows when the panel is to open.
    panels->addPanel("missingPanel", editor());
    editor()->registerController("panels", panels);
    openEditor();
    pressPage(BriselEditor::kPageGlobal);

    auto* state = static_cast<UValue*>(panels->findValue("quickControlsPanel"));
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(state->getValue(), 0);
    // The notifying setter is needed: opening the panel is the controller's reaction to the
    // notice, not to the stored number.
    state->setValueNotify(1); // the switch clicked
    EXPECT_TRUE(panels->isPanelOpen("quickControlsPanel"));
    EXPECT_EQ(state->getValue(), 1);

    auto* stateMissing = static_cast<UValue*>(panels->findValue("missingPanel"));
    stateMissing->setValueNotify(1);
    EXPECT_EQ(stateMissing->getValue(), 0) << "no template: the switch flips back";
    // The result tells whether the name was added, not whether a window came up: the panel without
    // a template gives true, the name never added gives false.
    EXPECT_TRUE(panels->showPanel("missingPanel"));
    EXPECT_FALSE(panels->showPanel("nothing"));

    // Find the panel's window: the one of the template's width.
    UView* made = UIWizard::getInstance()->createView("quickControlsPanel", editor(), nullptr);
    ASSERT_NE(made, nullptr);
    // The view is built just to be measured. Its width outlives it and serves as the key for the
    // search below.
    const int32_t panelWidth = made->getWidth();
    made->release();
    UWindow* panelWindow = nullptr;
    // The search goes by width among the shown windows, so it relies on no other shown window
    // being as wide as the template. With several matches the last in stacking order is taken.
    for (uint64_t w : pluginUIHeadless().getStacking()) {
        platform::ui::HeadlessBackend::WindowRecord r;
        if (pluginUIHeadless().getWindowRecord(w, r) && r.frame.width == panelWidth && r.shown)
            panelWindow = UWindow::findByPlatformWindow(w);
    }
    // The helper below reads the platform window through this pointer, so the test has to stop on
    // null.
    ASSERT_NE(panelWindow, nullptr);
    panelsCloseByHand(panelWindow);
    EXPECT_FALSE(panels->isPanelOpen("quickControlsPanel"));
    EXPECT_EQ(state->getValue(), 0);

    // The switch opens it again from the template; closing all leaves every state at 0.
    state->setValueNotify(1);
    EXPECT_TRUE(panels->isPanelOpen("quickControlsPanel"));
    EXPECT_TRUE(panels->showPanel("quickControlsPanel")) << "open already";
    panels->closeAllPanels(false);
    EXPECT_FALSE(panels->isPanelOpen("quickControlsPanel"));
    EXPECT_EQ(state->getValue(), 0);
    EXPECT_EQ(stateMissing->getValue(), 0);
}

TEST_F(EditorPanels, ClosingTheEditorClosesItsPanels)
{
    auto* panels = new VstPanelController;
    panels->addPanel("quickControlsPanel", editor());
    editor()->registerController("panels", panels);
    openEditor();
    EXPECT_TRUE(panels->showPanel("quickControlsPanel"));
    ASSERT_EQ(host.closeView(), 0);
    // The controller outlives the closed view: its panel state and its switch value can still be
    // asked, and both have gone back to off.
    EXPECT_FALSE(panels->isPanelOpen("quickControlsPanel"));
    EXPECT_EQ(static_cast<UValue*>(panels->findValue("quickControlsPanel"))->getValue(), 0);
}

TEST(EditorNavigation, ZoomLevelsFollowTheZoomValueAndTheButtonsStepIt)
{
    // The page is made without an editor, and the navigation is reached through it, so the page
    // has to live as long as nav is used.
    VsKeyZonesController page(nullptr);
    VsNavigation* nav = page.getNavigation();
    struct Case
    {
        float zoom;
        int32_t level;
        int32_t visible; // of the 500 scroll units
    };
    // The three zooms sit on the levels 0, 1 and 2. The further in, the smaller the visible part:
    // 420, 200 and 100 of 500 units are 84, 40 and 20 percent.
    for (const Case& c : { Case { 0.0f, 0, 420 }, Case { 0.5f, 1, 200 }, Case { 1.0f, 2, 100 } }) {
        nav->setNormalizedOf(VsNavigation::kTagZoomX, c.zoom);
        // The zoom is set first and its target told in a second step; the level and the scroll
        // value's view size are read after both.
        nav->findValueByTag(VsNavigation::kTagZoomX)->notifyTarget();
        EXPECT_EQ(nav->getHorizontalZoomLevel(), c.level) << c.zoom;
        EXPECT_EQ(static_cast<UScrollValue*>(nav->findValueByTag(VsNavigation::kTagScrollX))->getViewSize(), c.visible)
            << c.zoom;
    }
    nav->setNormalizedOf(VsNavigation::kTagZoomX, 1.0f);
    // Already at the top, a step in has nowhere to go and the zoom stays at 1 instead of running
    // past it.
    nav->setValueNotifyOf("zoomInX", 1);
    EXPECT_FLOAT_EQ(nav->getNormalizedOf(VsNavigation::kTagZoomX), 1.0f);
    nav->setNormalizedOf(VsNavigation::kTagZoomX, 0.3f);
    // 0.3 lies between the levels at 0 and 0.5, and a step out from there lands on exactly 0.
    nav->setValueNotifyOf("zoomOutX", 1);
    EXPECT_FLOAT_EQ(nav->getNormalizedOf(VsNavigation::kTagZoomX), 0.0f);
    nav->setNormalizedOf(VsNavigation::kTagZoomX, 0.3f);
    nav->setValueNotifyOf("zoomOutX", 0);
    EXPECT_FLOAT_EQ(nav->getNormalizedOf(VsNavigation::kTagZoomX), 0.3f) << "a released button changes nothing";
}

TEST(EditorNavigation, AnAreaOutsideTheRangeReadsBackClamped)
{
    VsNavigation nav;
    // Scale and offset map the scroll value's 0..1 to 0.1..1.0. A position of 0.55 therefore
    // stands at (0.55 - 0.1) / 0.9 = 0.5 of the way, well inside the range.
    nav.scaleY = 0.9;
    nav.offsetY = 0.1;
    VsNavigation::Area area;
    area.x = 0.25;
    area.y = 0.55;
    area.zoomX = 0.5;
    area.zoomY = 0.75;
    nav.setArea(area, false);
    VsNavigation::Area back = nav.getArea();
    EXPECT_NEAR(back.x, 0.25, 0.01);
    EXPECT_NEAR(back.y, 0.55, 0.01);
    EXPECT_NEAR(back.zoomY, 0.75, 1e-5);
    // Past the upper end the scroll value stops at 1, which reads back as 0.1 + 0.9 = 1.0.
    area.y = 1.5;
    nav.setArea(area, false);
    EXPECT_EQ(nav.getArea().y, 1.0);
    area.y = -0.5;
    nav.setArea(area, false);
    EXPECT_EQ(nav.getArea().y, 0.1) << "the offset is the lowest position the scroll value reaches";
}

// Schemes: the skin decides between skinned and plain scroll bars.
class EditorSchemes : public ::testing::Test
{
protected:
    // The test skins fill a scheme of their own, not the editor's.
    void SetUp() override
    {
        // The wizard's skin is replaced by each loadSkin, so a reference of our own keeps the old
        // one alive until TearDown. It may be null when no skin was loaded.
        saved = UIWizard::getInstance()->peekDescription();
        if (saved)
            saved->incRef();
        savedScheme = UScheme::getApplicationScheme();
        if (savedScheme)
            savedScheme->incRef();
        auto* scratch = new UScheme;
        UScheme::setApplicationScheme(scratch);
        // From here the application scheme's own reference keeps the scratch scheme alive until
        // TearDown replaces it.
        scratch->release();
    }
    void TearDown() override
    {
        // Put back before our reference is dropped, so the description can't go away in between.
        UIWizard::getInstance()->setDescription(saved);
        if (saved)
            saved->decRef();
        UScheme::setApplicationScheme(savedScheme);
        if (savedScheme)
            savedScheme->decRef();
        // Comes last, when both the old skin and the old scheme are in place again, so that
        // dependents update from those.
        UIWizard::getInstance()->notifySkinDependents();
    }

    // A skin with a "scrollbar" collection of n bitmaps and maybe the native switch.
    bool loadScrollSkin(int32_t n, const char* nativeDefine)
    {
        // A white, opaque 4 x 4 image of 4 bytes a pixel, which makes the row length 16 bytes.
        std::vector<uint8_t> px(4 * 4 * 4, 0xFF);
        std::string error;
        if (!platform::image::writePngFile(folder.file("bar.png"), px.data(), 4, 4, 16, error))
            return false;
        std::string xml = "<skin>";
        // Null leaves the definition out of the skin altogether, which is a different case from a
        // definition with the value "0".
        if (nativeDefine)
            xml += std::string("<definitions><define name=\"Use Native Scrollbars\" value=\"") + nativeDefine
                 + "\"/></definitions>";
        xml += "<resources><collection name=\"scrollbar\">";
        // The entries share one file and differ in name alone; what the tests vary is their
        // number. With n = 2 they are b0 and b1.
        for (int32_t i = 0; i < n; ++i)
            xml += "<bitmap name=\"b" + std::to_string(i) + "\" path=\"bar.png\"/>";
        xml += "</collection></resources><template name=\"t\"/></skin>";
        // The stream is a temporary and closes at the end of this statement, so the text is on
        // disk before loadSkin reads it.
        std::ofstream(folder.file("skin.xml")) << xml;
        const std::string path = folder.file("skin.xml");
        FNPath p(path.c_str(), FNPath::kFile);
        return UIWizard::getInstance()->loadSkin(&p);
    }

    UIDescription* saved = nullptr;
    UScheme* savedScheme = nullptr;
    FilesTempFolder folder;
};

TEST_F(EditorSchemes, SkinnedScrollBarsNeedMoreThanElevenBitmapsAndNoNativeSwitch)
{
    pluginUIHeadless();
    BriselScheme scheme;
    struct Case
    {
        int32_t bitmaps;
        const char* native;
        bool skinned;
    };
    // 11 and 12 bitmaps lie on the two sides of the limit. With enough bitmaps, "1" still forces
    // the plain bar, while "0" acts like no definition.
    for (const Case& c : { Case { 11, nullptr, false }, Case { 12, nullptr, true }, Case { 12, "1", false },
                           Case { 12, "0", true } }) {
        ASSERT_TRUE(loadScrollSkin(c.bitmaps, c.native)) << UIWizard::getInstance()->getErrorText();
        // One scheme serves all the cases, so its scroll bitmaps have to be told of each new skin
        // before a bar is made from them.
        scheme.getScrollBitmaps().skinChanged();
        auto* value = new UScrollValue;
        UView* bar = scheme.createControl(4, FTypes::Rect(0, 0, 16, 100), 0, value, nullptr);
        // The class of the bar is the answer; a null bar counts as not skinned.
        const bool skinned = bar && dynamic_cast<UBitmapScrollBar*>(bar) != nullptr;
        EXPECT_EQ(skinned, c.skinned) << c.bitmaps << " " << (c.native ? c.native : "-");
        if (bar)
            bar->release();
        value->release();
    }
}

TEST_F(EditorSchemes, TheProgressBarShowsTheFilledAndTheEmptyFrameOfItsBitmap)
{
    pluginUIHeadless();
    // 8 x 4: the upper two rows one colour (empty), the lower two another (filled).
    std::vector<uint32_t> px(8 * 4);
    // Two frames of 8 x 2 stacked in one image: rows 0 and 1 are the empty frame, rows 2 and 3 the
    // filled one.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 8; ++x)
            px[size_t(y * 8 + x)] = y < 2 ? 0xFF2040C0u : 0xFF30C040u;
    std::string error;
    ASSERT_TRUE(platform::image::writePngFile(folder.file("bar.png"), reinterpret_cast<const uint8_t*>(px.data()), 8,
                                              4, 32, error))
        << error;
    std::ofstream(folder.file("skin.xml"))
        << "<skin><resources><bitmap name=\"progressBar\" path=\"bar.png\"/></resources><template name=\"t\"/></skin>";
    const std::string path = folder.file("skin.xml");
    FNPath p(path.c_str(), FNPath::kFile);
    ASSERT_TRUE(UIWizard::getInstance()->loadSkin(&p));
    BriselScheme scheme;
    auto* bitmap = new UDIBitmap(UPoint(40, 10), 32);
    auto* offscreen = new UOffscreen(bitmap);
    auto* root = new UView(FTypes::Rect(0, 0, 40, 10));
    root->setDrawDevice(offscreen);
    // Reads a pixel of the target bitmap. The row length is in bytes and the index in 4-byte
    // pixels, hence the division by 4.
    auto at = [&](int32_t x, int32_t y) {
        return reinterpret_cast<const uint32_t*>(bitmap->getPixels())[y * UDIBitmap::getRowBytes(bitmap) / 4 + x];
    };
    // The port lives for one call, so it is gone before the pixels are read. Nothing is cleared
    // between calls: a bar paints over the one before.
    auto draw = [&](float fraction) {
        UDrawPort port(root);
        scheme.drawValueBar(port, FTypes::Rect(0, 0, 40, 10), fraction, nullptr);
    };
    draw(0.0f);
    // The two colours are taken from the drawn extremes rather than from the constants above, so
    // the test doesn't depend on the channel order of the target.
    const uint32_t empty = at(2, 5);
    EXPECT_EQ(at(37, 5), empty) << "only the empty frame";
    draw(1.0f);
    const uint32_t filled = at(2, 5);
    EXPECT_EQ(at(37, 5), filled) << "only the filled frame";
    EXPECT_NE(filled, empty);
    // Half of 40 pixels is 20, so x = 5 falls in the filled part and x = 35 in the empty one.
    draw(0.5f);
    EXPECT_EQ(at(5, 5), filled);
    EXPECT_EQ(at(35, 5), empty);
    draw(-1.0f);
    EXPECT_NE(at(5, 5), filled) << "below 0 a plain fill";
    EXPECT_EQ(at(5, 5), at(35, 5));
    // Released from the user to the used: the view draws to the offscreen, and the offscreen to
    // the bitmap.
    root->release();
    offscreen->release();
    bitmap->release();
}

TEST_F(EditorSchemes, TheFolderIconIsTheEditorSkinsAndFollowsSkinChanges)
{
    pluginUIHeadless();
    BriselScheme scheme;
    const std::string editorSkin = std::string(BRISEL_SOURCE_DIR) + "/sampler/editor/controllers/skin/skin.xml";
    FNPath editorPath(editorSkin.c_str(), FNPath::kFile);
    ASSERT_TRUE(UIWizard::getInstance()->loadSkin(&editorPath)) << UIWizard::getInstance()->getErrorText();
    // Loading alone is not relied on to reach the scheme; the icon is checked after the dependents
    // have been notified, here and after the second skin.
    UIWizard::getInstance()->notifySkinDependents();
    ASSERT_TRUE(scheme.getFolderIcon().isValid());
    EXPECT_EQ(scheme.getFolderIcon().getWidth(), 16);
    EXPECT_EQ(scheme.getFolderIcon().getHeight(), 16);
    // A skin without one leaves the scheme without a folder icon.
    ASSERT_TRUE(loadScrollSkin(1, nullptr));
    UIWizard::getInstance()->notifySkinDependents();
    EXPECT_FALSE(scheme.getFolderIcon().isValid());
}

TEST_F(EditorSchemes, TheDialogSchemeHasItsOwnFontAndBrush)
{
    BriselScheme parent;
    BriselDialogScheme dialog(&parent);
    // Addresses are compared, not looks: a dialog font that equals the parent's would still have
    // to be an object of its own.
    EXPECT_NE(&dialog.getFont(BriselDialogScheme::kDialogFont), &parent.getFont(BriselDialogScheme::kDialogFont));
    EXPECT_NE(&dialog.getBrush(BriselDialogScheme::kDialogBrush), &parent.getBrush(BriselDialogScheme::kDialogBrush));
    // An index the dialog scheme doesn't own is answered with the parent's very object.
    EXPECT_EQ(&dialog.getBrush(3), &parent.getBrush(3));
    EXPECT_EQ(&dialog.getFont(4), &parent.getFont(4));
    // The colour under the dialog brush's index is the one inside the dialog's own brush, so the
    // two can't drift apart.
    EXPECT_EQ(&dialog.getColor(BriselDialogScheme::kDialogBrush),
              &dialog.getBrush(BriselDialogScheme::kDialogBrush).getColor());
}

} // namespace controllerstest
