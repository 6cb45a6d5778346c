/*
 * Checks how bundles are recognised, how an Info names the executable, how shared objects load and
 * how running code finds its own file. The fixture gives each of its tests a fresh temporary
 * folder, where makeBundle lays out bundles around a copy of the math library, a real shared
 * object with a known export. The contents override and the working folder belong to the whole
 * process, so the tests put both back.
 */
#include "platform/bundle/bundle.h"
#include "platform/bundle/image.h"
#include "platform/bundle/sharedobject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace platform::bundle;

namespace {

class BundleFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/brisel-bundle-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        // The override is a process-wide static and would answer contentsFolder() in later tests
        // too. TearDown also runs after a failed ASSERT.
        setContentsFolderOverride("");
        std::error_code ignored;
        // remove_all deletes a symbolic link itself, not its target, so a link back to root inside
        // the tree does no harm.
        std::filesystem::remove_all(root, ignored);
    }

    // A bundle whose executable is a copy of the math library.
    std::string makeBundle(const std::string& name, const std::string& executable = "")
    {
        std::string bundle = root + "/" + name + ".bundle";
        std::filesystem::create_directories(bundle + "/Contents/Linux");
        std::filesystem::create_directories(bundle + "/Contents/Resources");
        std::string exe = executable.empty() ? name : executable;
        // copy_file throws when the target exists. makeBundle("Named", "Other") leaves
        // Named.bundle with Other.so alone, so loading it by the bundle's name must fail.
        std::filesystem::copy_file(mathLibrary(), bundle + "/Contents/Linux/" + exe + ".so");
        return bundle;
    }

    static std::string mathLibrary()
    {
        // The math header overloads cos; the pointer's type picks the double version, whose
        // address leads imagePathOf to the library's file.
        double (*f)(double) = &::cos;
        return imagePathOf(reinterpret_cast<const void*>(f));
    }

    std::string root;
};

// The whole key must match, so "Executables" does not answer "Executable". The first '=' splits
// the line: "Name = a = b" gives "a = b".
TEST(BundleInfo, KeysAreReadFromKeyValueLines)
{
    struct Case
    {
        const char* text;
        const char* key;
        const char* value;
    } cases[] = {
        { "Executable = Main\n", "Executable", "Main" },
        { "  Executable=Main  \r\nVersion = 2\n", "Version", "2" },
        { "# Executable = Commented\nExecutable = Real\n", "Executable", "Real" },
        { "Executable = First\nExecutable = Second\n", "Executable", "First" },
        { "Executables = Other\n", "Executable", "" },
        { "no equals sign\n", "no equals sign", "" },
        { "Name = a = b", "Name", "a = b" },
        { "", "Executable", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseInfoValue(c.text, c.key), c.value) << c.text;
}

TEST(BundleInfo, BaseNamesDropFolderAndExtension)
{
    EXPECT_EQ(baseName("/a/b/Test.bundle"), "Test");
    EXPECT_EQ(baseName("/a/b/Test.bundle/"), "Test");
    EXPECT_EQ(baseName("Plain"), "Plain");
    EXPECT_EQ(baseName("/a/.hidden"), ".hidden");
    EXPECT_EQ(baseName("/a/Two.dots.bundle"), "Two.dots");
}

TEST_F(BundleFolder, OnlyAbsoluteFoldersWithContentsAreBundles)
{
    std::string bundle = makeBundle("Good");
    EXPECT_NE(Bundle::create(bundle), nullptr);
    EXPECT_NE(Bundle::create(bundle + "/"), nullptr);
    EXPECT_EQ(Bundle::create(bundle)->path(), bundle);
    std::filesystem::create_directories(root + "/Hollow.bundle");
    EXPECT_EQ(Bundle::create(root + "/Hollow.bundle"), nullptr);
    EXPECT_EQ(Bundle::create(root + "/Missing.bundle"), nullptr);
    EXPECT_EQ(Bundle::create("Good.bundle"), nullptr);
    EXPECT_EQ(Bundle::create(""), nullptr);
    std::ofstream(root + "/File.bundle") << "x";
    EXPECT_EQ(Bundle::create(root + "/File.bundle"), nullptr);
}

TEST_F(BundleFolder, TheExecutableIsNamedByTheBundleOrItsInfo)
{
    std::string bundle = makeBundle("Named", "Other");
    auto b = Bundle::create(bundle);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->executablePath(), bundle + "/Contents/Linux/Named.so");
    EXPECT_FALSE(b->loadExecutable());
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next call. The existing Bundle must see it: the name may not be fixed in create().
    std::ofstream(bundle + "/Contents/Info") << "Executable = Other\n";
    EXPECT_EQ(b->executablePath(), bundle + "/Contents/Linux/Other.so");
    EXPECT_EQ(b->resourcesPath(), bundle + "/Contents/Resources");
    std::string error;
    ASSERT_TRUE(b->loadExecutable(&error)) << error;
    EXPECT_TRUE(b->isLoaded());
    EXPECT_NE(b->getFunction("cos"), nullptr);
    EXPECT_EQ(b->getFunction("noSuchFunction"), nullptr);
    b->unloadExecutable();
    EXPECT_FALSE(b->isLoaded());
    EXPECT_EQ(b->getFunction("cos"), nullptr);

    // An Info that would lead out of the Linux folder is ignored.
    for (const char* evil : { "../../Evil", "/tmp/Evil", "..", "" }) {
        std::ofstream(bundle + "/Contents/Info") << "Executable = " << evil << "\n";
        EXPECT_EQ(b->executablePath(), bundle + "/Contents/Linux/Named.so") << evil;
    }
}

TEST_F(BundleFolder, SharedObjectsLoadOnlyByAbsolutePath)
{
    std::string error;
    // The loader could find this bare name through its search path; null shows that open() refuses
    // it before dlopen is called.
    EXPECT_EQ(SharedObject::open("libm.so.6", &error), nullptr);
    EXPECT_EQ(error, "not an absolute path");
    EXPECT_EQ(SharedObject::open("./libm.so.6"), nullptr);
    EXPECT_EQ(SharedObject::open(root + "/missing.so", &error), nullptr);
    EXPECT_FALSE(error.empty());
    std::unique_ptr<SharedObject> math(SharedObject::open(mathLibrary(), &error));
    ASSERT_NE(math, nullptr) << error;
    EXPECT_NE(math->symbol("cos"), nullptr);
    EXPECT_EQ(math->symbol(""), nullptr);
    EXPECT_EQ(math->symbol(nullptr), nullptr);
}

TEST_F(BundleFolder, TheContentsFolderComesFromTheImageOrTheOverride)
{
    struct Case
    {
        const char* image;
        const char* contents;
    } cases[] = {
        { "/opt/Brisel.bundle/Contents/Linux/Brisel.so", "/opt/Brisel.bundle/Contents" },
        { "/opt/Quendrix.app/Contents/Linux/Quendrix", "/opt/Quendrix.app/Contents" },
        { "/usr/bin/program", "" },
        { "/Contents/Linux/x", "" },
        { "relative/Contents/Linux/x.so", "relative/Contents" },
        { "", "" },
    };
    // Only the text counts; the files need not exist. For "/Contents/Linux/x" the folder part is
    // exactly "/Contents/Linux", so no bundle folder stands before it and the answer is empty.
    for (const Case& c : cases)
        EXPECT_EQ(contentsFolderOfImage(c.image), c.contents) << c.image;

    // The layer is linked into the test program, so this is the program's own file. Renaming the
    // program means changing the name expected below.
    std::string own = ownImagePath();
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own[0], '/');
    EXPECT_EQ(own.substr(own.rfind('/') + 1), "platform_bundle_tests");
    EXPECT_EQ(contentsFolder(), "") << "a test program runs from no bundle";
    setContentsFolderOverride(root + "/App.bundle/Contents/");
    EXPECT_EQ(contentsFolder(), root + "/App.bundle/Contents");
    setContentsFolderOverride("");
    EXPECT_EQ(contentsFolder(), "");
    EXPECT_EQ(imagePathOf(nullptr), "");
}

// However a host wrote the path it opened a module by, the module's own path
// is its file's real absolute path: a relative path names it only from the
// host's working folder of that moment, and a linked folder is not where
// the bundle lies.
TEST_F(BundleFolder, AModulesPathIsItsRealPathHoweverItWasOpened)
{
    std::filesystem::create_directories(root + "/hosts");
    std::filesystem::create_directory_symlink(root, root + "/hosts/linked");
    // imagePathOf resolves links, so the expected paths must start from root's canonical form in
    // case the temporary folder is itself reached through a link.
    const std::string real = std::filesystem::canonical(root).string();
    const struct
    {
        const char* bundle;
        std::string folder; // the working folder while it is opened
        std::string opened; // the path it is opened by
    } cases[] = {
        { "Absolute", "/", root + "/Absolute.bundle/Contents/Linux/Absolute.so" },
        { "Relative", root, "Relative.bundle/Contents/Linux/Relative.so" },
        { "Dotted", root, "./Dotted.bundle/Contents/Linux/Dotted.so" },
        { "Climbing", root + "/hosts", "../Climbing.bundle/Contents/Linux/Climbing.so" },
        { "Linked", "/", root + "/hosts/linked/Linked.bundle/Contents/Linux/Linked.so" },
        { "LinkedRelative", root + "/hosts", "linked/LinkedRelative.bundle/Contents/Linux/LinkedRelative.so" },
    };
    char before[PATH_MAX];
    ASSERT_NE(getcwd(before, sizeof before), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opened);
        makeBundle(c.bundle);
        ASSERT_EQ(chdir(c.folder.c_str()), 0);
        void* module = dlopen(c.opened.c_str(), RTLD_NOW | RTLD_LOCAL);
        // Going back before the checks means a relative name no longer leads to the module when
        // imagePathOf runs, and a failed ASSERT below does not leave the process elsewhere.
        ASSERT_EQ(chdir(before), 0);
        ASSERT_NE(module, nullptr) << dlerror();
        const void* code = dlsym(module, "cos");
        ASSERT_NE(code, nullptr);
        const std::string expected = real + "/" + c.bundle + ".bundle/Contents/Linux/" + c.bundle + ".so";
        // Names starting with '/' go through realpath, relative ones through /proc/self/maps.
        // "linked/LinkedRelative.bundle/..." opened from root/hosts comes out directly under real,
        // without the link.
        EXPECT_EQ(imagePathOf(code), expected);
        EXPECT_EQ(contentsFolderOfImage(imagePathOf(code)), real + "/" + c.bundle + ".bundle/Contents");
        dlclose(module);
    }
}

} // namespace
