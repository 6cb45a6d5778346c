/*
 * Checks how a sampler's zones, folders and programs leave and re-enter the model: as exchange
 * XML, through the clipboard, as program files and as collected sample files. Most tests build an
 * ExchangeInstance, put zones into one of its programs with exchangeZone, run one operation and
 * compare the zones, the text or the file bytes with worked values. The XML tests usually write a
 * region, import the text into another program and compare the two ends. Results that the model
 * reports to its host are read from fields of the host object. Tests that replace process-wide
 * hooks or create temporary files put things back before they end.
 */
#include "platform/sys/tests/childwait.h"
#include "sampler/files/platformclipboard.h"
#include "sampler/files/vspatchcategory.h"
#include "sampler/files/vstpath.h"
#include "sampler/model/tests/model_testsupport.h"
#include "sampler/model/vstsamplerclipboard.h"
#include "sampler/model/vstsamplerxml.h"
#include "sampler/voicedata/vseffect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A sampler instance: root with 128 programs, its pool and its clipboard.
class ExchangeHost : public ModelTestHost
{
public:
    // The overrides answer the model from plain fields, so a test steers the model by assigning a
    // field, as the paste test does with selectedKey = 60.
    VstSamplerClipboard* getClipboard() override { return clipboard; }
    VstSamplerPatch* getCurrentProgram() override { return currentProgram; }
    int32_t getSelectedKey() override { return selectedKey; }
    void programReplaced(int32_t slot, VstSamplerPatch*) override { replaced.push_back(slot); }

    // This pointer is only borrowed here; ExchangeInstance creates the clipboard and releases it.
    VstSamplerClipboard* clipboard = nullptr;
    VstSamplerPatch* currentProgram = nullptr;
    int32_t selectedKey = -1;
    // Slot numbers are kept in the order of the calls. The undo tests read the last entry to learn
    // which program was swapped, or expect the list to stay empty.
    std::vector<int32_t> replaced;
};

// One complete model. Two of them in one test act as two separate sampler instances that share
// only the process-wide text clipboard. Program pointers taken from it go stale when an undo swaps
// the program, so fetch them again through program().
struct ExchangeInstance
{
    ExchangeInstance()
    {
        root = new VstSamplerPatch(&host, &pool, nullptr, "ROOT PATCH");
        // Host and pool both have to know the root before programs are added below it.
        host.root = root;
        pool.setRootPatch(root);
        for (int i = 1; i <= 128; ++i) {
            // Programs are children of the root in creation order. Names count from one while
            // child indices count from zero, so program(4) is "Program 5".
            VstSamplerPatch* program = root->newFolder();
            program->setTreeRoot(root);
            program->setName(("Program " + std::to_string(i)).c_str());
        }
        host.clipboard = new VstSamplerClipboard(&host, &pool);
        // This has to follow the loop, since child 0 does not exist before it.
        host.currentProgram = root->getChild(0);
    }
    ~ExchangeInstance()
    {
        // The clipboard goes first, while the tree, the pool and the host it was built on still
        // exist. The members are destroyed only after this body, so the pool also outlives the
        // root.
        host.clipboard->release();
        root->release();
    }
    VstSamplerPatch* program(int i) { return root->getChild(i); }

    // Declared before the pool because the pool's initializer takes its address. Members are
    // destroyed in reverse order, so the host also outlives the pool.
    ExchangeHost host;
    ModelTestPool pool { &host };
    VstSamplerPatch* root = nullptr;
};

// Adds a zone to the end of the patch and returns it for further edits. The zone starts selected,
// because copying and the mapping tools work on the selection; a test that wants a bystander
// deselects it afterwards.
VstSample* exchangeZone(ExchangeInstance& in, VstSamplerPatch* patch, const char* path, int32_t keyLow,
    int32_t keyHigh, int32_t root = 60)
{
    VstSample* zone = in.pool.newSample(patch);
    VstPath p(path);
    zone->setSamplePath(&p);
    zone->keyLow = keyLow;
    zone->keyHigh = keyHigh;
    zone->rootKey = root;
    // Read before addSample, so the count is the index the new zone will get: 0 in an empty patch,
    // 1 for the next one.
    zone->position = patch->getSampleCount();
    zone->setSelected(true);
    patch->addSample(zone);
    return zone;
}

// Wraps a body in the smallest frame the reader is tested with. The originator differs from the
// one a clipboard in these tests writes, which starts with "Brisel ", so the text counts as coming
// from elsewhere.
std::string exchangeText(const char* body)
{
    return std::string("<?xml version=\"1.0\"?><vst-xml version=\"1.0\"><originator>Other 1</originator>") + body
        + "</vst-xml>";
}

// Imports into program 1 and returns its first zone. Program 1 must be empty beforehand, or the
// zone returned may be an older one; a test that imports twice clears it in between. Callers check
// the result for null before using it.
VstSample* exchangeImportOne(ExchangeInstance& in, const std::string& text)
{
    VstSamplerPatch* target = in.program(1);
    target->importXml(text.c_str(), int32_t(text.size()), nullptr, false);
    return target->getSample(0);
}

struct ExchangeFixture : ::testing::Test
{
    // The member a is built before this body runs, so the backend is reset after the instance
    // exists but before the test body starts.
    ExchangeFixture() { setClipboardTextBackend(nullptr); }
    ExchangeInstance a;
};

} // namespace

TEST_F(ExchangeFixture, RegionCarriesPitchOfItsRootKeyAndReadsBack)
{
    // Root key 40 is 29 semitones below A at 440 Hz, so its pitch is 440 * 2^(-29/12) = 82.406891.
    // Range and root differ, which shows up any mix-up between them.
    VstSample* zone = exchangeZone(a, a.program(0), "/samples/bass.wav", 36, 48, 40);
    std::string text;
    VstExchangeXml::appendRegion(text, *zone);
    EXPECT_NE(text.find("<pitch>82.406891</pitch>"), std::string::npos) << text;
    EXPECT_NE(text.find("<rootKey>40</rootKey>"), std::string::npos);
    EXPECT_EQ(text.find("<tune"), std::string::npos) << "neutral tuning writes no tune line";
    EXPECT_EQ(text.find("<plexor"), std::string::npos) << "the default trigger rule writes no block";

    VstSample* read = exchangeImportOne(a, exchangeText(text.c_str()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->keyLow, 36);
    EXPECT_EQ(read->keyHigh, 48);
    EXPECT_EQ(read->rootKey, 40);
    ASSERT_NE(read->getSamplePath(), nullptr);
    EXPECT_STREQ(read->getSamplePath()->getCString(), "/samples/bass.wav");
    // No such file exists on disk, so the zone only has to keep its path; either state, missing or
    // not loaded, is accepted.
    EXPECT_TRUE(read->isMissing() || !read->isLoaded());
}

TEST_F(ExchangeFixture, SustainLoopEndIsWrittenInclusiveAndReadBackExclusive)
{
    VstSample* zone = exchangeZone(a, a.program(0), "/s/loop.wav", 60, 60);
    // The argument false picks the sustain loop; true picks the other loop, which is checked
    // further down to stay off.
    zone->activeLoop(false).start = 100;
    zone->activeLoop(false).end = 2000;
    zone->activeLoop(false).mode = 2;
    zone->activeLoop(false).fade = 7;
    // The model's neutral octave is 5, while the text holds the distance from it: 6 is written as
    // octave="1" and has to come back as 6.
    zone->octave = 6;
    zone->coarse = -3;
    std::string text;
    VstExchangeXml::appendRegion(text, *zone);
    // The model's end is the first frame after the loop and the text names the last frame inside
    // it, so 2000 becomes 1999. Reading adds the one back; without that the loop would lose a
    // frame on every round trip.
    EXPECT_NE(text.find("<loop type=\"sustain\" mode=\"single\">\r\t<start>100</start>\r\t<end>1999</end>"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("<tune octave=\"1\" coarse=\"-3\" cent=\"0\"/>"), std::string::npos);

    VstSample* read = exchangeImportOne(a, exchangeText(text.c_str()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->activeLoop(false).start, 100);
    EXPECT_EQ(read->activeLoop(false).end, 2000);
    EXPECT_EQ(read->activeLoop(false).mode, 2);
    EXPECT_EQ(read->activeLoop(false).fade, 7);
    // A text with only a sustain loop must not switch on the other loop.
    EXPECT_EQ(read->activeLoop(true).mode, 0);
    EXPECT_EQ(read->octave, 6);
    EXPECT_EQ(read->coarse, -3);
}

TEST_F(ExchangeFixture, LoopPointsAreHeldToTheZonesFramesAndWriteBackAsTheyRead)
{
    // (region end, loop start, loop end as written) -> the loop read, then
    // the loop a text written from it reads as.
    struct Case
    {
        // The numbers are kept as text so that a case can hold values too large for any integer
        // type. A region end of 0 sets no limit on the loop, as the first case shows: 1999 reads
        // as 2000.
        const char* end;
        const char* loopStart;
        const char* loopEnd;
        // What the model holds after clamping. With region end 1000, a loop from 100 to 1999 is
        // cut to 100..1000, and one starting at 1500 shrinks to the empty loop 1000..1000.
        // Oversized ends stop at INT32_MAX and negative values at 0.
        double start;
        double endExclusive;
    } cases[] = {
        { "0", "100", "1999", 100, 2000 },
        { "1000", "100", "1999", 100, 1000 },
        { "1000", "1500", "1999", 1000, 1000 },
        { "0", "100", "1234567890123456789012345678901234567890", 100, double(INT32_MAX) },
        { "500", "-7", "-1234567890123456789012345678901234567890", 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.end) + " " + c.loopStart + " " + c.loopEnd);
        std::string body = std::string("<region id=\"0\" name=\"a\"><filename>/s/a.wav</filename><start>0</start><end>")
            + c.end + "</end><loop type=\"sustain\" mode=\"single\"><start>" + c.loopStart + "</start><end>"
            + c.loopEnd + "</end><fade>0</fade></loop></region>";
        VstSample* read = exchangeImportOne(a, exchangeText(body.c_str()));
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->activeLoop(false).start, c.start);
        EXPECT_EQ(read->activeLoop(false).end, c.endExclusive);
        std::string text;
        VstExchangeXml::appendRegion(text, *read);
        // The second import must find program 1 empty, because exchangeImportOne returns the first
        // zone. The text has been taken by now, so the pointer read is no longer needed.
        a.program(1)->removeAllSamples(false);
        VstSample* again = exchangeImportOne(a, exchangeText(text.c_str()));
        ASSERT_NE(again, nullptr);
        // An empty loop has no last frame to name, so for the cases where start equals end only
        // the zone itself has to survive the second trip.
        if (c.start != c.endExclusive) {
            EXPECT_EQ(again->activeLoop(false).start, c.start);
            EXPECT_EQ(again->activeLoop(false).end, c.endExclusive);
        }
        a.program(1)->removeAllSamples(false);
    }
}

TEST_F(ExchangeFixture, TriggerRulesTravelThroughTheText)
{
    VstSample* zone = exchangeZone(a, a.program(0), "/s/t.wav", 60, 60);
    zone->triggerCondition[0] = 3;
    // Slot 1 is left at 0 between two used slots. The index attribute has to bring 3 and 5 back to
    // slots 0 and 2 rather than packing them together.
    zone->triggerCondition[2] = 5;
    // The stored codes become words in the text: 1 is "OR" and 2 is "AND NOT".
    zone->triggerBool[0] = 1;
    zone->triggerBool[2] = 2;
    zone->triggerController[1] = 64;
    // Float limits are written as whole controller steps, so the round trip is not exact: 0.25
    // comes back as 32/127, about 0.252, and 0.75 as 96/127, about 0.756.
    zone->triggerLow[1] = 0.25f;
    zone->triggerHigh[1] = 0.75f;
    std::string text;
    VstExchangeXml::appendRegion(text, *zone);
    EXPECT_NE(text.find("<playif index=\"0\" value=\"3\" boolean=\"OR\"/>"), std::string::npos) << text;
    EXPECT_NE(text.find("<playif index=\"2\" value=\"5\" boolean=\"AND NOT\"/>"), std::string::npos);
    VstSample* read = exchangeImportOne(a, exchangeText(text.c_str()));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->triggerCondition[0], 3);
    EXPECT_EQ(read->triggerCondition[1], 0);
    EXPECT_EQ(read->triggerCondition[2], 5);
    EXPECT_EQ(read->triggerBool[0], 1);
    EXPECT_EQ(read->triggerBool[2], 2);
    EXPECT_EQ(read->triggerController[1], 64);
    EXPECT_NEAR(read->triggerLow[1], 32.0 / 127.0, 1e-6);
    EXPECT_NEAR(read->triggerHigh[1], 96.0 / 127.0, 1e-6);
}

TEST_F(ExchangeFixture, ReaderMapsKeysPitchAndSkipsJoinRegions)
{
    struct Case
    {
        const char* body;
        // A value of -1 means the case makes no claim about that field.
        int32_t keyLow, keyHigh, root;
    };
    // A lone startKey also sets the upper key. A pitch of 261.63 Hz gives root key 60, but an
    // explicit rootKey wins over it. Key 900 is held to 127, and an unknown element is skipped
    // together with its nested child without losing the region.
    const Case cases[] = {
        { "<region><filename>/a.wav</filename><startKey>60</startKey></region>", 60, 60, -1 },
        { "<region><filename>/a.wav</filename><startKey>60</startKey><endKey>72</endKey></region>", 60, 72, -1 },
        { "<region><filename>/a.wav</filename><pitch>261.63</pitch></region>", -1, -1, 60 },
        { "<region><filename>/a.wav</filename><pitch>261.63</pitch><rootKey>50</rootKey></region>", -1, -1, 50 },
        { "<region><filename>/a.wav</filename><startKey>900</startKey><bogus>1<x/></bogus></region>", 127, 127, -1 },
    };
    for (const Case& c : cases) {
        VstSamplerPatch* target = a.program(2);
        // The cases share one program, so it is emptied first; otherwise the count of one zone
        // would fail from the second case on.
        target->removeAll(false);
        const std::string text = exchangeText(c.body);
        // The return value is the number of regions imported, which lets the refusal further down
        // be told from a success.
        EXPECT_EQ(target->importXml(text.c_str(), int32_t(text.size()), nullptr, false), 1);
        ASSERT_EQ(target->getSampleCount(), 1) << c.body;
        VstSample* zone = target->getSample(0);
        if (c.keyLow >= 0) { EXPECT_EQ(zone->keyLow, c.keyLow) << c.body; }
        if (c.keyHigh >= 0) { EXPECT_EQ(zone->keyHigh, c.keyHigh) << c.body; }
        if (c.root >= 0) { EXPECT_EQ(zone->rootKey, c.root) << c.body; }
    }
    VstSamplerPatch* target = a.program(3);
    const std::string join = exchangeText("<region type=\"join\"><filename>/a.wav</filename></region>");
    target->importXml(join.c_str(), int32_t(join.size()), nullptr, false);
    EXPECT_EQ(target->getSampleCount(), 0);
    // This text has a region but neither the XML declaration nor the version attribute, and it is
    // refused as a whole: 0 is returned and nothing is added.
    const char* notXml = "<vst-xml><region><filename>/a.wav</filename></region></vst-xml>";
    EXPECT_EQ(target->importXml(notXml, int32_t(std::strlen(notXml)), nullptr, false), 0);
    EXPECT_EQ(target->getSampleCount(), 0);
}

TEST_F(ExchangeFixture, FoldersOpenNewFoldersAndCutTextKeepsWhatWasRead)
{
    const std::string text = exchangeText("<folder name=\"Top\"><folder name=\"Inner\">"
                                          "<region><filename>/in.wav</filename></region></folder>"
                                          "<region><filename>/top.wav</filename></region></folder>");
    VstSamplerPatch* target = a.program(4);
    target->importXml(text.c_str(), int32_t(text.size()), nullptr, false);
    // The outermost folder names the program imported into instead of adding a level; only the
    // folder inside it becomes a child.
    EXPECT_STREQ(target->name(), "Top");
    ASSERT_EQ(target->getChildCount(), 1);
    EXPECT_STREQ(target->getChild(0)->name(), "Inner");
    EXPECT_EQ(target->getChild(0)->getSampleCount(), 1);
    // The region after the inner folder's end tag belongs to the outer level again, so the reader
    // has to step back up when a folder closes.
    EXPECT_EQ(target->getSampleCount(), 1);

    // Cut inside the second region's file name: the first region stays.
    const std::string two = exchangeText(
        "<region><filename>/one.wav</filename></region><region><filename>/two.wav</filen");
    VstSamplerPatch* other = a.program(5);
    // Taking off 20 characters removes the 10 of "</vst-xml>" and then "wav</filen", which leaves
    // the text ending in "/two.".
    other->importXml(two.c_str(), int32_t(two.size() - 20), nullptr, false);
    bool first = false;
    // Searches instead of checking a count, because the test leaves open whether the half-read
    // second region adds a zone.
    for (int32_t i = 0; i < other->getSampleCount(); ++i)
        first = first || std::strcmp(other->getSample(i)->getSamplePath()->getCString(), "/one.wav") == 0;
    EXPECT_TRUE(first);
}

TEST_F(ExchangeFixture, CopiedTextIsWellFormedXmlWithAwkwardNamesAndPaths)
{
    VstSamplerPatch* program = a.program(0);
    // Ampersand, quotes and angle brackets have to be escaped in both attributes and element text,
    // and the non-ASCII letters have to pass through unchanged.
    const char* name = "Bass & \"Lead\" <é>";
    const char* path = "/samples/R&B <\"x\">/ü.wav";
    VstSample* zone = exchangeZone(a, program, path, 40, 50);
    zone->setName(name);
    // The mark makes the program's own name part of the text, as a folder; the last check of this
    // test relies on it.
    program->setMarked(true);
    program->setName("Kit & <Co>");
    a.host.clipboard->writeXml(program);
    const std::string text = a.host.clipboard->getLastText();
    ASSERT_FALSE(text.empty());

    // mkstemp writes the final name into this array, so it must be a writable buffer and not a
    // pointer to a literal.
    char file[] = "/tmp/exchange-XXXXXX";
    const int fd = mkstemp(file);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, text.data(), text.size()), ssize_t(text.size()));
    close(fd);
    // The outside parser is optional. Where it is not installed, the import further down still
    // checks the round trip.
    if (access("/usr/bin/xmllint", X_OK) == 0) {
        const std::string command = std::string("/usr/bin/xmllint --noout ") + file + " 2>/dev/null";
        EXPECT_EQ(childwait::shell(command), 0) << text;
    }
    unlink(file);

    VstSamplerPatch* target = a.program(7);
    target->importXml(text.c_str(), int32_t(text.size()), nullptr, false);
    ASSERT_EQ(target->getSampleCount(), 1);
    EXPECT_STREQ(target->getSample(0)->name, name);
    EXPECT_STREQ(target->getSample(0)->getSamplePath()->getCString(), path);
    EXPECT_STREQ(target->name(), "Kit & <Co>");
}

TEST_F(ExchangeFixture, CopyWithoutSelectionWritesOnlyTheFrameAndLeavesNothingToPaste)
{
    VstSample* zone = exchangeZone(a, a.program(0), "/a.wav", 60, 60);
    zone->setSelected(false);
    a.host.clipboard->writeXml(a.program(0));
    // The text is written even with nothing selected, but it holds only the declaration, the
    // originator and the closing tag.
    EXPECT_EQ(a.host.clipboard->getLastText(),
        "<?xml version=\"1.0\"?><vst-xml version=\"1.0\">" + a.host.clipboard->getOriginatorLine() + "</vst-xml>");
    EXPECT_EQ(a.host.clipboard->getCopyPatch()->getTotalSampleCount(), 0);
    setClipboardTextBackend(nullptr);
    // A paste could draw on the internal copy or on the platform's text. The copy is empty
    // already, so clearing the text leaves no source and canPaste has to be false.
    PlatformClipboard().clear();
    EXPECT_FALSE(a.host.clipboard->canPaste());
}

TEST_F(ExchangeFixture, TheOriginatorIsARandomTokenPerClipboard)
{
    ExchangeInstance b;
    const std::string& mine = a.host.clipboard->getOriginatorLine();
    // Both clipboards are alive at the same time and must still differ; a line shared by instances
    // could not tell one's text from the other's.
    EXPECT_NE(mine, b.host.clipboard->getOriginatorLine());
    // rfind with start position 0 can only match at the very beginning, so this is a prefix test.
    EXPECT_EQ(mine.rfind("<originator>Brisel ", 0), 0u);
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<void*>(a.host.clipboard));
    // The token travels in text that other programs can read, so it must not contain the
    // clipboard's address.
    EXPECT_EQ(mine.find(address), std::string::npos);
}

TEST_F(ExchangeFixture, PasteInAnotherInstanceImportsTheTextAtTheSelectedKey)
{
    ExchangeInstance b;
    VstSample* zone = exchangeZone(a, a.program(0), "/s/one.wav", 30, 30);
    // A value that the exchange text does not carry. It shows which way a paste went: through the
    // text it is lost, through the internal copy it is kept.
    zone->cutoff = 0.125f;
    exchangeZone(a, a.program(0), "/s/two.wav", 31, 33);
    a.host.clipboard->writeXml(a.program(0));

    b.host.selectedKey = 60;
    // No explicit range is passed, which leaves the selected key as the fallback for regions
    // without keys.
    b.host.clipboard->paste(b.program(0), nullptr, false, true);
    VstSamplerPatch* target = b.program(0);
    ASSERT_EQ(target->getSampleCount(), 2);
    // The text carries the ranges, which win over the selected key; what it
    // does not carry comes with the default.
    EXPECT_EQ(target->getSample(0)->keyLow, 30);
    EXPECT_NE(target->getSample(0)->cutoff, 0.125f);
    EXPECT_STREQ(target->getSample(0)->getSamplePath()->getCString(), "/s/one.wav");

    // Without ranges in the text the regions take the selected key onwards.
    setClipboardTextBackend(nullptr);
    const std::string text = exchangeText("<region><filename>/p.wav</filename></region>"
                                          "<region><filename>/q.wav</filename></region>");
    PlatformClipboard().putText(text.c_str());
    b.host.clipboard->paste(b.program(1), nullptr, false, true);
    ASSERT_EQ(b.program(1)->getSampleCount(), 2);
    // Each region without a range takes one key, counting up from the selected one: 60, then 61.
    EXPECT_EQ(b.program(1)->getSample(0)->keyLow, 60);
    EXPECT_EQ(b.program(1)->getSample(1)->keyLow, 61);
}

TEST_F(ExchangeFixture, PasteWithinOneInstanceMergesTheCopyAndUndoRestores)
{
    VstSample* zone = exchangeZone(a, a.program(0), "/s/one.wav", 30, 32);
    zone->cutoff = 0.125f;
    a.host.clipboard->writeXml(a.program(0));
    ASSERT_EQ(a.host.clipboard->getCopyPatch()->getSampleCount(), 1);

    VstSamplerPatch* target = a.program(1);
    exchangeZone(a, target, "/s/old.wav", 10, 10);
    // Only the start key is used to place the copy and its width is kept: 30..32 spans two keys
    // above its low key, so it lands on 50..52.
    VstZoneRanges at { 50, 50, 0, 127 };
    a.host.clipboard->paste(target, &at, false, true);
    ASSERT_EQ(target->getSampleCount(), 2);
    VstSample* pasted = target->getSample(1);
    EXPECT_EQ(pasted->cutoff, 0.125f) << "merged from the copy, not read from text";
    EXPECT_EQ(pasted->keyLow, 50);
    EXPECT_EQ(pasted->keyHigh, 52);
    // The paste moves the selection to what it added. The old zone is deselected, and the host's
    // current zone becomes the first selected one.
    EXPECT_TRUE(pasted->isSelected());
    EXPECT_FALSE(target->getSample(0)->isSelected());
    EXPECT_EQ(a.host.current, target->getFirstSelectedSample(true));

    a.host.clipboard->undo();
    // Undo puts another patch object into the slot, so the program is fetched again. The old
    // pointer is used only for comparison.
    VstSamplerPatch* restored = a.program(1);
    EXPECT_NE(restored, target);
    ASSERT_EQ(restored->getSampleCount(), 1);
    EXPECT_EQ(restored->getSample(0)->keyLow, 10);
    // The swapped-in program must hang below the root like the one it replaces, and the host must
    // be told the slot number, here 1.
    EXPECT_EQ(restored->getParent(), a.root);
    EXPECT_EQ(a.host.replaced.back(), 1);

    a.host.clipboard->undo();
    EXPECT_EQ(a.program(1)->getSampleCount(), 2) << "a second undo swaps back";
}

TEST_F(ExchangeFixture, UndoWithoutSnapshotDoesNothing)
{
    a.host.clipboard->copyProgram(a.program(3)); // empty program: no snapshot
    EXPECT_EQ(a.host.clipboard->getSnapshotIndex(), -1);
    // The pointer is compared after the undo: the same object in the slot, with no report to the
    // host, means that no swap took place.
    VstSamplerPatch* before = a.program(3);
    a.host.clipboard->undo();
    EXPECT_EQ(a.program(3), before);
    EXPECT_TRUE(a.host.replaced.empty());
}

TEST_F(ExchangeFixture, DeleteWithoutPatchRenamesEveryProgram)
{
    exchangeZone(a, a.program(4), "/x.wav", 1, 1);
    a.program(4)->setName("Strings");
    // A null patch stands for all programs. Their names return to the one-based defaults, so child
    // 4 is "Program 5" again and child 127 is "Program 128".
    a.host.clipboard->clearPrograms(nullptr, false);
    EXPECT_EQ(a.program(4)->getSampleCount(), 0);
    EXPECT_STREQ(a.program(4)->name(), "Program 5");
    EXPECT_STREQ(a.program(127)->name(), "Program 128");
}

TEST_F(ExchangeFixture, ParametersCopyPasteAndResetKeepTheZoneItself)
{
    VstSample* from = exchangeZone(a, a.program(0), "/a.wav", 10, 12);
    from->cutoff = 0.25f;
    VstSample* to = exchangeZone(a, a.program(0), "/b.wav", 40, 40);
    // Nothing has been copied yet, so the paste must report false.
    EXPECT_FALSE(a.host.clipboard->pasteParametersToZone(to));
    EXPECT_TRUE(a.host.clipboard->copyParameters(from));
    EXPECT_TRUE(a.host.clipboard->pasteParametersToZone(to));
    EXPECT_EQ(to->cutoff, 0.25f);
    // Only the sound parameters move over; the target keeps its own sample file.
    EXPECT_STREQ(to->getSamplePath()->getCString(), "/b.wav");
    EXPECT_TRUE(a.host.clipboard->resetParametersOfZone(to));
    EXPECT_NE(to->cutoff, 0.25f);
}

TEST_F(ExchangeFixture, LargeSubtreesStartWithTheBiggerBuffer)
{
    VstSamplerPatch* program = a.program(0);
    // The limit lies between 1048 and 1049 zones: up to there the size is 1 << 20 (1048576), and
    // one zone more doubles it to 2097152.
    for (int i = 0; i < 1048; ++i)
        exchangeZone(a, program, "/z.wav", 60, 60);
    EXPECT_EQ(VstSamplerClipboard::initialBufferSize(program), 1 << 20);
    exchangeZone(a, program, "/z.wav", 60, 60);
    EXPECT_EQ(VstSamplerClipboard::initialBufferSize(program), 2 << 20);
}

// ---------------------------------------------------------------- editing tools

namespace {

struct ExchangeEditFixture : ::testing::Test
{
    // Adds a zone to the program under test and narrows its velocity. Passing false for selected
    // makes a neighbour that the tools must respect but not move.
    VstSample* zone(int32_t keyLow, int32_t keyHigh, int32_t velLow = 0, int32_t velHigh = 127, bool selected = true)
    {
        VstSample* z = exchangeZone(in, program, "/e.wav", keyLow, keyHigh);
        z->velocityLow = velLow;
        z->velocityHigh = velHigh;
        z->setSelected(selected);
        return z;
    }
    ExchangeInstance in;
    // Initialised from in, so it has to be declared after it. The pointer holds only as long as no
    // undo replaces program 0.
    VstSamplerPatch* program = in.program(0);
};

} // namespace

TEST_F(ExchangeEditFixture, MapVelocitySplitsTheRangeEvenly)
{
    VstSample* z[3] = { zone(1, 1), zone(2, 2), zone(3, 3) };
    program->mapVelocity(VstZoneRanges { 36, 48, 0, 127 }, true);
    // The upper ends are 127 * (i + 1) / 3 in whole numbers: 42, 84 and 127. Each range begins one
    // above the previous end, so there is neither a gap nor an overlap, and the last one reaches
    // 127.
    const int32_t expected[3][2] = { { 0, 42 }, { 43, 84 }, { 85, 127 } };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(z[i]->velocityLow, expected[i][0]);
        EXPECT_EQ(z[i]->velocityHigh, expected[i][1]);
        EXPECT_EQ(z[i]->keyLow, 36);
        EXPECT_EQ(z[i]->keyHigh, 48);
    }
    EXPECT_EQ(in.host.changed.back(), program);
    // Index -1 would mean that no snapshot was taken.
    EXPECT_EQ(in.host.clipboard->getSnapshotIndex(), 0) << "the tool takes an undo snapshot first";
}

TEST_F(ExchangeEditFixture, MapVelocityOver129ZonesDoesNothing)
{
    // There are 128 velocity values, so 129 zones cannot each get one of their own. The tool then
    // leaves velocities and keys as they were.
    for (int i = 0; i < 129; ++i)
        zone(5, 5, 10, 20);
    program->mapVelocity(VstZoneRanges { 36, 48, 0, 127 }, false);
    EXPECT_EQ(program->getSample(0)->velocityLow, 10);
    EXPECT_EQ(program->getSample(0)->keyLow, 5);
}

TEST_F(ExchangeEditFixture, WhiteAndBlackKeyMaps)
{
    std::vector<VstSample*> z;
    for (int i = 0; i < 8; ++i)
        z.push_back(zone(0, 0));
    program->mapOnWhiteKeys(60, false);
    // One zone per white key from 60 upwards. The half steps from 64 to 65 and from 71 to 72 show
    // that the map follows the keyboard and not a fixed stride.
    const int32_t white[8] = { 60, 62, 64, 65, 67, 69, 71, 72 };
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(z[size_t(i)]->keyLow, white[i]);
        EXPECT_EQ(z[size_t(i)]->keyHigh, white[i]);
    }
    // The tools touch only selected zones, so six are left for the six expected black keys.
    z[6]->setSelected(false);
    z[7]->setSelected(false);
    program->mapOnBlackKeys(61, false);
    // Between 63 and 66 and between 70 and 73 the step is three, because two white keys lie side
    // by side there.
    const int32_t black[6] = { 61, 63, 66, 68, 70, 73 };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(z[size_t(i)]->keyLow, black[i]);
    // Start key 10 and three keys per zone: zone i covers 10 + 3 * i up to 12 + 3 * i, so the
    // second one gets 13..15.
    program->mapChromatic(10, 3, false);
    EXPECT_EQ(z[1]->keyLow, 13);
    EXPECT_EQ(z[1]->keyHigh, 15);
}

TEST_F(ExchangeEditFixture, ExpandClosesTheGapBetweenSelectedZones)
{
    VstSample* low = zone(0, 10);
    VstSample* high = zone(20, 30);
    program->expandKeyRanges(false);
    EXPECT_EQ(low->keyLow, 0);
    // The free keys 11..19 are split in the middle: the lower zone grows to 14 and the upper one
    // starts at 15. The outer ends have no neighbour and extend to 0 and 127.
    EXPECT_EQ(low->keyHigh, 14);
    EXPECT_EQ(high->keyLow, 15);
    EXPECT_EQ(high->keyHigh, 127);
}

TEST_F(ExchangeEditFixture, FillGapsStopsAtNeighboursOfOverlappingVelocity)
{
    VstSample* lone = zone(60, 64);
    // The first argument chooses the direction: 0 widens key ranges, 1 widens velocity ranges.
    program->fillGaps(0, false);
    EXPECT_EQ(lone->keyLow, 0);
    EXPECT_EQ(lone->keyHigh, 127);
    // The first fill stretched the zone over the whole keyboard, so it is narrowed again to leave
    // a gap for the second case.
    lone->keyLow = 60;
    lone->keyHigh = 64;
    zone(70, 127, 0, 127, false);
    program->fillGaps(0, false);
    EXPECT_EQ(lone->keyLow, 0);
    // The unselected zone starts at 70 and covers the same velocities, so growth stops one key
    // below it.
    EXPECT_EQ(lone->keyHigh, 69);

    VstSample* soft = zone(30, 30, 0, 40);
    zone(30, 30, 90, 127, false);
    lone->setSelected(false);
    program->fillGaps(1, false);
    EXPECT_EQ(soft->velocityLow, 0);
    // The zone at velocity 90..127 on the same key stops the growth at 89. The lone zone also
    // covers key 30, but it already overlaps the soft one and sets no bound.
    EXPECT_EQ(soft->velocityHigh, 89);
}

TEST_F(ExchangeEditFixture, SortByPitchOrdersByKeyThenVelocity)
{
    // The zones are added in the reverse of the expected order, so an unsorted list fails. The two
    // at key 48 can only be told apart by their velocity.
    zone(60, 60, 0, 127);
    zone(48, 48, 64, 127);
    zone(48, 48, 0, 63);
    program->sortByPitch();
    EXPECT_EQ(program->getSample(0)->keyLow, 48);
    EXPECT_EQ(program->getSample(0)->velocityLow, 0);
    EXPECT_EQ(program->getSample(1)->velocityLow, 64);
    EXPECT_EQ(program->getSample(2)->keyLow, 60);
    // Sorting also has to renumber the stored positions, or they would still give the order of
    // insertion.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(program->getSample(i)->position, i);
}

TEST_F(ExchangeEditFixture, RootKeysFollowTheRange)
{
    VstSample* z = zone(40, 51);
    program->setRootKeys(1, false);
    // Mode 1 puts the root in the middle of the range, rounded down: (40 + 51) / 2 = 45. Mode 2
    // takes the upper key.
    EXPECT_EQ(z->rootKey, 45);
    program->setRootKeys(2, false);
    EXPECT_EQ(z->rootKey, 51);
}

TEST_F(ExchangeEditFixture, MergeTakesTheSourceNameOnlyWhenItIsARealOne)
{
    VstSamplerPatch* empty = in.program(2);
    VstSamplerPatch source(&in.host, &in.pool, nullptr, "ROOT PATCH");
    exchangeZone(in, &source, "/m.wav", 10, 12);
    empty->mergeFrom(source, -1, true);
    // "ROOT PATCH" is the name given to bare root patches, so the target keeps its own. The source
    // is renamed below to show that a real name does replace it.
    EXPECT_STREQ(empty->name(), "Program 3");
    EXPECT_EQ(empty->getSampleCount(), 1);

    VstSamplerPatch* other = in.program(3);
    source.setName("Strings");
    source.category = 4;
    // The source zone spans 10..12. Moved to 126 it would end at 128, so the whole range shifts
    // down to 125..127 and keeps its width.
    other->mergeFrom(source, 126, true);
    EXPECT_STREQ(other->name(), "Strings");
    EXPECT_EQ(other->category, 4);
    EXPECT_EQ(other->getSample(0)->keyLow, 125) << "a moved range that would pass 127 ends at 127";
    EXPECT_EQ(other->getSample(0)->keyHigh, 127);
}

TEST_F(ExchangeEditFixture, ImportFileSendsSlicesAndGroovesToTheirImporters)
{
    // Counts how often each importer is called and reports success, so the test sees the routing
    // by file extension without needing real files.
    struct Host : ExchangeHost
    {
        int32_t importSliceFile(VstSamplerPatch*, const VstPath&, VstZoneRanges&, bool) override { return ++slices; }
        int32_t importGrooveFile(VstSamplerPatch*, const VstPath&, VstZoneRanges&, bool) override { return ++grooves; }
        bool importProgramFile(VstSamplerPatch*, const VstPath&, bool) override { return ++programs > 0; }
        int32_t slices = 0, grooves = 0, programs = 0;
    } host;
    // Host, pool and patch are declared in this order so that they are destroyed the other way
    // round: the patch first, while pool and host still exist.
    ModelTestPool pool { &host };
    VstSamplerPatch patch(&host, &pool, nullptr, "P");
    VstZoneRanges ranges { -1, -1, 0, 127 };
    int32_t count = -1;
    // The upper-case extension checks that the match ignores case. The result is null because the
    // host's importer handles the file and no zone is created here.
    EXPECT_EQ(patch.importFile(VstPath("/x/Loop.RX2"), ranges, false, count, false), nullptr);
    EXPECT_EQ(host.slices, 1);
    EXPECT_EQ(patch.importFile(VstPath("/x/Beat.zgr"), ranges, false, count, false), nullptr);
    EXPECT_EQ(host.grooves, 1);
    EXPECT_EQ(patch.importFile(VstPath("/x/Piano.fxp"), ranges, false, count, false), nullptr);
    EXPECT_EQ(host.programs, 1);
    // Starts at -1 and must end at 1 after the program import, so the call sets the count.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(patch.getSampleCount(), 0);
    EXPECT_EQ(pool.getZoneCount(), 0) << "spare zones go back to the pool";
}

TEST_F(ExchangeEditFixture, SearchAndReplaceChangesSharedPathsOnce)
{
    VstSample* one = exchangeZone(in, program, "/old/drums/kick.wav", 36, 36);
    VstSample* two = exchangeZone(in, program, "/old/drums/kick.wav", 37, 37);
    one->setName("old kick");
    std::vector<const VstPath*> done;
    std::vector<VstSample*> skipped;
    // The find text includes the slashes, so "/old/" matches the paths but not the zone name "old
    // kick".
    program->searchAndReplace("/old/", "/new/", true, false, done, skipped);
    EXPECT_STREQ(one->getSamplePath()->getCString(), "/new/drums/kick.wav");
    EXPECT_STREQ(two->getSamplePath()->getCString(), "/new/drums/kick.wav");
    EXPECT_STREQ(one->name, "old kick") << "the name holds no find text";
    // Two zones name the same file, yet the list gets one entry. Replacing once per path matters
    // when the new text contains the old one, since a second pass would then change it again.
    EXPECT_EQ(done.size(), 1u);
}

// ---------------------------------------------------------------- program file category

namespace {

// A program file: "CcnK" header, then the program's patch chunk, big-endian.
std::vector<uint8_t> exchangeProgramFile(ExchangeInstance& in, int16_t category, int16_t sub)
{
    VstSamplerPatch* program = in.program(9);
    program->category = category;
    program->subCategory = sub;
    exchangeZone(in, program, "/p.wav", 10, 20);
    VstMemoryStream chunk;
    // The whole file is big-endian, so the chunk has to be written in that order too before its
    // bytes are copied behind the header.
    chunk.setBigEndian(true);
    // A fatal ASSERT would need a function returning void, so this helper can only note the
    // failure and go on.
    EXPECT_TRUE(program->write(chunk));
    const std::vector<uint8_t> body = modelStreamBytes(chunk);
    VstMemoryStream s;
    s.setBigEndian(true);
    s.writeInt32(('C' << 24) | ('c' << 16) | ('n' << 8) | 'K');
    // The size field leaves out the first 8 bytes, the magic and itself. The header takes 60 bytes
    // in all, which makes 52 plus the chunk.
    s.writeInt32(int32_t(52 + body.size()));
    s.writeInt32(('F' << 24) | ('P' << 16) | ('C' << 8) | 'h');
    s.writeInt32(1);
    s.writeInt32(('Q' << 24) | ('d' << 16) | ('r' << 8) | 'x');
    s.writeInt32(1);
    s.writeInt32(1);
    // The rest of the array is zero-filled, so the name field always has its full 28 bytes and the
    // chunk size lands at offset 56 and the chunk at 60.
    char name[28] = "Test";
    s.writeBytes(name, 28);
    s.writeInt32(int32_t(body.size()));
    s.writeBytes(body.data(), int64_t(body.size()));
    return modelStreamBytes(s);
}

// Writes the bytes to a new temporary file and returns its path, or an empty string when that
// fails. The caller has to unlink the file.
std::string exchangeWriteTemp(const std::vector<uint8_t>& bytes)
{
    char file[] = "/tmp/program-XXXXXX";
    const int fd = mkstemp(file);
    if (fd < 0) return {};
    const bool ok = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    close(fd);
    return ok ? file : "";
}

// A file that cannot be opened gives an empty vector, so a comparison with expected bytes fails
// instead of crashing.
std::vector<uint8_t> exchangeReadFile(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

} // namespace

TEST_F(ExchangeFixture, ProgramFileCategoryWritesOnlyItsTwoValues)
{
    const std::vector<uint8_t> before = exchangeProgramFile(a, 3, 7);
    const std::string file = exchangeWriteTemp(before);
    ASSERT_FALSE(file.empty());
    VstPath path(file.c_str());
    int16_t pair[2] = { 0, 0 };
    // The last argument chooses the direction: false reads the pair from the file, true writes it.
    ASSERT_TRUE(VstSamplerPatch::accessProgramFileCategory(path, pair, false));
    EXPECT_EQ(pair[0], 3);
    EXPECT_EQ(pair[1], 7);

    // Each value fills both of its bytes, and -2 also checks that the sign survives 16-bit
    // storage.
    int16_t fresh[2] = { 0x1234, -2 };
    ASSERT_TRUE(VstSamplerPatch::accessProgramFileCategory(path, fresh, true));
    const std::vector<uint8_t> after = exchangeReadFile(file);
    ASSERT_EQ(after.size(), before.size());
    std::vector<size_t> changed;
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i]) changed.push_back(i);
    for (size_t at : changed)
        EXPECT_TRUE(at >= 100 && at < 104) << "byte " << at << " changed";
    // The loop over the changed bytes would also pass if nothing had been written; reading the
    // pair back rules that out.
    int16_t back[2] = { 0, 0 };
    ASSERT_TRUE(VstSamplerPatch::accessProgramFileCategory(path, back, false));
    EXPECT_EQ(back[0], 0x1234);
    EXPECT_EQ(back[1], -2);

    // The category cache's fallback reads the same file through the model.
    VstSamplerPatch::installCategoryReaders();
    VsPatchCategory pair2;
    ASSERT_TRUE(accessProgramFileCategory(path, pair2));
    EXPECT_EQ(pair2.category, 0x1234);
    EXPECT_EQ(pair2.subcategory, -2);
    // Both readers are process-wide, so they are taken out again to keep later tests from running
    // with them.
    setProgramFileCategoryReader(nullptr);
    CategoryIndexFiller::setProgramCategoryOf(nullptr);
    unlink(file.c_str());
}

TEST_F(ExchangeFixture, ProgramFileCategoryRefusesOtherFiles)
{
    std::vector<uint8_t> bytes = exchangeProgramFile(a, 1, 1);
    struct Case
    {
        size_t at;
        uint8_t value;
        const char* what;
    };
    // Each case spoils one byte of a good file: 0 starts the magic, 11 ends the "FPCh" tag, 56 is
    // the top byte of the chunk size and 60 the first byte of the chunk.
    const Case cases[] = {
        { 0, 'X', "magic" },
        { 11, 'X', "bank instead of program" },
        { 56, 0x7F, "chunk size past the end" },
        { 60, 'X', "not a patch chunk" },
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = bytes;
        bad[c.at] = c.value;
        const std::string file = exchangeWriteTemp(bad);
        int16_t pair[2] = { 9, 9 };
        // Asks for a write, the direction that could do damage. A refused file has to come back
        // with every byte as it was.
        EXPECT_FALSE(VstSamplerPatch::accessProgramFileCategory(VstPath(file.c_str()), pair, true)) << c.what;
        EXPECT_EQ(exchangeReadFile(file), bad) << c.what;
        unlink(file.c_str());
    }
    // The first 90 bytes hold the full header but end before the category at offset 100.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 90);
    const std::string file = exchangeWriteTemp(cut);
    int16_t pair[2] = { 0, 0 };
    EXPECT_FALSE(VstSamplerPatch::accessProgramFileCategory(VstPath(file.c_str()), pair, false));
    unlink(file.c_str());
}

// ---------------------------------------------------------------- program effect parameters

namespace {

// An effect with three parameters, fewer than the twelve indices a slot provides, so a test can
// also address one the effect does not have.
class ExchangeTestEffect : public VsEffect
{
public:
    int32_t getNumParameters() override { return 3; }
    float getParameter(int32_t index) override { return index >= 0 && index < 3 ? values[index] : 0.0f; }
    void setParameter(int32_t index, float value) override
    {
        if (index >= 0 && index < 3) values[index] = value;
    }
    void process(float*[2], int32_t, double, double) override { }
    float values[3] = {};
};

} // namespace

TEST_F(ExchangeEditFixture, EffectParametersReachTheInsertSlots)
{
    // Insert slots begin at index 355 and take twelve indices each, so 356 is the second parameter
    // of the first slot.
    program->setEffectParameter(356, 0.5f); // no insert effects yet: nothing happens
    auto* effect = new ExchangeTestEffect();
    effect->setName("Tester");
    VsEffectSlots* slots = program->getInsertEffects(true, true);
    slots->setEffect(0, effect);
    program->setEffectParameter(356, 0.75f);
    EXPECT_EQ(effect->values[1], 0.75f);
    EXPECT_EQ(program->getEffectParameter(356), 0.75f);
    // Indices 404 to 407 are the four send levels, so 405 is level 1 counted from zero. 408 to 411
    // switch the four slots on and off.
    program->setEffectParameter(405, 0.25f);
    EXPECT_EQ(slots->getSendLevel(1), 0.25f);
    program->setEffectParameter(408, 1.0f);
    EXPECT_TRUE(effect->isActive());
    EXPECT_TRUE(slots->isEffectActive());
    // The switch is a float as well: 0.2 counts as off and 1.0 as on.
    program->setEffectParameter(408, 0.2f);
    EXPECT_FALSE(slots->isEffectActive());
    program->setEffectParameter(412, 1.0f); // outside the range: nothing
    program->setEffectParameter(354, 1.0f);
    // Index 354 lies just below the first slot; a bounds check off by one would show up in this
    // value.
    EXPECT_EQ(effect->values[0], 0.0f);

    struct Case
    {
        int32_t index;
        bool names;
        const char* text;
    };
    // Without an effect, a matching parameter or the names flag, the text falls back to a generic
    // label. Four slots of twelve fill 355 to 402, so 367 opens the second slot and 403 is unused.
    const Case cases[] = {
        { 356, true, "1:Tester-Parameter 2" },
        { 358, true, "1:FX Param4" },
        { 356, false, "1:FX Param2" },
        { 367, true, "2:FX Param1" },
        { 403, true, "unused" },
        { 404, true, "FX SendLevel1" },
        { 408, true, "1:Tester Active" },
        { 411, true, "4:FX Active" },
    };
    for (const Case& c : cases) {
        char text[64];
        program->getEffectParameterName(c.index, text, sizeof text, c.names);
        EXPECT_STREQ(text, c.text) << c.index;
    }
}

TEST_F(ExchangeEditFixture, CollectSamplesCopiesEachFileOnceIntoFoldersInsideTheTarget)
{
    char base[] = "/tmp/collect-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    const std::string source = std::string(base) + "/a.wav";
    const std::string inner = std::string(base) + "/b.wav";
    // The stream is a temporary and closes at the end of the statement, so the content is on disk
    // before the files are collected.
    std::ofstream(source) << "RIFF-a";
    std::ofstream(inner) << "RIFF-b";
    // The trailing slash lets the expected paths be built by simply appending the file name.
    const std::string target = std::string(base) + "/out/";
    ASSERT_TRUE(VstPath(base).appendFolder("out"));

    VstSample* one = exchangeZone(in, program, source.c_str(), 1, 1);
    VstSample* two = exchangeZone(in, program, source.c_str(), 2, 2);
    VstSamplerPatch* child = program->newFolder();
    // A hostile folder name: used as it is, it would lead out of the target. The slash becomes an
    // underscore, giving the single folder name ".._up".
    child->setName("../up");
    VstSample* three = exchangeZone(in, child, inner.c_str(), 3, 3);
    // This path names an entry inside an archive and not a file on disk, so it must stay unchanged
    // and out of the map.
    VstSample* archived = exchangeZone(in, program, "archive://tok/x.wav", 4, 4);

    VstPathMap map;
    ASSERT_TRUE(program->collectSamples(VstPath(target.c_str()), map, nullptr));
    // Three zones refer to files, but two of them to the same one, so two files are copied.
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(std::string(one->getSamplePath()->getCString()), target + "a.wav");
    EXPECT_EQ(std::string(two->getSamplePath()->getCString()), target + "a.wav");
    EXPECT_EQ(std::string(three->getSamplePath()->getCString()), target + ".._up/b.wav")
        << "a folder name cannot climb out of the target";
    EXPECT_STREQ(archived->getSamplePath()->getCString(), "archive://tok/x.wav");
    EXPECT_EQ(exchangeReadFile(target + ".._up/b.wav").size(), 6u);
    EXPECT_FALSE(one->isMissing());
    childwait::shell(std::string("rm -rf ") + base);
}

TEST_F(ExchangeFixture, CopyOfMarkedFoldersKeepsThemInTextAndCopyAndCutClearsTheSelection)
{
    VstSamplerPatch* program = a.program(0);
    VstSamplerPatch* drums = program->newFolder();
    drums->setName("Drums");
    drums->setMarked(true);
    exchangeZone(a, drums, "/kick.wav", 36, 36);
    VstSamplerPatch* plain = program->newFolder(); // unmarked: its zones join the level above
    exchangeZone(a, plain, "/snare.wav", 38, 38);
    exchangeZone(a, program, "/top.wav", 60, 60)->setSelected(false);

    // The cut copies first and then deletes what it copied: the kick and snare zones go, while the
    // unselected top zone stays in the program.
    a.host.clipboard->cut(program, true);
    const std::string& text = a.host.clipboard->getLastText();
    EXPECT_NE(text.find("<folder name=\"Drums\">"), std::string::npos) << text;
    EXPECT_EQ(text.find("/top.wav"), std::string::npos) << "unselected zones stay out";
    VstSamplerPatch* copy = a.host.clipboard->getCopyPatch();
    ASSERT_EQ(copy->getChildCount(), 1);
    EXPECT_EQ(copy->getChild(0)->getSampleCount(), 1);
    EXPECT_EQ(copy->getSampleCount(), 1) << "the unmarked folder's zone";
    // The copies are stored unselected, although their sources were selected.
    EXPECT_FALSE(copy->getChild(0)->getSample(0)->isSelected());

    EXPECT_EQ(plain->getSampleCount(), 0) << "cut deletes the copied selection";
    EXPECT_EQ(program->getSampleCount(), 1);
    // The marked folder is removed along with its zone, while the unmarked one stays behind empty.
    // The pointer drums is only compared here and must not be followed any more.
    EXPECT_EQ(program->indexOfChild(drums), -1);
    a.host.clipboard->undo();
    // The program is fetched again because undo swaps the object. Kick, snare and top make the
    // three zones.
    EXPECT_EQ(a.program(0)->getTotalSampleCount(), 3);
}

TEST_F(ExchangeEditFixture, ImportFilesAdvancesTheKeysAndMergesAfterTheFirst)
{
    struct Host : ExchangeHost
    {
        bool importProgramFile(VstSamplerPatch*, const VstPath&, bool merge) override
        {
            // Keeps the flag of each call, so the test sees both how many files were imported and
            // in which mode.
            merges.push_back(merge);
            return true;
        }
        std::vector<bool> merges;
    } host;
    ModelTestPool pool { &host };
    VstSamplerPatch patch(&host, &pool, nullptr, "P");
    const VstPath first("/x/a.fxp"), second("/x/b.fxp");
    // The null entry has to be skipped, so three paths lead to two imports.
    const VstPath* paths[3] = { &first, nullptr, &second };
    VstZoneRanges ranges { 126, 126, 0, 127 };
    EXPECT_EQ(patch.importFiles(paths, 3, ranges, false, false), nullptr);
    // The first file may replace the patch's content; the later ones have to merge, or each would
    // wipe out the one before.
    EXPECT_EQ(host.merges, (std::vector<bool> { false, true }));
    // Starting at 126, one step reaches 127 and a further one would give 128, which is not a key.
    EXPECT_EQ(ranges.keyLow, 127) << "capped at 127";
    // The host hears of the change once for the whole batch and not once per file.
    EXPECT_EQ(host.changed.size(), 1u);
}
