// scripts/check-units on a small tree of its own: units that compile only
// beside another unit fail, the precompiled headers it shares change no
// verdict, and a unit that passed is parsed again only when a file it read
// changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class UnitCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (std::system("command -v clang++ >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "clang++ is not installed";
        dir = fs::temp_directory_path() / ("brisel-checkunits-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "src");
        fs::create_directories(dir / "build");
        fs::create_directories(dir / "cache");
    }
    void TearDown() override { fs::remove_all(dir); }

    void write(const std::string& name, const std::string& text) { std::ofstream(dir / "src" / name) << text; }

    // The build's units, each compiled as CMake would write it.
    void units(const std::vector<std::string>& names)
    {
        std::ofstream out(dir / "build" / "compile_commands.json");
        out << "[\n";
        for (size_t i = 0; i < names.size(); ++i) {
            const std::string unit = (dir / "src" / names[i]).string();
            out << "{ \"directory\": \"" << (dir / "build").string() << "\", \"command\": \"clang++ -std=c++20 -I"
                << (dir / "src").string() << " -o " << names[i] << ".o -c " << unit << "\", \"file\": \"" << unit
                << "\" }" << (i + 1 < names.size() ? "," : "") << "\n";
        }
        out << "]\n";
    }

    // The script's exit status; what it printed goes to `output`.
    int check()
    {
        const std::string command = "CCACHE_DIR='" + (dir / "cache").string() + "' XDG_CACHE_HOME='"
                                    + (dir / "cache").string() + "' python3 '" + brisel_source_dir()
                                    + "/scripts/check-units' -j 2 '" + (dir / "build").string() + "' >'"
                                    + (dir / "output").string() + "' 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream in(dir / "output");
        std::stringstream text;
        text << in.rdbuf();
        output = text.str();
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir;
    std::string output;
};

} // namespace

// In a batch, user.cpp would compile after maker.cpp included maker.h; alone
// it does not.
TEST_F(UnitCheck, AUnitThatUsesWhatOnlyItsNeighbourIncludesFails)
{
    write("maker.h", "#pragma once\nstruct Made { int value = 3; };\n");
    write("maker.cpp", "#include \"maker.h\"\nint made() { return Made().value; }\n");
    write("user.cpp", "int used() { return Made().value; }\n");
    units({ "maker.cpp", "user.cpp" });
    EXPECT_EQ(check(), 1) << output;
    EXPECT_NE(output.find("/src/user.cpp does not compile on its own"), std::string::npos) << output;
    EXPECT_EQ(output.find("maker.cpp does not compile"), std::string::npos) << output;
}

// Three units read hub.h, which is precompiled for them. One of them needs
// what hub.h does not hold and fails all the same; one whose own includes
// make hub.h declare more than it does alone passes, as it does without the
// precompiled header.
TEST_F(UnitCheck, ASharedPrecompiledHeaderChangesNoVerdict)
{
    write("hub.h", "#pragma once\n#include <vector>\nstruct Hub { std::vector<int> items; };\n"
                   "#ifdef WITH_EXTRA\nint extra();\n#endif\n");
    write("extra.h", "#pragma once\n#define WITH_EXTRA 1\n");
    write("one.cpp", "#include \"hub.h\"\nint one() { return int(Hub().items.size()); }\n");
    write("two.cpp", "#include \"hub.h\"\nint two() { return int(Hub().items.size()) + 2; }\n");
    write("needs.cpp", "#include \"hub.h\"\n#include <vector>\nint needs() { std::string s; return int(s.size()); }\n");
    write("ordered.cpp", "#include \"extra.h\"\n#include \"hub.h\"\nint ordered() { return extra(); }\n");
    units({ "one.cpp", "two.cpp", "needs.cpp", "ordered.cpp" });
    EXPECT_EQ(check(), 1) << output;
    EXPECT_NE(output.find("needs.cpp does not compile on its own"), std::string::npos) << output;
    EXPECT_NE(output.find("with one of 1 precompiled headers"), std::string::npos) << output;
    EXPECT_NE(output.find(", 1 failed: "), std::string::npos) << output;
    EXPECT_EQ(output.find("ordered.cpp does not compile"), std::string::npos) << output;
}

// A unit that passed is not parsed again until a file it read changes.
TEST_F(UnitCheck, APassIsRememberedUntilAFileTheUnitReadChanges)
{
    write("shared.h", "#pragma once\nstruct Shared { int value = 1; };\n");
    write("a.cpp", "#include \"shared.h\"\nint a() { return Shared().value; }\n");
    write("b.cpp", "int b() { return 2; }\n");
    units({ "a.cpp", "b.cpp" });
    ASSERT_EQ(check(), 0) << output;
    EXPECT_NE(output.find("2 units, 0 passed before as they are, 2 parsed alone"), std::string::npos) << output;
    ASSERT_EQ(check(), 0) << output;
    EXPECT_NE(output.find("2 units, 2 passed before as they are, 0 parsed alone"), std::string::npos) << output;
    write("shared.h", "#pragma once\nstruct Other { int value = 1; };\n");
    EXPECT_EQ(check(), 1) << output;
    EXPECT_NE(output.find("2 units, 1 passed before as they are, 1 parsed alone"), std::string::npos) << output;
    EXPECT_NE(output.find("a.cpp does not compile on its own"), std::string::npos) << output;
}
