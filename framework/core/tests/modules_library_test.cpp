/*
 * Loads real shared objects through FLibrary and checks which file is picked for a given name.
 * FLibrary does its work in the constructor, so each test lays out files first, constructs the
 * library, and then asks isLoaded, getLoadedPath or getFunction. Absolute names are used as given,
 * while relative names are looked for beside the program image and not in the working folder.
 * Files placed outside the fixture's root are removed before the results are checked.
 */
#include "framework/core/flibraryloader.h"
#include "framework/core/tests/modules_test_support.h"

#include <dlfcn.h>
#include <unistd.h>

namespace {

using LibraryLoader = ModulesTest;

TEST_F(LibraryLoader, AnAbsoluteSharedObjectIsLoadedAndStaysAfterwards)
{
    // A copy is a file of its own to the dynamic linker, so the probe below cannot find the module
    // through a load made by another test.
    std::string copy = root + "/Conversion.so";
    std::filesystem::copy_file(BRISEL_MODULE_TestModule, copy);
    {
        FLibrary library(copy.c_str(), false);
        ASSERT_TRUE(library.isLoaded());
        EXPECT_FALSE(library.isBundleLibrary());
        EXPECT_NE(library.getFunction("GetPluginFactory"), nullptr);
        EXPECT_EQ(library.getFunction("noSuchFunction"), nullptr);
        EXPECT_EQ(library.getFunction(nullptr), nullptr);
    }
    // RTLD_NOLOAD gives a handle only if the object is already in the process. That handle counts
    // as a reference, so it has to be closed again.
    void* still = dlopen(copy.c_str(), RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(still, nullptr) << "a shared object stays in the process";
    if (still)
        dlclose(still);
}

TEST_F(LibraryLoader, ExtensionsTryABundleFirst)
{
    makeBundle(root, "Conversion", BRISEL_MODULE_TestModule);
    std::string name = root + "/Conversion";
    FLibrary library(name.c_str(), true);
    ASSERT_TRUE(library.isLoaded());
    EXPECT_TRUE(library.isBundleLibrary());
    EXPECT_EQ(std::string(library.getLoadedPath().text()), name + ".bundle/Contents/Linux/Conversion.so");
    EXPECT_NE(library.getFunction("bundleEntry"), nullptr);

    // No Plain.bundle exists here, so the search goes on from the bundle to Plain.so.
    std::filesystem::copy_file(BRISEL_MODULE_KeepModule, root + "/Plain.so");
    FLibrary plain((root + "/Plain").c_str(), true);
    ASSERT_TRUE(plain.isLoaded());
    EXPECT_FALSE(plain.isBundleLibrary());
}

TEST_F(LibraryLoader, ALibraryOnlyInTheWorkingFolderIsNotLoaded)
{
    std::string work = root + "/work";
    std::filesystem::create_directories(work);
    std::filesystem::copy_file(BRISEL_MODULE_TestModule, work + "/Planted.so");
    std::filesystem::copy_file(BRISEL_MODULE_TestModule, work + "/libPlanted.so");
    makeBundle(work, "Planted", BRISEL_MODULE_TestModule);
    char previous[4096];
    ASSERT_NE(getcwd(previous, sizeof(previous)), nullptr);
    // The working folder belongs to the whole process. It is put back before the checks, which is
    // fine because the four constructors have already made their attempts.
    ASSERT_EQ(chdir(work.c_str()), 0);
    FLibrary byName("Planted", true);
    FLibrary byFile("Planted.so", false);
    FLibrary byRelativePath("./Planted.so", false);
    FLibrary bySearchPath("libPlanted.so", false);
    EXPECT_EQ(chdir(previous), 0);
    EXPECT_FALSE(byName.isLoaded());
    EXPECT_FALSE(byFile.isLoaded());
    EXPECT_FALSE(byRelativePath.isLoaded());
    EXPECT_FALSE(bySearchPath.isLoaded());
    EXPECT_EQ(byName.getFunction("GetPluginFactory"), nullptr);
}

TEST_F(LibraryLoader, ARelativeNameIsFoundBesideTheProgramImage)
{
    FTypes::String image;
    ASSERT_TRUE(getExecutablePath(image));
    std::string program(image.text());
    EXPECT_EQ(program.substr(program.rfind('/') + 1), "framework_core_tests");
    std::string folder = program.substr(0, program.rfind('/') + 1);
    // The program folder is shared between runs, and the process id keeps two of them from using
    // the same file name.
    std::string beside = folder + "BriselBesideTest" + std::to_string(getpid()) + ".so";
    std::filesystem::copy_file(BRISEL_MODULE_TestModule, beside);
    std::string name = "BriselBesideTest" + std::to_string(getpid());
    FLibrary library(name.c_str(), true);
    // Removed before the first check, so a failed ASSERT leaves no file behind. The mapped library
    // stays usable without its directory entry.
    std::filesystem::remove(beside);
    ASSERT_TRUE(library.isLoaded());
    EXPECT_EQ(std::string(library.getLoadedPath().text()), beside);
}

TEST_F(LibraryLoader, ARelativeNameNeverClimbsAboveTheProgramImage)
{
    FTypes::String image;
    ASSERT_TRUE(getExecutablePath(image));
    std::string program(image.text());
    std::string folder = program.substr(0, program.rfind('/'));
    std::string parent = folder.substr(0, folder.rfind('/') + 1);
    std::string name = "BriselClimbTest" + std::to_string(getpid());
    std::filesystem::copy_file(BRISEL_MODULE_TestModule, parent + name + ".so");
    // This folder makes the second path real: from the program folder, name/../../name.so leads to
    // the copy in the parent. The load is therefore refused for climbing, not because the file is
    // missing.
    std::filesystem::create_directories(folder + "/" + name);
    FLibrary up(("../" + name).c_str(), true);
    FLibrary downAndUp((name + "/../../" + name + ".so").c_str(), false);
    std::filesystem::remove(parent + name + ".so");
    std::filesystem::remove(folder + "/" + name);
    EXPECT_FALSE(up.isLoaded());
    EXPECT_FALSE(downAndUp.isLoaded());
}

TEST_F(LibraryLoader, MissingAndOverlongPathsLoadNothing)
{
    FLibrary missing((root + "/Missing").c_str(), true);
    EXPECT_FALSE(missing.isLoaded());
    // With the leading slash the path is kMaxPath + 1 characters long, before any extension is
    // added.
    std::string longName(FLibrary::kMaxPath, 'x');
    FLibrary tooLong(("/" + longName).c_str(), true);
    EXPECT_FALSE(tooLong.isLoaded());
    FLibrary none(nullptr, true);
    EXPECT_FALSE(none.isLoaded());
}

} // namespace
