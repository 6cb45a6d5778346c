// The import page in the full editor of an instrument opened through the
// test host, on the headless backend: audition, sample information, the
// Import command, tree states, volumes and file-type settings.
#include "sampler/browser/importcontroller.h"

#include "browser_test_support.h"
#include "usf_fixtures.h"
#include "sampler/browser/archivenodes.h"
#include "sampler/browser/audiofilenodes.h"
#include "sampler/browser/autobrowsecontroller.h"
#include "sampler/browser/autobrowsedb.h"
#include "sampler/browser/autobrowsenode.h"
#include "sampler/browser/browsernodefilter.h"
#include "sampler/browser/browsetree.h"
#include "sampler/browser/discimportcontroller.h"
#include "sampler/browser/favorites.h"
#include "sampler/browser/multigiganode.h"
#include "sampler/browser/sampleinfocontroller.h"
#include "sampler/browser/usfdiscimportcontroller.h"
#include "sampler/browser/usfimportjob.h"
#include "sampler/browser/usfnodes.h"
#include "sampler/browser/vstfilenodes.h"
#include "sampler/browserbase/importitems.h"
#include "sampler/editor/controllers/tests/controllers_full_support.h"
#include "sampler/editor/controllers/tests/pushswitch_walk.h"
#include "sampler/files/audiofile.h"
#include "sampler/files/tests/audio_testsupport.h"
#include "sampler/files/tests/files_testsupport.h"
#include "sampler/files/vstpath.h"

#include "framework/commands/gaction.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/editor/gfolderviewer.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/files/ffiletype.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/uwindow.h"
#include "platform/fs/mountwatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using browsertest::TempTree;
using pluginuitest::pluginUIAdvance;
using pluginuitest::pluginUIPump;

// A sample node over a WAVE file: information and preview from the file,
// and an import of its kind into the target program.
class TestWaveNode : public FileNode, public ISampleNode, public IImportItem
{
public:
    // Takes over one reference to path: the folder below calls incRef before it hands over a path
    // that another node holds, while a freshly made FNPath would be passed as it is.
    TestWaveNode(BrowserNode* parent, FPath* path)
        : FileNode(parent, path, nullptr)
    {
    }
    // Adds the two interfaces the page asks a node for. The casts matter: with three bases, the
    // ISampleNode and IImportItem parts sit at addresses of their own, so the plain this pointer
    // would be wrong in a void*.
    int32_t queryInterface(const FUID& id, void** object) override
    {
        if (id == ISampleNode::iid) {
            // The caller gets a reference of its own and has to release it.
            addRef();
            *object = static_cast<ISampleNode*>(this);
            return kResultOk;
        }
        if (id == IImportItem::iid) {
            addRef();
            *object = static_cast<IImportItem*>(this);
            return kResultOk;
        }
        // Other ids are FileNode's to answer, so the node still works as an ordinary browser node.
        return FileNode::queryInterface(id, object);
    }
    // addRef and release come in through the interfaces too. Sending both to FileNode leaves one
    // count per node, whichever base pointer a caller holds.
    int32_t addRef() override { return FileNode::addRef(); }
    int32_t release() override { return FileNode::release(); }

    // The cast is unchecked, so the node has to be built on an FNPath. The buffer starts zeroed
    // and thus holds an empty string if nothing is written to it.
    std::string native() const
    {
        char buffer[FNPath::kMaxNativePath] = {};
        static_cast<FNPath*>(path)->getNativePath(buffer);
        return buffer;
    }
    // Opens the file anew on each call and leaves info untouched when no handler takes it.
    // lastFrame is an index, not a count: pad.wav with its 44100 frames gives 44099, along with 2
    // channels, 16 bits and 44100 Hz.
    bool getSampleInfo(SampleInfo& info) override
    {
        VstPath p(native().c_str());
        AudioFile file(&p, 0);
        if (!file.getHandler())
            return false;
        info.channels = uint8_t(file.getChannels());
        info.bitsPerSample = uint8_t(file.getBitsPerSample());
        info.sampleRate = file.getSampleRate();
        info.lastFrame = uint32_t(file.getFrames() - 1);
        return true;
    }
    // Reads the whole file into memory and starts the audition from the wanted place in it. False
    // means that nothing was started, which is what broken.wav relies on.
    bool playPreview(VstSampler* sampler, float start, float volume, int32_t flag) override
    {
        VstPath p(native().c_str());
        AudioFile file(&p, 1);
        const int32_t channels = file.getChannels();
        const int64_t frames = file.getFrames();
        if (!file.getHandler() || channels <= 0 || frames <= 0)
            return false;
        // Interleaved samples: a stereo file of 44100 frames needs 88200 floats.
        std::vector<float> data(size_t(frames) * size_t(channels));
        file.seekFrame(0);
        // A short read counts as a failure, so a truncated file is not played with a silent rest.
        if (file.readFloat(frames, data.data()) != frames)
            return false;
        // start is a fraction of the length. With 44100 stereo frames and start 0.5, first is
        // 22050, the data begins 44100 floats in, and 22050 frames remain to be played.
        const int32_t first = int32_t(float(frames) * start);
        // The volume goes in cubed, so a setting of 0.5 plays at a gain of 0.125.
        return sampler->auditionData(data.data() + size_t(first) * size_t(channels), channels, 0, int32_t(frames - first),
                                     int32_t(frames - first), volume * volume * volume, flag != 0);
    }
    // One call handles every node of this kind: it moves their file names into a list and passes
    // other objects on through rest. That is why a selection of two waves needs a single call. The
    // result is true as soon as one file has become a zone.
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override
    {
        // Counted before anything can fail, so the number is that of calls and not of successful
        // imports.
        ++imports;
        std::vector<std::string> files;
        CmIterator* it = pending.newIterator();
        while (!it->isDone()) {
            CmObject* o = it->next();
            // The type test is on the object itself, so a selection may mix kinds; what does not
            // match goes to rest for another item to import.
            if (auto* n = dynamic_cast<TestWaveNode*>(o))
                files.push_back(n->native());
            else
                rest.add(o);
        }
        // newIterator hands over the iterator, so it is deleted here, before the early return
        // below.
        delete it;
        VstSamplerPatch* target = options.getTargetPatch();
        // pending has been sorted by now, so rest is filled even when there is no program to
        // import into.
        if (!target)
            return false;
        bool any = false;
        for (const std::string& f : files) {
            // The options' key range, one key per file.
            VstZoneRanges ranges;
            // ranges starts afresh for each file and options is not advanced, so with a keyLow of
            // 36 each file asks for a range of just key 36.
            ranges.keyLow = ranges.keyHigh = options.range.keyLow;
            int32_t count = 0;
            if (VstSample* zone = target->importFile(VstPath(f.c_str()), ranges, true, count, true)) {
                // Loads the audio at once; the import test expects isLoaded of every zone in the
                // program as soon as the import has run.
                zone->loadAudio(false);
                any = true;
            }
        }
        return any;
    }
    // Shared by all nodes and kept from one test to the next, so a test sets it to 0 before it
    // counts.
    static int32_t imports;
};
int32_t TestWaveNode::imports = 0;

// A folder whose WAVE files become the product's audio-file nodes (or,
// with testNodes, the test's own counting node) and whose program files
// become program nodes.
class TestSampleFolder : public FolderNode
{
public:
    using FolderNode::FolderNode;
    // Read while a folder is being listed, so it has to be set before showFixture. TearDown
    // switches it back, since a static would otherwise carry over into the next test.
    static bool testNodes;
    void getSubNodes(CmContainer& out) override
    {
        // The callback returns the node to put in place of the listed one, or nullptr to keep it.
        // Keeping is how lib.sf2 comes out as a UsfFileNode and notes.qzb still appears in the
        // folder.
        browsertest::listReplacing(this, out, [&](BrowserNode* node) -> BrowserNode* {
            FPath* p = node->getPath();
            const char* name = node->getName();
            const size_t n = std::strlen(name);
            // n > 4 keeps name + n - 4 inside the text and asks for at least one character before
            // the extension. The comparison is case-sensitive, so a file called PAD.WAV would keep
            // its listed node.
            if (p && p->isFile() && n > 4 && !std::strcmp(name + n - 4, ".wav")) {
                // The listed node keeps its own reference to the path, and the new node takes over
                // this one. Without it both would release the same reference.
                p->incRef();
                if (testNodes)
                    return new TestWaveNode(this, p);
                return new AudioFileNode(this, p);
            }
            if (p && p->isFile() && n > 4 && !std::strcmp(name + n - 4, ".fxp")) {
                p->incRef();
                return new VstProgramNode(this, p);
            }
            return nullptr;
        });
    }
};
bool TestSampleFolder::testNodes = false;

// Makes a ramp that repeats every 100 frames, 441 Hz at a rate of 44100, with the same value in
// each channel. It runs from -20000 to 19600, loud enough for the 0.01 threshold of the peak
// checks.
std::vector<unsigned char> importPageSamples(int32_t frames, int32_t channels)
{
    std::vector<unsigned char> data;
    for (int32_t f = 0; f < frames; ++f)
        for (int32_t c = 0; c < channels; ++c) {
            // The low byte goes first, as 16-bit WAVE data needs. Going through uint16_t makes the
            // shift well defined for negative values: -20000 becomes 0xB1E0 and is stored as E0
            // B1.
            const uint16_t v = uint16_t(int16_t(((f % 100) - 50) * 400));
            data.push_back(uint8_t(v & 0xFF));
            data.push_back(uint8_t(v >> 8));
        }
    return data;
}

// The largest absolute sample in both output channels of the last rendered block; silence gives 0.
float importPagePeak(platform::aukit::TestHost& host)
{
    float peak = 0.0f;
    for (uint32_t c = 0; c < 2; ++c)
        for (float x : host.output(0, c))
            peak = std::max(peak, std::fabs(x));
    return peak;
}

// Opens the full editor on the import page over a temporary folder "lib" with two real waves and
// two files that are not audio. Tests reach the folder through showFixture, then use child and the
// select helpers to act as a user would.
class ImportPage : public controllerstest::FullEditorFixture
{
protected:
    // The order matters: stored settings go first, because a controller reads them when it is
    // built, and both the page's installation and the files have to be in place before openEditor.
    void SetUp() override
    {
        browsertest::registerTypes();
        // Each test starts from no stored page settings.
        for (const char* pageName : { "import", "importPanel" })
            for (int32_t i = -1; i < ImportController::kTreeCount; ++i) {
                // Index -1 stands for the page's own group and the others for one group per tree:
                // "import", then "import 0", "import 1" and so on.
                const std::string group = i < 0 ? std::string(pageName) : std::string(pageName) + " " + std::to_string(i);
                gDefaultPool->removeDefaults(group.c_str(), 0);
            }
        ImportController::install();
        FullEditorFixture::SetUp();
        // The database file lies in the fixture folder, so what a test adds to it goes when the
        // folder goes. The destructor takes the instance away again.
        AutoBrowseDB::setInstance(new AutoBrowseDB(fixture.path("autobrowse2.db")));
        fixture.folder("lib");
        // One second of stereo. The length matters to the information tests, which expect "1.00"
        // and a size of 172.
        filesWriteBytes(fixture.path("lib/pad.wav"), audioWave(1, 2, 44100, 16, importPageSamples(44100, 2)));
        // 2000 mono frames, about 45 ms, so the two waves differ in both length and channel count.
        filesWriteBytes(fixture.path("lib/hit.wav"), audioWave(1, 1, 44100, 16, importPageSamples(2000, 1)));
        fixture.file("lib/notes.qzb", "not audio");
        // The name ends in .wav, so the folder makes an audio node of it; that it cannot be read
        // shows up only when the file is opened.
        fixture.file("lib/broken.wav", "RIFF----WAVEjunk");
        openEditor();
        // Switches the editor to the import page the way its page button would, then lets 40 ms of
        // the interface's time pass before the test goes on.
        full()->getEditorValues().setValueNotifyOf(BriselEditor::kTagPageFirst + BriselEditor::kPageImport, 1);
        pluginUIAdvance(40);
    }
    // A test may end with a preview still sounding, as the auto-play test does, so the audition is
    // stopped before the base class takes its part down.
    void TearDown() override
    {
        sampler->auditionStop();
        TestSampleFolder::testNodes = false;
        FullEditorFixture::TearDown();
    }
    // GoogleTest destroys the fixture after TearDown, so these module-wide settings are cleared
    // once the editor's own teardown is over. The fixture member outlives this body, which means
    // the database is let go while its folder still exists.
    ~ImportPage() override
    {
        // The module-wide favourites stay with this test's home.
        forgetFavorites();
        setBriselControllerMaker(nullptr);
        AutoBrowseDB::setInstance(nullptr);
    }

    ImportController* importPage() { return page<ImportController>("import", "ImportController"); }

    // Shows the fixture folder as the disc tree's one disc and opens it in
    // the folder view.
    GTreeEntry* showFixture()
    {
        // Uses the message that shows opened disc nodes, so the page ends up on its disc tree with
        // the folder as its single root entry.
        ImportController* p = importPage();
        auto* nodes = new CmLinkedList;
        nodes->add(new TestSampleFolder(nullptr, new FNPath(fixture.path("lib").c_str(), FPath::kFolder)));
        FMessage open("openDiscNodes");
        open.setObject("nodes", nodes, 0);
        open.setString("treeTitle", "Fixture");
        p->receiveMessage(&open);
        // The list was needed just for the message; this drops the test's reference to it.
        nodes->decRef();
        GTreeEntry* lib = p->getTree()->getRoot()->firstChild();
        // Focusing an entry in the tree is what fills the folder view beside it. Without an entry
        // the function returns null, which callers check where they depend on it.
        if (lib)
            p->getTreeViewer()->setFocusEntry(lib, false, false);
        pluginUIPump();
        return lib;
    }
    // Expands the folder first, because entries are listed when a folder is opened, then looks for
    // the exact name among the direct children. The answer is null when no name matches. The
    // folder stays expanded afterwards.
    GTreeEntry* child(GTreeEntry* folder, const char* name)
    {
        importPage()->getTree()->expandEntry(folder, true);
        for (GTreeEntry* c = folder->firstChild(); c; c = c->nextSibling()) {
            auto* node = static_cast<BrowserNode*>(c->getObject());
            if (!std::strcmp(node->getName(), name))
                return c;
        }
        return nullptr;
    }
    void selectInFolder(GTreeEntry* entry)
    {
        importPage()->getFolderViewer()->setFocusEntry(entry, false, false);
        pluginUIPump();
    }
    // Plays the key on the program bound to the first slot until the
    // streaming cache has its pages; the summed output.
    double noteSum(int32_t key)
    {
        // Starts the note again on every try, since a note started before its pages arrive may
        // stay silent. 400 tries with 5 ms between them bound the waiting at about two seconds; a
        // result of 0 means that nothing ever sounded.
        bind(0, 0);
        double sum = 0.0;
        for (int32_t tries = 0; tries < 400 && sum == 0.0; ++tries) {
            voices->beginBlock();
            voices->noteOn(0, key, 100, 0, -1);
            for (int32_t b = 0; b < 4; ++b) {
                render();
                for (float x : buffers[0])
                    sum += std::fabs(x);
            }
            // Ends the silent voice so that the next try starts with a clean note instead of
            // stacking voices.
            voices->killAllVoices();
            if (sum == 0.0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return sum;
    }
    void selectInTree(GTreeEntry* entry)
    {
        importPage()->getTreeViewer()->setFocusEntry(entry, false, false);
        pluginUIPump();
    }
    // Renders one block of 512 frames and returns its peak. A render error is reported as a test
    // failure, but the peak is still returned.
    float renderPeak()
    {
        EXPECT_EQ(host.render(512, 0.0f), 0);
        return importPagePeak(host);
    }

    // Holds every file of the test. As a member it is destroyed after the destructor's body has
    // run, so the folder is still there during TearDown.
    TempTree fixture;
};

} // namespace

TEST_F(ImportPage, TheEditorMakesBothPagesAndTheSkinBuildsTheTreeAndFolderViews)
{
    ImportController* p = importPage();
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->getTreeViewer(), nullptr);
    EXPECT_NE(p->getFolderViewer(), nullptr);
    EXPECT_TRUE(p->checkCondition("importlib"));
    EXPECT_NE(p->getController("sampleInfo"), nullptr);
    EXPECT_NE(p->getController("favorites"), nullptr);
    EXPECT_NE(p->getController("disc"), nullptr);
    // With the stored settings removed in SetUp, the page starts on the first file browser.
    EXPECT_EQ(p->getCurrentTree(), 1);
}

TEST_F(ImportPage, WithAutoPlayASelectedWaveSounds)
{
    ImportController* p = importPage();
    ASSERT_NE(p, nullptr);
    GTreeEntry* lib = showFixture();
    ASSERT_NE(lib, nullptr);
    GTreeEntry* pad = child(lib, "pad.wav");
    ASSERT_NE(pad, nullptr);
    // Set before the selection, because it is the act of selecting that starts the sound.
    p->setValueNotifyOf("autoPlay", 1);
    // Silence here shows that the peak measured later comes from the selected file.
    EXPECT_FLOAT_EQ(renderPeak(), 0.0f);
    selectInFolder(pad);
    EXPECT_TRUE(sampler->isAuditionPlaying());
    EXPECT_GT(renderPeak(), 0.01f);
}

// Covers the play button without auto-play: selecting stays silent, pressing sounds, and letting
// go stops the audition at once.
TEST_F(ImportPage, WithoutAutoPlayPlaySoundsOnlyWhileHeld)
{
    ImportController* p = importPage();
    GTreeEntry* lib = showFixture();
    selectInFolder(child(lib, "pad.wav"));
    EXPECT_FLOAT_EQ(renderPeak(), 0.0f);
    p->setValueNotifyOf("play", 1);
    EXPECT_GT(renderPeak(), 0.01f);
    p->setValueNotifyOf("play", 0);
    EXPECT_FALSE(sampler->isAuditionPlaying());
    EXPECT_FLOAT_EQ(renderPeak(), 0.0f);
    // With autoPlay on, letting go keeps it playing.
    p->setValueNotifyOf("autoPlay", 1);
    p->setValueNotifyOf("play", 1);
    p->setValueNotifyOf("play", 0);
    EXPECT_TRUE(sampler->isAuditionPlaying());
}

TEST_F(ImportPage, ChangingLoopPlayOrAutoPlayResetsThePosition)
{
    ImportController* p = importPage();
    for (const char* name : { "loopPlay", "autoPlay" }) {
        // The position is moved away from 0 in each round, so every switch has to do the reset
        // itself.
        p->setFloatOf("position", 500.0f);
        p->setValueNotifyOf(name, 1);
        EXPECT_FLOAT_EQ(p->getFloatOf("position"), 0.0f) << name;
    }
}

TEST_F(ImportPage, AFileThatIsNotAudioPlaysNothingAndShowsNoError)
{
    ImportController* p = importPage();
    GTreeEntry* lib = showFixture();
    p->setValueNotifyOf("autoPlay", 1);
    // Starts with a good file so that something is sounding; selecting the next file then has to
    // stop it as well as play nothing.
    selectInFolder(child(lib, "pad.wav"));
    EXPECT_GT(renderPeak(), 0.01f);
    selectInFolder(child(lib, "notes.qzb"));
    EXPECT_FALSE(sampler->isAuditionPlaying());
    EXPECT_FLOAT_EQ(renderPeak(), 0.0f);
    selectInFolder(child(lib, "broken.wav"));
    EXPECT_FALSE(sampler->isAuditionPlaying());
    EXPECT_FLOAT_EQ(renderPeak(), 0.0f);
    // Neither refused file may have raised an alert, since a user merely browsing past it would
    // have to close it.
    EXPECT_EQ(countAlerts(), 0);
}

TEST_F(ImportPage, TheInformationShowsTheSelectedSampleAndNoSelectionOtherwise)
{
    ImportController* p = importPage();
    GTreeEntry* lib = showFixture();
    SampleInfoController* info = p->getSampleInfo();
    selectInFolder(child(lib, "pad.wav"));
    FTypes::String text;
    // 44100 frames of 2 channels at 2 bytes are 176400 bytes; divided by 1024 and rounded down
    // that is 172.
    EXPECT_EQ(info->getValueOf("size"), 172);
    info->toStringOf("length", text);
    EXPECT_STREQ(text.text(), "1.00");
    info->toStringOf("name", text);
    EXPECT_STREQ(text.text(), "pad.wav");
    // A node that gives no sample information has to clear the display instead of leaving the last
    // sample's values there.
    selectInFolder(child(lib, "notes.qzb"));
    info->toStringOf("name", text);
    EXPECT_STREQ(text.text(), "No Selection");
    EXPECT_EQ(info->getValueOf("state"), SampleInfoController::kStateNone);
}

TEST_F(ImportPage, ASelectedNodesInformationShowsInTheEditorsTipDisplay)
{
    GTreeEntry* lib = showFixture();
    auto* tips = dynamic_cast<IController*>(full()->findControllerObject("tipDisplay"));
    ASSERT_NE(tips, nullptr);
    auto* tip = cmCast<UValue>(tips->findValue("tipValue"));
    ASSERT_NE(tip, nullptr);
    GTreeEntry* pad = child(lib, "pad.wav");
    ASSERT_NE(pad, nullptr);
    FTypes::String expected;
    // The expected text is taken from the node itself, so the test checks how the text travels to
    // the display and not its exact wording.
    ASSERT_TRUE(static_cast<BrowserNode*>(pad->getObject())->getInfo(expected));
    selectInFolder(pad);
    FTypes::String shown;
    tip->toString(shown);
    EXPECT_STREQ(shown.text(), expected.text());
    EXPECT_NE(std::string(shown.text()).find("pad.wav"), std::string::npos);
    // A node without information leaves the tip as it is.
    FTypes::String none;
    // Makes sure that the folder really has no information; otherwise the unchanged tip below
    // would prove nothing.
    ASSERT_FALSE(static_cast<BrowserNode*>(lib->getObject())->getInfo(none));
    selectInTree(lib);
    tip->toString(shown);
    EXPECT_STREQ(shown.text(), expected.text());
}

TEST_F(ImportPage, OptionClickingAFolderRunsTheExpandingProgressAndClosesIt)
{
    // Written before showFixture lists the folder, so the two nested folders are there when it is
    // opened.
    fixture.file("lib/deep/deeper/x.wav", "RIFF");
    GTreeEntry* lib = showFixture();
    ASSERT_NE(lib, nullptr);
    ImportController* p = importPage();
    // Collapsed first, so the click below has something to open.
    p->getTree()->expandEntry(lib, false);
    // The progress may open a window of its own; the count has to be back at this number once the
    // click is handled.
    const size_t windowsBefore = gDesktop->getAllWindows().size();
    EXPECT_TRUE(p->getInformer()->onExpandClick(lib, UKeyCode::kOption));
    GTreeEntry* deep = child(lib, "deep");
    ASSERT_NE(deep, nullptr);
    GTreeEntry* deeper = child(deep, "deeper");
    ASSERT_NE(deeper, nullptr);
    // child expands the folder it searches, so lib and deep would be open in any case. Nothing in
    // the test opens deeper, which makes its flag the proof that the click reached every level.
    EXPECT_TRUE(deeper->hasFlag(GTreeEntry::kExpanded));
    pluginUIPump();
    EXPECT_EQ(gDesktop->getAllWindows().size(), windowsBefore);
    EXPECT_EQ(countAlerts(), 0);
}

TEST_F(ImportPage, TheImportCommandPostsOneImportThatAddsTheZonesToTheCurrentProgram)
{
    // The counting node tells how many imports ran.
    TestSampleFolder::testNodes = true;
    ImportController* p = importPage();
    GTreeEntry* lib = showFixture();
    VstSamplerPatch* target = sampler->getFocusPatch();
    ASSERT_NE(target, nullptr);
    const int32_t before = target->getSampleCount();
    CmLinkedList both;
    both.add(child(lib, "pad.wav"));
    both.add(child(lib, "hit.wav"));
    GFolderViewer* folder = p->getFolderViewer();
    // Without this style the folder view would hold one selected entry and the test would import a
    // single file.
    folder->setStyleBits(GTreeViewerBase::kMultiSelect, true);
    folder->selectEntries(both, false);
    // The counter is static, so it is reset just before the command.
    TestWaveNode::imports = 0;
    p->setValueNotifyOf("import", 1);
    // Posted: nothing yet.
    EXPECT_EQ(target->getSampleCount(), before);
    // The command is delivered by the main loop, so the loop runs it for up to ten turns and stops
    // as soon as a zone appears. Both zones come from one performImport call, so they are seen
    // together.
    for (int32_t pass = 0; pass < 10 && target->getSampleCount() == before; ++pass)
        pluginUIAdvance(40);
    EXPECT_EQ(target->getSampleCount(), before + 2);
    // One import: the first node imported both.
    EXPECT_EQ(TestWaveNode::imports, 1);
    for (int32_t i = 0; i < target->getSampleCount(); ++i)
        EXPECT_TRUE(target->getSample(i)->isLoaded());
    // A note on the program sounds once the streaming cache has the pages.
    ASSERT_EQ(target, sampler->getProgramSlot(0));
    // The note is played through the first slot; the ASSERT before this line makes sure that the
    // slot holds the program imported into.
    bind(0, 0);
    double sum = 0.0;
    for (int32_t tries = 0; tries < 400 && sum == 0.0; ++tries) {
        voices->beginBlock();
        voices->noteOn(0, 36, 100, 0, -1);
        for (int32_t b = 0; b < 4; ++b) {
            render();
            for (float x : buffers[0])
                sum += std::fabs(x);
        }
        voices->killAllVoices();
        // Gives the streaming cache time to read before the next try, up to about two seconds in
        // all.
        if (sum == 0.0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GT(sum, 0.0);
}

// The trees are numbered: 0 for discs, then the file browsers, then the auto-browse trees from 4
// on. Switching keeps the place within a kind, so file browser 2 pairs with tree 5 and going back
// returns to 2.
TEST_F(ImportPage, AutoBrowseMovesBetweenFileBrowserAndAutoBrowseTree)
{
    ImportController* p = importPage();
    p->setValueNotifyOf("browseFiles2", 1);
    EXPECT_EQ(p->getCurrentTree(), 2);
    p->setValueNotifyOf("autoBrowse", 1);
    EXPECT_EQ(p->getCurrentTree(), 5);
    FTypes::String title;
    p->toStringOf("treeTitle", title);
    EXPECT_STREQ(title.text(), "Auto Browse 2");
    p->setValueNotifyOf("autoBrowse", 0);
    EXPECT_EQ(p->getCurrentTree(), 2);
    // From the disc tree it goes to the first of either kind.
    p->setValueNotifyOf("browseDisc", 1);
    EXPECT_EQ(p->getCurrentTree(), 0);
    // The disc tree has no partner of its own, so the first auto-browse tree is expected, number
    // 4.
    p->setValueNotifyOf("autoBrowse", 1);
    EXPECT_EQ(p->getCurrentTree(), 4);
}

TEST_F(ImportPage, CommandClickingOneTypeButtonSwitchesAllTypes)
{
    ImportController* p = importPage();
    UValueContainer& buttons = p->getFileTypeValues();
    ASSERT_NE(gController, nullptr);
    // Stands in for a held Command key. It is set back to 0 right after the click, since the
    // modifier is kept in a shared controller and would affect later clicks.
    gController->setKeyModifiers(UKeyCode::kCommand);
    buttons.setValueNotifyOf("wav", 0);
    gController->setKeyModifiers(0);
    for (FFileType* type : p->getAllFileTypes()) {
        EXPECT_EQ(buttons.getValueOf(type->getExtension()), 0) << type->getExtension();
        // The button and the filter are checked separately: the first is what the user sees, the
        // second what decides which nodes are shown.
        EXPECT_FALSE(p->getFilter()->hasFileType(*type)) << type->getExtension();
    }
    gController->setKeyModifiers(UKeyCode::kCommand);
    // A different button this time, which shows that any one of them switches the whole row and
    // that it works in both directions.
    buttons.setValueNotifyOf("fxb", 1);
    gController->setKeyModifiers(0);
    for (FFileType* type : p->getAllFileTypes())
        EXPECT_TRUE(p->getFilter()->hasFileType(*type)) << type->getExtension();
}

TEST_F(ImportPage, AStoredWaveOnlyTypeListSwitchesTheOtherTypesOffAtTheNextStart)
{
    // Stored as type names in parentheses. The entry belongs to the "import" group, which the next
    // test's SetUp removes again.
    gDefaultPool->setString("import", "fileTypes", (std::string("(") + BrowserFileTypes::wave().getName() + ")").c_str());
    // Building a second controller under the same name stands in for a restart, because the stored
    // list is read during construction.
    auto* next = new ImportController(sampler, "import");
    for (FFileType* type : next->getAllFileTypes())
        EXPECT_EQ(next->getFilter()->hasFileType(*type), type == &BrowserFileTypes::wave()) << type->getExtension();
    next->decRef();
    // An empty text switches nothing off.
    gDefaultPool->setString("import", "fileTypes", "");
    next = new ImportController(sampler, "import");
    for (FFileType* type : next->getAllFileTypes())
        EXPECT_TRUE(next->getFilter()->hasFileType(*type)) << type->getExtension();
    next->decRef();
}

namespace {

// The volume lister is a plain function pointer and cannot capture anything, so the list it
// returns lives in a global.
std::vector<std::string> gImportPageVolumes;

std::vector<std::string> importPageVolumeList()
{
    return gImportPageVolumes;
}

// The file browsers list a fixture home and fixture volumes.
class ImportPageFolders : public ImportPage
{
protected:
    // The editor is already open when the home folder and the volumes are replaced, so the tests
    // list a tree again with selectTree, or build new controllers, before they look at the roots.
    void SetUp() override
    {
        ImportPage::SetUp();
        const char* home = std::getenv("HOME");
        oldHome = home ? home : "";
        // setenv copies the text, so the temporary string may go at the end of the statement.
        setenv("HOME", fixture.folder("home").c_str(), 1);
        // Two files, so that the restart test can focus the last one and tell it from the first.
        fixture.file("home/sub/a.wav", "RIFF");
        fixture.file("home/sub/b.wav", "RIFF");
        gImportPageVolumes = { fixture.folder("vol") };
        BrowseTree::setVolumeLister(&importPageVolumeList);
    }
    // The lister and HOME are restored before the base class tears down, so later tests in the
    // same process find the environment they expect.
    void TearDown() override
    {
        BrowseTree::setVolumeLister(nullptr);
        setenv("HOME", oldHome.c_str(), 1);
        ImportPage::TearDown();
    }
    // Gives the native path of each root entry in the order shown, and an empty string for a node
    // without a path. The archive list is left out, so a size of 2 means the home folder and one
    // volume.
    std::vector<std::string> rootNames(ImportController* p)
    {
        std::vector<std::string> names;
        GTreeEntry* root = p->getTree()->getRoot();
        p->getTree()->expandEntry(root, true);
        for (GTreeEntry* c = root->firstChild(); c; c = c->nextSibling())
            // The content-archive list is checked on its own.
            if (!cmCast<ArchiveListNode>(c->getObject()))
                names.push_back(static_cast<BrowserNode*>(c->getObject())->getPath() ? [&] {
                char buffer[FNPath::kMaxNativePath] = {};
                static_cast<FNPath*>(static_cast<BrowserNode*>(c->getObject())->getPath())->getNativePath(buffer);
                return std::string(buffer);
            }()
                                                                                   : std::string());
        return names;
    }
    // The file browsers' roots: the home folder, the fixture's volume, and
    // the content archives last.
    void expectHomeThenVolumeThenArchives(ImportController* p)
    {
        // rootNames drops the archive list, so its place at the end is checked separately through
        // the last child.
        EXPECT_EQ(rootNames(p), (std::vector<std::string> { fixture.path("home"), fixture.path("vol") }));
        GTreeEntry* last = p->getTree()->getRoot()->lastChild();
        ASSERT_NE(last, nullptr);
        EXPECT_NE(cmCast<ArchiveListNode>(last->getObject()), nullptr) << "the content archives come last";
    }
    std::string oldHome;
};

// Builds one line in the format of Linux's mountinfo, where " - " separates the mount fields from
// the file system type. For id 40, type vfat and source /dev/sdb1 it reads "40 22 8:40 / <root> rw
// - vfat /dev/sdb1 rw".
std::string importPageMountLine(int id, const std::string& root, const char* type, const char* source)
{
    return std::to_string(id) + " 22 8:" + std::to_string(id) + " / " + root + " rw - " + type + " " + source + " rw\n";
}

} // namespace

TEST_F(ImportPageFolders, AFileBrowserListsTheHomeFolderThenTheVolumes)
{
    ImportController* p = importPage();
    p->selectTree(1, true, true);
    expectHomeThenVolumeThenArchives(p);
}

TEST_F(ImportPageFolders, AMountedVolumeAppearsAndGoesAndPseudoOrNetworkOnesPostNothing)
{
    ImportController* p = importPage();
    p->selectTree(1, true, true);
    const std::string base = importPageMountLine(22, "/", "ext4", "/dev/sda2");
    // The watcher starts out knowing the root file system, so the first update reports just the
    // line that was added.
    platform::fs::MountWatcher watcher(base);
    const std::string stick = fixture.folder("stick");
    std::vector<platform::fs::VolumeChange> changes = watcher.update(base + importPageMountLine(40, stick, "vfat", "/dev/sdb1"));
    ASSERT_EQ(changes.size(), 1u);
    ImportController::postVolumeChanges(changes);
    // Posted: the page hears of it on the main loop.
    EXPECT_EQ(rootNames(p).size(), 2u);
    // Until this turn of the main loop the tree still shows two roots; delivery is what brings in
    // the third.
    pluginUIAdvance(40);
    EXPECT_EQ(rootNames(p), (std::vector<std::string> { fixture.path("home"), fixture.path("vol"), stick }));
    GTreeEntry* last = p->getTree()->getRoot()->lastChild();
    ASSERT_NE(last, nullptr);
    EXPECT_NE(cmCast<ArchiveListNode>(last->getObject()), nullptr) << "the content archives stay last";
    // The same volume again refreshes its entry instead of adding one.
    ImportController::postVolumeChanges(changes);
    pluginUIAdvance(40);
    EXPECT_EQ(rootNames(p).size(), 3u);
    // Each update gets a complete table and is compared with the one before, so leaving out the
    // stick's line reports it as unmounted.
    ImportController::postVolumeChanges(watcher.update(base));
    pluginUIAdvance(40);
    EXPECT_EQ(rootNames(p), (std::vector<std::string> { fixture.path("home"), fixture.path("vol") }));
    // Real mounts in form, but of a memory file system and of a network share: the watcher has to
    // drop both, so that nothing reaches the page.
    for (const std::string& line : { importPageMountLine(41, fixture.folder("ram"), "tmpfs", "tmpfs"),
                                     importPageMountLine(42, fixture.folder("nas"), "nfs4", "server:/export") })
        EXPECT_TRUE(watcher.update(base + line).empty()) << line;
}

TEST_F(ImportPageFolders, EachTreesPathFocusScrollAndSortFlagComeBackAfterARestart)
{
    // Uses a settings group of its own, so the page in the open editor neither reads nor
    // overwrites what this test stores. All of its groups are emptied first.
    for (int32_t i = -1; i < ImportController::kTreeCount; ++i)
        gDefaultPool->removeDefaults(i < 0 ? "restartPage" : ("restartPage " + std::to_string(i)).c_str(), 0);
    auto* first = new ImportController(sampler, "restartPage");
    // No skin builds the views for this controller, so the test makes them itself and releases
    // them again before it lets go of the controller.
    first->makeTreeView(URect(0, 0, 200, 100), "");
    first->makeFolderView(URect(200, 0, 400, 100), "");
    first->setValueNotifyOf("browseFiles2", 1);
    ASSERT_EQ(first->getCurrentTree(), 2);
    GTree* tree = first->getTree();
    GTreeEntry* home = tree->getRoot()->firstChild();
    ASSERT_NE(home, nullptr);
    tree->expandEntry(home, true);
    GTreeEntry* sub = home->firstChild();
    ASSERT_NE(sub, nullptr);
    first->getTreeViewer()->setFocusEntry(sub, false, false);
    tree->expandEntry(sub, true);
    first->getFolderViewer()->setFocusEntry(sub->lastChild(), false, false);
    // Sorting is switched off while tree 2 is shown, so the flag should be stored for that tree
    // alone.
    first->setValueNotifyOf("browseSorted", 0);
    // Tree 3 keeps what it holds while tree 2 is shown.
    BrowseTree* third = first->getBrowseTree(3);
    third->treeScrollV = 48;
    third->folderScrollH = 16;
    first->getFolderScrollView()->decRef();
    first->getTreeScrollView()->decRef();
    // With the views gone, the last reference goes too. Everything checked from here on has to
    // come from the stored settings.
    first->decRef();

    auto* second = new ImportController(sampler, "restartPage");
    BrowseTree* two = second->getBrowseTree(2);
    // The path is kept as the titles from the root down, joined by backslashes, while the focused
    // entry of the folder view is kept separately as "b.wav".
    EXPECT_STREQ(two->browsePath.text(), "IMPORT\\home\\sub");
    EXPECT_STREQ(two->folderEntry.text(), "b.wav");
    EXPECT_FALSE(two->isSorted);
    // Tree 1 was not touched and is still sorted, which shows that the flag belongs to each tree.
    EXPECT_TRUE(second->getBrowseTree(1)->isSorted);
    EXPECT_EQ(second->getBrowseTree(3)->treeScrollV, 48);
    EXPECT_EQ(second->getBrowseTree(3)->folderScrollH, 16);
    second->makeTreeView(URect(0, 0, 200, 100), "");
    second->makeFolderView(URect(200, 0, 400, 100), "");
    // The stored path is there from construction on; showing the tree is what turns it into a
    // focused entry again.
    second->setValueNotifyOf("browseFiles2", 1);
    GTreeEntry* focus = second->getTreeViewer()->getFocusEntry();
    ASSERT_NE(focus, nullptr);
    EXPECT_STREQ(static_cast<BrowserNode*>(focus->getObject())->getName(), "sub");
    EXPECT_EQ(second->getValueOf("browseSorted"), 0);
    second->getFolderScrollView()->decRef();
    second->getTreeScrollView()->decRef();
    second->decRef();
}

TEST_F(ImportPageFolders, AFolderAddedToTheFavouritesIsShownAgainWhenChosen)
{
    ImportController* p = importPage();
    p->selectTree(1, true, true);
    GTree* tree = p->getTree();
    GTreeEntry* home = tree->getRoot()->firstChild();
    tree->expandEntry(home, true);
    GTreeEntry* sub = home->firstChild();
    ASSERT_NE(sub, nullptr);
    p->getTreeViewer()->setFocusEntry(sub, false, false);
    FMessage add("addToFavorites");
    ASSERT_EQ(p->receiveMessage(&add), 1);
    UMenu* menu = favoritesMenu();
    // A new favourite goes to the end of the menu, so the last item is the one just added.
    UMenuItem* added = menu->getItem(menu->countItems() - 1);
    ASSERT_STREQ(added->getTitle(), "sub");
    // Elsewhere, then back through the favourite.
    p->getTreeViewer()->setFocusEntry(tree->getRoot(), false, false);
    // Moves both the focus and the tree away, so finding the folder again has to be the
    // favourite's doing. The choice opens it in the tree now shown, number 3, and not in tree 1
    // where it was added.
    p->setValueNotifyOf("browseFiles3", 1);
    p->getFavorites()->choose(added->getTag());
    EXPECT_EQ(p->getCurrentTree(), 3);
    GTreeEntry* focus = p->getTreeViewer()->getFocusEntry();
    ASSERT_NE(focus, nullptr);
    char buffer[FNPath::kMaxNativePath] = {};
    static_cast<FNPath*>(static_cast<BrowserNode*>(focus->getObject())->getPath())->getNativePath(buffer);
    EXPECT_EQ(std::string(buffer), fixture.path("home/sub"));
}

TEST_F(ImportPageFolders, AHiddenFileBrowserListsAMountedVolumeAgainInsteadOfTwice)
{
    ImportController* p = importPage();
    p->selectTree(2, true, true);
    EXPECT_EQ(rootNames(p).size(), 2u);
    // Showing another browser hides tree 2, whose root entries are from then on kept in its saved
    // list.
    p->setValueNotifyOf("browseFiles1", 1);
    BrowseTree* hidden = p->getBrowseTree(2);
    // Home, the volume and the content-archive list.
    ASSERT_EQ(hidden->getSavedRootEntries().size(), 3u);
    // The test owns this reference across all three messages and releases it at the end.
    auto* vol = new FNPath(fixture.path("vol").c_str(), FPath::kFolder);
    // Already in the list, so the count has to stay at 3. The unmount below takes it to 2, and
    // only the mount after that adds an entry.
    p->volumeChanged("VolMount", vol);
    EXPECT_EQ(hidden->getSavedRootEntries().size(), 3u);
    p->volumeChanged("VolUnmount", vol);
    EXPECT_EQ(hidden->getSavedRootEntries().size(), 2u);
    p->volumeChanged("VolMount", vol);
    ASSERT_EQ(hidden->getSavedRootEntries().size(), 3u);
    EXPECT_NE(cmCast<ArchiveListNode>(hidden->getSavedRootEntries().back()->getObject()), nullptr)
        << "the content archives stay last";
    vol->decRef();
    // Shows the tree again: the entry added while it was hidden has to stand between the home
    // folder and the archives.
    p->setValueNotifyOf("browseFiles2", 1);
    expectHomeThenVolumeThenArchives(p);
}

TEST_F(ImportPageFolders, AFoldersContextMenuEndsWithPropertiesRefreshAndThePagesItems)
{
    ImportController* p = importPage();
    p->selectTree(1, true, true);
    GTree* tree = p->getTree();
    GTreeEntry* home = tree->getRoot()->firstChild();
    tree->expandEntry(home, true);
    GTreeEntry* sub = home->firstChild();
    GTreeViewer* viewer = p->getTreeViewer();
    viewer->setFocusEntry(sub, false, false);
    auto* menu = new UContextMenu("Browser", nullptr);
    p->buildContextMenu(*menu, viewer, viewer->getSelection(), static_cast<BrowserNode*>(sub->getObject()));
    std::vector<std::string> lines;
    // Turns the menu into a flat list of titles, which makes the order of the items a comparison
    // of positions.
    controllerstest::flattenMenu(menu->getMenu(), lines);
    menu->decRef();
    // Gives the position of a title, or lines.size() when it is missing; the comparisons with the
    // size therefore test for presence.
    auto at = [&lines](const std::string& title) {
        return std::find(lines.begin(), lines.end(), title) - lines.begin();
    };
    ASSERT_LT(size_t(at("Properties")), lines.size());
    EXPECT_EQ(lines[size_t(at("Properties")) + 1], "Refresh");
    EXPECT_LT(at("Refresh"), at("Add to Favorites"));
    EXPECT_LT(size_t(at("Assign to Category")), lines.size());
}

TEST(DiscImporter, ACopyRefersToTheSamePageAndHasEqualValues)
{
    // Built without a page, so the copy has to carry over that null as well.
    auto* disc = new DiscImportController(nullptr);
    disc->addIntValue(0, 10, nullptr, 1, "discCount")->setValue(3);
    auto* copy = disc->clone();
    EXPECT_EQ(copy->getImportController(), disc->getImportController());
    EXPECT_EQ(copy->getValueOf("discCount"), 3);
    // The same object is expected and not just an equal number: the copy shares its values with
    // the original, so a change through one shows in the other.
    EXPECT_EQ(copy->findValue("discCount"), disc->findValue("discCount"));
    copy->decRef();
    disc->decRef();
}

namespace {

// The modal loop is a plain function, so what it sees during the scan is passed out through these
// globals.
int32_t gImportPageScanGeneration = 0;
bool gImportPageScanSuspended = false;
ImportController* gImportPageScanning = nullptr;

// The scan dialog as a user who closes it at once.
void importPageScanLoop(AutoBrowseController& scan)
{
    // Records the filter's state while the scan is under way, the one moment at which it differs
    // from before.
    gImportPageScanGeneration = gImportPageScanning->getFilter()->generation;
    gImportPageScanSuspended = gImportPageScanning->getFilter()->suspended;
    // Ends the scan at once, so the command below comes back without waiting for a user.
    scan.cancel();
}

} // namespace

TEST_F(ImportPage, AfterAScanTheFiltersGenerationAndSuspensionAreAsBefore)
{
    ImportController* p = importPage();
    BrowserNodeFilter* filter = p->getFilter();
    const int32_t before = filter->generation;
    // Has to be set before the command, because the loop reads the pointer without checking it.
    gImportPageScanning = p;
    // The former loop is kept and put back right after the scan, so other tests do not get the one
    // that cancels.
    AutoBrowseController::ModalLoop old = AutoBrowseController::setModalLoop(&importPageScanLoop);
    p->setValueNotifyOf("autoBrowseScan", 1);
    AutoBrowseController::setModalLoop(old);
    // While the dialog ran, nodes kept no answers.
    EXPECT_EQ(gImportPageScanGeneration, -100);
    EXPECT_TRUE(gImportPageScanSuspended);
    EXPECT_EQ(filter->generation, before);
    EXPECT_FALSE(filter->suspended);
    // The switch that started the scan has to go out again, or it could not be pressed a second
    // time.
    EXPECT_EQ(p->getValueOf("autoBrowseScan"), 0);
}

TEST_F(ImportPageFolders, RepairFxpFilesAsksAboutTheProgramFilesOfTheSelectedFolder)
{
    browsertest::ProgramLayout layout;
    layout.name = "Pad";
    layout.zones = { "z1" };
    const std::string bytes = browsertest::programFile(layout);
    // Put in place before the tree is listed. The content is a valid program file, and its size is
    // compared later.
    const std::string program = fixture.file("home/sub/pad.fxp", bytes);
    ImportController* p = importPage();
    p->selectTree(1, true, true);
    GTree* tree = p->getTree();
    GTreeEntry* home = tree->getRoot()->firstChild();
    tree->expandEntry(home, true);
    p->getTreeViewer()->setFocusEntry(home->firstChild(), false, false);
    // The page that last opened a menu takes the "Browser" commands.
    UContextMenu menu("Browser", nullptr);
    p->buildContextMenu(menu, nullptr, nullptr, nullptr);
    platform::dialogs::script::reset();
    // The question comes up while the command is being handled, so its answer has to be waiting
    // beforehand.
    platform::dialogs::script::answerButton(2); // Cancel
    GAction action("Browser", "Repair FXP Files");
    FMessage interpret("Interpret");
    interpret.setObject("Action", &action, 0);
    EXPECT_EQ(p->receiveMessage(&interpret), 1);
    // Exactly one alert: the question itself, without an error before or after it.
    EXPECT_EQ(countAlerts(), 1);
    // Cancelled: the file is as it was and no backup was made.
    EXPECT_EQ(std::filesystem::file_size(program), bytes.size());
    EXPECT_FALSE(std::filesystem::exists(fixture.path("home/sub/oldpad.fxp")));
}

TEST_F(ImportPage, TheImportCommandOnAudioFileNodesAddsTheirZonesAndANoteSounds)
{
    ImportController* p = importPage();
    GTreeEntry* lib = showFixture();
    VstSamplerPatch* target = sampler->getFocusPatch();
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(target, sampler->getProgramSlot(0));
    const int32_t before = target->getSampleCount();
    GTreeEntry* pad = child(lib, "pad.wav");
    GTreeEntry* hit = child(lib, "hit.wav");
    ASSERT_NE(pad, nullptr);
    ASSERT_NE(hit, nullptr);
    // Makes sure that the product's own node is at work here and not the counting test node.
    ASSERT_NE(cmCast<AudioFileNode>(pad->getObject()), nullptr);
    CmLinkedList both;
    both.add(pad);
    both.add(hit);
    GFolderViewer* folder = p->getFolderViewer();
    folder->setStyleBits(GTreeViewerBase::kMultiSelect, true);
    folder->selectEntries(both, false);
    p->setValueNotifyOf("import", 1);
    for (int32_t pass = 0; pass < 10 && target->getSampleCount() == before; ++pass)
        pluginUIAdvance(40);
    ASSERT_EQ(target->getSampleCount(), before + 2);
    std::vector<std::string> names;
    // New zones are added after the existing ones, so those from index before on are the imported
    // ones.
    for (int32_t i = before; i < target->getSampleCount(); ++i) {
        char name[80] = {};
        target->getSample(i)->getName(name);
        names.push_back(name);
    }
    // Sorted because the test does not fix the order in which the two files are imported.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "hit", "pad" }));
    EXPECT_EQ(countAlerts(), 0);
    // Takes the key from the zone itself, so the test holds wherever the import places it on the
    // keyboard.
    EXPECT_GT(noteSum(target->getSample(before)->getKeyLow()), 0.0);
}

TEST_F(ImportPage, AZoneOfAProgramFileShowsItsInformationAndPreviews)
{
    // A program whose one zone plays pad.wav, saved beside it.
    VstSamplerPatch* program = sampler->getProgramSlot(1);
    ASSERT_NE(program, nullptr);
    VstSample* zone = sampler->getSamplePool()->newSample(program);
    VstPath wave(fixture.path("lib/pad.wav").c_str());
    VstZoneRanges ranges;
    ASSERT_TRUE(zone->setSampleFile(&wave, ranges, false, true));
    zone->setName("Pad Zone");
    // Read before addSample, so it is the index the zone is about to get: 0 in an empty program.
    zone->position = program->getSampleCount();
    program->addSample(zone);
    // Saved before showFixture, so the file is there when the folder is listed.
    ASSERT_TRUE(sampler->saveProgramFile(VstPath(fixture.path("lib/prog.fxp").c_str()), program));

    ImportController* p = importPage();
    GTreeEntry* lib = showFixture();
    GTreeEntry* file = child(lib, "prog.fxp");
    ASSERT_NE(file, nullptr);
    // A program file opens like a folder in the tree, and its zones are the children.
    GTreeEntry* padZone = child(file, "Pad Zone");
    ASSERT_NE(padZone, nullptr);
    // The program goes into the tree's focus first, so its zones are what the folder view shows
    // when one of them is selected.
    selectInTree(file);
    p->setValueNotifyOf("autoPlay", 1);
    selectInFolder(padZone);
    FTypes::String text;
    p->getSampleInfo()->toStringOf("name", text);
    EXPECT_STREQ(text.text(), "Pad Zone");
    p->getSampleInfo()->toStringOf("length", text);
    // The length of the wave the zone refers to, 44100 frames at 44100 Hz.
    EXPECT_STREQ(text.text(), "1.00");
    EXPECT_TRUE(sampler->isAuditionPlaying());
    EXPECT_GT(renderPeak(), 0.01f);
}

TEST_F(ImportPage, TheAutoBrowseTreeFollowsThePagesFilterAndItsMenuRemovesAFolderFromThePagesTree)
{
    // Fills the database directly instead of running a scan: each file is added with the stack of
    // its parent folders, then the parent's file types are brought up to date, which the filter
    // checks below depend on.
    for (const char* f : { "/A/B/c.wav", "/X/y.wav" }) {
        FPath* file = pathFromText(f, false);
        FPath* parent = pathFromText(parentOfText(f).c_str(), true);
        FolderStack stack(parent);
        AutoBrowseDB::instance()->addFile(file, -1, stack);
        AutoBrowseDB::instance()->updateFileTypes(parent);
        parent->decRef();
        file->decRef();
    }
    ImportController* p = importPage();
    p->setValueNotifyOf("autoBrowse", 1);
    ASSERT_EQ(p->getCurrentTree(), 4);
    GTree* tree = p->getTree();
    // The content archives are listed beside the folders.
    int32_t archiveLists = 0;
    for (GTreeEntry* e = tree->getRoot()->firstChild(); e; e = e->nextSibling())
        if (auto* list = cmCast<ArchiveListNode>(e->getObject())) {
            ++archiveLists;
            EXPECT_STREQ(list->getName(), "Brisel Content");
        }
    EXPECT_EQ(archiveLists, 1);
    FPath* c = pathFromText("/A/B/c.wav", false);
    // With true it creates the missing entries along the path, so the nodes for /A and /A/B exist
    // afterwards as its ancestors.
    GTreeEntry* cEntry = findOrCreateEntry(tree, c, true);
    ASSERT_NE(cEntry, nullptr);
    GTreeEntry* bEntry = cEntry->getParentEntry();
    auto* b = cmCast<AutoBrowseNode>(bEntry->getObject());
    ASSERT_NE(b, nullptr);
    auto* a = cmCast<AutoBrowseNode>(bEntry->getParentEntry()->getObject());
    ASSERT_NE(a, nullptr);
    // The nodes read the page's own filter: without the wave type, the
    // folders holding only a wave are hidden.
    EXPECT_TRUE(a->acceptFilter(p->getFilter()));
    // /A has no file of its own, so its answer has to follow from the wave two levels down.
    p->setFileType(&BrowserFileTypes::wave(), false);
    EXPECT_FALSE(a->acceptFilter(p->getFilter()));
    p->setFileType(&BrowserFileTypes::wave(), true);
    EXPECT_TRUE(a->acceptFilter(p->getFilter()));

    // "Remove Autobrowse folder" works on the page's tree and the database.
    FMessage remove("MenuSelect");
    remove.setInt("Tag", AutoBrowseNode::kTagRemove);
    // Sent to the node itself, as its context menu would do, so the node has to find the page's
    // tree by its own means.
    EXPECT_EQ(b->receiveMessage(&remove), 1);
    pluginUIPump();
    // An id of 0 means that the database does not know the folder.
    EXPECT_EQ(AutoBrowseDB::instance()->idOfText("/A/B"), 0);
    // With false nothing is created, so null shows that the entry is really gone from the tree.
    EXPECT_EQ(findOrCreateEntry(tree, c, false), nullptr);
    // Other folders stay (listed again only when opened).
    FPath* x = pathFromText("/X", true);
    EXPECT_NE(findOrCreateEntry(tree, x, false), nullptr) << "other folders stay";
    FPath* y = pathFromText("/X/y.wav", false);
    EXPECT_NE(findOrCreateEntry(tree, y, true), nullptr);
    EXPECT_EQ(countAlerts(), 0);
    c->decRef();
    x->decRef();
    y->decRef();
}

namespace {

// The folder chooser is a plain function as well, so its answer is passed in through a global.
std::string gImportPageSampleFolder;
// Returning true means that a folder was picked, so the import goes on without a dialog.
bool importPageSampleFolderChooser(const char*, FNPath& folder)
{
    folder.setFullPath(gImportPageSampleFolder.c_str(), FPath::kFolder);
    return true;
}

} // namespace

TEST_F(ImportPage, ASoundFontPresetImportedFromThePageWritesItsSampleAndANoteSounds)
{
    fixture.file("lib/lib.sf2", usftest::sf2Bytes(usftest::sf2Presets({ "Piano", "Strings" })));
    gImportPageSampleFolder = fixture.folder("samples");
    UsfImportJob::setFolderChooser(&importPageSampleFolderChooser);
    ImportController* p = importPage();
    GTreeEntry* lib = showFixture();
    GTreeEntry* bank = child(lib, "lib.sf2");
    ASSERT_NE(bank, nullptr);
    ASSERT_NE(cmCast<UsfFileNode>(bank->getObject()), nullptr);
    GTreeEntry* strings = child(bank, "Strings");
    ASSERT_NE(strings, nullptr);
    // The bank is focused in the tree so that its presets are listed in the folder view, where one
    // can be selected.
    selectInTree(bank);
    selectInFolder(strings);
    VstSamplerPatch* target = sampler->getProgramSlot(0);
    const int32_t before = target->getTotalSampleCount();
    p->setValueNotifyOf("import", 1);
    for (int32_t pass = 0; pass < 10 && target->getTotalSampleCount() == before; ++pass)
        pluginUIAdvance(40);
    // Cleared before the ASSERT that follows, which would leave the test at once and keep the
    // chooser set for others.
    UsfImportJob::setFolderChooser(nullptr);
    // The bank holds two presets; one more sample shows that just the selected one was imported.
    ASSERT_EQ(target->getTotalSampleCount(), before + 1);
    // The import writes the preset's sample as a wave into the chosen folder.
    EXPECT_TRUE(std::filesystem::exists(fixture.path("samples/Strings smp.wav")));
    EXPECT_EQ(countAlerts(), 0);
    EXPECT_GT(noteSum(60), 0.0);
}

namespace {

// Reports 8 GiB free for whatever folder is asked about, so the merge does not depend on the disc
// the test runs on.
bool importPageGigaSpace(const std::string&, uint64_t& freeBytes)
{
    freeBytes = uint64_t(1) << 33;
    return true;
}

} // namespace

TEST_F(ImportPage, AGigaMergeFromThePageShowsTheMergedFile)
{
    // A RIFF file of 3000 bytes in two parts.
    std::string whole = "RIFF";
    // A RIFF header counts what follows its first 8 bytes: 3000 - 8 = 2992, written below with the
    // low byte first as B0 0B 00 00.
    const uint32_t size = 3000 - 8;
    for (int32_t i = 0; i < 4; ++i)
        whole += char((size >> (8 * i)) & 0xFF);
    whole += "DLS ";
    while (whole.size() < 3000)
        whole += char(whole.size() & 0x7F);
    // The split falls inside the data: the first part gets 2000 bytes with the header, the second
    // the remaining 1000 without one.
    fixture.file("lib/Piano_H1.gi!", whole.substr(0, 2000));
    const std::string second = fixture.file("lib/Piano_H2.gi!", whole.substr(2000));
    const std::string target = fixture.folder("merged");
    UsfImportJob::setSpaceQuery(&importPageGigaSpace);
    // The answers are used up in the order the merge asks: the target folder, a button, then the
    // file with the second part. All have to be queued before the command.
    platform::dialogs::script::answerFiles({ target });
    platform::dialogs::script::answerButton(0);
    platform::dialogs::script::answerFiles({ second });

    ImportController* p = importPage();
    GTreeEntry* lib = showFixture();
    GTreeEntry* part = child(lib, "Piano_H1.gi!");
    ASSERT_NE(part, nullptr);
    auto* node = cmCast<MultiGigaFileNode>(part->getObject());
    ASSERT_NE(node, nullptr);
    FMessage merge("MenuSelect");
    merge.setInt("Tag", MultiGigaFileNode::kTagMerge);
    EXPECT_EQ(node->receiveMessage(&merge), 1);
    UsfImportJob::setSpaceQuery(nullptr);
    // The merged file takes the name of the first part without its "_H1" ending.
    ASSERT_TRUE(std::filesystem::exists(target + "/Piano.gig"));
    GTreeEntry* focus = p->getTreeViewer()->getFocusEntry();
    ASSERT_NE(focus, nullptr);
    auto* shown = cmCast<BrowserNode>(focus->getObject());
    ASSERT_NE(shown, nullptr);
    EXPECT_STREQ(shown->getName(), "Piano.gig");
}

namespace {

// Two discs with a name but a null device, enough for the title and the entries and without any
// drive.
std::vector<UsfDiscImportController::FoundDisc> importPageTwoDiscs()
{
    return { { nullptr, "Akai S3000" }, { nullptr, "Roland S7xx" } };
}

std::vector<UsfDiscImportController::FoundDisc> importPageNoDisc()
{
    return {};
}

} // namespace

TEST_F(ImportPage, BrowseDiscOnTheDiscTreeSearchesAndShowsTheDiscsFound)
{
    ImportController* p = importPage();
    ASSERT_NE(cmCast<UsfDiscImportController>(p->getDiscImport()), nullptr);
    // The first press only goes to the disc tree. The replaced finder is set after it, because the
    // search under test is the one started when that tree is already shown.
    p->setValueNotifyOf("browseDisc", 1);
    ASSERT_EQ(p->getCurrentTree(), 0);
    UsfDiscImportController::setDiscFinder(&importPageTwoDiscs);
    // Back to 0 first, so the next line is a change of value like a second click.
    p->setValueNotifyOf("browseDisc", 0);
    p->setValueNotifyOf("browseDisc", 1);
    UsfDiscImportController::setDiscFinder(nullptr);
    FTypes::String title;
    p->toStringOf("treeTitle", title);
    EXPECT_STREQ(title.text(), "2 Discs: Akai S3000, Roland S7xx");
    std::vector<std::string> names;
    for (GTreeEntry* e = p->getTree()->getRoot()->firstChild(); e; e = e->nextSibling())
        names.push_back(static_cast<BrowserNode*>(e->getObject())->getName());
    EXPECT_EQ(names, (std::vector<std::string> { "Akai S3000", "Roland S7xx" }));

    // "Eject Disc" takes the disc off the page.
    auto* first = cmCast<UsfDeviceNode>(p->getTree()->getRoot()->firstChild()->getObject());
    ASSERT_NE(first, nullptr);
    FMessage eject("MenuSelect");
    eject.setInt("Tag", UsfDeviceNode::kTagEject);
    // Ejecting is handled by the node, and the page then has to drop its entry without a new
    // search.
    EXPECT_EQ(first->receiveMessage(&eject), 1);
    names.clear();
    for (GTreeEntry* e = p->getTree()->getRoot()->firstChild(); e; e = e->nextSibling())
        names.push_back(static_cast<BrowserNode*>(e->getObject())->getName());
    EXPECT_EQ(names, (std::vector<std::string> { "Roland S7xx" }));

    // Nothing found: the tree keeps what it shows.
    UsfDiscImportController::setDiscFinder(&importPageNoDisc);
    // False reports that no disc was found; tree and title are left alone.
    EXPECT_FALSE(static_cast<UsfDiscImportController*>(p->getDiscImport())->searchDiscs());
    UsfDiscImportController::setDiscFinder(nullptr);
    p->toStringOf("treeTitle", title);
    // The title is set when discs are shown, so it still names both although one has been ejected
    // since.
    EXPECT_STREQ(title.text(), "2 Discs: Akai S3000, Roland S7xx");
}

// The page's push switches (Up, Refresh, Collapse, Import) and those of its
// Organize Favorites dialog (New Folder, Delete, Close), clicked twice each
// over a tree with a sample selected: each is dark after each click.
TEST_F(ImportPage, EveryPushSwitchIsDarkOnceItsClickIsHandled)
{
    ImportController* p = importPage();
    ASSERT_NE(p, nullptr);
    GTreeEntry* lib = showFixture();
    ASSERT_NE(lib, nullptr);
    selectInFolder(child(lib, "pad.wav"));
    controllerstest::PushSwitchWalk walk;
    int32_t dialogs = 0;
    // Set before the first click, because a dialog runs its own loop and the walk has to happen
    // inside it. Only the first dialog is walked, but each is counted, so the check for exactly
    // one below would catch a second.
    onEachDialog([&](UWindow* w) {
        if (dialogs++ == 0)
            walk.walk(w, "Organize Favorites");
    });
    walk.walk(full()->getEditorWindow(), "import page");
    // What the clicks posted (the imports, which skip one delivery) runs
    // while its program is there.
    gMessenger->deliverPosted();
    gMessenger->deliverPosted();
    pluginUIPump();
    auto* favorites = cmCast<FavoritesController>(p->getController("favorites")->getObject());
    ASSERT_NE(favorites, nullptr);
    // Opens the dialog through the menu's own command; the handler above walks its switches while
    // it is up.
    favorites->choose(FavoritesController::kTagOrganize);
    EXPECT_EQ(dialogs, 1);
    // The first four belong to the page, the last three to the dialog. Without this check a switch
    // that was not found would pass unnoticed.
    for (const char* name : { "up", "refresh", "collapseAll", "import", "createFolder", "delete", "close" })
        EXPECT_TRUE(walk.clicked.count(name)) << name << " was not clicked";
}
