/*
 * Exercises the archive description dialog through ArchiveInfoController, from single values up to
 * pictures stored in an archive. The fixture gives each test a fresh ArchiveInfo with known texts
 * and GUID, and the tests then act on the controller's values as a user would on the controls.
 * Modal dialogs do not wait for anyone: a loop runner set on UController closes the window, and
 * queued script answers stand in for file choosers and alerts. Both are process-wide, so the tests
 * that use them reset them before ending.
 */
#include "pluginui_test_support.h"

#include "framework/core/ftypesstring.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/controls/ulabel.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/views/uimage.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/lists/umultipane.h"
#include "platform/dialogs/dialogs.h"
#include "platform/image/png.h"
#include "sampler/files/archiveinfo.h"
#include "framework/base/cmarray.h"
#include "framework/files/fnpath.h"
#include "framework/files/fresourcearchive.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/xml/fattributes.h"
#include "sampler/pluginui/archiveinfocontroller.h"

#include <string>
#include <vector>

namespace pluginuitest {

namespace {

// Holds fewer fields than the controller has values: Manufacturer, Comment, Path and selectImage
// have no view here, and the tests reach them through findValue.
const char kArchiveInfoTemplate[] = R"(<template name="ArchiveInfoDialog" size="0,0,400,260">
 <edit name="FriendlyName" size="10,10,200,20"/>
 <edit name="ShortName" size="10,35,200,20"/>
 <edit name="GUID" size="10,60,300,20"/>
 <edit name="Website" size="10,85,300,20"/>
 <view name="archive-image" size="10,110,128,128"/>
 <view name="archive-icon" size="150,110,16,16"/>
</template>)";

// Serves both as parser input and as the expected text, so the comparison also fixes the braces
// and the upper-case digits of the written form.
constexpr const char* kArchiveGuid = "{00112233-4455-6677-8899-AABBCCDDEEFF}";

class ArchiveInfoDialog : public PluginUIFixture
{
protected:
    void SetUp() override
    {
        PluginUIFixture::SetUp();
        // The wizard is a single shared instance, so the template is loaded once for all tests of
        // this fixture. A failed load leaves the flag unset and the next test tries again.
        static bool loaded = false;
        if (!loaded) {
            ASSERT_NE(UIWizard::getInstance()->loadTemplateText(kArchiveInfoTemplate), nullptr);
            loaded = true;
        }
        description = new ArchiveInfo;
        description->setValue("FriendlyName", "Grand Piano");
        description->setValue("ShortName", "Piano");
        // Left empty on purpose: the first test expects the hasWebsite condition to be false.
        description->setValue("Website", "");
        FUID id;
        ASSERT_TRUE(ArchiveInfo::parseBracedGuid(id, kArchiveGuid));
        description->setGuid(id);
    }
    void TearDown() override
    {
        description->decRef();
        PluginUIFixture::TearDown();
    }
    static std::string textOf(ArchiveInfoController& c, const char* name)
    {
        FTypes::String text;
        // The value found is used unchecked, so the name must be one the controller has.
        static_cast<UValue*>(c.findValue(name))->toString(text);
        return text.text();
    }
    static ULabel* findLabel(UView* view)
    {
        if (!view || !view->getSubviews())
            return nullptr;
        // Depth first: each child is tried before its own subtree. The view passed in is not
        // tested itself, only what lies below it.
        for (UView* child : *view->getSubviews()) {
            if (auto* label = cmCast<ULabel>(child))
                return label;
            if (ULabel* deeper = findLabel(child))
                return deeper;
        }
        return nullptr;
    }

    ArchiveInfo* description = nullptr;
};

} // namespace

TEST_F(ArchiveInfoDialog, WithEditingOffTheTextsAreFixedAndAMissingImageSaysSo)
{
    // Flags of 0 leave out kCanEdit, which makes this the read-only form of the dialog.
    auto* controller = new ArchiveInfoController(description, 0);
    EXPECT_EQ(textOf(*controller, "FriendlyName"), "Grand Piano");
    EXPECT_EQ(textOf(*controller, "GUID"), kArchiveGuid);
    for (const char* name : { "FriendlyName", "ShortName", "Manufacturer", "Comment", "Path", "Website", "selectImage" })
        EXPECT_FALSE(static_cast<UValue*>(controller->findValue(name))->isEnabled()) << name;
    // The GUID's value stays enabled even when the other texts are fixed.
    EXPECT_TRUE(static_cast<UValue*>(controller->findValue("GUID"))->isEnabled());
    EXPECT_FALSE(controller->checkCondition("canEdit"));
    EXPECT_FALSE(controller->checkCondition("hasWebsite"));
    EXPECT_FALSE(controller->checkCondition("archive-image"));
    // A condition name the controller does not know answers false.
    EXPECT_FALSE(controller->checkCondition("anything"));

    UView* view = UIWizard::getInstance()->createView("ArchiveInfoDialog", controller, nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(controller->getImageView(), nullptr);
    ASSERT_NE(controller->getIconView(), nullptr);
    EXPECT_TRUE(controller->getImageView()->isKindOf("UImage"));
    // The note is expected below the image view only. The icon is missing as well, yet its view
    // gets no label.
    ULabel* label = findLabel(controller->getImageView());
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ(label->getName(), "[No Image]");
    EXPECT_EQ(findLabel(controller->getIconView()), nullptr);
    view->release();
    controller->decRef();
    // Read after the controller has gone, to show that closing a read-only dialog leaves the
    // description's text as it was.
    FTypes::String kept;
    EXPECT_STREQ(description->getValue(kept, "FriendlyName").text(), "Grand Piano");
}

TEST_F(ArchiveInfoDialog, AGuidThatDoesNotParseIsUndoneAndEditedTextsGoBack)
{
    auto* controller = new ArchiveInfoController(description, ArchiveInfoController::kCanEdit);
    EXPECT_TRUE(static_cast<UValue*>(controller->findValue("FriendlyName"))->isEnabled());
    EXPECT_FALSE(static_cast<UValue*>(controller->findValue("Path"))->isEnabled());
    auto* guid = static_cast<UStringValue*>(controller->findValue("GUID"));
    // "abc" is no GUID, so the value has to return to the text it held before.
    guid->fromString("abc");
    EXPECT_EQ(textOf(*controller, "GUID"), kArchiveGuid);

    // The blanks on both sides are accepted and dropped. The new GUID must reach the description
    // at once, as it is read below while the controller still lives.
    guid->fromString("  {FFEEDDCC-BBAA-9988-7766-554433221100}  ");
    EXPECT_EQ(textOf(*controller, "GUID"), "{FFEEDDCC-BBAA-9988-7766-554433221100}");
    FTypes::String text;
    EXPECT_STREQ(description->getGuidText(text, true).text(), "{FFEEDDCC-BBAA-9988-7766-554433221100}");

    // This edit is checked only after the controller is released, so by then the text must have
    // been written back to the description.
    static_cast<UStringValue*>(controller->findValue("ShortName"))->setText("Grand");
    UView* view = UIWizard::getInstance()->createView("ArchiveInfoDialog", controller, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(findLabel(controller->getImageView()), nullptr) << "an editable description shows no note";
    view->release();
    controller->decRef();
    EXPECT_STREQ(description->getValue(text, "ShortName").text(), "Grand");
}

TEST_F(ArchiveInfoDialog, TheDialogOffersCancelOnlyWhenTheDescriptionMayBeEdited)
{
    int32_t runs = 0;
    // Takes the place of the modal loop. If the window has a control with tag -1, the runner
    // presses it by setting its value to the maximum with notification; otherwise it ends the
    // dialog directly. The first call can therefore answer false only through Cancel, and the
    // second answers true because no such control is found.
    UController::setModalLoopRunner([&runs](UWindow* w) {
        ++runs;
        UControl* cancel = UModalDialog::findControl(w, -1);
        if (cancel)
            cancel->getValue()->setValueNotify(cancel->getValue()->getMax());
        else
            gController->endModal(w);
    });
    EXPECT_FALSE(ArchiveInfoController::editArchiveInfo(description, "Edit", ArchiveInfoController::kCanEdit));
    EXPECT_TRUE(ArchiveInfoController::editArchiveInfo(description, "Show", 0)) << "without Cancel always true";
    // The runner refers to the local counter, so it must be taken out before the test returns.
    UController::setModalLoopRunner(nullptr);
    EXPECT_EQ(runs, 2);
}

namespace {

UMultiPane* archiveFindPanes(UView* view)
{
    // The view itself is tried before its children, so a window that is the pane set would be
    // found too.
    if (auto* panes = cmCast<UMultiPane>(view))
        return panes;
    if (view && view->getSubviews())
        for (UView* child : *view->getSubviews())
            if (UMultiPane* found = archiveFindPanes(child))
                return found;
    return nullptr;
}

// A PNG of the size, in the folder.
std::string archiveWritePicture(const std::string& path, int32_t width, int32_t height)
{
    // Four bytes for each pixel, all 0x80: a flat picture, enough where only its size matters.
    std::vector<uint8_t> rgba(size_t(width * height * 4), 0x80);
    std::string error;
    EXPECT_TRUE(platform::image::writePngFile(path, rgba.data(), width, height, width * 4, error)) << error;
    return path;
}

} // namespace

TEST_F(ArchiveInfoDialog, ThePagedDialogShowsOnePanePerDescriptionOnTheSelectedOne)
{
    CmArray none;
    // An empty list answers false, and no runner is set yet because no dialog is expected to open.
    EXPECT_FALSE(ArchiveInfoController::showArchiveInfos(none, "About Content...", 0, nullptr));

    auto* other = new ArchiveInfo;
    other->setValue("ShortName", "Strings");
    CmArray list;
    list.add(description);
    list.add(other);
    // Neither count nor index can be -1, so a window without a pane set fails the checks below.
    int32_t panes = -1;
    int32_t active = -1;
    UController::setModalLoopRunner([&](UWindow* w) {
        if (UMultiPane* found = archiveFindPanes(w)) {
            panes = found->getPaneCount();
            active = found->getActivePane();
        }
        gController->endModal(w);
    });
    // The description to select is the second in the list, which makes the expected active pane 1.
    EXPECT_TRUE(ArchiveInfoController::showArchiveInfos(list, "About Content...", 0, other));
    UController::setModalLoopRunner(nullptr);
    EXPECT_EQ(panes, 2);
    EXPECT_EQ(active, 1);
    // Emptied before the last reference to the second description is dropped, so the list never
    // holds a pointer to a destroyed object.
    list.removeAll();
    other->decRef();
}

TEST_F(ArchiveInfoDialog, ABigIconAsksToShrinkAndCancelKeepsWhatWasThere)
{
    namespace script = platform::dialogs::script;
    const std::string picture = archiveWritePicture(folder.file("big.png"), 256, 256);
    auto* controller = new ArchiveInfoController(description, ArchiveInfoController::kCanEdit);
    auto* select = static_cast<UValue*>(controller->findValue("selectIcon"));
    script::reset();
    // Answers are queued first, because the file chooser and the alert both run inside
    // setValueNotify below. Button 1 declines the shrinking, button 0 further down accepts it.
    script::answerFiles({ picture });
    script::answerButton(1);
    select->setValueNotify(1);
    EXPECT_EQ(description->getBitmap("archive-icon"), nullptr);
    const auto asked = script::asked();
    // The chooser comes first and the alert second. The rfind call with position 0 tests only how
    // the message begins, so more text may follow it.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].file.title, "Select Image...");
    EXPECT_EQ(asked[1].alert.message.rfind("Image too big, size will be adjusted to 16 x 16.", 0), 0u)
        << asked[1].alert.message;

    script::answerFiles({ picture });
    script::answerButton(0);
    // The first press left the value at 1. Going back to 0 makes the next 1 a change again.
    select->setValueNotify(0);
    select->setValueNotify(1);
    auto* icon = cmCast<UBitmap>(description->getBitmap("archive-icon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getWidth(), 16);
    EXPECT_EQ(icon->getHeight(), 16);
    EXPECT_TRUE(controller->checkCondition("archive-icon"));

    // Drops the earlier questions, so the count of 2 below covers this attempt alone.
    script::reset();
    script::answerFiles({ folder.file("missing.png") });
    select->setValueNotify(0);
    select->setValueNotify(1);
    const auto failed = script::asked();
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[1].alert.message, "Failed to load image missing.png!");
    // Compares pointers: the description must still hold the very same icon object, not an equal
    // copy.
    EXPECT_EQ(description->getBitmap("archive-icon"), static_cast<CmObject*>(icon)) << "the old icon stays";
    script::reset();
    controller->decRef();
}

namespace {

// A picture whose pixels tell one from another: red, green and blue ramps.
std::string archiveWriteRamp(const std::string& path, int32_t width, int32_t height)
{
    // At 100 by 80 the last pixel is 198, 158, 178, 255. No ramp passes 255 at that size, so no
    // two pixels share a colour and a shifted, mirrored or channel-swapped copy shows up in the
    // comparison.
    std::vector<uint8_t> rgba;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            for (uint8_t v : { uint8_t(x * 2), uint8_t(y * 2), uint8_t(x + y), uint8_t(255) })
                rgba.push_back(v);
    std::string error;
    EXPECT_TRUE(platform::image::writePngFile(path, rgba.data(), width, height, width * 4, error)) << error;
    return path;
}

// Every pixel of both bitmaps, compared.
bool archiveSamePixels(CmObject* a, CmObject* b)
{
    // Anything but two device-independent bitmaps of equal size with pixels counts as different,
    // so a picture of another kind fails the test instead of passing unnoticed.
    auto* x = cmCast<UDIBitmap>(a);
    auto* y = cmCast<UDIBitmap>(b);
    if (!x || !y || x->getWidth() != y->getWidth() || x->getHeight() != y->getHeight() || !x->getPixels()
        || !y->getPixels())
        return false;
    for (int32_t row = 0; row < x->getHeight(); ++row)
        for (int32_t column = 0; column < x->getWidth(); ++column)
            if (x->getPixel(column, row) != y->getPixel(column, row))
                return false;
    return true;
}

} // namespace

// The pictures chosen in the dialog go with the description into an
// exported archive and into the archive list, and come back from both.
TEST_F(ArchiveInfoDialog, ChosenPicturesAreWrittenIntoTheArchiveAndTheArchiveList)
{
    namespace script = platform::dialogs::script;
    auto* controller = new ArchiveInfoController(description, ArchiveInfoController::kCanEdit);
    script::reset();
    script::answerFiles({ archiveWriteRamp(folder.file("image.png"), 100, 80) });
    static_cast<UValue*>(controller->findValue("selectImage"))->setValueNotify(1);
    script::answerFiles({ archiveWriteRamp(folder.file("icon.png"), 16, 16) });
    static_cast<UValue*>(controller->findValue("selectIcon"))->setValueNotify(1);
    script::reset();
    // The controller goes before the pictures are fetched, so they must belong to the description
    // by now. Both pointers below are borrowed from it and are not released here.
    controller->decRef();
    CmObject* image = description->getBitmap("archive-image");
    CmObject* icon = description->getBitmap("archive-icon");
    ASSERT_NE(image, nullptr);
    ASSERT_NE(icon, nullptr);

    FNPath path(folder.file("export.qzb").c_str(), FPath::kFile);
    auto* archive = new FResourceArchive(&path);
    ASSERT_TRUE(archive->createEmpty(0, nullptr));
    ASSERT_TRUE(description->writeToArchive(archive));
    ASSERT_TRUE(archive->save(0, nullptr, nullptr));
    archive->close();
    archive->release();

    // A new archive object on the same path, so what follows is read from the saved file and not
    // from the first object's memory.
    archive = new FResourceArchive(&path);
    ASSERT_TRUE(archive->open());
    for (const char* entry : { "archive-image.png", "archive-icon.png" }) {
        FPath inside(entry, "/", FPath::kFile);
        FStream* s = archive->openRead(&inside, kFileOpenRead);
        ASSERT_NE(s, nullptr) << entry;
        uint8_t signature[8] = {};
        EXPECT_EQ(s->readRaw(signature, 8), 8);
        // A PNG file starts with one non-text byte followed by the letters P, N and G, hence the
        // comparison from the second byte on.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(signature + 1), 3), "PNG") << entry;
        archive->closeStream(s);
    }
    // The archive is closed before the pictures are compared, so they must have been read
    // completely by this call.
    ArchiveInfo* back = ArchiveInfo::readFromArchive(archive);
    archive->close();
    archive->release();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(archiveSamePixels(back->getBitmap("archive-image"), image));
    EXPECT_TRUE(archiveSamePixels(back->getBitmap("archive-icon"), icon));

    // The archive list keeps the description with its pictures between runs.
    FAttributes list;
    // Stored from the description that was read back, not from the first one, so these pictures
    // have gone through the archive and the attributes in turn.
    ASSERT_TRUE(back->storeAttributes(list));
    ArchiveInfo cached;
    ASSERT_TRUE(cached.loadAttributes(list));
    EXPECT_TRUE(archiveSamePixels(cached.getBitmap("archive-image"), image));
    EXPECT_TRUE(archiveSamePixels(cached.getBitmap("archive-icon"), icon));
    back->decRef();
}

} // namespace pluginuitest
