#include "platform/sys/tests/childwait.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fresourcearchive.h"
#include "framework/files/tests/archive_test_support.h"
#include "framework/core/iprogresshook.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Cancels through the installed flag once it has been given n texts.
class CancellingHook : public IProgressHook
{
public:
    explicit CancellingHook(int32_t n) : remaining(n) {}
    void setText(const char* text) override
    {
        texts.push_back(text ? text : "");
        if (--remaining == 0 && getCancelFlag())
            *getCancelFlag() = true;
    }
    int32_t remaining;
    std::vector<std::string> texts;
};

// Clears abort for every missing file and remembers them.
class ForgivingFilter : public IResourceArchivePathFilter
{
public:
    void onMissingFile(FFileArchive*, FFileArchiveNode* entry, bool& abort) override
    {
        FTypes::String name;
        entry->getName(name);
        missing.push_back(name.text());
        abort = false;
    }
    std::vector<std::string> missing;
};

class ResourceBuild : public ArchiveTest
{
protected:
    void SetUp() override
    {
        ArchiveTest::SetUp();
        std::mt19937 g(3);
        std::string noise(20000, 0);
        for (char& c : noise)
            c = char(g());
        std::string text;
        while (text.size() < 20000)
            text += "a line of text that repeats itself, ";
        makeFolder("tree");
        writeFile("tree/readme.txt", text);
        writeFile("tree/noise.bin", noise);
        makeFolder("tree/sub");
        writeFile("tree/sub/zeros.bin", std::string(100000, '\0'));
        makeFolder("tree/sub/deeper");
        writeFile("tree/sub/deeper/note.txt", "hi");
        makeFolder("tree/onlyempty");
        makeFolder("tree/onlyempty/inner");
    }

    // Builds <name> from the folder; answers the build's answer.
    bool build(const char* name, int32_t flags, const char* folder = "tree", IProgressHook* hook = nullptr)
    {
        FNPath p = path(name);
        auto* a = new FResourceArchive(&p);
        FNPath f = path(folder, FPath::kFolder);
        bool ok = a->buildFromFolder(&f, flags, hook, &PZlibEngine::kClassId);
        a->release();
        return ok;
    }

    FResourceArchive* open(const char* name)
    {
        FNPath p = path(name);
        auto* a = new FResourceArchive(&p);
        EXPECT_TRUE(a->open()) << name;
        return a;
    }

    FResourceEntry* entry(FFileArchive& a, const char* full)
    {
        FPath p(full, FPath::kFile);
        return cmCast<FResourceEntry>(a.findNode(&p));
    }

    std::string tagOf(const char* name)
    {
        std::string bytes = readFile(name);
        return bytes.size() < 4 ? "" : bytes.substr(bytes.size() - 4);
    }

    int run(const std::string& command) { return childwait::shell(command); }
};

TEST_F(ResourceBuild, ABuiltArchiveExtractsToTheSameTree)
{
    FResourceArchive::setResourceVersion(3);
    ASSERT_TRUE(build("tree.krf", FResourceArchive::kIncludeSubFolders | FResourceArchive::kUseEngine));
    EXPECT_EQ(tagOf("tree.krf"), "KRF3");
    FResourceArchive* a = open("tree.krf");
    EXPECT_EQ(a->getVersion(), 3);
    FResourceEntry* zeros = entry(*a, "/sub/zeros.bin");
    ASSERT_NE(zeros, nullptr);
    EXPECT_EQ(zeros->entryFlags, 6);
    EXPECT_EQ(zeros->dataSize, 100000);
    EXPECT_LT(zeros->storedSize, 1000);
    EXPECT_EQ(entry(*a, "/noise.bin")->entryFlags, 2);
    EXPECT_EQ(entry(*a, "/readme.txt")->entryFlags, 6);
    EXPECT_EQ(entry(*a, "/sub/deeper/note.txt")->entryFlags, 2);
    makeFolder("out");
    FNPath out = path("out", FPath::kFolder);
    EXPECT_TRUE(a->extractAll(&out, nullptr));
    a->release();
    if (run("command -v diff >/dev/null") != 0)
        GTEST_SKIP() << "diff is not installed";
    EXPECT_EQ(run("diff -r '" + at("tree") + "' '" + at("out") + "'"), 0);
}

TEST_F(ResourceBuild, TheFooterFollowsTheVersionSettingAndTheEngine)
{
    FResourceArchive::setResourceVersion(0);
    ASSERT_TRUE(build("engine.krf", FResourceArchive::kIncludeSubFolders | FResourceArchive::kUseEngine));
    EXPECT_EQ(tagOf("engine.krf"), "KRF2");
    ASSERT_TRUE(build("plain.krf", FResourceArchive::kIncludeSubFolders));
    EXPECT_EQ(tagOf("plain.krf"), "KRFF");
    FResourceArchive* plain = open("plain.krf");
    EXPECT_EQ(entry(*plain, "/sub/zeros.bin")->entryFlags, 2);
    EXPECT_EQ(readEntry(*plain, "/sub/zeros.bin"), std::string(100000, '\0'));
    plain->release();
    FResourceArchive* engine = open("engine.krf");
    EXPECT_EQ(readEntry(*engine, "/sub/zeros.bin"), std::string(100000, '\0'));
    engine->release();

    // Version 3 without an engine: a 48-byte footer with a zero engine id.
    FResourceArchive::setResourceVersion(3);
    ASSERT_TRUE(build("plain3.krf", 0));
    std::string bytes = readFile("plain3.krf");
    ASSERT_GE(bytes.size(), 48u);
    EXPECT_EQ(bytes.substr(bytes.size() - 48, 32), std::string(32, '\0'));
    EXPECT_EQ(bytes.substr(bytes.size() - 8, 4), std::string("\x30\0\0\0", 4));
    FResourceArchive* back = open("plain3.krf");
    EXPECT_EQ(back->getEngine(), nullptr);
    back->release();
}

TEST_F(ResourceBuild, TheDirectoryIsWrittenByteForByte)
{
    FNPath p = path("tiny.krf");
    auto* a = new FResourceArchive(&p);
    ASSERT_TRUE(a->createEmpty(0, nullptr));
    auto* folder = static_cast<FResourceEntry*>(a->newNode(true));
    folder->setName("f");
    auto* file = static_cast<FResourceEntry*>(a->newNode(false));
    file->setName("x");
    auto* data = new FMemoryStream;
    data->writeRaw("abc", 3);
    data->rewind();
    ASSERT_TRUE(a->writeEntryData(data, file, nullptr));
    data->release();
    folder->addChild(file);
    a->getRoot()->addChild(folder);
    ASSERT_TRUE(a->writeDirectory());
    a->release();
    ResourceBytes expected;
    expected.text("abc");
    expected.entry(1, 0, 0, "f").entry(2, 25, 3, "x").entry(1, 0, 0, "..");
    expected.footer("", 43, 3, 16, "KRFF");
    EXPECT_EQ(readFile("tiny.krf"), asString(expected.bytes));
}

TEST_F(ResourceBuild, EmptyFilesAndOptionallyEmptyFoldersAreLeftOut)
{
    writeFile("tree/empty.txt", "");
    ASSERT_TRUE(build("all.krf", FResourceArchive::kIncludeSubFolders));
    FResourceArchive* all = open("all.krf");
    FPath empty("/empty.txt", FPath::kFile);
    EXPECT_FALSE(all->fileExists(&empty));
    EXPECT_EQ(listFolder(*all, "/onlyempty"), (std::vector<std::string> { "inner/" }));
    all->release();

    ASSERT_TRUE(build("skip.krf", FResourceArchive::kIncludeSubFolders | FResourceArchive::kSkipEmptyFolders));
    FResourceArchive* skip = open("skip.krf");
    FPath onlyEmpty("/onlyempty", FPath::kFolder);
    EXPECT_FALSE(skip->fileExists(&onlyEmpty));
    FPath deeper("/sub/deeper", FPath::kFolder);
    EXPECT_TRUE(skip->fileExists(&deeper));
    skip->release();

    ASSERT_TRUE(build("flat.krf", 0));
    FResourceArchive* flat = open("flat.krf");
    std::vector<std::string> names = listFolder(*flat, "/");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string> { "noise.bin", "readme.txt" }));
    flat->release();
}

TEST_F(ResourceBuild, AnArchiveBuiltInsideItsFolderLeavesItselfOut)
{
    ASSERT_TRUE(build("tree/self.krf", FResourceArchive::kIncludeSubFolders));
    FResourceArchive* a = open("tree/self.krf");
    FPath self("/self.krf", FPath::kFile);
    EXPECT_FALSE(a->fileExists(&self));
    EXPECT_EQ(readEntry(*a, "/sub/deeper/note.txt"), "hi");
    a->release();
}

TEST_F(ResourceBuild, ACancelledBuildAnswersFalseAndLeavesAReadableArchive)
{
    CancellingHook hook(2); // the empty text, then the first file
    EXPECT_FALSE(build("cancel.krf", FResourceArchive::kIncludeSubFolders | FResourceArchive::kUseEngine, "tree",
                       &hook));
    EXPECT_EQ(hook.getCancelFlag(), nullptr);
    // The file being written when the cancel came is left out too.
    FResourceArchive* a = open("cancel.krf");
    EXPECT_EQ(a->countFiles(a->getRoot(), false, true, nullptr), 0);
    a->release();
}

TEST_F(ResourceBuild, ABuildIntoAFolderThatCannotBeWrittenFails)
{
    makeFolder("locked");
    chmod(at("locked").c_str(), 0500);
    if (access(at("locked").c_str(), W_OK) == 0)
        GTEST_SKIP() << "running with rights that ignore permissions";
    EXPECT_FALSE(build("locked/a.krf", FResourceArchive::kIncludeSubFolders));
    chmod(at("locked").c_str(), 0700);
}

TEST_F(ResourceBuild, RepackingAnUnchangedArchiveGivesTheSameBytes)
{
    FResourceArchive::setResourceVersion(3);
    ASSERT_TRUE(build("orig.krf", FResourceArchive::kIncludeSubFolders | FResourceArchive::kUseEngine));
    std::string original = readFile("orig.krf");
    FResourceArchive* a = open("orig.krf");
    FNPath destination = path("copy.krf");
    IProgressHook hook;
    EXPECT_TRUE(a->save(0, &destination, &hook));
    EXPECT_EQ(readFile("copy.krf"), original);
    EXPECT_EQ(readFile("orig.krf"), original);
    // The archive is read from its own file again.
    EXPECT_EQ(readEntry(*a, "/sub/deeper/note.txt"), "hi");
    EXPECT_EQ(hook.getCancelFlag(), nullptr);
    a->release();
}

TEST_F(ResourceBuild, RepackingWritesDeletionsNewNamesAndChangedData)
{
    ASSERT_TRUE(build("r.krf", FResourceArchive::kIncludeSubFolders | FResourceArchive::kUseEngine));
    FResourceArchive* a = open("r.krf");
    FPath noise("/noise.bin", FPath::kFile);
    FPath readme("/readme.txt", FPath::kFile);
    FPath note("/sub/deeper/note.txt", FPath::kFile);
    ASSERT_TRUE(a->deleteFile(&noise));
    ASSERT_TRUE(a->rename(&readme, "README"));
    FStream* s = a->openWrite(&note, kFileOpenWrite);
    ASSERT_NE(s, nullptr);
    s->writeRaw("changed", 7);
    a->closeStream(s);
    ASSERT_TRUE(a->save(0, nullptr, nullptr));
    std::vector<std::string> names = listFolder(*a, "/");
    EXPECT_EQ(std::count(names.begin(), names.end(), "noise.bin"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "README"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "readme.txt"), 0);
    EXPECT_EQ(readEntry(*a, "/sub/deeper/note.txt"), "changed");
    EXPECT_EQ(readEntry(*a, "/sub/zeros.bin"), std::string(100000, '\0'));
    // Nothing is local any more: the data comes from the new file.
    EXPECT_FALSE(a->findNode(&note)->isLocal());
    a->release();
    FResourceArchive* again = open("r.krf");
    EXPECT_EQ(readEntry(*again, "/sub/deeper/note.txt"), "changed");
    again->release();
    EXPECT_FALSE(exists("~r.krf"));
}

TEST_F(ResourceBuild, ACancelledRepackLeavesTheOldArchive)
{
    ASSERT_TRUE(build("c.krf", FResourceArchive::kIncludeSubFolders | FResourceArchive::kUseEngine));
    std::string original = readFile("c.krf");
    FResourceArchive* a = open("c.krf");
    FPath noise("/noise.bin", FPath::kFile);
    a->deleteFile(&noise);
    CancellingHook hook(2); // the empty text, then the first file
    EXPECT_FALSE(a->save(0, nullptr, &hook));
    EXPECT_EQ(readFile("c.krf"), original);
    EXPECT_TRUE(a->fileExists(&noise));
    EXPECT_EQ(readEntry(*a, "/sub/deeper/note.txt"), "hi");
    EXPECT_EQ(hook.texts.at(1).rfind("Adding File: ", 0), 0u);
    a->release();
    EXPECT_FALSE(exists("~c.krf"));
}

TEST_F(ResourceBuild, AMissingEntryFailsTheRepackUnlessTheFilterForgivesIt)
{
    ResourceBytes r;
    r.text("data");
    r.entry(2, 25, 4, "kept").entry(2, 0, 0, "gone");
    r.footer("", int32_t(r.size() - 29), 2, 16, "KRFF");
    writeFile("m.krf", asString(r.bytes));
    FResourceArchive* a = open("m.krf");
    EXPECT_FALSE(a->save(0, nullptr, nullptr));
    EXPECT_EQ(readFile("m.krf"), asString(r.bytes));
    ForgivingFilter filter;
    a->setPathFilter(&filter);
    EXPECT_TRUE(a->save(0, nullptr, nullptr));
    EXPECT_EQ(filter.missing, (std::vector<std::string> { "gone" }));
    EXPECT_EQ(listFolder(*a, "/"), (std::vector<std::string> { "kept" }));
    EXPECT_EQ(readEntry(*a, "/kept"), "data");
    a->release();
}

TEST_F(ResourceBuild, RepackingWithTheEngineFlagCompressesAPlainArchive)
{
    ASSERT_TRUE(build("p.krf", FResourceArchive::kIncludeSubFolders));
    FResourceArchive* a = open("p.krf");
    EXPECT_EQ(a->getEngine(), nullptr);
    ASSERT_TRUE(a->save(FResourceArchive::kUseEngine, nullptr, nullptr));
    EXPECT_NE(a->getEngine(), nullptr);
    EXPECT_EQ(entry(*a, "/sub/zeros.bin")->entryFlags, 6);
    EXPECT_EQ(readEntry(*a, "/sub/zeros.bin"), std::string(100000, '\0'));
    a->release();
    EXPECT_EQ(tagOf("p.krf"), "KRF2");
}

TEST_F(ResourceBuild, EntriesMarkedStoreAsIsStayUncompressed)
{
    ASSERT_TRUE(build("s.krf", FResourceArchive::kIncludeSubFolders | FResourceArchive::kUseEngine));
    FResourceArchive* a = open("s.krf");
    FResourceEntry* zeros = entry(*a, "/sub/zeros.bin");
    zeros->setState(zeros->getState() | FFileArchiveNode::kStoreAsIs);
    ASSERT_TRUE(a->save(0, nullptr, nullptr));
    EXPECT_EQ(entry(*a, "/sub/zeros.bin")->entryFlags, 2);
    EXPECT_EQ(entry(*a, "/readme.txt")->entryFlags, 6);
    a->release();
}

} // namespace
