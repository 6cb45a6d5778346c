// Every dialog of the editor's skin, and the toolkit's prompts and file
// dialogs as the editor's scheme draws them, keep their views inside
// themselves: nothing is cut off by an edge.
#include "sampler/browser/autobrowsecontroller.h"
#include "sampler/browser/browsernodeinfocontroller.h"
#include "sampler/browser/favorites.h"

#include "browser_test_support.h"
#include "framework/gui/app/tests/dialogfit.h"
#include "sampler/editor/controllers/tests/controllers_full_support.h"
#include "sampler/editor/controllers/vstaboutdialog.h"
#include "sampler/editor/controllers/vstimportdialogs.h"
#include "sampler/files/archiveinfo.h"
#include "sampler/pluginui/archiveinfocontroller.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/core/fmessenger.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/ucommondialog.h"
#include "framework/gui/app/ufileselector.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/lists/utextdisplay.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindow.h"
#include "platform/image/tests/goldenpicture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// A controller that names nothing: the template alone decides the layout.
class DialogFitController : public IController
{
public:
    // Each lookup ends in null, so views of the template get no value from here and keep the
    // layout that the template gives them.
    CmObject* findValue(const char*) override { return nullptr; }
};

// Runs modal dialogs without a user. The callback installed in SetUp is called for a dialog once
// it is shown, notes its name, gathers the views that reach past its edges and closes it, so the
// call that opened the dialog returns to the test. The tests then need to look only at the two
// lists.
class SkinDialogs : public controllerstest::FullEditorFixture
{
protected:
    void SetUp() override
    {
        FullEditorFixture::SetUp();
        openEditor();
        // The setter returns the loop that was set before; it is kept so that TearDown can put it
        // back for tests that follow in the same process.
        previousScanLoop = AutoBrowseController::setModalLoop(nullptr);
        onEachDialog([this](UWindow* w) {
            shown.push_back(w->getName() ? w->getName() : "");
            for (const std::string& o : dialogViewsOutside(w))
                outside.push_back(shown.back() + ": " + o);
            // As the user closes it: its controller hears of it.
            w->requestClose();
            // The close request may already have ended the modal loop through the controller. A
            // dialog whose loop still runs afterwards is closed directly, because the opening call
            // would otherwise not return.
            if (auto* dialog = cmCast<UModalDialog>(w); dialog && !gController->isModalLoopEnded(w))
                dialog->close();
        });
    }
    void TearDown() override
    {
        // The loop is restored before the base fixture takes the editor down, in the reverse order
        // of SetUp.
        AutoBrowseController::setModalLoop(previousScanLoop);
        FullEditorFixture::TearDown();
    }

    // One entry per dialog shown, in order, with an empty string for a window without a name. The
    // entries of the other list begin with the latest name here, so a failure tells which dialog
    // it belongs to.
    std::vector<std::string> shown;
    std::vector<std::string> outside;
    AutoBrowseController::ModalLoop previousScanLoop = nullptr;
};

} // namespace

// Opens the dialogs one after another through a table of functions. The name in the table serves
// as the trace label of a failure; it is not compared with the name of the window that opens.
TEST_F(SkinDialogs, EveryDialogOfTheSkinKeepsItsViewsInsideItself)
{
    browsertest::TempTree fixture;
    fixture.file("lib/hit.wav", "RIFF");
    DialogFitController bare;
    CmObject owner;
    UIWizard* wizard = UIWizard::getInstance();
    ASSERT_NE(wizard, nullptr);
    // Each dialog as the program opens it.
    const std::vector<std::pair<const char*, std::function<void()>>> dialogs = {
        { "simpleImportDialog",
          [&] {
              // The run call returns after the fixture's callback has closed the dialog. The test
              // still holds its own reference then and drops it here, as the other entries do with
              // theirs.
              auto* d = new VstImportDialog(sampler, "simpleImportDialog");
              d->run("Import");
              d->decRef();
          } },
        { "simpleImportDialog2",
          [&] {
              auto* d = new VstImportDialog(sampler, "simpleImportDialog2");
              d->run("Import");
              d->decRef();
          } },
        { "mappingDialog",
          [&] {
              // The ranges live on the stack of this function, which outlasts the dialog because
              // the run is modal.
              VstZoneRanges range;
              auto* d = new VstMappingDialog(range, 0, true);
              d->run("Mapping");
              d->decRef();
          } },
        { "about",
          [&] {
              auto* d = new VstAboutDialog("Brisel 3.0", "", nullptr);
              d->runModal();
              d->release();
          } },
        { "ArchiveInfoDialog",
          [&] {
              auto* info = new ArchiveInfo;
              ArchiveInfoController::editArchiveInfo(info, "Content", ArchiveInfoController::kCanEdit
                                                                           | ArchiveInfoController::kExtended);
              info->decRef();
          } },
        { "autoBrowseUser",
          [&] {
              auto* c = new AutoBrowseController();
              c->runDialog();
              c->decRef();
          } },
        { "autoBrowseScan",
          [&] {
              auto* c = new AutoBrowseController();
              FNPath folder(fixture.path("lib").c_str(), FPath::kFolder);
              // A folder is handed over before the run, in contrast to the entry above, where the
              // controller starts with none.
              c->addFolder(&folder);
              c->runDialog();
              // Messages posted to the controller during the run could still be waiting. They are
              // cancelled before the reference is dropped, so that none is delivered to a deleted
              // object. The messenger may be absent.
              if (gMessenger)
                  gMessenger->cancelPosted(c);
              c->decRef();
          } },
        { "favoritesDialog",
          [&] {
              // As the favourites menu's "Organize Favorites" item runs it.
              auto* c = new FavoritesController(&owner);
              UModalDialog::runTemplate("favoritesDialog", c, 8447, "Organize Favorites", nullptr, nullptr, nullptr);
              c->decRef();
          } },
        { "BrowserNodeInfoDialog",
          [&] {
              // The node is made here and given up last, after the controller that was built on
              // it.
              auto* node = new FolderNode(nullptr, new FNPath(fixture.path("lib").c_str(), FPath::kFolder));
              auto* c = new BrowserNodeInfoController(node);
              c->runDialog();
              c->decRef();
              node->decRef();
          } },
        { "quickParamEditDialog", [&] { wizard->runTemplateDialog("quickParamEditDialog", &bare, 0, "Quick", 8); } },
        { "modulation:XFadeDialog",
          [&] { wizard->runTemplateDialog("modulation:XFadeDialog", &bare, 0, "Crossfade", 8); } },
    };
    for (const auto& [name, open] : dialogs) {
        SCOPED_TRACE(name);
        // The count is taken before each call, so an entry that opens no dialog, or more than one,
        // fails under its own name and does not shift the check of the next.
        const size_t before = shown.size();
        open();
        EXPECT_EQ(shown.size(), before + 1) << "the dialog did not open";
    }
    // Comparing with an empty list, rather than testing for emptiness, prints every stray view
    // when it fails.
    EXPECT_EQ(outside, std::vector<std::string> {});
}

namespace {

// Each shown view's frame in the window, by its name or, without one, its class.
void viewFramesIn(const UView* view, std::vector<std::pair<std::string, FTypes::Rect>>& out)
{
    // Walks depth first, parent before children. A hidden view is skipped together with its whole
    // subtree, even where a child counts as visible by itself. A view that has no list of subviews
    // ends the descent.
    if (const auto* children = view->getSubviews())
        for (const UView* child : *children) {
            if (!child->isVisible())
                continue;
            FTypes::Point at;
            // The point starts as the view's local origin and is turned into window coordinates in
            // place, so frames from different depths can be compared directly.
            child->localToWindow(at);
            out.emplace_back(child->getName() && *child->getName() ? child->getName() : child->getClassName(),
                             FTypes::Rect(at, child->getWidth(), child->getHeight()));
            viewFramesIn(child, out);
        }
}

// The window as drawn now.
std::vector<uint32_t> drawnPixelsOf(UWindow* w, int32_t& width, int32_t& height)
{
    // Waiting events are handled first, then the window is redrawn and the drawing is presented.
    // Reading the pixels earlier could return the picture from before a change of size.
    pluginuitest::pluginUIPump();
    w->redrawWindow(true);
    UWindow::presentAllImmediateDrawing();
    std::vector<uint32_t> pixels;
    // Both stay zero if the read fails without setting them, so the caller gets no leftover size.
    width = height = 0;
    EXPECT_TRUE(pluginuitest::pluginUIHeadless().readWindowPixels(w->getPlatformWindow(), pixels, width, height));
    return pixels;
}

// A column (or, across, a row) of a view's pixels, from one picture.
std::vector<uint32_t> lineOf(const std::vector<uint32_t>& pixels, int32_t width, int32_t x0, int32_t y0, int32_t count,
                             bool across)
{
    std::vector<uint32_t> line;
    // Pixels are stored row by row, so a point is found at y * width + x. With width 100, x0 5 and
    // y0 2, step 3 reads pixel 208 when going across and pixel 505 when going down. The mask drops
    // the top byte, leaving the colour alone to be compared. The line must lie inside the picture,
    // as nothing is checked here.
    for (int32_t k = 0; k < count; ++k)
        line.push_back(pixels[size_t((y0 + (across ? 0 : k)) * width + x0 + (across ? k : 0))] & 0xFFFFFF);
    return line;
}

} // namespace

// Auto Browse made larger by the user: what stood at its right edge or at
// its foot stays there, the fields and the bar stretch along, and each draws
// its right end and its foot where its frame now ends; or the dialog keeps
// its size.
TEST_F(SkinDialogs, AutoBrowseMadeLargerKeepsItsControlsAtTheirEdges)
{
    browsertest::TempTree fixture;
    fixture.file("lib/hit.wav", "RIFF");
    std::vector<std::string> strays;
    int32_t grown = 0;
    // This callback takes over the closing of the dialog as well, so it has to end the modal loop
    // itself at its end.
    onEachDialog([&](UWindow* w) {
        const int32_t width = w->getWidth(), height = w->getHeight();
        std::vector<std::pair<std::string, FTypes::Rect>> before, after;
        viewFramesIn(w, before);
        int32_t pictureWidth = 0, pictureHeight = 0;
        // The small picture must be taken before the resize, as it is the reference for the
        // comparisons below.
        const std::vector<uint32_t> small = drawnPixelsOf(w, pictureWidth, pictureHeight);
        w->setSize(FTypes::Point(width + 200, height + 100));
        viewFramesIn(w, after);
        int32_t grownWidth = 0, grownHeight = 0;
        const std::vector<uint32_t> large = drawnPixelsOf(w, grownWidth, grownHeight);
        // The growth is measured rather than assumed to be 200 by 100, since the window may accept
        // less or nothing.
        const int32_t dx = w->getWidth() - width, dy = w->getHeight() - height;
        // The comparison adds 1 for a dialog that changed its size and 0 for one that did not, so
        // the sum counts dialogs.
        grown += dx != 0 || dy != 0;
        // Frames are paired by their position in the two walks, which fits as long as the resize
        // neither shows nor hides a view. The loop stops at the end of the shorter list.
        for (size_t i = 0; i < before.size() && i < after.size(); ++i) {
            const FTypes::Rect& b = before[i].second;
            const FTypes::Rect& a = after[i].second;
            const std::string where = std::string(w->getName() ? w->getName() : "") + ": " + before[i].first + " at "
                + std::to_string(a.left) + "," + std::to_string(a.top) + "," + std::to_string(a.right) + ","
                + std::to_string(a.bottom);
            // Reaching toward the right edge or standing at the foot: it keeps its distance to it.
            const bool right = width - b.right < 100, foot = height - b.bottom < 40;
            if ((right && a.right != b.right + dx) || (foot && a.bottom != b.bottom + dy)) {
                strays.push_back(where);
                // A view in the wrong place is reported once; comparing its pixels too would add a
                // second message for the same cause.
                continue;
            }
            // Its last column and its last row look as they did at the smaller size.
            if (a.getHeight() == b.getHeight()
                && lineOf(small, pictureWidth, b.right - 1, b.top, b.getHeight(), false)
                    != lineOf(large, grownWidth, a.right - 1, a.top, a.getHeight(), false))
                strays.push_back(where + " draws its right end elsewhere");
            // The same for the last row, which needs an unchanged width. A view that stretched
            // sideways is therefore checked by its right column alone.
            if (a.getWidth() == b.getWidth()
                && lineOf(small, pictureWidth, b.left, b.bottom - 1, b.getWidth(), true)
                    != lineOf(large, grownWidth, a.left, a.bottom - 1, a.getWidth(), true))
                strays.push_back(where + " draws its foot elsewhere");
        }
        w->requestClose();
        if (auto* dialog = cmCast<UModalDialog>(w); dialog && !gController->isModalLoopEnded(w))
            dialog->close();
    });
    // Two runs, one without a folder and one with, so the callback sees two dialogs.
    auto* user = new AutoBrowseController();
    user->runDialog();
    user->decRef();
    auto* scan = new AutoBrowseController();
    FNPath folder(fixture.path("lib").c_str(), FPath::kFolder);
    scan->addFolder(&folder);
    scan->runDialog();
    if (gMessenger)
        gMessenger->cancelPosted(scan);
    scan->decRef();
    EXPECT_EQ(strays, std::vector<std::string> {});
    // Both dialogs must really have grown; otherwise the list of strays would be empty without
    // proving anything.
    EXPECT_EQ(grown, 2) << "the dialogs keep their size: then nothing can stray";
}

// Here the fixture's own callback does the measuring and closing. The functions capture the locals
// by reference, so all of them must run before the list is released at the end.
TEST_F(SkinDialogs, TheToolkitsPromptsAndFileDialogsFitInTheEditorsScheme)
{
    std::string text, name, password;
    auto* list = new UIntValue(2, 6);
    // The file type and the selector are made anew for each mode and end with the call, so no
    // state passes from one file dialog to the next.
    auto files = [&](int32_t mode) {
        FFileType program(0x41467850u);
        program.setName("Brisel Effect Program");
        program.setExtension("fxp");
        UFileSelector selector(mode, "Files", &program, nullptr);
        selector.run();
    };
    const std::vector<std::function<void()>> dialogs = {
        [&] { UCommonDialog::askText("Rename to ...", "Program name", "Piano", text, false); },
        [&] { UCommonDialog::askInteger("Count", "Voices", 7, 1, 10); },
        [&] { UCommonDialog::askFloat("Gain", "dB", 2.5f, -6.0f, 6.0f); },
        [&] { UCommonDialog::askTextWithList("Voices", "Count", "3", text, list); },
        [&] { UCommonDialog::askLogin("Server", "Who are you?", "me", "", name, password); },
        [&] { files(UFileSelector::kOpenFiles); },
        [&] { files(UFileSelector::kSaveFile); },
        [&] { files(UFileSelector::kChooseOrCreateFolder); },
    };
    for (const auto& open : dialogs)
        open();
    // The total must match: a prompt that did not open would otherwise pass unnoticed, having no
    // views to report.
    EXPECT_EQ(shown.size(), dialogs.size());
    EXPECT_EQ(outside, std::vector<std::string> {});
    list->release();
}

// The editor's skin gives dialogs a dark ground of their own ("dialogback")
// and light labels: the dialogs draw on that ground, not the theme's light
// grey, and a field's title (a prompt's text) is drawn left of the field.
TEST_F(SkinDialogs, APromptsTextStandsReadableBesideItsFieldOnTheSkinsDialogGround)
{
    UScheme* scheme = UScheme::getDialogScheme();
    ASSERT_NE(scheme, nullptr);
    // The expected colours come from the scheme itself, without the top byte, so the test follows
    // the skin when its colours change.
    const uint32_t ground = scheme->getColor(18).getRGB() & 0xFFFFFF;
    const uint32_t label = scheme->getColor(20).getRGB() & 0xFFFFFF;
    // The weights 3, 6 and 1 for red, green and blue give 0 for black and 2550 for white. The 1000
    // asked for below is thus about two fifths of the whole range.
    auto luminance = [](uint32_t rgb) { return int32_t((rgb >> 16) & 0xFF) * 3 + int32_t((rgb >> 8) & 0xFF) * 6 + int32_t(rgb & 0xFF); };
    ASSERT_GT(std::abs(luminance(ground) - luminance(label)), 1000) << "the skin's own pair is readable";
    uint32_t corner = 0;
    // The count stays at -1 unless the callback gets as far as counting, so a prompt that never
    // opened fails the last check too.
    int32_t titleInk = -1;
    onEachDialog([&](UWindow* w) {
        pluginuitest::pluginUIPump();
        w->redrawWindow(true);
        UWindow::presentAllImmediateDrawing();
        std::vector<uint32_t> pixels;
        int32_t width = 0, height = 0;
        ASSERT_TRUE(pluginuitest::pluginUIHeadless().readWindowPixels(w->getPlatformWindow(), pixels, width, height));
        // The pixel at column 2, row 2 lies in the corner, where the ground is expected to show.
        corner = pixels[size_t(2 * width + 2)] & 0xFFFFFF;
        // The prompt gives the focus to its entry field, which is how the field is found without
        // knowing its name.
        auto* field = cmCast<UTextDisplay>(w->getFocusView());
        ASSERT_NE(field, nullptr);
        FTypes::Point origin;
        field->localToWindow(origin);
        // The title's room left of the value rectangle (where the local
        // origin lies).
        titleInk = 0;
        // Scans the strip left of the value over the height of the field, clipped to the window's
        // bottom and left edges. With the value at x 120 and a title 90 wide, columns 22 to 117
        // are searched: 8 pixels of slack on the left, and 2 left free before the value.
        for (int32_t y = origin.y; y < origin.y + field->getFrame().getHeight() && y < height; ++y)
            for (int32_t x = std::max(origin.x - field->getTitleWidth() - 8, 0); x < origin.x - 2; ++x)
                if (pixelsNear(pixels[size_t(y * width + x)] & 0xFFFFFF, label, 60))
                    ++titleInk;
        static_cast<UModalDialog*>(w)->close();
    });
    std::string text;
    UCommonDialog::askText("Rename to ...", "Program name", "Piano", text, false);
    EXPECT_EQ(corner, ground);
    EXPECT_GT(titleInk, 20) << "the prompt's text in the label colour";
}
