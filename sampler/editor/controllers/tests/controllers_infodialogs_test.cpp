/*
 * Runs the content description dialog, the content listing and the about box on a full editor,
 * looking at the views the skin really builds. A test hands onEachDialog a callback that gets the
 * window of a modal dialog, inspects it and can press a button, so the call under test runs
 * through and the outcome is checked after it. dialogsRun keeps counting when the callback is
 * replaced within a test. The search helpers walk the view tree by type, shown text or value tag.
 * A successful export leaves its file mounted, so the fixture unmounts all content before and
 * after the test.
 */
#include "controllers_full_support.h"

#include "framework/base/cmarray.h"
#include "framework/files/fpath.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/controls/uscrolldisplay.h"
#include "framework/gui/lists/umultipane.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uimage.h"
#include "sampler/editor/controllers/vstaboutdialog.h"
#include "sampler/files/archiveinfo.h"
#include "sampler/files/fvstfilesystem.h"
#include "sampler/files/vstfilesystem.h"
#include "sampler/model/vstsamplerpatch.h"
#include "sampler/pluginui/archiveinfocontroller.h"

#include <string>
#include <sys/stat.h>
#include <vector>

namespace controllerstest {

namespace {

// Only stat's result counts: a failure of another kind, such as a folder that may not be searched,
// also reads as "not there", and a folder of that name reads as "there".
bool infoTestExists(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The first view below (or at) the view of the kind; none.
template <class T> T* infoFindView(UView* view)
{
    // A match ends the search here, so a view of the kind nested in another one is not reached. A
    // null view fails this cast and gives the loop no start, so the answer is null.
    if (auto* found = dynamic_cast<T*>(view))
        return found;
    for (UView* sub = view ? view->getFirstSubview() : nullptr; sub; sub = view->getNextSubview(sub))
        if (T* deeper = infoFindView<T>(sub))
            return deeper;
    return nullptr;
}

// The first control below the view whose value shows the text; none.
UControl* infoControlWithText(UView* view, const std::string& text)
{
    // The search starts with the subviews: unlike infoFindView, the view passed in is not tested
    // itself.
    for (UView* sub = view ? view->getFirstSubview() : nullptr; sub; sub = view->getNextSubview(sub)) {
        if (auto* control = dynamic_cast<UControl*>(sub); control && control->getValue()) {
            FTypes::String shown;
            control->getValue()->toString(shown);
            if (text == shown.text())
                return control;
        }
        // Reached for plain views, for controls without a value and for controls showing another
        // text, so containers that are controls themselves are searched too.
        if (UControl* deeper = infoControlWithText(sub, text))
            return deeper;
    }
    return nullptr;
}

// The first control below the view on a value of the tag; none.
UControl* infoControlWithValueTag(UView* view, int32_t tag)
{
    // Depth first, in the order of the subviews: with two controls on the same tag the earlier
    // branch wins.
    for (UView* sub = view ? view->getFirstSubview() : nullptr; sub; sub = view->getNextSubview(sub)) {
        if (auto* control = dynamic_cast<UControl*>(sub); control && control->getValue()
                                                           && control->getValue()->getTag() == tag)
            return control;
        if (UControl* deeper = infoControlWithValueTag(sub, tag))
            return deeper;
    }
    return nullptr;
}

// Returns a copy of the characters, since the string that getValue fills ends with this function.
std::string infoText(ArchiveInfo* description, const char* key)
{
    FTypes::String text;
    description->getValue(text, key);
    return text.text();
}

// One zone in a program named "Grand" is the material for the exports; fileSystem is the
// process-wide file system in its concrete type, which offers the calls on mounted content.
class InfoDialogs : public FullEditorFixture
{
protected:
    void SetUp() override
    {
        FullEditorFixture::SetUp();
        bind(0, 0);
        fileSystem = dynamic_cast<FVstFileSystem*>(vstFileSystem());
        ASSERT_NE(fileSystem, nullptr);
        // Content left mounted from elsewhere would add panes to the about content dialog and
        // break its exact counts.
        unmountAllContent(fileSystem);
        VstSamplerPatch* p = sampler->getProgramSlot(0);
        sampler->setFocusPatch(p);
        addZone(64, 10, 20);
        p->setName("Grand");
    }
    void TearDown() override
    {
        // The content goes before the base class takes down what it set up.
        unmountAllContent(fileSystem);
        FullEditorFixture::TearDown();
    }

    // The mounted content file's description; none.
    ArchiveInfo* mountedDescription(const std::string& file, CmArray& keep)
    {
        // The result is one of the objects collected in keep, so the caller passes its own array
        // and holds it as long as it uses the result.
        fileSystem->collectArchiveInfos(keep);
        // Only the file name is compared, not the folder: of two mounted files with one name the
        // first collected is returned.
        for (int32_t i = 0; i < keep.getCount(); ++i)
            if (auto* info = cmCast<ArchiveInfo>(keep.at(i)))
                if (FPath* path = info->getPath(); path && path->getName() == infoBaseName(file))
                    return info;
        return nullptr;
    }
    // Cuts after the last slash: "/tmp/x/Strings.qzb" gives "Strings.qzb". Without a slash
    // find_last_of returns npos, which plus 1 wraps to 0, so the whole name stays.
    static std::string infoBaseName(const std::string& file) { return file.substr(file.find_last_of('/') + 1); }

    FVstFileSystem* fileSystem = nullptr;
};

} // namespace

// Exports twice to the same path: the first dialog is cancelled and must leave nothing behind, the
// second is confirmed after an edit, and the written description is read back from the mounted
// file.
TEST_F(InfoDialogs, TheContentExportAsksForTheDescriptionInTheSkinsDialog)
{
    const std::string file = folder.file("Strings.qzb");
    // An ASSERT inside the callback leaves only the callback, not the test. The flag is set after
    // the last check, so it shows that the dialog appeared and that the checks ran to the end.
    bool checked = false;
    onEachDialog([&](UWindow* w) {
        // The skin's layout: the picture with its choice button, the texts
        // filled from the new description, the GUID only in extended mode.
        auto* image = infoFindView<UImage>(w);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(infoFindView<ULabel>(image), nullptr) << "an editable description shows no note";
        EXPECT_NE(infoControlWithValueTag(w, ArchiveInfoController::kTagSelectImage), nullptr);
        EXPECT_NE(infoControlWithValueTag(w, ArchiveInfoController::kTagSelectIcon), nullptr);
        EXPECT_EQ(infoControlWithValueTag(w, ArchiveInfoController::kTagGuid) != nullptr,
                  fileSystem->hasManufacturer());
        UControl* comment = infoControlWithText(w, "Created with Brisel 3.5");
        ASSERT_NE(comment, nullptr);
        EXPECT_TRUE(comment->getValue()->isEnabled());
        checked = true;
        // Button -1 is Cancel and 1 is OK. Cancel makes the export return false.
        pressDialogButton(w, -1);
    });
    EXPECT_FALSE(full()->exportContentFileTo(file, false));
    EXPECT_TRUE(checked);
    EXPECT_EQ(dialogsRun, 1);
    EXPECT_FALSE(infoTestExists(file)) << "Cancel leaves no file";

    // OK with an edited name: the file is made and carries the edit.
    onEachDialog([](UWindow* w) {
        // The name field is found by its starting text, which is the file name without its
        // extension: "Strings.qzb" gives "Strings".
        UControl* name = infoControlWithText(w, "Strings");
        ASSERT_NE(name, nullptr);
        // The edit goes straight into the field's value, before OK is pressed, so that the export
        // takes it along. The cast relies on the field holding a UStringValue.
        static_cast<UStringValue*>(name->getValue())->setText("String Ensemble");
        pressDialogButton(w, 1);
    });
    ASSERT_TRUE(full()->exportContentFileTo(file, false));
    // The cancelled dialog counts as well: one from the first export and one from this.
    EXPECT_EQ(dialogsRun, 2);
    EXPECT_TRUE(infoTestExists(file));
    CmArray descriptions;
    ArchiveInfo* written = mountedDescription(file, descriptions);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(infoText(written, "FriendlyName"), "String Ensemble");
    EXPECT_EQ(infoText(written, "Comment"), "Created with Brisel 3.5");
    // Emptied after the last use of written, which is an object from this array.
    descriptions.removeAll();
}

// Two exports mount two content files, so the dialog must have two panes, each with the note for a
// missing picture and none with a button to choose one.
TEST_F(InfoDialogs, AboutContentPagesThroughOneSkinPanePerContentFile)
{
    onEachDialog([](UWindow* w) { pressDialogButton(w, 1); });
    ASSERT_TRUE(full()->exportContentFileTo(folder.file("Alpha.qzb"), false));
    ASSERT_TRUE(full()->exportContentFileTo(folder.file("Beta.qzb"), false));
    ASSERT_EQ(dialogsRun, 2);

    // Starts at -1, so a callback that did not get as far as the pane count cannot be taken for a
    // dialog with no panes.
    int32_t panes = -1;
    int32_t notes = 0;
    int32_t choosers = 0;
    // Replaces the callback that pressed OK for the exports. The counters are captured by
    // reference and compared after the command returns.
    onEachDialog([&](UWindow* w) {
        auto* multi = infoFindView<UMultiPane>(w);
        ASSERT_NE(multi, nullptr);
        panes = multi->getPaneCount();
        for (int32_t i = 0; i < panes; ++i) {
            UView* pane = multi->getPane(i);
            ASSERT_NE(pane, nullptr);
            // Shown only: the missing picture says so, and there is nothing to choose.
            auto* image = infoFindView<UImage>(pane);
            ASSERT_NE(image, nullptr);
            if (auto* label = infoFindView<ULabel>(image); label && std::string(label->getName()) == "[No Image]")
                ++notes;
            if (infoControlWithValueTag(pane, ArchiveInfoController::kTagSelectImage))
                ++choosers;
        }
        EXPECT_EQ(UModalDialog::findControl(w, -1), nullptr) << "no Cancel when only shown";
    });
    full()->interpretCommand("Global", "About Content");
    // Two description dialogs from the exports plus this one.
    EXPECT_EQ(dialogsRun, 3);
    EXPECT_EQ(panes, 2);
    EXPECT_EQ(notes, 2);
    EXPECT_EQ(choosers, 0);
    EXPECT_EQ(countAlerts(), 0);
}

// Clicks into the box from within its own modal loop and checks that the loop has ended.
TEST_F(InfoDialogs, TheAboutBoxIsTheSkinsTemplateAndAClickOnItClosesIt)
{
    VstAboutDialog* shown = nullptr;
    bool ended = false;
    onEachDialog([&](UWindow* w) {
        shown = dynamic_cast<VstAboutDialog*>(w);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->builtFromTemplate());
        EXPECT_EQ(w->getFrame().getWidth(), 400);
        EXPECT_EQ(w->getFrame().getHeight(), 200);
        std::string version;
        std::string second;
        full()->aboutTexts(version, second);
        EXPECT_NE(infoControlWithText(w, version), nullptr);
        // A click where no control takes it, as the user gives it.
        FTypes::Point corner(w->getFrame().getWidth() - 5, w->getFrame().getHeight() - 5);
        // An event carries window and global coordinates. The click lies 5 inside the lower right
        // corner, at 395, 195 in a box of 400 by 200, and the window's origin is added for the
        // global pair.
        const platform::ui::Rect frame = pluginUIHeadless().getWindowFrame(w->getPlatformWindow());
        for (auto type : { platform::ui::EventType::mouseDown, platform::ui::EventType::mouseUp }) {
            platform::ui::Event e;
            e.type = type;
            e.window = w->getPlatformWindow();
            e.x = corner.x;
            e.y = corner.y;
            e.globalX = frame.x + corner.x;
            e.globalY = frame.y + corner.y;
            e.button = 1;
            // The button mask tells the state after the event: 1 while the button is down, 0 once
            // it is up. The pair of events makes one click.
            e.buttons = type == platform::ui::EventType::mouseDown ? 1 : 0;
            e.clickCount = 1;
            pluginUIHeadless().inject(e);
        }
        // The injected events are worked off here, before the state of the modal loop is read.
        pluginUIPump();
        ended = gController->isModalLoopEnded(w);
    });
    // As the about command runs it.
    std::string version;
    std::string second;
    full()->aboutTexts(version, second);
    auto* dialog = new VstAboutDialog(version.c_str(), second.c_str(), nullptr);
    dialog->runModal();
    // Gives back the reference from new. After this the pointer in shown is only compared with
    // null, not followed.
    dialog->release();
    EXPECT_EQ(dialogsRun, 1);
    EXPECT_NE(shown, nullptr);
    EXPECT_TRUE(ended);
}

// The thanks scroll on while the box shows: after three seconds the line
// still moves, at the same pace as before.
TEST_F(InfoDialogs, TheAboutBoxsThanksScrollOnSteadilyWhileItShows)
{
    std::vector<int32_t> positions;
    bool running = false;
    onEachDialog([&](UWindow* w) {
        auto* ticker = infoFindView<UScrollDisplay>(w);
        ASSERT_NE(ticker, nullptr);
        // Takes four positions, one after each simulated second of 100 steps of 10, so the ticker
        // runs in small ticks without real waiting.
        for (int32_t second = 0; second < 4; ++second) {
            for (int32_t t = 0; t < 1000; t += 10)
                pluginUIAdvance(10);
            positions.push_back(ticker->getPosition());
        }
        running = ticker->isRunning();
        // Ends the loop directly, after the running state has been read from the ticker that is
        // still on show.
        gController->endModal(w);
    });
    std::string version;
    std::string second;
    full()->aboutTexts(version, second);
    auto* dialog = new VstAboutDialog(version.c_str(), second.c_str(), nullptr);
    dialog->runModal();
    dialog->release();
    // Must hold before the positions are indexed below.
    ASSERT_EQ(positions.size(), 4u);
    EXPECT_TRUE(running);
    // The text is far wider than the box: no wrap within these seconds.
    const int32_t pace = positions[1] - positions[0];
    // Rules out a line that stands still or hardly moves, which would otherwise pass the
    // comparison of the two paces.
    EXPECT_GT(pace, 10) << ::testing::PrintToString(positions);
    // Compares the fourth second with the second one: positions 40, 80, 120, 160 give 40 and 40. A
    // difference of up to 2 is allowed.
    EXPECT_NEAR(positions[3] - positions[2], pace, 2) << ::testing::PrintToString(positions);
}

} // namespace controllerstest
