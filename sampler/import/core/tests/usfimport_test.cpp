/*
 * Checks what UsfImport adds around a concrete importer. The tests call the Usf operations, which
 * settle paths and indices, call the overridden functions and clean up after them; a scripted
 * importer returns preset answers and records the calls, so a test can see both the result and
 * whether the reader was asked at all. Later tests cover the ownership of a data source and
 * UsfBankBase, which keeps a bank across loads and gives back converted sample paths when it is
 * destroyed.
 */
#include "sampler/import/core/usfimport.h"

#include "sampler/import/core/usfdata.h"
#include "sampler/import/model/usfbank.h"
#include "sampler/import/model/usfprog.h"
#include "sampler/import/model/usfsamp.h"
#include "sampler/files/vstpath.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// An importer whose answers the test sets, recording what it was asked.
class UsfScriptedImport : public UsfImport
{
public:
    int32_t OpenFolder(const char* path) override
    {
        // The prefix keeps folder and file calls apart in one list, whose length tells how often
        // the importer was really asked.
        opened.push_back(std::string("folder:") + path);
        return folderResult;
    }
    int32_t OpenFile(const char* path) override
    {
        opened.push_back(std::string("file:") + path);
        return 0;
    }
    // A null name is how this importer says that there is no such file; UsfOpenFileByIndex turns
    // it into kUsfNotFound.
    const char* GetFileName(int32_t index) override { return index == 0 ? "a.sf2" : nullptr; }
    int32_t GetProgramCount() override { return static_cast<int32_t>(programNames.size()); }
    const char* GetProgramName(int32_t index) override { return programNames[static_cast<size_t>(index)].c_str(); }
    // Programs are added before the outcome is decided, so a failure or an exception leaves a
    // partly filled bank for the caller to clean up.
    int32_t LoadProgram(int32_t index, UsfBank* bank) override
    {
        ++loads;
        lastIndex = index;
        for (int32_t i = 0; i < programsAdded; ++i) {
            std::string name = "P";
            name += std::to_string(i);
            UsfProg* p = bank->newProgram(name.c_str());
            if (withChildren) {
                UsfProg* zone = p->newChild("zone");
                // The program itself gets no key range; only the zone has one, so the range has to
                // be completed after the load.
                zone->setKeyRange(40, 50);
            }
        }
        if (throws)
            throw std::runtime_error("broken file");
        return loadResult;
    }
    // No function for samples is overridden, which makes these voices the answer to questions
    // about samples.
    int32_t GetVoiceCount() override { return 3; }
    const char* GetVoiceName(int32_t) override { return "voice"; }

    int32_t folderResult = 0;
    int32_t loadResult = 0;
    int32_t programsAdded = 1;
    // A program without children holds nothing to play and counts as empty when the reader reports
    // plain success.
    bool withChildren = true;
    bool throws = false;
    int32_t loads = 0;
    int32_t lastIndex = -1;
    std::vector<std::string> programNames = {"One", "Two"};
    std::vector<std::string> opened;
};

TEST(UsfImportPaths, FolderPathsEndInASlashAndRepeatedOpensDoNothing)
{
    UsfScriptedImport importer;
    EXPECT_EQ(importer.UsfOpenFolder("Akai"), 0);
    EXPECT_STREQ(importer.UsfGetFolderPath(), "Akai/");
    // This path equals the stored one with its slash, so the importer is not asked and the list
    // stays at one entry.
    EXPECT_EQ(importer.UsfOpenFolder("Akai/"), 0);
    EXPECT_EQ(importer.opened.size(), 1u);
    // The comparison takes the path as it was given, before the slash is added: "Akai" differs
    // from the stored "Akai/" and is opened again.
    EXPECT_EQ(importer.UsfOpenFolder("Akai"), 0);
    EXPECT_EQ(importer.opened.size(), 2u);
    EXPECT_EQ(importer.UsfOpenFolder(""), 0);
    EXPECT_STREQ(importer.UsfGetFolderPath(), "/");
}

TEST(UsfImportPaths, MissingFolderOperationsBecomeNotFound)
{
    UsfScriptedImport importer;
    // A missing operation is reported to callers as a folder that was not found, while other codes
    // pass unchanged, as kUsfCannotOpen does below.
    importer.folderResult = kUsfNotProvided;
    EXPECT_EQ(importer.UsfOpenFolder("/x"), kUsfNotFound);
    importer.folderResult = kUsfCannotOpen;
    EXPECT_EQ(importer.UsfOpenFolder("/y"), kUsfCannotOpen);
}

TEST(UsfImportPaths, OpeningAFileOutsideTheFolderMovesTheFolder)
{
    UsfScriptedImport importer;
    importer.UsfOpenFolder("/Volumes/Other/");
    // The file does not lie below "/Volumes/Other/", so the folder becomes the part of the path up
    // to its last slash.
    EXPECT_EQ(importer.UsfOpenFile("/Volumes/Disk/Kits/kit.sf2"), 0);
    EXPECT_STREQ(importer.UsfGetFolderPath(), "/Volumes/Disk/Kits/");
    EXPECT_STREQ(importer.UsfGetFilePath(), "/Volumes/Disk/Kits/kit.sf2");
    // A folder that begins the path stays.
    importer.UsfOpenFolder("/Volumes/");
    importer.UsfOpenFile("/Volumes/Disk/x.sf2");
    EXPECT_STREQ(importer.UsfGetFolderPath(), "/Volumes/");
    // Opening a folder forgets the file.
    importer.UsfOpenFolder("/tmp");
    EXPECT_STREQ(importer.UsfGetFilePath(), "");
}

TEST(UsfImportPaths, ParentAndSubFolders)
{
    UsfScriptedImport importer;
    importer.UsfOpenFolder("/Volumes/Disk/Kits/");
    // The last component is cut off and the slash before it stays. The subfolder is then joined to
    // this new folder, not to the one opened first.
    EXPECT_EQ(importer.UsfOpenParentFolder(), 0);
    EXPECT_STREQ(importer.UsfGetFolderPath(), "/Volumes/Disk/");
    EXPECT_EQ(importer.UsfOpenSubFolder("Drums"), 0);
    EXPECT_STREQ(importer.UsfGetFolderPath(), "/Volumes/Disk/Drums/");
    // A single component has no parent, and neither has the root. An importer that has opened no
    // folder, below, gives the same answer.
    for (const char* top : {"Akai/", "/"}) {
        UsfScriptedImport other;
        other.UsfOpenFolder(top);
        EXPECT_EQ(other.UsfOpenParentFolder(), kUsfNotFound) << top;
    }
    UsfScriptedImport empty;
    EXPECT_EQ(empty.UsfOpenParentFolder(), kUsfNotFound);
}

TEST(UsfImportPaths, OverLongOrDeepPathsAreInvalid)
{
    UsfScriptedImport importer;
    std::string longPath(1024, 'a');
    EXPECT_EQ(importer.UsfOpenFolder(longPath.c_str()), kUsfBadPath);
    EXPECT_EQ(importer.UsfOpenFile(longPath.c_str()), kUsfBadPath);
    // 1023 bytes fit, but not with the "/" that a folder path gets.
    EXPECT_EQ(importer.UsfOpenFolder(std::string(1023, 'b').c_str()), kUsfBadPath);
    // A file path gets no slash, so the full 1023 bytes are usable here.
    EXPECT_EQ(importer.UsfOpenFile(std::string(1023, 'c').c_str()), 0);
    std::string deep;
    // 65 components are one more than allowed. Dropping the first two characters removes one "/d"
    // and leaves 64, which pass.
    for (int i = 0; i < 65; ++i)
        deep += "/d";
    EXPECT_EQ(importer.UsfOpenFolder(deep.c_str()), kUsfBadPath);
    EXPECT_EQ(importer.UsfOpenFolder(deep.substr(2).c_str()), 0);
    // With its slash this folder has 1021 bytes and is accepted. The seven of "toolong" would
    // bring the joined path to 1028 and past the limit.
    importer.UsfOpenFolder(std::string(1020, 'e').c_str());
    EXPECT_EQ(importer.UsfOpenSubFolder("toolong"), kUsfBadPath);
    EXPECT_TRUE(importer.opened.size() >= 2);
}

TEST(UsfImportPaths, OpenFileByIndexJoinsFolderAndName)
{
    UsfScriptedImport importer;
    importer.UsfOpenFolder("/banks");
    EXPECT_EQ(importer.UsfOpenFileByIndex(0), 0);
    EXPECT_STREQ(importer.UsfGetFilePath(), "/banks/a.sf2");
    EXPECT_EQ(importer.UsfOpenFileByIndex(5), kUsfNotFound);
}

TEST(UsfImportLoad, IndicesOutsideTheProgramsAreNotFoundWithoutAsking)
{
    // The importer has programs 0 and 1. Its GetProgramName indexes a vector without a check, so
    // the range has to be settled before the reader is called.
    UsfScriptedImport importer;
    UsfBank bank;
    EXPECT_EQ(importer.UsfLoadProgram(-1, &bank), kUsfNotFound);
    EXPECT_EQ(importer.UsfLoadProgram(2, &bank), kUsfNotFound);
    EXPECT_EQ(importer.loads, 0);
}

TEST(UsfImportLoad, OutcomesOfTheReader)
{
    // The sign of the result decides. At 0 an added program must have children, or it is removed
    // and the load reports that there was nothing to import. A positive result is a warning and
    // keeps even an empty program. A negative one removes what the call added, both programs in
    // the case with two. An exception does not reach the caller and becomes kUsfReadError.
    struct Case
    {
        const char* what;
        int32_t result;
        int32_t added;
        bool children;
        bool throws;
        int32_t expected;
        int32_t programsLeft;
    } cases[] = {
        {"a program with zones", 0, 1, true, false, 0, 1},
        {"a program without children", 0, 1, false, false, kUsfNothingToImport, 0},
        {"no program added", 0, 0, true, false, 0, 0},
        {"a warning keeps the program", 1, 1, false, false, 1, 1},
        {"a failure takes the program out", kUsfInvalidFile, 2, true, false, kUsfInvalidFile, 0},
        {"an exception", 0, 1, true, true, kUsfReadError, 0},
    };
    for (const auto& c : cases) {
        UsfScriptedImport importer;
        importer.loadResult = c.result;
        importer.programsAdded = c.added;
        importer.withChildren = c.children;
        importer.throws = c.throws;
        UsfBank bank;
        // This program was there before the load and has no children either. It must survive every
        // case, so the cleanup may touch only programs behind the old count.
        bank.newProgram("kept");
        EXPECT_EQ(importer.UsfLoadProgram(1, &bank), c.expected) << c.what;
        EXPECT_EQ(bank.getProgramCount(), 1 + c.programsLeft) << c.what;
        EXPECT_STREQ(bank.getProgram(0)->getName(), "kept") << c.what;
    }
}

TEST(UsfImportLoad, KeyRangeIsCompletedFromTheZones)
{
    UsfScriptedImport importer;
    UsfBank bank;
    ASSERT_EQ(importer.UsfLoadProgram(0, &bank), 0);
    int32_t low = 0, high = 0;
    // The low and high keys come from the one zone, 40 to 50.
    bank.getProgram(0)->getKeyRange(low, high);
    EXPECT_EQ(low, 40);
    EXPECT_EQ(high, 50);
}

TEST(UsfImportLoad, ByNameIsExact)
{
    UsfScriptedImport importer;
    UsfBank bank;
    // The case differs, so the name does not match. "Two" matches as the second entry, which the
    // reader then receives as index 1.
    EXPECT_EQ(importer.UsfLoadProgramByName("two", &bank), kUsfNotFound);
    EXPECT_EQ(importer.UsfLoadProgramByName("Two", &bank), 0);
    EXPECT_EQ(importer.lastIndex, 1);
}

TEST(UsfImportSamples, WithoutASampleListVoicesStandIn)
{
    UsfScriptedImport importer;
    EXPECT_EQ(importer.UsfGetSampleCount(), 3);
    EXPECT_STREQ(importer.UsfGetSampleName(0), "voice");
    // Index 3 is one past the three voices. It yields null, as a negative index does, so callers
    // must check the pointer.
    EXPECT_EQ(importer.UsfNewSample(3), nullptr);
    EXPECT_EQ(importer.UsfNewVoice(-1), nullptr);
    EXPECT_EQ(importer.UsfOpenStream(nullptr), nullptr);
}

TEST(UsfImportResults, TextsOfTheCodes)
{
    // Zero is success, positive codes are warnings and negative ones errors.
    EXPECT_STREQ(UsfImport::getResultText(0), "No error");
    EXPECT_STREQ(UsfImport::getResultText(1), "Warning: Missing external samples");
    EXPECT_STREQ(UsfImport::getResultText(-5), "Error: file is encrypted");
    EXPECT_STREQ(UsfImport::getResultText(-11), "Error: Missing import functions (internal)");
    EXPECT_STREQ(UsfImport::getResultText(7), "");
    EXPECT_STREQ(UsfImport::getResultText(-12), "");
}

TEST(UsfImportData, OwnedSourcesGoWithTheImporter)
{
    // The flag lives outside the inner block because it is read after both the importer and the
    // source are gone.
    bool deleted = false;
    struct Watched : UsfDataMemory
    {
        explicit Watched(bool& flag) : UsfDataMemory("abcd", 4), flag(flag) {}
        ~Watched() override { flag = true; }
        bool& flag;
    };
    {
        UsfScriptedImport importer;
        auto* source = new Watched(deleted);
        // The mark hands the source over to the importer, so the test does not delete it.
        source->markOwned();
        importer.setData(source);
        EXPECT_EQ(importer.UsfGetDataSize(), 4);
        char two[2];
        // Two bytes from 2 end exactly at the fourth and last byte; from 3 they would need a
        // fifth.
        EXPECT_TRUE(importer.UsfReadData(2, two, 2));
        EXPECT_FALSE(importer.UsfReadData(3, two, 2));
    }
    EXPECT_TRUE(deleted);
}

// The holder of the content browser.
TEST(UsfBankHolder, LoadGivesTheFirstNewProgramAndTheEncryptedFlag)
{
    UsfBankBase holder;
    UsfBank* bank = holder.getBank();
    // Repeated calls return the same bank, so programs of separate loads gather in it.
    EXPECT_EQ(holder.getBank(), bank);
    bank->newProgram("earlier");
    UsfScriptedImport importer;
    importer.programsAdded = 2;
    // The flag starts out true to show that a successful load clears it.
    bool encrypted = true;
    // With "earlier" at index 0 and two programs added, the result is the first new one: neither
    // the first of the bank nor the last one loaded.
    UsfProg* program = holder.loadProgram(&importer, 0, encrypted);
    ASSERT_NE(program, nullptr);
    EXPECT_STREQ(program->getName(), "P0");
    EXPECT_FALSE(encrypted);

    importer.loadResult = kUsfEncrypted;
    EXPECT_EQ(holder.loadProgram(&importer, 0, encrypted), nullptr);
    EXPECT_TRUE(encrypted);
    // These are "earlier", P0 and P1 of the first load. The encrypted load added two more, and
    // they were taken out again.
    EXPECT_EQ(bank->getProgramCount(), 3);
}

// The holder gives back the extracted paths of mono and stereo samples only.
TEST(UsfBankHolder, DestroyReleasesAttachedPathsOfSamplesUpToTwoChannels)
{
    VstPath* mono = new VstPath("/tmp/mono.wav");
    VstPath* stereo = new VstPath("/tmp/stereo.wav");
    VstPath* quad = new VstPath("/tmp/quad.wav");
    // The extra references belong to the test and keep the paths alive, so that their counts can
    // still be read once the holder is gone.
    mono->incRef();
    stereo->incRef();
    quad->incRef();
    {
        UsfBankBase holder;
        UsfFolder* folder = holder.getBank()->newFolder("F", nullptr);
        UsfFolder* other = holder.getBank()->newFolder("G", nullptr);
        UsfSamp* a = folder->newSample("a");
        a->channels = 1;
        a->setConvertedPath(mono);
        UsfSamp* b = folder->newSample("b");
        b->channels = 4;
        b->setConvertedPath(quad);
        // A sample without a converted path has nothing to release and must be passed over.
        folder->newSample("plain")->channels = 2;
        // The stereo sample lies in the second folder, so the release has to go beyond the first.
        UsfSamp* c = other->newSample("c");
        c->channels = 2;
        c->setConvertedPath(stereo);
    }
    EXPECT_EQ(mono->getRefCount(), 1);
    EXPECT_EQ(stereo->getRefCount(), 1);
    EXPECT_EQ(quad->getRefCount(), 2);
    mono->release();
    stereo->release();
    // The holder left the quad path alone, so two references remain and two releases are needed.
    quad->release();
    quad->release();
}

TEST(UsfBankHolder, DestroyWithoutBankDoesNothing)
{
    // No bank was ever asked for, so the destructor finds none to clear.
    UsfBankBase holder;
}

} // namespace
