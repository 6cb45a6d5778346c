// Where a program started by bare name looks for its libraries: beside its own
// file, never in the working folder, whatever files lie there.
#include "platform/sys/tests/childwait.h"
#include "framework/core/flibraryloader.h"
#include "framework/core/tests/modules_test_support.h"

#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using LibraryOrigin = ModulesTest;

// The part run in the started copy of this program: reports the image path
// and whether "Planted" loaded into the file the parent names.
TEST(LibraryOriginChild, ReportsWhatTheStartedProgramSees)
{
    const char* report = getenv("BRISEL_LIBRARY_ORIGIN_REPORT");
    if (!report)
        GTEST_SKIP() << "runs only when started by LibraryOrigin";
    FTypes::String image;
    const bool known = getExecutablePath(image);
    FLibrary planted("Planted", true);
    FLibrary plantedFile("Planted.so", false);
    std::ofstream out(report);
    out << (known ? image.text() : "") << "\n"
        << (planted.isLoaded() || plantedFile.isLoaded() ? "loaded" : "none") << "\n";
}

// Started through PATH by its bare name from a folder holding a file of that
// name and a library: the loader once took argv[0] against the working folder
// as the program's file, and so loaded the planted library.
TEST_F(LibraryOrigin, ProgramStartedByBareNameLoadsNothingFromTheWorkingFolder)
{
    const std::string self = platform::bundle::programImagePath();
    ASSERT_FALSE(self.empty());
    const std::string programFolder = self.substr(0, self.rfind('/'));
    const std::string programName = self.substr(self.rfind('/') + 1);
    const std::string work = root + "/work";
    std::filesystem::create_directories(work);
    std::filesystem::copy_file(BRISEL_MODULE_TestModule, work + "/" + programName);
    std::filesystem::copy_file(BRISEL_MODULE_TestModule, work + "/Planted.so");
    makeBundle(work, "Planted", BRISEL_MODULE_TestModule);
    ASSERT_FALSE(std::filesystem::exists(programFolder + "/Planted.so"));
    ASSERT_FALSE(std::filesystem::exists(programFolder + "/Planted.bundle"));
    const std::string report = root + "/report.txt";

    childwait::Launch launch;
    launch.argv = { programName, "--gtest_filter=LibraryOriginChild.*" };
    launch.program = self;
    launch.folder = work;
    launch.set = { { "PATH", programFolder }, { "BRISEL_LIBRARY_ORIGIN_REPORT", report } };
    launch.out = launch.err = "";
    ASSERT_EQ(childwait::run(launch), 0);

    std::ifstream in(report);
    std::string image, loaded;
    std::getline(in, image);
    std::getline(in, loaded);
    EXPECT_EQ(image, self);
    EXPECT_EQ(loaded, "none");
}

} // namespace
