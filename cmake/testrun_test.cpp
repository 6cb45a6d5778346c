// The group runner's watchdog and the checks' verdicts, driven with a
// stand-in test program: a shell script that prints gtest's lines and hangs
// where a case wants it to.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string sourcePath(const char* file)
{
    return std::string(brisel_source_dir()) + "/" + file;
}

std::string slurp(const fs::path& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class GroupWatchdog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("brisel-testrun-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        prefix = (dir / "groups" / "group-1").string();
    }
    void TearDown() override { fs::remove_all(dir); }

    // The program records each start, reads its filter and report path, then
    // runs the case's body.
    void program(const std::string& body)
    {
        const fs::path path = dir / "program";
        std::ofstream out(path);
        out << "#!/bin/bash\n"
               "echo started >>'" << (dir / "starts").string() << "'\n"
               "for a; do case $a in --gtest_filter=*) filter=${a#--gtest_filter=} ;;"
               " --gtest_output=xml:*) xml=${a#--gtest_output=xml:} ;; esac; done\n"
               "alone() { echo \"[ RUN      ] $filter\"; echo \"[       OK ] $filter (0 ms)\"; exit 0; }\n"
               "case $filter in *:*) ;; *) alone ;; esac\n"
            << body;
        out.close();
        fs::permissions(path, fs::perms::owner_all);
    }

    // The command's exit status; its output goes to `output`.
    int run(const std::string& command)
    {
        const int status = std::system((command + " >'" + (dir / "output").string() + "' 2>&1").c_str());
        output = slurp(dir / "output");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    int group(const std::string& filter, int limit)
    {
        return run("/bin/bash '" + sourcePath("cmake/testrun.sh") + "' group '" + (dir / "program").string() + "' '" + prefix + "' '"
                   + filter + "' " + std::to_string(limit));
    }
    int check(const std::string& suite, const std::string& name)
    {
        return run(std::string("'") + brisel_binary_dir() + "/brisel_testcheck' '" + (dir / "program").string() + "' '" + prefix + "' " + suite + " " + name);
    }
    int starts()
    {
        std::ifstream in(dir / "starts");
        int count = 0;
        for (std::string line; std::getline(in, line);)
            ++count;
        return count;
    }
    // Ended, or ended and waiting for a parent that does not reap.
    static bool ended(const std::string& pid, std::chrono::seconds within)
    {
        const auto until = std::chrono::steady_clock::now() + within;
        for (;;) {
            const std::string stat = slurp("/proc/" + pid + "/stat");
            const auto close = stat.rfind(')');
            if (stat.empty() || (close != std::string::npos && stat.compare(close, 4, ") Z ") == 0))
                return true;
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    fs::path dir;
    std::string prefix;
    std::string output;
};

} // namespace

// The hung test is named and fails at once; what did not hang runs again
// alone, as after any crash of a group; what the program started is stopped.
TEST_F(GroupWatchdog, StopsATestThatHangsAndNamesIt)
{
    program("echo '[==========] Running 3 tests from 1 test suite.'\n"
            "echo '[ RUN      ] Fake.Quick'\n"
            "echo '[       OK ] Fake.Quick (0 ms)'\n"
            "echo '[ RUN      ] Fake.Hangs'\n"
            "sleep 1000 & echo $! >'" + (dir / "child").string() + "'\n"
            "wait\n");
    ASSERT_EQ(group("Fake.Quick:Fake.Hangs:Fake.After", 2), 0) << output;
    EXPECT_NE(slurp(prefix + ".rc"), "0\n");
    EXPECT_NE(slurp(prefix + ".log").find("testrun.sh: Fake.Hangs ran over 2 s"), std::string::npos)
        << slurp(prefix + ".log");
    EXPECT_TRUE(ended(slurp(dir / "child").substr(0, slurp(dir / "child").find('\n')), std::chrono::seconds(10)))
        << "the hung test's own child is still running";
    ASSERT_EQ(starts(), 1);

    EXPECT_EQ(check("Fake", "Hangs"), 1) << output;
    EXPECT_NE(output.find("Fake.Hangs ran over 2 s"), std::string::npos) << output;
    EXPECT_EQ(starts(), 1) << "the hung test ran again";

    EXPECT_EQ(check("Fake", "Quick"), 0) << output;
    EXPECT_EQ(check("Fake", "After"), 0) << output;
    EXPECT_EQ(starts(), 3) << "the tests that did not hang run alone";
}

// A program that ends leaving something it started still running (a child
// program of a test that a sanitizer's abort ended before it could stop it):
// the group's end stops that too, so that nothing of it runs on beside the
// later groups.
TEST_F(GroupWatchdog, StopsWhatAnEndedProgramLeftRunning)
{
    program("echo '[ RUN      ] Fake.Leaves'\n"
            "sleep 1000 & echo $! >'" + (dir / "child").string() + "'\n"
            "echo '[       OK ] Fake.Leaves (0 ms)'\n"
            "echo '[ RUN      ] Fake.Aborts'\n"
            "kill -ABRT $$\n");
    ASSERT_EQ(group("Fake.Leaves:Fake.Aborts", 60), 0) << output;
    EXPECT_NE(slurp(prefix + ".rc"), "0\n");
    const std::string child = slurp(dir / "child");
    ASSERT_FALSE(child.empty());
    EXPECT_TRUE(ended(child.substr(0, child.find('\n')), std::chrono::seconds(10)))
        << "the ended program's child is still running";
    EXPECT_FALSE(fs::exists(prefix + ".hung"));
}

// A program that hangs after its last test (a thread not joined at exit, say)
// would hang alone too: every test of the group fails, none runs again.
TEST_F(GroupWatchdog, StopsAProgramThatHangsOutsideItsTests)
{
    program("echo '[ RUN      ] Fake.First'\n"
            "echo '[       OK ] Fake.First (0 ms)'\n"
            "echo '[ RUN      ] Fake.Second'\n"
            "echo '[       OK ] Fake.Second (0 ms)'\n"
            "echo '[==========] 2 tests from 1 test suite ran. (0 ms total)'\n"
            "sleep 1000 & wait\n");
    ASSERT_EQ(group("Fake.First:Fake.Second", 2), 0) << output;
    EXPECT_NE(slurp(prefix + ".log").find("outside its tests (the test that started last: Fake.Second)"),
              std::string::npos)
        << slurp(prefix + ".log");
    for (const char* name : { "First", "Second" }) {
        EXPECT_EQ(check("Fake", name), 1) << output;
        EXPECT_NE(output.find("outside its tests"), std::string::npos) << output;
    }
    EXPECT_EQ(starts(), 1);
}

// The limit is per test: a group whose tests together take longer than it,
// each well within it, runs to its end and answers from its report.
TEST_F(GroupWatchdog, LetsAGroupOfSlowTestsFinish)
{
    std::string body = "names='First Second Third Fourth Fifth'\n"
                       "for n in $names; do echo \"[ RUN      ] Fake.$n\"; sleep 1; echo \"[       OK ] Fake.$n (1000 ms)\"; done\n"
                       "{ for n in $names; do echo \"    <testcase name=\\\"$n\\\" status=\\\"run\\\""
                       " result=\\\"completed\\\" time=\\\"1\\\" classname=\\\"Fake\\\" />\"; done; } >\"$xml\"\n"
                       "exit 0\n";
    program(body);
    ASSERT_EQ(group("Fake.First:Fake.Second:Fake.Third:Fake.Fourth:Fake.Fifth", 2), 0) << output;
    EXPECT_EQ(slurp(prefix + ".rc"), "0\n") << slurp(prefix + ".log");
    EXPECT_FALSE(fs::exists(prefix + ".hung"));
    for (const char* name : { "First", "Second", "Third", "Fourth", "Fifth" }) {
        EXPECT_EQ(check("Fake", name), 0) << output;
        EXPECT_NE(output.find("passed in its group"), std::string::npos) << output;
    }
    EXPECT_EQ(starts(), 1);
}

// Each test's entry answers from the group's report only where the report
// stands; anything else runs the test again alone.
TEST_F(GroupWatchdog, AnswersFromTheReportOnlyWhereItStands)
{
    const std::string passed = "    <testcase name=\"Quick\" file=\"a.cpp\" line=\"3\" status=\"run\" result=\"completed\""
                               " time=\"0\" timestamp=\"t\" classname=\"Fake\" />\n";
    const std::string failed = "    <testcase name=\"Quick\" status=\"run\" result=\"completed\" time=\"0\" classname=\"Fake\">\n"
                               "      <failure message=\"no\" type=\"\"><![CDATA[a.cpp:3 />]]></failure>\n"
                               "    </testcase>\n";
    const std::string skipped = "    <testcase name=\"Quick\" status=\"run\" result=\"skipped\" time=\"0\" classname=\"Fake\">\n"
                                "      <skipped message=\"later\"/>\n    </testcase>\n";
    const std::string otherSuite = "    <testcase name=\"Quick\" status=\"run\" result=\"completed\" classname=\"Other\" />\n";
    const std::string longerName = "    <testcase name=\"QuickToo\" status=\"run\" result=\"completed\" classname=\"Fake\" />\n";
    struct Case {
        const char* what;
        const char* rc; // nullptr: no file
        std::string xml;
        const char* hung; // nullptr: no file
        bool alone;
        const char* says;
    };
    const Case cases[] = {
        { "passed", "0", passed, nullptr, false, "passed in its group" },
        { "skipped", "0", skipped, nullptr, false, "skipped in its group" },
        { "failed in its group", "1", failed, nullptr, true, "[ RUN      ] Fake.Quick" },
        { "a sanitizer report at the group's exit", "23", passed, nullptr, true, "[ RUN      ] Fake.Quick" },
        { "not in the report (a crash before it)", "1", "", nullptr, true, "[ RUN      ] Fake.Quick" },
        { "the same name in another suite", "0", otherSuite, nullptr, true, "[ RUN      ] Fake.Quick" },
        { "a longer name that begins with it", "0", longerName, nullptr, true, "[ RUN      ] Fake.Quick" },
        { "no exit status (the runner was stopped)", nullptr, passed, nullptr, true, "[ RUN      ] Fake.Quick" },
        { "another test hung", "137", passed, "Fake.Slow\n", true, "[ RUN      ] Fake.Quick" },
    };
    program("exit 3\n");
    int expectedStarts = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(fs::path(prefix).parent_path());
        for (const char* suffix : { ".rc", ".xml", ".hung", ".log" })
            fs::remove(prefix + suffix);
        if (c.rc)
            std::ofstream(prefix + ".rc") << c.rc << "\n";
        std::ofstream(prefix + ".xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<testsuites>\n"
                                       << c.xml << "</testsuites>\n";
        if (c.hung)
            std::ofstream(prefix + ".hung") << c.hung;
        EXPECT_EQ(check("Fake", "Quick"), c.xml == skipped ? 77 : 0) << output;
        EXPECT_NE(output.find(c.says), std::string::npos) << output;
        expectedStarts += c.alone ? 1 : 0;
        EXPECT_EQ(starts(), expectedStarts) << output;
    }
}

// A sanitizer's report made while the test ran in its group fails it, though
// it passes alone; one made while another test ran leaves it to its run alone.
TEST_F(GroupWatchdog, ASanitizerReportWhileTheTestRanInItsGroupFailsItWhateverItsRunAloneSays)
{
    struct Case {
        const char* what;
        const char* log;
        int status;
    };
    const Case cases[] = {
        { "an AddressSanitizer report in it",
          "[ RUN      ] Fake.Quick\n==7==ERROR: AddressSanitizer: stack-use-after-scope on address 0x1\n", 1 },
        { "an undefined behaviour report in it",
          "[ RUN      ] Fake.Quick\na.cpp:3:5: runtime error: signed integer overflow\n", 1 },
        { "a report after a line of its own that looks like a result",
          "[ RUN      ] Fake.Quick\n[  SKIPPED ] row b: cannot run here\n==7==ERROR: AddressSanitizer: SEGV\n", 1 },
        { "a report in the test before it",
          "[ RUN      ] Fake.Slow\n==7==ERROR: AddressSanitizer: heap-use-after-free\n[ RUN      ] Fake.Quick\n", 0 },
        { "a report after it ended", "[ RUN      ] Fake.Quick\n[       OK ] Fake.Quick (0 ms)\n==7==ERROR: LeakSanitizer: detected memory leaks\n", 0 },
        { "a longer name that begins with it", "[ RUN      ] Fake.QuickToo\n==7==ERROR: AddressSanitizer: SEGV\n", 0 },
    };
    program("exit 3\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::create_directories(fs::path(prefix).parent_path());
        std::ofstream(prefix + ".rc") << "23\n";
        std::ofstream(prefix + ".log") << c.log;
        EXPECT_EQ(check("Fake", "Quick"), c.status) << output;
        if (c.status) {
            EXPECT_NE(output.find("a sanitizer reported while it ran in its group"), std::string::npos) << output;
        }
    }
}

// Alone, the test's own run decides, its failure included.
TEST_F(GroupWatchdog, ATestRunAloneGivesItsOwnResult)
{
    std::ofstream(dir / "program") << "#!/bin/bash\necho \"[  FAILED  ] $*\"\nexit 1\n";
    fs::permissions(dir / "program", fs::perms::owner_all);
    fs::create_directories(fs::path(prefix).parent_path());
    std::ofstream(prefix + ".rc") << "23\n";
    EXPECT_EQ(check("Fake", "Quick"), 1) << output;
    EXPECT_NE(output.find("[  FAILED  ] --gtest_filter=Fake.Quick"), std::string::npos) << output;
}

// A group and a test run again alone each start on an empty /dev/shm, and
// what they leave there stays theirs: a JACK server of one test must not
// delete the metadata database another test's JACK clients are opening.
TEST_F(GroupWatchdog, GroupsAndTestsRunAloneEachHaveADevShmOfTheirOwn)
{
    const std::string marker = "brisel-ownshm-" + std::to_string(getpid());
    const fs::path seen = dir / "seen";
    std::ofstream(dir / "program") << "#!/bin/bash\n"
                                      "touch '/dev/shm/" << marker << "'\n"
                                      "ls -A /dev/shm >'" << seen.string() << "'\n"
                                      "echo '[ RUN      ] Fake.Shm'\necho '[       OK ] Fake.Shm (0 ms)'\n";
    fs::permissions(dir / "program", fs::perms::owner_all);

    EXPECT_EQ(group("Fake.Shm:Fake.Other", 10), 0) << output;
    if (slurp(prefix + ".log").find("no mount namespace here") != std::string::npos)
        GTEST_SKIP() << "no mount namespace can be made here";
    EXPECT_EQ(slurp(seen), marker + "\n");
    EXPECT_FALSE(fs::exists("/dev/shm/" + marker));

    fs::remove(seen);
    std::ofstream(prefix + ".rc") << "23\n";
    EXPECT_EQ(check("Fake", "Shm"), 0) << output;
    EXPECT_EQ(slurp(seen), marker + "\n");
    EXPECT_FALSE(fs::exists("/dev/shm/" + marker));
}

// The schedule a program's groups get from cmake/TestGroups.cmake: a test
// that computes takes a whole core's slots, one that waits a "waits" slot, and
// a JACK client's group, and its checks, take the JACK servers' lock.
class TestSchedule : public GroupWatchdog
{
protected:
    // The properties ctest is given for the entry `name`.
    std::string properties(const std::string& listing, const std::string& name)
    {
        const std::string head = "set_tests_properties([==[" + name + "]==] PROPERTIES ";
        const auto at = listing.find(head);
        if (at == std::string::npos)
            return {};
        return listing.substr(at + head.size(), listing.find('\n', at) - at - head.size());
    }
    static std::string groupOf(const std::string& checkProperties)
    {
        const std::string key = "FIXTURES_REQUIRED [==[";
        const auto at = checkProperties.find(key);
        if (at == std::string::npos)
            return {};
        const auto from = at + key.size();
        return checkProperties.substr(from, checkProperties.find("]==]", from) - from);
    }
};

TEST_F(TestSchedule, ComputingWaitingAndJackGroupsTakeTheirSlotsAndTheLock)
{
    std::ofstream(dir / "program") << "#!/bin/bash\nprintf 'Calc.\\n  A\\n  A2\\n  B\\nJackThing.\\n  Plays\\n"
                                      "  Waits\\nSleepy.\\n  Waits\\n'\n";
    fs::permissions(dir / "program", fs::perms::owner_all);
    std::ofstream(dir / "costs.cmake") << "set(BRISEL_TEST_COSTS Calc.B=20)\n"
                                          "set(BRISEL_WAITING_TESTS JackThing.Waits Sleepy)\n"
                                          "set(BRISEL_JACK_SERVER_TESTS JackThing)\n";
    const fs::path out = dir / "tests.cmake";
    ASSERT_EQ(run("'" BRISEL_CMAKE "' -D TEST_EXE='" + (dir / "program").string() + "' -D TARGET=t -D GROUP_DIR='"
                  + dir.string() + "' -D OUT_FILE='" + out.string() + "' -D RUNNER=r -D CHECKER=c -D WORKDIR='"
                  + dir.string() + "' -D GROUP_SIZE=40 -D LONG_GROUP_SIZE=1 -D LABELS= -D TEST_TIMEOUT=300"
                  " -D LONG_TEST_TIMEOUT=600 -D COSTS_FILE='" + (dir / "costs.cmake").string()
                  + "' -D GROUP_COST=15 -D CORE_SLOTS=3 -P '" + sourcePath("cmake/TestGroups.cmake") + "'"),
              0)
        << output;
    const std::string listing = slurp(out);

    struct Case
    {
        const char* test;
        const char* cores;
        bool lock;
    };
    const Case cases[] = {
        { "Calc.A", "cores:3", false },
        { "Calc.A2", "cores:3", false },
        { "Calc.B", "cores:3", false },
        { "JackThing.Plays", "cores:3", true },
        { "JackThing.Waits", "waits:1", true },
        { "Sleepy.Waits", "waits:1", false },
    };
    std::vector<std::string> groups;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.test);
        const std::string check = properties(listing, c.test);
        const std::string group = groupOf(check);
        ASSERT_FALSE(group.empty()) << listing;
        groups.push_back(group);
        const std::string own = properties(listing, group);
        EXPECT_NE(own.find(std::string("RESOURCE_GROUPS ") + c.cores + " "), std::string::npos) << own;
        EXPECT_EQ(own.find("RESOURCE_LOCK jack_server") != std::string::npos, c.lock) << own;
        // A JACK client that failed in its group runs again alone in its check.
        EXPECT_EQ(check.find(std::string("RESOURCE_GROUPS ") + c.cores + " RESOURCE_LOCK jack_server")
                      != std::string::npos,
                  c.lock)
            << check;
        if (!c.lock) {
            EXPECT_EQ(check.find("RESOURCE_"), std::string::npos) << check;
        }
    }
    // Cheap tests of one kind share a group; a costly one, or one of another
    // kind (waiting, JACK client), starts a group of its own.
    EXPECT_EQ(groups[0], groups[1]);
    for (size_t i = 2; i < groups.size(); ++i)
        EXPECT_NE(groups[i], groups[i - 1]) << listing;
    EXPECT_NE(properties(listing, groups[2]).find("COST 20.0 "), std::string::npos) << listing;
}

// What ctest makes of the checks: a test passes, fails or is skipped by its
// report and its exit status, never by what it prints. A table's row that
// cannot run here and prints gtest's skip marker leaves a failing row's
// failure a failure, in its group and run again alone.
TEST_F(TestSchedule, CtestSkipsOnlyATestItsReportShowsSkippedAndWhoseProgramEndedWell)
{
    // Two tests a group; each test's lines, its report and the exit status
    // the program answers when it runs that test.
    std::ofstream(dir / "program") << R"sh(#!/bin/bash
if [ "$1" = --gtest_list_tests ]; then
  printf 'Fake.\n  RowFailsRowSkips\n  Skips\n  RowSkipsRowsPass\n  SkipsAlone\n  RowSkipsLeaks\n'
  exit 0
fi
for a; do case $a in --gtest_filter=*) filter=${a#--gtest_filter=} ;; --gtest_output=xml:*) xml=${a#--gtest_output=xml:} ;; esac; done
rc=0
report=''
row() { echo '[  SKIPPED ] row b: cannot run here'; }
line() { report+="    <testcase name=\"$1\" status=\"run\" result=\"$2\" classname=\"Fake\"$3"$'\n'; }
passed() { echo "[       OK ] Fake.$1 (0 ms)"; line "$1" completed ' />'; }
IFS=: read -ra tests <<<"$filter"
for t in "${tests[@]}"; do
  n=${t#Fake.}
  echo "[ RUN      ] $t"
  case $n in
  RowFailsRowSkips)
    row; echo 'a.cpp:3: Failure'; echo "[  FAILED  ] $t (0 ms)"; rc=1
    line "$n" completed '>'; report+=$'      <failure message="row a"/>\n    </testcase>\n' ;;
  Skips | SkipsAlone)
    echo "[  SKIPPED ] $t (0 ms)"
    line "$n" skipped '>'; report+=$'      <skipped message="not here"/>\n    </testcase>\n' ;;
  RowSkipsRowsPass) row; passed "$n" ;;
  # A leak found at exit, alone too.
  RowSkipsLeaks) row; passed "$n"; rc=23 ;;
  esac
done
# This group's process ends with a leak found at exit: its tests run again alone.
case $filter in *RowSkipsRowsPass:*) rc=23 ;; esac
printf '<testsuites>\n%s</testsuites>\n' "$report" >"$xml"
exit $rc
)sh";
    fs::permissions(dir / "program", fs::perms::owner_all);
    const fs::path out = dir / "tests.cmake";
    ASSERT_EQ(run("'" BRISEL_CMAKE "' -D TEST_EXE='" + (dir / "program").string() + "' -D TARGET=t -D GROUP_DIR='"
                  + (dir / "groups").string() + "' -D OUT_FILE='" + out.string() + "' -D RUNNER='"
                  + sourcePath("cmake/testrun.sh") + "' -D CHECKER='" + brisel_binary_dir()
                  + "/brisel_testcheck' -D WORKDIR='" + dir.string()
                  + "' -D GROUP_SIZE=2 -D LONG_GROUP_SIZE=1 -D LABELS= -D TEST_TIMEOUT=60"
                    " -D LONG_TEST_TIMEOUT=60 -D GROUP_COST=0 -D CORE_SLOTS=1 -P '"
                  + sourcePath("cmake/TestGroups.cmake") + "'"),
              0)
        << output;
    std::ofstream(dir / "CTestTestfile.cmake") << "include([==[" << out.string() << "]==])\n";
    const fs::path junit = dir / "ctest.xml";
    EXPECT_NE(run("'" BRISEL_CTEST "' --test-dir '" + dir.string() + "' --output-junit '" + junit.string() + "'"), 0)
        << output;
    const std::string verdicts = slurp(junit);

    // ctest's JUnit status of a test: run, fail or notrun (skipped).
    auto status = [&](const std::string& test) {
        const auto at = verdicts.find("<testcase name=\"" + test + "\"");
        if (at == std::string::npos)
            return std::string("missing");
        const std::string key = "status=\"";
        const auto from = verdicts.find(key, at) + key.size();
        return verdicts.substr(from, verdicts.find('"', from) - from);
    };
    const struct
    {
        const char* test;
        const char* status;
    } cases[] = {
        { "Fake.RowFailsRowSkips", "fail" },
        { "Fake.Skips", "notrun" },
        { "Fake.RowSkipsRowsPass", "run" },
        { "Fake.SkipsAlone", "notrun" },
        { "Fake.RowSkipsLeaks", "fail" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(status(c.test), c.status) << c.test << "\n" << output;
}
