// The icons the browser's nodes show: skin bitmaps by name, the category
// icons, and the content archives' icons and broken state.
#include "sampler/browser/archivenodes.h"
#include "sampler/browser/audiofilenodes.h"
#include "sampler/browser/browsericons.h"
#include "sampler/browser/usfnodes.h"
#include "sampler/browser/vstfilenodes.h"

#include "browser_test_support.h"
#include "cmake/testpaths.h"
#include "sampler/editor/controllers/tests/controllers_test_support.h"

#include "framework/files/fnpath.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uicondict.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "sampler/files/tests/archive_testsupport.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

// A skin holding a 16 x 16 bitmap for every name it is given.
class IconSkin : public USkinServices
{
public:
    ~IconSkin() override
    {
        for (auto& [name, bitmap] : bitmaps) bitmap->release();
    }
    void addSkinDependent(ISkinDependent*) override {}
    void removeSkinDependent(ISkinDependent*) override {}
    bool hasBuilder() override { return true; }
    bool hasDescription() override { return true; }
    UBitmap* findSkinBitmap(const char* name) override
    {
        auto it = bitmaps.find(name ? name : "");
        return it == bitmaps.end() ? nullptr : it->second;
    }
    UBitmapCollection* findSkinBitmapCollection(const char*) override { return nullptr; }

    void add(const std::string& name)
    {
        if (!bitmaps.count(name)) bitmaps[name] = new UDIBitmap(UPoint(16, 16));
    }
    void remove(const std::string& name)
    {
        auto it = bitmaps.find(name);
        if (it == bitmaps.end()) return;
        it->second->release();
        bitmaps.erase(it);
    }

    std::map<std::string, UBitmap*> bitmaps;
};

// The skin name an icon stands for; "" for none, "?" for another bitmap.
std::string iconName(UBitmap* icon)
{
    if (!icon) return "";
    auto* skinned = dynamic_cast<USkinBitmap*>(icon);
    return skinned ? skinned->getName() : "?";
}

class BrowserIcons : public ArchiveFixture
{
protected:
    void SetUp() override
    {
        ArchiveFixture::SetUp();
        previousSkin = USkinServices::get();
        USkinServices::set(&skin);
        for (const char* name : {"contentIcon", "icon.fxp", "icon.fxb", "sampleIcon", "programIcon",
                 "protectedProgramIcon", "folderIcon1", "folderIcon2", "folderIcon3", "folderIcon4", "folderIcon5",
                 "icon.qzb", "icon.qzb.broken", "category.-", "category.BS", "category.WOD"})
            skin.add(name);
    }
    void TearDown() override
    {
        USkinServices::set(previousSkin);
        ArchiveFixture::TearDown();
    }

    IconSkin skin;
    USkinServices* previousSkin = nullptr;
    browsertest::TempTree tree;
};

TEST_F(BrowserIcons, EachNodeShowsItsSkinBitmap)
{
    auto* list = new ArchiveListNode(nullptr, "iconTest");
    auto* bank = new VstBankNode(nullptr, new FNPath(tree.path("a.fxb").c_str(), FPath::kFile));
    auto* program = new VstProgramNode(nullptr, new FNPath(tree.path("a.fxp").c_str(), FPath::kFile));
    auto* inBank = new VstPatchProgramNode(bank, "Piano");
    auto* child = new VstPatchNode(inBank, "Layer");
    auto* grandChild = new VstPatchNode(child, "Inner");
    auto* zone = new VstSampleNode(program, "Zone", 0);
    auto* slice = new ZeroXSliceNode(nullptr, nullptr, 0);
    auto* usfProgram = new UsfProgramNode(nullptr, "Pad", 0, nullptr);
    auto* usfZone = new UsfSampleNode(usfProgram, "Zone", 0, nullptr);
    BrowserNode* folders[6] = {};
    folders[0] = new UsfFolderNode(nullptr, "Disc");
    for (int i = 1; i < 6; ++i) folders[i] = new UsfFolderNode(folders[i - 1], "Folder");

    struct Case
    {
        BrowserNode* node;
        const char* icon;
    } const cases[] = {
        {list, "contentIcon"},
        {bank, "icon.fxb"},
        {program, "icon.fxp"},
        {inBank, "icon.fxp"},
        {child, "folderIcon2"},
        {grandChild, "folderIcon3"},
        {zone, "sampleIcon"},
        {slice, "sampleIcon"},
        {usfProgram, "programIcon"},
        {usfZone, "sampleIcon"},
        {folders[0], "folderIcon1"},
        {folders[3], "folderIcon4"},
        {folders[4], "folderIcon5"},
        {folders[5], "folderIcon5"},
    };
    for (const Case& c : cases) EXPECT_EQ(iconName(c.node->getIcon()), c.icon) << c.node->getName();

    // A bitmap the skin lacks gives none, so the tree draws its own; it
    // comes when the skin has it.
    skin.remove("sampleIcon");
    EXPECT_EQ(zone->getIcon(), nullptr);
    EXPECT_EQ(slice->getIcon(), nullptr);
    skin.add("sampleIcon");
    EXPECT_EQ(iconName(zone->getIcon()), "sampleIcon");
    EXPECT_EQ(static_cast<USkinBitmap*>(zone->getIcon())->getSkinBitmap(), skin.bitmaps["sampleIcon"]);

    for (int i = 5; i >= 0; --i) folders[i]->release();
    for (BrowserNode* n : {static_cast<BrowserNode*>(usfZone), static_cast<BrowserNode*>(usfProgram),
             static_cast<BrowserNode*>(slice), static_cast<BrowserNode*>(zone), static_cast<BrowserNode*>(grandChild),
             static_cast<BrowserNode*>(child), static_cast<BrowserNode*>(inBank), static_cast<BrowserNode*>(program),
             static_cast<BrowserNode*>(bank), static_cast<BrowserNode*>(list)})
        n->release();
}

TEST_F(BrowserIcons, DiscsShowTheDriveIconAndFilesTheirOwnWhenTheSkinHasNone)
{
    std::unique_ptr<UIconDict> ownDict;
    if (!UIconDict::get()) ownDict = std::make_unique<UIconDict>();
    UIconDict* dict = UIconDict::get();
    ASSERT_NE(dict, nullptr);
    auto* drive = new UDIBitmap(UPoint(16, 16));
    dict->setNamedIcon("CD-ROM", drive, false, 0);

    auto* device = new UsfDeviceNode(nullptr, nullptr, "sr0");
    auto* image = new UsfImageFileNode(nullptr, new FNPath(tree.path("disc.iso").c_str(), FPath::kFile));
    EXPECT_EQ(device->getIcon(), drive);
    EXPECT_EQ(image->getIcon(), drive);

    // A program file whose skin icon is missing shows the file's own icon,
    // also when the dictionary still holds the skin's icon for the type (as
    // after an editor registered it under a skin that had the bitmap).
    FNPath programPath(tree.path("a.fxp").c_str(), FPath::kFile);
    dict->setIconFromSkin(programPath.getFileType(), "icon.fxp", 0);
    skin.remove("icon.fxp");
    auto* program = new VstProgramNode(nullptr, programPath.clone());
    EXPECT_EQ(iconName(program->getIcon()), "?");
    skin.add("icon.fxp");
    EXPECT_EQ(iconName(program->getIcon()), "icon.fxp");
    // The module's dictionary outlives the test: its entry goes back to the
    // skin that was there before. One of the test's own goes with it.
    if (!ownDict) {
        USkinServices::set(previousSkin);
        dict->setIconFromSkin(programPath.getFileType(), "icon.fxp", 0);
        USkinServices::set(&skin);
    }

    program->release();
    image->release();
    device->release();
    drive->release();
}

TEST_F(BrowserIcons, CategoryNodesShowTheIconOfTheirCategoryNumber)
{
    resetArchiveCategoryIcons();
    // One icon per number with a short name: 0 ("-") to 20 ("WOD").
    EXPECT_EQ(archiveCategoryIconCount(), 21);
    struct Case
    {
        int32_t value;
        const char* icon;
    } const cases[] = {
        {0, "category.-"},
        {3 * 65536 + 7, "category.BS"},
        {3 * 65536, "category.BS"},
        {20 * 65536 + 2, "category.WOD"},
        {9 * 65536 + 1, ""}, // the skin has no "category.GIT"
        {21 * 65536, ""},
        {-1 * 65536 + 3, ""},
    };
    for (const Case& c : cases) {
        ArchiveCategoryNode node(nullptr, c.value);
        EXPECT_EQ(iconName(node.getIcon()), c.icon) << c.value;
    }
    skin.add("category.GIT");
    ArchiveCategoryNode guitar(nullptr, 9 * 65536 + 1);
    EXPECT_EQ(iconName(guitar.getIcon()), "category.GIT");
}

TEST_F(BrowserIcons, AnArchiveShowsItsOwnIconOrTheBrokenOne)
{
    const std::string file = archiveWithDescription(tree.path("lib"), "Lib", {{"a.fxp", "p"}});
    auto* mounted = new ArchiveRoot(nullptr, new FNPath(file.c_str(), FPath::kFile));
    ASSERT_NE(*mounted->getMountName(), 0);
    EXPECT_STREQ(mounted->getName(), "Grand Piano");
    EXPECT_EQ(iconName(mounted->getIcon()), "icon.qzb");

    // The archive's own icon comes before the content icon.
    ArchiveInfo* description = mounted->getDescription();
    ASSERT_NE(description, nullptr);
    auto* own = new UDIBitmap(UPoint(16, 16));
    auto* resource = new ArchiveResource;
    resource->setName("archive-icon");
    resource->setBitmap(own);
    description->addResource(resource, true);
    EXPECT_EQ(mounted->getIcon(), own);
    own->release();
    mounted->release();

    // Missing: the broken icon, and the name stays as it is.
    const std::string gone = tree.path("lib/Gone.qzb");
    auto* broken = new ArchiveRoot(nullptr, new FNPath(gone.c_str(), FPath::kFile));
    EXPECT_EQ(*broken->getMountName(), 0);
    EXPECT_STREQ(broken->getName(), "Gone.qzb");
    EXPECT_EQ(iconName(broken->getIcon()), "icon.qzb.broken");
    broken->release();

    // A skin without the broken icon marks the name instead.
    skin.remove("icon.qzb.broken");
    broken = new ArchiveRoot(nullptr, new FNPath(gone.c_str(), FPath::kFile));
    EXPECT_STREQ(broken->getName(), "Gone.qzb (!)");
    EXPECT_EQ(iconName(broken->getIcon()), "icon.qzb");
    broken->release();
}

} // namespace

namespace {

TEST(BrowserSkinIcons, TheEditorSkinHoldsEveryIconTheNodesAskFor)
{
    // An editor opened earlier in this process loads this skin once for the
    // process: check the one it holds, and leave it loaded for later tests.
    UIWizard* running = UIWizard::peekInstance();
    const bool ownSkin = !(running && running->peekDescription());
    if (ownSkin) {
        UIWizard::destroyInstance();
        const std::string skinFile = std::string(BRISEL_SOURCE_DIR) + "/sampler/editor/controllers/skin/skin.xml";
        FNPath skinPath(skinFile.c_str(), FPath::kFile);
        ASSERT_TRUE(UIWizard::getInstance()->loadSkin(&skinPath)) << UIWizard::getInstance()->getErrorText();
    }
    std::vector<std::string> names = {"contentIcon", "icon.fxp", "icon.fxb", "icon.qzb", "icon.qzb.broken",
        "sampleIcon", "programIcon", "protectedProgramIcon", "giga1Icon", "giga2Icon", "giga3Icon", "kontakt2Icon",
        "favoriteIcon", "folderIcon"};
    for (int i = 1; i <= 5; ++i) names.push_back("folderIcon" + std::to_string(i));
    for (const std::string& name : names) {
        UBitmap* icon = browserSkinIcon(name.c_str());
        ASSERT_NE(icon, nullptr) << name;
        EXPECT_EQ(icon->getWidth(), 16) << name;
        EXPECT_EQ(icon->getHeight(), 16) << name;
    }
    resetArchiveCategoryIcons();
    ASSERT_GT(archiveCategoryIconCount(), 20);
    for (int32_t number = 0; number < archiveCategoryIconCount(); ++number)
        EXPECT_NE(archiveCategoryIcon(number), nullptr) << number;
    if (!ownSkin)
        return;
    UIWizard::destroyInstance();
    // Without the skin the nodes show no skin icons.
    EXPECT_EQ(browserSkinIcon("sampleIcon"), nullptr);
    EXPECT_EQ(archiveCategoryIcon(3), nullptr);
}

} // namespace

namespace {

using EditorFileIcons = controllerstest::EditorFixture;

} // namespace

// The module's start-up reads the preferences before any skin is there;
// once the editor's skin is loaded, the icon dictionary answers the skin's
// icons for the sampler's own file types.
TEST_F(EditorFileIcons, TheSkinsFileTypeIconsReachTheIconDictionary)
{
    openEditor();
    UIconDict* dict = UIconDict::get();
    USkinServices* skin = USkinServices::get();
    ASSERT_NE(dict, nullptr);
    ASSERT_NE(skin, nullptr);
    for (const char* kind : {"fxp", "fxb", "qzb"}) {
        const std::string icon = std::string("icon.") + kind;
        ASSERT_NE(skin->findSkinBitmap(icon.c_str()), nullptr) << icon;
        const std::string file = folder.file((std::string("a.") + kind).c_str());
        FNPath path(file.c_str(), FPath::kFile);
        UBitmap* answered = dict->getIconForPath(&path, 0);
        EXPECT_EQ(iconName(answered), icon);
        if (auto* skinned = dynamic_cast<USkinBitmap*>(answered)) {
            EXPECT_EQ(skinned->getSkinBitmap(), skin->findSkinBitmap(icon.c_str())) << icon;
        }
        if (answered)
            answered->release();
    }
}
