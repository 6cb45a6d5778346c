// Loading skins from folders and resource archives: includes, errors, the
// description in force, translations, language symbols, skin-bound bitmaps
// and the scheme's colours, and the application's skin loading.
#include "description_test_support.h"

#include "framework/core/fmessage.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fresourcearchive.h"
#include "framework/files/pzlibengine.h"
#include "framework/files/tests/archive_test_support.h"
#include "framework/gui/app/tests/app_test_support.h"
#include "framework/gui/app/uskinloader.h"
#include "framework/gui/draw/udelegatedbitmap.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/views/uscheme.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fxmlarchive.h"
#include "platform/image/png.h"

#include <cstring>

namespace {

// Every test here starts and ends without a wizard and without an application scheme. Both are
// global, so a skin, a defined symbol or a colour left by one test would otherwise reach the next.
class DescriptionLoading : public ArchiveTest
{
protected:
    // The base class goes first because it prepares the folder that the tests write to. TearDown
    // runs the other way round and drops the wizard before the base class cleans up.
    void SetUp() override
    {
        ArchiveTest::SetUp();
        UIWizard::destroyInstance();
        gDescriptionOptions = kDescriptionDefaultOptions;
        UScheme::setApplicationScheme(nullptr);
    }
    void TearDown() override
    {
        UIWizard::destroyInstance();
        UScheme::setApplicationScheme(nullptr);
        ArchiveTest::TearDown();
    }

    // A PNG of one colour.
    void png(const std::string& relative, int32_t width, int32_t height, uint32_t word)
    {
        // Each row takes 64 bytes, which is room for 16 pixels of four bytes, so width must not
        // exceed 16; the widest image here is 8. The pixel at x 2, y 1 starts at byte 1 * 64 + 2 *
        // 4 = 72. Unused bytes stay zero.
        std::vector<uint8_t> px(size_t(64) * size_t(height), 0);
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                std::memcpy(px.data() + y * 64 + x * 4, &word, 4);
        std::string error;
        ASSERT_TRUE(platform::image::writePngFile(at(relative), px.data(), width, height, 64, error)) << error;
    }

    bool load(const std::string& relative)
    {
        // The path is relative to the test's folder. A false result leaves the description in
        // force unchanged, which several tests check through current().
        FNPath p = path(relative);
        return UIWizard::getInstance()->loadSkin(&p);
    }

    // Null until a skin has loaded. The pointer, and the nodes and bitmaps taken from it, belong
    // to the skin in force, so tests fetch them again after another successful load.
    UIDescription* current() { return UIWizard::getInstance()->peekDescription(); }

    // "skin.xml" includes a.xml, which includes b.xml, which may include c.xml.
    void writeChain(const std::string& folder, bool third)
    {
        writeFile(folder + "/skin.xml", "<header><include file=\"a.xml\"/></header>"
                                        "<template name=\"top\"/>");
        writeFile(folder + "/a.xml", "<header><include file=\"b.xml\"/></header><template name=\"a\"/>");
        writeFile(folder + "/b.xml", std::string(third ? "<header><include file=\"c.xml\"/></header>" : "")
                                         + "<template name=\"b\"/>");
        // Written even when b.xml does not include it. When the third level fails, the cause is
        // therefore the depth and not a missing file.
        writeFile(folder + "/c.xml", "<template name=\"c\"/>");
    }
};

TEST_F(DescriptionLoading, TwoLevelsOfIncludesLoadAThirdFails)
{
    makeFolder("two");
    writeChain("two", false);
    ASSERT_TRUE(load("two/skin.xml")) << UIWizard::getInstance()->getErrorText();
    for (const char* name : { "top", "a", "b" })
        EXPECT_NE(current()->findTemplate(name), nullptr) << name;

    makeFolder("three");
    writeChain("three", true);
    // skin.xml includes a.xml and that includes b.xml, which are the two levels allowed. c.xml
    // would be the third, so the whole load fails and not just the last include.
    EXPECT_FALSE(load("three/skin.xml"));
    // The previous skin stays in force.
    EXPECT_NE(current()->findTemplate("b"), nullptr);
    // This check tells the two skins apart: both have a template "b", but only the failed one
    // leads to "c".
    EXPECT_EQ(current()->findTemplate("c"), nullptr);

    makeFolder("self");
    // A file that includes itself must end in an error and not in endless reading.
    writeFile("self/skin.xml", "<header><include file=\"skin.xml\"/></header>");
    EXPECT_FALSE(load("self/skin.xml"));
}

TEST_F(DescriptionLoading, AnIncludeWhoseConditionFailsIsNotOpened)
{
    makeFolder("s");
    // missing.xml is never written. The load can succeed only if the include is skipped before its
    // file is opened, while the condition "MAC" holds and lets part.xml in.
    writeFile("s/skin.xml", "<header><include file=\"missing.xml\" condition=\"Never\"/>"
                            "<include file=\"part.xml\" condition=\"MAC\"/></header>");
    writeFile("s/part.xml", "<template name=\"part\"/>");
    ASSERT_TRUE(load("s/skin.xml"));
    EXPECT_NE(current()->findTemplate("part"), nullptr);
    // With the symbol defined the same skin file now fails, which shows that the condition alone
    // had kept the missing file out.
    UIWizard::getInstance()->define("Never");
    EXPECT_FALSE(load("s/skin.xml"));
}

TEST_F(DescriptionLoading, AFailedLoadKeepsThePreviousSkinAndNamesTheError)
{
    makeFolder("good");
    writeFile("good/skin.xml", "<template name=\"kept\"/>");
    makeFolder("bad");
    // The line breaks matter: the misplaced button stands on the third line, and the error context
    // must say so.
    writeFile("bad/skin.xml", "<skin>\n<templates>\n<button name=\"b\"/>\n</templates>\n</skin>\n");
    ASSERT_TRUE(load("good/skin.xml"));
    UIDescription* before = current();
    EXPECT_FALSE(load("bad/skin.xml"));
    // Compares the object itself, so a failed load may not even replace the description with an
    // equal one.
    EXPECT_EQ(current(), before);
    EXPECT_STREQ(UIWizard::getInstance()->getErrorText(), "Unexpected Tag!");
    EXPECT_STREQ(UIWizard::getInstance()->getErrorContext(), "Line 3");

    // The content would be a valid skin, as in the other tests. The refusal comes from the file's
    // name, and with a different error text than a parsing failure.
    writeFile("skin.txt", "<template name=\"t\"/>");
    EXPECT_FALSE(load("skin.txt"));
    EXPECT_STREQ(UIWizard::getInstance()->getErrorText(), "Invalid Skin File!");
    EXPECT_EQ(current(), before);
}

TEST_F(DescriptionLoading, AFolderSkinAndItsArchiveGiveTheSameTree)
{
    makeFolder("pack");
    makeFolder("pack/img");
    writeChain("pack", false);
    // Replaces the b.xml from writeChain with one that has an image and a view, so the comparison
    // covers content reached through two includes and a file in a subfolder.
    writeFile("pack/b.xml", "<resources><bitmap name=\"knob\" path=\"img\\knob.png\"/></resources>"
                            "<template name=\"b\"><view name=\"v\" size=\"1,2,3,4\"/></template>");
    png("pack/img/knob.png", 5, 3, 0xFF336699u);
    ASSERT_TRUE(load("pack/skin.xml"));
    // The text must be taken now, because loading the archive puts another description in force.
    std::string fromFolder = descriptionDump(current());
    UBitmap* knob = current()->getBitmap("knob");
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->getWidth(), 5);

    FNPath archivePath = path("pack.krf");
    auto* archive = new FResourceArchive(&archivePath);
    FNPath folder = path("pack", FPath::kFolder);
    // Subfolders have to be included or img/knob.png would be missing from the archive. The bitmap
    // check after loading would then fail.
    ASSERT_TRUE(archive->buildFromFolder(&folder, FResourceArchive::kIncludeSubFolders, nullptr,
                                         &PZlibEngine::kClassId));
    archive->release();
    // The application registers the archive's file type when it starts.
    FResourceArchive::registerResourceFileType();
    ASSERT_TRUE(load("pack.krf")) << UIWizard::getInstance()->getErrorText();
    EXPECT_EQ(descriptionDump(current()), fromFolder);
    // Asked for again because the earlier pointer came from the folder's description. Height is
    // checked this time, width was checked before.
    knob = current()->getBitmap("knob");
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->getHeight(), 3);
}

TEST_F(DescriptionLoading, DerivedBitmapsFromFilesAndFromOtherResources)
{
    makeFolder("s");
    // The strip is 8 by 2 pixels; the frame and section widths expected below follow from that.
    png("s/strip.png", 8, 2, 0xFF102030u);
    writeFile("s/skin.xml", "<resources>"
                            "<bitmap name=\"base\" path=\"strip.png\" mask=\"#FF00FF\"/>"
                            "<bitmap name=\"byname\" path=\"base\"/>"
                            "<filmstrip name=\"frames\" path=\"base\" framecount=\"4\" framealign=\"horizontal\"/>"
                            "<dbitmap name=\"stretch\" path=\"strip.png\" center=\"1,0,2,2\"/>"
                            "<section name=\"window\" path=\"base\" rect=\"2,0,4,2\" data=\"reference\" alpha=\"#40\"/>"
                            "<section name=\"copy\" path=\"base\" rect=\"2,0,4,2\" alpha=\"#40\"/>"
                            "<collection name=\"set\"><bitmap name=\"one\" path=\"strip.png\"/>"
                            "<bitmap name=\"two\" path=\"nothing.png\"/><bitmap name=\"three\" path=\"strip.png\"/>"
                            "</collection>"
                            "</resources>");
    ASSERT_TRUE(load("s/skin.xml"));
    UIDescription* d = current();
    // A plain bitmap takes its path as a file and does not look for a resource of that name. The
    // filmstrip and the sections below do accept "base".
    EXPECT_EQ(d->getBitmap("byname"), nullptr);
    UBitmap* frames = d->getBitmap("frames");
    ASSERT_NE(frames, nullptr);
    // Four horizontal frames share the 8 pixels, so one frame is 2 wide.
    EXPECT_EQ(frames->getWidth(), 2);
    EXPECT_NE(d->getBitmap("stretch"), nullptr);
    UBitmap* base = d->getBitmap("base");
    // With data="reference" the section is a window onto the base bitmap and delegates to it. Its
    // rect runs from 2 to 4, so it is 2 wide.
    auto* window = dynamic_cast<UBitmapSection*>(d->getBitmap("window"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getDelegate(), base);
    EXPECT_EQ(window->getWidth(), 2);
    // Without "reference" the same rect gives a bitmap with pixels of its own, so the separate
    // alpha of the copy does not touch the base. The buffers are compared below to prove it.
    auto* copy = dynamic_cast<UDIBitmap*>(d->getBitmap("copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, base);
    EXPECT_EQ(copy->getWidth(), 2);
    auto* baseBits = dynamic_cast<UDIBitmap*>(base);
    ASSERT_NE(baseBits, nullptr);
    EXPECT_NE(copy->getPixels(), baseBits->getPixels());
    UBitmapCollection* set = d->getBitmapCollection("set");
    ASSERT_NE(set, nullptr);
    // The entry whose file does not exist is left out, and the ones after it are still loaded:
    // three nodes give two bitmaps.
    EXPECT_EQ(set->getCount(), 2);
    // A second request returns the same collection and does not build another.
    EXPECT_EQ(d->getBitmapCollection("set"), set);
}

TEST_F(DescriptionLoading, SkinBoundBitmapsFollowTheSkin)
{
    // The two objects below are created while no wizard exists. They must cope with that, staying
    // empty until a skin is announced.
    UIWizard::destroyInstance();
    USkinBitmap bitmap("knob");
    USkinBitmapCollection strips("strips");
    EXPECT_FALSE(bitmap.isValid());
    EXPECT_EQ(bitmap.getWidth(), 0);
    makeFolder("s");
    png("s/knob.png", 7, 4, 0xFF000000u);
    writeFile("s/skin.xml", "<resources><bitmap name=\"knob\" path=\"knob.png\"/>"
                            "<collection name=\"strips\"><bitmap name=\"k\" path=\"knob.png\"/></collection>"
                            "</resources>");
    ASSERT_TRUE(load("s/skin.xml"));
    EXPECT_FALSE(bitmap.isValid()) << "nothing changes before the notice";
    // Loading alone does not update them. They look up their names again when this notice is sent,
    // so code that loads a skin has to send it afterwards.
    UIWizard::getInstance()->notifySkinDependents();
    EXPECT_TRUE(bitmap.isValid());
    EXPECT_EQ(bitmap.getWidth(), 7);
    EXPECT_EQ(bitmap.getHeight(), 4);
    EXPECT_EQ(strips.getCount(), 1);

    makeFolder("t");
    writeFile("t/skin.xml", "<template name=\"x\"/>");
    // This skin has neither name. After the notice the objects must let go of the old skin's
    // bitmaps and be empty again.
    ASSERT_TRUE(load("t/skin.xml"));
    UIWizard::getInstance()->notifySkinDependents();
    EXPECT_FALSE(bitmap.isValid());
    EXPECT_EQ(strips.getCount(), 0);
}

TEST_F(DescriptionLoading, SchemeColoursAndNamedColours)
{
    auto* scheme = new UScheme;
    UScheme::setApplicationScheme(scheme);
    // The application scheme keeps its own reference, so the pointer stays usable until TearDown
    // sets the scheme to null.
    scheme->release();
    makeFolder("s");
    writeFile("s/skin.xml", "<scheme><color name=\"buttonface\" value=\"#123456\"/>"
                            "<color name=\"valuebar\" value=\"#654321\"/>"
                            "<size name=\"margin\" value=\"9\"/></scheme>"
                            "<resources><bitmap name=\"b\" path=\"b.png\" mask=\"valuebar\"/></resources>");
    ASSERT_TRUE(load("s/skin.xml"));
    // "buttonface" is the standard colour at index 0 and is read by index. "valuebar" is not a
    // standard colour, so it is kept under its name and found through findColor.
    EXPECT_EQ(scheme->getColor(0).getRGB(), 0x123456u);
    UColor named;
    EXPECT_TRUE(scheme->findColor("valuebar", named));
    EXPECT_EQ(named.getRGB(), 0x654321u);
    EXPECT_EQ(scheme->getMetric(0), 9);
    // A colour attribute may name the scheme's named colour.
    ASSERT_NE(current()->findBitmapNode("b")->mask, nullptr);
    // The bitmap's file does not exist, which does not matter because only its node is read. The
    // mask names "valuebar" and must come out as the colour that the scheme section gave it.
    EXPECT_EQ(current()->findBitmapNode("b")->mask->getRGB(), 0x654321u);
}

TEST_F(DescriptionLoading, SizeNodeTakesTheSchemeMetricWithoutAValue)
{
    auto* scheme = new UScheme;
    // Set before the description is read, because a size node without a value takes the metric
    // while it is being read. "margin" is metric 0 and gets 11; "other" is no metric and stays 0.
    scheme->setMetric(0, 11);
    UScheme::setApplicationScheme(scheme);
    scheme->release();
    DescriptionRead r("<scheme><size name=\"margin\"/><size name=\"other\"/></scheme>");
    FTagNode* s = r.description->getRoot()->getScheme();
    EXPECT_EQ(static_cast<FSizeNode*>(s->getChild(0))->value, 11);
    EXPECT_EQ(static_cast<FSizeNode*>(s->getChild(1))->value, 0);
}

TEST_F(DescriptionLoading, ExportingTheSchemeWritesItsStandardEntriesInOrderAndReplacingDropsNamedColours)
{
    // The section starts with a colour that is not standard, a standard one and a size, so both
    // the dropping and the keeping of old entries can be seen.
    DescriptionRead r("<scheme><color name=\"valuebar\" value=\"#102030\"/>"
                      "<color name=\"buttonface\" value=\"#123456\"/><size name=\"margin\" value=\"9\"/></scheme>");
    auto* section = static_cast<FSchemeNode*>(r.description->getRoot()->getScheme());
    ASSERT_NE(section, nullptr);
    auto* scheme = new UScheme;
    // Colour 3 and metric 2 get values of their own, so an export that mixed up the order would be
    // noticed.
    scheme->setColor(3, UColor::fromRGB(0xABCDEF));
    scheme->setMetric(2, 99);
    // Collects the children of one type in their order. The pointers are borrowed from the
    // section, and an export may remove nodes, so the list is made again after each export.
    auto ofKind = [&](int32_t type) {
        std::vector<FTagNode*> out;
        for (FTagNode* child : section->children)
            if (child->getType() == type)
                out.push_back(child);
        return out;
    };

    // Replacing removes both old colours and writes the full standard set, so the node at index i
    // is standard colour i. Entries of other kinds are left alone, which is why one size remains.
    scheme->exportColors(*section, true);
    const std::vector<FTagNode*> colors = ofKind(FColorNode::kType);
    ASSERT_EQ(colors.size(), size_t(UScheme::kColorCount)) << "only the standard colours are left";
    for (int32_t i = 0; i < UScheme::kColorCount; ++i) {
        EXPECT_STREQ(colors[size_t(i)]->getName(), UScheme::getColorName(i));
        EXPECT_TRUE(static_cast<FColorNode*>(colors[size_t(i)])->color.isEqual(scheme->getColor(i))) << i;
    }
    EXPECT_EQ(static_cast<FColorNode*>(colors[3])->color.getRGB(), 0xABCDEFu);
    EXPECT_EQ(ofKind(FSizeNode::kType).size(), 1u) << "the sizes are not colours";

    // Without replacing, the metrics follow what the section holds.
    scheme->exportMetrics(*section, false);
    std::vector<FTagNode*> sizes = ofKind(FSizeNode::kType);
    ASSERT_EQ(sizes.size(), size_t(1 + UScheme::kMetricCount));
    EXPECT_EQ(static_cast<FSizeNode*>(sizes[0])->value, 9);
    for (int32_t i = 0; i < UScheme::kMetricCount; ++i) {
        EXPECT_STREQ(sizes[size_t(1 + i)]->getName(), UScheme::getMetricName(i));
        EXPECT_EQ(static_cast<FSizeNode*>(sizes[size_t(1 + i)])->value, scheme->getMetric(i));
    }
    EXPECT_EQ(static_cast<FSizeNode*>(sizes[3])->value, 99);
    // Replacing clears the old entry and those from the previous export, so the count is exact and
    // repeated exports do not pile up.
    scheme->exportMetrics(*section, true);
    EXPECT_EQ(ofKind(FSizeNode::kType).size(), size_t(UScheme::kMetricCount));

    scheme->exportFonts(*section, true);
    const std::vector<FTagNode*> fonts = ofKind(FFontNode::kType);
    ASSERT_EQ(fonts.size(), size_t(UScheme::kFontCount));
    for (int32_t i = 0; i < UScheme::kFontCount; ++i) {
        auto* node = static_cast<FFontNode*>(fonts[size_t(i)]);
        const UFont& font = scheme->getFont(i);
        EXPECT_STREQ(node->getName(), UScheme::getFontName(i));
        EXPECT_STREQ(node->face.text(), font.getName());
        EXPECT_EQ(node->size, font.getSize());
        EXPECT_EQ(node->style, font.getStyle());
    }
    scheme->release();
}

// The translator of these tests, our own, in gTranslator.
class DescriptionTranslation : public DescriptionLoading
{
protected:
    void SetUp() override
    {
        DescriptionLoading::SetUp();
        // The global translator is saved and put back in TearDown. The literal translator is
        // installed again after each change so that it goes with the one now in force.
        saved = gTranslator;
        translator = new UTranslator;
        gTranslator = translator;
        installLiteralTranslator();
    }
    void TearDown() override
    {
        // The old translator is restored and installed before ours is deleted, so the global never
        // points at a deleted object.
        gTranslator = saved;
        installLiteralTranslator();
        delete translator;
        DescriptionLoading::TearDown();
    }
    void choose(const char* code)
    {
        // The choice is read from a stream holding two raw bytes, so code needs at least two
        // characters and its terminator is not written. Without the rewind the reader would start
        // at the end.
        FMemoryStream choice;
        choice.writeRaw(code, 2);
        choice.rewind();
        translator->readLanguageChoice(&choice);
    }
    UTranslator* translator = nullptr;
    UTranslator* saved = nullptr;
};

TEST_F(DescriptionTranslation, TheSkinsTranslationsTranslateItsTitles)
{
    // The language is chosen before the load, since titles are translated while the skin is read.
    choose("de");
    makeFolder("s");
    writeFile("s/words.xml", "<LanguageTable><language key=\"us\">English</language>"
                             "<language key=\"de\">Deutsch</language></LanguageTable>"
                             "<StringTable><String Key=\"Volume\"><de>Lautstaerke</de></String></StringTable>");
    writeFile("s/skin.xml", "<header><info name=\"Skin-Name\" value=\"x\"/><translations file=\"words.xml\"/></header>"
                            "<template name=\"t\" title=\"Volume\"><row title=\"Volume\"/></template>");
    ASSERT_TRUE(load("s/skin.xml"));
    FTemplateNode* t = current()->findTemplate("t");
    // The title of the template and that of the row nested in it are both looked up by the key
    // "Volume".
    EXPECT_STREQ(t->title.text(), "Lautstaerke");
    EXPECT_STREQ(static_cast<FFrameNode*>(t->getChild(0))->title.text(), "Lautstaerke");
    // Written back, a title is its key again.
    FMemoryStream out;
    // Writing uses the key and not the German text, so a skin saved under one language can still
    // be translated into another.
    current()->writeXml(&out, nullptr);
    std::string text(out.getData(), size_t(out.getSize()));
    EXPECT_NE(text.find("title=\"Volume\""), std::string::npos);
}

TEST_F(DescriptionTranslation, AsianLanguagesDefineTheirSymbol)
{
    choose("jp");
    EXPECT_TRUE(UIWizard::getInstance()->evaluateCondition("Language:Asia", nullptr));
    // The second check needs a wizard created under the new language, so the one made for "jp" is
    // removed before the choice changes.
    UIWizard::destroyInstance();
    choose("de");
    EXPECT_FALSE(UIWizard::getInstance()->evaluateCondition("Language:Asia", nullptr));
}

TEST_F(DescriptionTranslation, ReloadAnswersOneAndReadsTheFileAgain)
{
    FMessage reload("ReloadDescription");
    // With no skin loaded there is nothing to read, yet the message still counts as handled and no
    // description appears.
    EXPECT_EQ(UIWizard::getInstance()->receiveMessage(&reload), 1);
    EXPECT_EQ(UIWizard::getInstance()->peekDescription(), nullptr);
    makeFolder("s");
    writeFile("s/skin.xml", "<template name=\"one\"/>");
    ASSERT_TRUE(load("s/skin.xml"));
    // The file is rewritten under the same path. Finding "two" proves that the reload reads the
    // file again and does not reuse what was loaded.
    writeFile("s/skin.xml", "<template name=\"two\"/>");
    EXPECT_EQ(UIWizard::getInstance()->receiveMessage(&reload), 1);
    EXPECT_NE(current()->findTemplate("two"), nullptr);
}

class DescriptionApplication : public AppFixture
{
protected:
    // The application is taken down first, while the wizard it may use still exists. The wizard is
    // then removed in case the test did not release the application.
    void TearDown() override
    {
        AppFixture::TearDown();
        UIWizard::destroyInstance();
    }
};

TEST_F(DescriptionApplication, TheApplicationLoadsThroughTheFullBuilder)
{
    startApp(1);
    std::string missing = home + "/none.xml";
    EXPECT_FALSE(app->loadSkin(missing, true));
    auto texts = alertTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.back(), "Skin file '" + missing + "' not found!");

    std::string good = home + "/skin.xml";
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // loadSkin opens it. The bitmap's file is missing, and the load is still expected to succeed.
    std::ofstream(good) << "<resources><bitmap name=\"k\" path=\"k.png\"/></resources><template name=\"t\"/>";
    USkinBitmap bitmap("k");
    EXPECT_TRUE(app->loadSkin(good, true));
    ASSERT_NE(UIWizard::peekInstance(), nullptr);
    EXPECT_NE(UIWizard::peekInstance()->peekDescription()->findTemplate("t"), nullptr);

    std::string broken = home + "/broken.xml";
    std::ofstream(broken) << "<skin>\n<frame/>\n</skin>";
    EXPECT_FALSE(app->loadSkin(broken, true));
    // The application puts the wizard's error text and context into one alert. The misplaced frame
    // is on the second line of the file.
    EXPECT_EQ(alertTexts().back(), "Skin parsing failed: Unexpected Tag!\nContext: Line 2");

    // The application's end takes the builder with it.
    app->release();
    // Cleared because the pointer is no longer valid after the release, and the fixture's TearDown
    // still has to run.
    app = nullptr;
    EXPECT_EQ(UIWizard::peekInstance(), nullptr);
}

} // namespace

namespace {

// Holds copies of the text and the level, since takeShippedPreset releases the preset before the
// test looks at the results.
struct ShippedPreset
{
    std::string list, name;
    int32_t value = 0;
    bool canModify = false;
};
std::vector<ShippedPreset> gShipped;

// The sink is handed a reference and must release it, so the level is read first. Null names
// become empty strings, and a preset that is not an FAttributes leaves the level at 0.
void takeShippedPreset(const char* list, const char* name, CmObject* preset, bool canModify)
{
    ShippedPreset p{ list ? list : "", name ? name : "", 0, canModify };
    if (auto* attributes = cmCast<FAttributes>(preset))
        attributes->getInt("level", p.value);
    gShipped.push_back(p);
    preset->release();
}

std::string presetFileText(const char* rootTag, int32_t level)
{
    FAttributes list;
    auto* preset = new FAttributes;
    preset->setIntAttribute("level", level);
    // kOwned passes the preset to the list, which is why it is not released here.
    list.setObject("Preset", preset, FAttributes::kOwned);
    FMemoryStream out;
    FXmlArchive archive(&out, true);
    EXPECT_TRUE(archive.write(rootTag, list));
    // The text is copied by size out of the stream, which is gone once the function returns.
    return std::string(out.getData(), size_t(out.getSize()));
}

} // namespace

TEST_F(DescriptionLoading, ShippedPresetsGoToTheirListsWhenTheSkinIsInForce)
{
    gShipped.clear();
    // The sink must be set before the load, because the presets are handed over during it. It is
    // static, so it is removed again right after.
    UIDescription::setPresetSink(takeShippedPreset);
    makeFolder("s");
    writeFile("s/init.xml", presetFileText("ProgramPreset", 7));
    writeFile("s/fixed.xml", presetFileText("ProgramPreset", 9));
    writeFile("s/other.xml", presetFileText("BankPreset", 1));
    // The data attribute names the list, and the file's root tag must be that name followed by
    // "Preset". "Program" accepts "ProgramPreset", while other.xml has "BankPreset" and is skipped
    // without failing the load.
    writeFile("s/skin.xml", "<resources><preset name=\"Init\" path=\"init.xml\" data=\"Program\"/>"
                            "<preset name=\"Fixed\" path=\"fixed.xml\" data=\"Program\" flags=\"temporary\"/>"
                            "<preset name=\"Gone\" path=\"missing.xml\" data=\"Program\"/>"
                            "<preset name=\"Wrong\" path=\"other.xml\" data=\"Program\"/></resources>");
    ASSERT_TRUE(load("s/skin.xml"));
    UIDescription::setPresetSink(nullptr);
    // A missing file and one of another root tag add nothing.
    ASSERT_EQ(gShipped.size(), 2u);
    // Resources are kept in name order.
    EXPECT_EQ(gShipped[0].list, "Program");
    // "Fixed" comes before "Init" although the skin lists it second, because of the name order.
    // Its flag "temporary" turns canModify off; "Init" has no flags and stays modifiable.
    EXPECT_EQ(gShipped[0].name, "Fixed");
    EXPECT_EQ(gShipped[0].value, 9);
    EXPECT_FALSE(gShipped[0].canModify);
    EXPECT_EQ(gShipped[1].name, "Init");
    EXPECT_EQ(gShipped[1].value, 7);
    EXPECT_TRUE(gShipped[1].canModify);
}
