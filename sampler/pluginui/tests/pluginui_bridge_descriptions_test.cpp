// Views a component supplies by index: from a description of its own, read
// with its resources through the component, or as a plain plug view.
#include "pluginui_test_component.h"
#include "pluginui_test_support.h"

#include "framework/core/fcomponentregistry.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fpath.h"
#include "framework/gui/app/ubaseview.h"
#include "platform/image/png.h"
#include "sampler/pluginui/uplugincontroller.h"
#include "sampler/pluginui/uplugview.h"
#include "sampler/pluginui/uplugviewdescriptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

namespace {

using namespace plugtest;

// A component that brings its views: a description and its files, and a
// plain view by index; which of the two it offers is switched by flags.
class TestViewComponent : public IPlugViewDescriptions, public IPlugViewProvider, public IPlugResourceFiles, public Counted
{
public:
    // The controller's first reference belongs to the component, which is why the tests expect its
    // count to be back at 1 once the views are gone.
    ~TestViewComponent() override
    {
        if (controller)
            controller->release();
    }

    int32_t queryInterface(const FUID& iid, void** obj) override
    {
        // Switching off describes or provides makes the matching interface answer kNoInterface,
        // just as a component without it would. The result pointer is then set to null as well.
        void* face = nullptr;
        // Several bases bring their own FUnknown, so one of them has to be chosen; going through
        // the same base each time keeps the component's identity pointer stable.
        if (iid == FUnknown::iid || (describes && iid == IPlugViewDescriptions::iid))
            face = static_cast<IPlugViewDescriptions*>(this);
        else if (provides && iid == IPlugViewProvider::iid)
            face = static_cast<IPlugViewProvider*>(this);
        else if (iid == IPlugResourceFiles::iid)
            face = static_cast<IPlugResourceFiles*>(this);
        *obj = face;
        if (!face)
            return kNoInterface;
        // This reference is the caller's to give back. The tests' checks that refs is 1 show
        // whether the bridge did so.
        addRef();
        return kResultOk;
    }
    int32_t addRef() override { return ++refs; }
    int32_t release() override
    {
        // The count is kept in a local because the member must not be read after the object has
        // deleted itself.
        const int32_t left = --refs;
        if (left == 0)
            delete this;
        return left;
    }

    int32_t getViewController(int32_t, FUnknown** out) override
    {
        // The caller gets a reference of its own, beside the one the component keeps.
        controller->addRef();
        *out = static_cast<IPlugController*>(controller);
        return kResultOk;
    }
    int32_t getViewDescription(int32_t index, char* name128, char* text, int32_t* size) override
    {
        if (index != 0)
            return kResultFalse;
        // Each output is optional, so a caller can ask for the size first and fetch the text in a
        // second call. The name is cut to 127 characters and a zero, while the text is copied
        // without a terminator and the size counts only its own bytes.
        if (name128)
            std::snprintf(name128, 128, "%s", templateName.c_str());
        if (size)
            *size = int32_t(description.size());
        if (text)
            std::memcpy(text, description.data(), description.size());
        return kResultOk;
    }
    int32_t getIndexedViewSize(int32_t index, ViewRect* rect) override
    {
        if (index != 0)
            return kResultFalse;
        *rect = ViewRect { 10, 20, 110, 70 };
        return kResultOk;
    }
    int32_t createIndexedView(int32_t, const ViewRect* rect, IPlugView** view) override
    {
        // The view starts at the origin and takes only the size of the rectangle: 10, 20, 110, 70
        // becomes 0, 0, 100, 50.
        made = new TestPlugView(ViewRect { 0, 0, rect->right - rect->left, rect->bottom - rect->top });
        *view = made;
        return kResultOk;
    }
    int32_t reserved1() override { return kResultFalse; }
    int32_t reserved2() override { return kResultFalse; }
    int32_t readFile(const char* path, void* buffer, int32_t* size) override
    {
        // Recorded before the lookup, so failed requests count too. The tests use this to see
        // whether the component was asked at all.
        requested.push_back(path ? path : "");
        auto it = files.find(path ? path : "");
        if (it == files.end() || !size)
            return kResultFalse;
        // Without a buffer only the size is answered. A claimedSize other than 0 replaces the real
        // one, so a huge file can be announced without holding its bytes.
        if (!buffer) {
            *size = claimedSize ? claimedSize : int32_t(it->second.size());
            return kResultOk;
        }
        // Copies no more than the caller's buffer takes, and then reports the number of bytes
        // delivered.
        const int32_t n = std::min(*size, int32_t(it->second.size()));
        std::memcpy(buffer, it->second.data(), size_t(n));
        *size = n;
        return kResultOk;
    }

    bool describes = true;
    bool provides = true;
    std::string templateName = "main";
    std::string description = "<skin><template name=\"main\" size=\"0,0,120,40\">"
                              "<slider name=\"volume\" size=\"10,10,100,16\" style=\"horizontal\"/>"
                              "</template></skin>";
    TestController* controller = new TestController;
    TestPlugView* made = nullptr; // borrowed
    std::map<std::string, std::string> files;
    int32_t claimedSize = 0;
    std::vector<std::string> requested;
};

// The component as the component registry makes it: an object of the
// registry's kind whose interfaces are those of the component inside.
class RegisteredViewComponent : public CmObject
{
public:
    RegisteredViewComponent() = default;
    // A copy would share the inner component and release it a second time.
    RegisteredViewComponent(const RegisteredViewComponent&) = delete;
    ~RegisteredViewComponent() override { inner->release(); }
    RegisteredViewComponent* clone() const override { return nullptr; }

    int32_t queryInterface(const FUID& iid, void** obj) override
    {
        // The three view interfaces come from the inner component, so their references are counted
        // there and not on this wrapper. That is why the tests look at component->refs.
        if (iid == IPlugViewDescriptions::iid || iid == IPlugViewProvider::iid || iid == IPlugResourceFiles::iid)
            return inner->queryInterface(iid, obj);
        return CmObject::queryInterface(iid, obj);
    }

    static CmObject* create(CmObject*, FComponentDescription*) { return new RegisteredViewComponent; }

    TestViewComponent* inner = new TestViewComponent;
};

const FUID kTestViewComponentId { 0x7E57C0DE, 0x0000A11C, 0x00000001, 0x00000002 };

class PluginBridgeDescriptions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        pluginuitest::pluginUIHeadless();
        // Only a registry made here is kept in ownRegistry. TearDown deletes that one and leaves a
        // registry that already existed alone, since deleting null does nothing.
        if (!gComponentRegistry)
            ownRegistry = new FComponentRegistry;
        // In a registry that outlives the test the class is still known from the test before, so
        // the lookup keeps it from being registered twice.
        if (!gComponentRegistry->findDescription(kTestViewComponentId))
            gComponentRegistry->registerComponent("Plug-in Views", "Test Views", FComponentDescription::kManyInstances,
                                                  &RegisteredViewComponent::create, &kTestViewComponentId);
        // The cast relies on the id: it is registered with RegisteredViewComponent::create, which
        // makes objects of just this type.
        registered = static_cast<RegisteredViewComponent*>(
            gComponentRegistry->createComponentOfClass("CmObject", nullptr, kTestViewComponentId));
        ASSERT_NE(registered, nullptr);
        component = registered->inner;
        // The binding test reads this 4 back through the built view's controller.
        component->controller->add("volume", new TestValue(4, 0, 10));
    }
    void TearDown() override
    {
        // Null when SetUp stopped before the object was made. The object goes before the registry
        // that created it.
        if (registered)
            registered->release();
        delete ownRegistry;
    }

    // The object the registry made, as the bridge is handed it.
    FUnknown* made() const { return static_cast<CmObject*>(registered); }

    FComponentRegistry* ownRegistry = nullptr;
    RegisteredViewComponent* registered = nullptr;
    TestViewComponent* component = nullptr;
};

TEST_F(PluginBridgeDescriptions, APlainViewIsHostedInAContainerOfItsRectangle)
{
    // With the description switched off, the plain view is all the bridge can get.
    component->describes = false;
    UView* view = buildPlugInView(made(), 0, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_NE(cmCast<UBaseView>(view), nullptr);
    // The container carries the component's offset within the parent, and the plug view inside
    // starts at 0, 0 with the same 100 by 50 size.
    EXPECT_EQ(view->getFrame(), URect(10, 20, 110, 70));
    ASSERT_EQ(view->getSubviewCount(), 1);
    auto* plug = cmCast<UPlugView>(view->getFirstSubview());
    ASSERT_NE(plug, nullptr);
    EXPECT_EQ(plug->getFrame(), URect(0, 0, 100, 50));
    EXPECT_EQ(plug->getPlugView(), static_cast<IPlugView*>(component->made));
    // Index 1 has no rectangle: getIndexedViewSize answers kResultFalse, and no view may come of
    // it.
    EXPECT_EQ(buildPlugInView(made(), 1, nullptr), nullptr);
    view->release();
    EXPECT_EQ(component->refs, 1) << "every interface asked was given back";
}

TEST_F(PluginBridgeDescriptions, ADescriptionIsPreferredAndItsViewsAreBoundToTheComponentsController)
{
    UView* view = buildPlugInView(made(), 0, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(component->made, nullptr) << "the plain view was not asked for";
    EXPECT_EQ(view->getFrame(), URect(0, 0, 120, 40));
    auto* base = cmCast<UBaseView>(view);
    ASSERT_NE(base, nullptr);
    ASSERT_NE(base->getController(), nullptr);
    auto* value = cmCast<UPluginValue>(base->getController()->findValue("volume"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->getValue(), 4);
    // One reference is the component's own and the second is held on behalf of the views.
    // Releasing the view must bring the count back to 1.
    EXPECT_EQ(component->controller->refs, 2) << "the built views keep the controller";
    view->release();
    EXPECT_EQ(component->controller->refs, 1);
    EXPECT_EQ(component->refs, 1);
}

TEST_F(PluginBridgeDescriptions, ADescriptionWithoutItsTemplateBuildsNothingAndKeepsNothing)
{
    // Two ways to fail: a well-formed description that lacks the named template, then a text that
    // breaks off inside a tag. Both must give null, and the counts below show that the references
    // taken on the way were returned.
    component->templateName = "missing";
    EXPECT_EQ(buildPlugInView(made(), 0, nullptr), nullptr);
    component->templateName = "main";
    component->description = "<skin><template name=";
    EXPECT_EQ(buildPlugInView(made(), 0, nullptr), nullptr);
    EXPECT_EQ(component->controller->refs, 1);
    EXPECT_EQ(component->refs, 1);
}

TEST_F(PluginBridgeDescriptions, TheDescriptionsBitmapsAreReadThroughTheComponent)
{
    // 30 by 20 pixels of 4 bytes, 2400 in all. The uneven sides would reveal swapped width and
    // height.
    std::vector<uint8_t> pixels(size_t(30 * 20 * 4), 0x80);
    std::vector<uint8_t> png;
    std::string error;
    ASSERT_TRUE(platform::image::writePng(pixels.data(), 30, 20, 30 * 4, png, error)) << error;
    component->files["art/back.png"] = std::string(png.begin(), png.end());
    // The template states no size, so the frame checked below can only come from the bitmap.
    component->description = "<skin><resources><bitmap name=\"back\" path=\"art/back.png\"/></resources>"
                             "<template name=\"main\" background=\"back\"/></skin>";
    UView* view = buildPlugInView(made(), 0, nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getFrame().getWidth(), 30) << "the template took its background's size";
    EXPECT_EQ(view->getFrame().getHeight(), 20);
    EXPECT_NE(std::find(component->requested.begin(), component->requested.end(), "art/back.png"),
              component->requested.end());
    view->release();
    EXPECT_EQ(component->refs, 1) << "the file system let go of the component";
}

TEST_F(PluginBridgeDescriptions, TheComponentsFilesOpenReadOnlyAndNeverOutsideItsOwnNames)
{
    component->files["images/knob.png"] = "PNGDATA";
    // The component really has an entry under this name. A null stream below therefore means that
    // the file system refused the path, not that the file was missing.
    component->files["../x"] = "secret";
    void* face = nullptr;
    ASSERT_EQ(made()->queryInterface(IPlugResourceFiles::iid, &face), kResultOk);
    UPlugFileSys files(static_cast<IPlugResourceFiles*>(face));
    auto open = [&](const char* name, int32_t mode) {
        FPath path(name, FPath::kFile);
        return files.openRead(&path, mode);
    };
    // The description names its files from the root, the component's own.
    FStream* stream = open("/images/knob.png", kFileOpenRead);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(files.getStreamSize(stream), 7);
    // One byte more than the 7 that are read, and all zero, so the text is terminated for the
    // string comparison.
    char bytes[8] = {};
    EXPECT_EQ(stream->readRaw(bytes, 7), 7);
    EXPECT_STREQ(bytes, "PNGDATA");
    EXPECT_TRUE(files.closeStream(stream));
    FPath knob("/images/knob.png", FPath::kFile);
    EXPECT_EQ(files.getSize(&knob), 7);

    // Three forms that lead above the root. The last enters images, returns to the root and then
    // climbs one step further. The number of requests noted here must not grow while they are
    // tried.
    const size_t asked = component->requested.size();
    for (const char* refused : { "../x", "/../x", "images/../../x" }) {
        EXPECT_EQ(open(refused, kFileOpenRead), nullptr) << refused;
        FPath path(refused, FPath::kFile);
        EXPECT_FALSE(files.fileExists(&path)) << refused;
        EXPECT_EQ(files.getSize(&path), 0) << refused;
    }
    EXPECT_EQ(component->requested.size(), asked) << "the component is not even asked";
    // The last request is still the one for the knob, and it reached the component without its
    // leading slash.
    EXPECT_EQ(component->requested.back(), "images/knob.png");
    // Asking for write access fails even when combined with reading, and openWrite fails for a
    // file that exists.
    EXPECT_EQ(open("images/knob.png", kFileOpenRead | kFileOpenWrite), nullptr);
    EXPECT_EQ(files.openWrite(&knob, kFileOpenWrite), nullptr);
    EXPECT_EQ(open("missing.png", kFileOpenRead), nullptr);
    // A size beyond what is read into memory is refused unread.
    component->claimedSize = UPlugFileSys::kMaxResourceSize + 1;
    // The file holds only 7 bytes, but the announced size is one above the limit, and that alone
    // decides.
    EXPECT_EQ(open("images/knob.png", kFileOpenRead), nullptr);
    // Streams of other file systems are not closed here.
    auto* foreign = new FMemoryStream;
    // A file system without a component. It answers false for a stream it did not open and leaves
    // it untouched, so the test still owns the stream and releases it.
    UPlugFileSys empty(nullptr);
    EXPECT_FALSE(empty.closeStream(foreign));
    foreign->release();
}

} // namespace
