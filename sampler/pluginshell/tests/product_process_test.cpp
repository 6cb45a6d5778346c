/*
 * Drives whole plug-in instances through their entry function and checks what the process shares
 * between them: the preset store, the effect registry, disk streaming and the saved defaults. The
 * first open sets this state up and closing the last instance takes it down, so the scopes and
 * resets around the hosts trigger the steps under test. Preset files are written by a private
 * store and put in the bundle or the user folder before a host opens. Questions to the user go to
 * a scripted dialog, which answers and records them.
 */
#include "plugin_test_support.h"

#include "framework/core/fdefaults.h"
#include "framework/core/ftimeout.h"
#include "platform/dialogs/dialogs.h"
#include "sampler/engine/vsmidicontroller.h"
#include "sampler/model/cpresetstore.h"
#include "sampler/streaming/sampleaudiofilenewds.h"
#include "sampler/voicedata/vseffect.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace plugintest {

namespace {

// A preset file holding one controller preset of that name.
std::string productProcessPresetFile(const char* presetName, int32_t target)
{
    // A store of its own, apart from CPresetStore::instance(), so that making a file's text leaves
    // the presets the plug-in sees untouched.
    CPresetStore store;
    store.setRootName("Brisel_Presets");
    store.registerCategory(CPresetStore::kMidiController, "MidiController",
                           [] { return static_cast<CPresetObject*>(new VsMidiControllerPreset); });
    auto* preset = new VsMidiControllerPreset;
    // The tests pass 3, 4 and 5 here, so files with different preset names also differ in content.
    preset->targets[7] = target;
    store.appendItem(CPresetStore::kMidiController, presetName, preset);
    std::string text;
    store.writeText(text);
    return text;
}

void productProcessWrite(const std::string& path, const std::string& text)
{
    // Binary mode keeps the bytes as given, so a later productProcessRead() can be compared with
    // the text written. An existing file is replaced whole.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::string productProcessRead(const std::string& path)
{
    // A missing file reads as an empty string, so a comparison with a non-empty text also proves
    // that the file is there.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool productProcessExists(const std::string& path)
{
    // Tells only that something stands at the path; a folder counts as well as a file.
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// The user's preset folder, made.
std::string productProcessUserFolder()
{
    std::unique_ptr<VstPath> support(VstPath::getUserSupportPath(Brisel::kProductName, nullptr));
    std::string folder = support ? std::string(support->getCString()) : std::string();
    // The folder may come with trailing slashes: "/x/Support//" is cut to "/x/Support" and becomes
    // "/x/Support/Brisel Presets".
    while (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    folder += "/Brisel Presets";
    // The result is ignored because the folder may already exist, which lets a test call this more
    // than once. Only the last level is made.
    mkdir(folder.c_str(), 0700);
    return folder;
}

int32_t productProcessControllerPresets()
{
    // Counts factory and user presets together in the shared store. The tests also call this with
    // no instance open and expect 0 then.
    CPresetStore& store = CPresetStore::instance();
    return store.getCount(store.findCategory("MidiController"));
}

// Kept at namespace scope because the save hook is a lambda without captures.
int productProcessSaveHookCalls = 0;

} // namespace

TEST(ProductProcess, TheFirstOpenSetsUpThePresetStoreAndTheEffectsOnce)
{
    Bundle bundle;
    // The factory file has to be in place before the first open, since that open reads it and the
    // second one reads nothing again.
    mkdir((bundle.bundle + "/Contents/Resources").c_str(), 0700);
    productProcessWrite(bundle.bundle + "/Contents/Resources/Brisel Presets.xml",
                        productProcessPresetFile("Factory Map", 3));
    platform::dialogs::script::reset();

    auto first = std::make_unique<aukit::TestHost>(&VstSamplerEditEntry, description());
    ASSERT_EQ(first->open(), 0);
    CPresetStore& store = CPresetStore::instance();
    EXPECT_STREQ(store.getRootName(), "Brisel_Presets");
    const char* const names[] = { "Envelopes", "Modulation", "StepEnvelopes", "Plexor",
                                  "Effects", "MidiController", "QuickControls", "QuickControlCurves" };
    // The row must equal the place in the list, from 0 for "Envelopes" to 7 for
    // "QuickControlCurves", so the order of the categories is checked along with their names.
    for (int32_t row = 0; row < 8; ++row)
        EXPECT_EQ(store.findCategory(names[row]), row) << names[row];
    // Calls the registered creator directly; the new object belongs to the test, which deletes it
    // below.
    CPresetObject* made = store.getCreator(CPresetStore::kMidiController)();
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getTypeName(), "VsMidiControllerPreset");
    delete made;

    // The factory file is read and its presets are not the user's.
    ASSERT_EQ(productProcessControllerPresets(), 1);
    EXPECT_STREQ(store.getItem(CPresetStore::kMidiController, 0)->getName(), "Factory Map");
    EXPECT_TRUE(store.getItem(CPresetStore::kMidiController, 0)->isFactory());
    // Reading the factory file must not count as a change, or the last close would write a user
    // file, which the end of this test rules out.
    EXPECT_FALSE(store.isModified());

    // Every named factory effect is in the registry, made through the wrapper.
    VsEffectRegistry& registry = VsEffectRegistry::global();
    const int32_t effects = registry.getCount();
    ASSERT_GT(effects, 0);
    EXPECT_EQ(registry.getPresetStore(), &store);
    EXPECT_EQ(registry.getPresetRow(), CPresetStore::kEffects);
    int32_t made0 = 0;
    for (int32_t i = 0; i < effects; ++i) {
        EXPECT_NE(registry.getEffectName(i)[0], '\0');
        // An entry may yield no effect, so null is passed over and only one success in the whole
        // registry is demanded.
        if (VsEffect* effect = registry.createEffectAt(i)) {
            ++made0;
            effect->release();
        }
    }
    EXPECT_GT(made0, 0);

    // A second instance sets up nothing again.
    auto second = std::make_unique<aukit::TestHost>(&VstSamplerEditEntry, description());
    ASSERT_EQ(second->open(), 0);
    EXPECT_EQ(registry.getCount(), effects);
    EXPECT_EQ(productProcessControllerPresets(), 1);
    EXPECT_EQ(Brisel::registerEffects(), 0);

    // With the first instance still open, closing the second must leave the store filled; only the
    // next reset closes the last one.
    second.reset();
    EXPECT_EQ(productProcessControllerPresets(), 1);
    first.reset();
    // The last instance empties the store and, with nothing changed, writes no user file.
    EXPECT_EQ(productProcessControllerPresets(), 0);
    // The helper makes the folder itself, so this shows that the file is missing and not just its
    // folder.
    EXPECT_FALSE(productProcessExists(productProcessUserFolder() + "/Brisel Presets.xml"));
}

TEST(ProductProcess, ImportedPresetFilesAreKeptInTheBackupFolderOnceSaved)
{
    Bundle bundle;
    const std::string folder = productProcessUserFolder();
    const std::string other = productProcessPresetFile("Imported Map", 5);
    productProcessWrite(folder + "/Brisel Presets.xml", productProcessPresetFile("Mine", 4));
    // The upper-case extension checks that the search for preset files does not depend on case.
    productProcessWrite(folder + "/Other.XML", other);
    productProcessWrite(folder + "/notes.txt", "keep");
    // A file of the same name already in the backup is not replaced.
    mkdir((folder + "/" + Brisel::kImportBackupFolder).c_str(), 0700);
    // With this name taken, the file moved later has to get another one, "Other.XML.2".
    productProcessWrite(folder + "/" + Brisel::kImportBackupFolder + "/Other.XML", "older");
    platform::dialogs::script::reset();
    // Button 0 accepts the import; the next test declines it with button 1.
    platform::dialogs::script::answerButton(0);
    {
        // The host lives in its own scope because its end closes the last instance, and that close
        // saves the presets and moves the imported file.
        aukit::TestHost host(&VstSamplerEditEntry, description());
        ASSERT_EQ(host.open(), 0);
        const auto asked = platform::dialogs::script::asked();
        // An ASSERT, because the next line reads the first entry.
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_NE(asked[0].alert.message.find("Additional preset files found"), std::string::npos);
        // One preset from the user file and one from the imported file.
        EXPECT_EQ(productProcessControllerPresets(), 2);
        // Imported presets count as unsaved changes, which is what makes the close write the user
        // file.
        EXPECT_TRUE(CPresetStore::instance().isModified());
        // Nothing is moved before the presets are saved.
        EXPECT_EQ(productProcessRead(folder + "/Other.XML"), other);
    }
    const std::string saved = productProcessRead(folder + "/Brisel Presets.xml");
    // The quotes are part of the search, so only the whole preset name matches.
    EXPECT_NE(saved.find("\"Mine\""), std::string::npos);
    EXPECT_NE(saved.find("\"Imported Map\""), std::string::npos);
    EXPECT_FALSE(productProcessExists(folder + "/Other.XML"));
    const std::string backup = folder + "/" + Brisel::kImportBackupFolder + "/";
    EXPECT_EQ(productProcessRead(backup + "Other.XML"), "older");
    EXPECT_EQ(productProcessRead(backup + "Other.XML.2"), other);
    EXPECT_EQ(productProcessRead(folder + "/notes.txt"), "keep");

    // The next start finds only the user file and asks nothing.
    platform::dialogs::script::reset();
    {
        aukit::TestHost host(&VstSamplerEditEntry, description());
        ASSERT_EQ(host.open(), 0);
        EXPECT_TRUE(platform::dialogs::script::asked().empty());
        EXPECT_EQ(productProcessControllerPresets(), 2);
    }
}

TEST(ProductProcess, ImportedFilesStayInPlaceWhenDeclinedOrWhenTheSaveFails)
{
    Bundle bundle;
    const std::string folder = productProcessUserFolder();
    const std::string other = productProcessPresetFile("Imported Map", 5);
    productProcessWrite(folder + "/Other.xml", other);

    // Declined: nothing read, nothing written, nothing moved.
    platform::dialogs::script::reset();
    platform::dialogs::script::answerButton(1);
    {
        aukit::TestHost host(&VstSamplerEditEntry, description());
        ASSERT_EQ(host.open(), 0);
        EXPECT_EQ(platform::dialogs::script::asked().size(), 1u);
        EXPECT_EQ(productProcessControllerPresets(), 0);
    }
    EXPECT_FALSE(productProcessExists(folder + "/Brisel Presets.xml"));
    EXPECT_EQ(productProcessRead(folder + "/Other.xml"), other);

    // The user file cannot be written (a folder stands in its place): the
    // imported file is neither deleted nor moved.
    mkdir((folder + "/Brisel Presets.xml").c_str(), 0700);
    platform::dialogs::script::reset();
    {
        aukit::TestHost host(&VstSamplerEditEntry, description());
        ASSERT_EQ(host.open(), 0);
        // The import works in memory even here; it is the save at the close that fails.
        EXPECT_EQ(productProcessControllerPresets(), 1);
    }
    EXPECT_EQ(productProcessRead(folder + "/Other.xml"), other);
    EXPECT_FALSE(productProcessExists(folder + "/" + Brisel::kImportBackupFolder + "/Other.xml"));
}

TEST(ProductProcess, TheLastInstanceStopsDiskStreamingAndSavesTheDefaults)
{
    Bundle bundle;
    if (gDefaultPool)
        gDefaultPool->restoreAutoSavers();
    addDefaultsSaveHook([] { ++productProcessSaveHookCalls; });
    // Set to zero before any instance opens, so that the count at the end comes from this test's
    // last close alone.
    productProcessSaveHookCalls = 0;
    auto& streaming = SampleAudioFileNewDs::Manager::instance();

    auto first = std::make_unique<aukit::TestHost>(&VstSamplerEditEntry, description());
    ASSERT_EQ(first->open(), 0);
    auto second = std::make_unique<aukit::TestHost>(&VstSamplerEditEntry, description());
    ASSERT_EQ(second->open(), 0);
    EXPECT_TRUE(streaming.isRunning());
    first.reset();
    EXPECT_TRUE(streaming.isRunning());
    EXPECT_EQ(productProcessSaveHookCalls, 0);
    second.reset();
    EXPECT_FALSE(streaming.isRunning());
    // The count is checked only when a defaults pool is loaded.
    if (gDefaultPool && gDefaultPool->isLoaded()) {
        EXPECT_EQ(productProcessSaveHookCalls, 1);
    }
}

TEST(ProductProcess, TheStatusTextTellsTheProcessorCores)
{
    Bundle bundle;
    aukit::TestHost host(&VstSamplerEditEntry, description());
    ASSERT_EQ(host.open(), 0);
    VstSamplerEdit* s = instrumentOf(host);
    EXPECT_FALSE(s->getStatusText(nullptr));
    char text[Brisel::kStatusTextSize];
    // A marker text, to show that a refused call leaves the buffer as it was.
    std::strcpy(text, "untouched");
    const FProcessorInfo info;
    // The expected result depends on the machine: with fewer than two processors there is nothing
    // to tell and the call returns false.
    if (info.numProcessors < 2) {
        EXPECT_FALSE(s->getStatusText(text));
        EXPECT_STREQ(text, "untouched");
        return;
    }
    ASSERT_TRUE(s->getStatusText(text));
    // No zone streams, so no disks are named.
    EXPECT_EQ(std::string(text), " - Detected " + std::to_string(info.numProcessors) + " CPU core(s)");
}

} // namespace plugintest
