// Answers for one test from its group's report (cmake/testrun.sh group): a
// ctest entry per test, each of them a process. A test that did not pass in
// its group runs again alone, and that run decides, but for a sanitizer's
// report while the test ran in its group: that fails it whatever it does alone.
//
//   testcheck <program> <prefix> <suite> <test>
//
// A skipped test answers kSkipped (ctest's SKIP_RETURN_CODE), and only one
// whose report says so and whose program ended well: what a test prints
// decides nothing, so a table's row that prints gtest's skip marker cannot
// turn the failure of another row into a skip.
//
// Built without sanitizers and linked statically: thousands of these start
// in a test run, and a sanitized start costs ten times a plain one.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <csignal>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int kSkipped = 77;

// The whole file, or nothing when it cannot be read.
bool readFile(const std::string& path, std::string& text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    text.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            ::close(fd);
            return false;
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return true;
}

std::string_view firstLine(std::string_view text)
{
    return text.substr(0, text.find('\n'));
}

// The attribute with this value, from `from` on: name="a" is not name="ab".
bool hasAttribute(std::string_view line, size_t from, std::string_view attribute, std::string_view value)
{
    std::string text(" ");
    text.append(attribute).append("=\"").append(value).append("\"");
    for (size_t at = line.find(text, from); at != std::string_view::npos; at = line.find(text, at + 1)) {
        const size_t after = at + text.size();
        if (after == line.size() || line[after] == ' ' || line[after] == '>' || line[after] == '/')
            return true;
    }
    return false;
}

enum class Verdict { unknown, passed, skipped };

bool isSanitizerReport(std::string_view line)
{
    return line.find("ERROR: AddressSanitizer") != std::string_view::npos
           || line.find("ERROR: LeakSanitizer") != std::string_view::npos
           || line.find("WARNING: ThreadSanitizer") != std::string_view::npos
           || line.find(": runtime error: ") != std::string_view::npos;
}

// gtest's result line of `full` ("[       OK ] Suite.Test (3 ms)"); a line a
// test printed itself with one of those markers is not.
bool endsTest(std::string_view line, std::string_view full)
{
    for (std::string_view marker : { "[       OK ] ", "[  FAILED  ] ", "[  SKIPPED ] " }) {
        if (!line.starts_with(marker))
            continue;
        const std::string_view rest = line.substr(marker.size());
        if (rest.starts_with(full)
            && (rest.size() == full.size() || rest[full.size()] == ' ' || rest[full.size()] == ','))
            return true;
    }
    return false;
}

// The group's log from the first sanitizer report made while `full` ran
// (after its "[ RUN" line, before its result line); empty: none.
std::string_view reportDuring(std::string_view log, std::string_view full)
{
    bool running = false;
    while (!log.empty()) {
        const size_t end = log.find('\n');
        const std::string_view line = log.substr(0, end);
        if (line.starts_with("[ RUN      ] "))
            running = line.substr(13) == full;
        else if (running && endsTest(line, full))
            running = false;
        else if (running && isSanitizerReport(line))
            return log;
        log = end == std::string_view::npos ? std::string_view() : log.substr(end + 1);
    }
    return {};
}

// gtest writes one <testcase .../> line per test that passed; one that
// failed or was skipped has children, its line ends in ">".
Verdict verdict(std::string_view xml, const std::string& suite, const std::string& name)
{
    while (!xml.empty()) {
        const size_t end = xml.find('\n');
        std::string_view line = xml.substr(0, end);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r'))
            line.remove_suffix(1);
        xml = end == std::string_view::npos ? std::string_view() : xml.substr(end + 1);
        const size_t start = line.find("<testcase ");
        if (start == std::string_view::npos || !hasAttribute(line, start, "name", name)
            || !hasAttribute(line, start, "classname", suite))
            continue;
        if (hasAttribute(line, start, "result", "skipped"))
            return Verdict::skipped;
        if (hasAttribute(line, start, "result", "completed") && line.ends_with("/>"))
            return Verdict::passed;
        return Verdict::unknown;
    }
    return Verdict::unknown;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: testcheck <program> <prefix> <suite> <test>\n");
        return 2;
    }
    const char* program = argv[1];
    const std::string prefix = argv[2];
    const std::string suite = argv[3];
    const std::string name = argv[4];
    const std::string full = suite + "." + name;

    std::string text;
    if (readFile(prefix + ".hung", text)) {
        // Empty: the program hung outside its tests, and would alone too.
        const std::string_view hung = firstLine(text);
        if (hung.empty() || hung == full) {
            std::printf("stopped in its group, see %s.log:\n", prefix.c_str());
            std::string log;
            if (readFile(prefix + ".log", log)) {
                std::string_view rest = log;
                while (!rest.empty()) {
                    const size_t end = rest.find('\n');
                    const std::string_view line = rest.substr(0, end);
                    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
                    if (line.starts_with("testrun.sh: "))
                        std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
                }
            }
            return 1;
        }
    }

    // 0: all passed; 1: some test failed and the program ended normally, so
    // its report stands for the others.
    std::string rc;
    if (readFile(prefix + ".rc", rc) && (firstLine(rc) == "0" || firstLine(rc) == "1")
        && readFile(prefix + ".xml", text)) {
        switch (verdict(text, suite, name)) {
        case Verdict::passed:
            std::printf("passed in its group (%s.log)\n", prefix.c_str());
            return 0;
        case Verdict::skipped:
            std::printf("skipped in its group (%s.log)\n", prefix.c_str());
            return kSkipped;
        case Verdict::unknown:
            break;
        }
    }

    // The fault is the program's even where an earlier test's state set it
    // off, so a clean run alone does not clear it.
    std::string log;
    if (readFile(prefix + ".log", log)) {
        const std::string_view report = reportDuring(log, full);
        if (!report.empty()) {
            std::printf("a sanitizer reported while it ran in its group, see %s.log:\n%.*s\n", prefix.c_str(),
                        static_cast<int>(std::min<size_t>(report.size(), 8000)), report.data());
            return 1;
        }
    }

    // Run alone with a report of its own, which tells a skip from a pass.
    std::string report = prefix + ".alone-XXXXXX";
    int reportFd = ::mkstemp(report.data());
    if (reportFd < 0) {
        // No group ran (its folder is missing).
        report = "/tmp/brisel-testcheck-XXXXXX";
        reportFd = ::mkstemp(report.data());
    }
    if (reportFd < 0) {
        std::fprintf(stderr, "testcheck: cannot make %s: %s\n", report.c_str(), std::strerror(errno));
        return 1;
    }
    ::close(reportFd);
    std::fflush(stdout);
    const std::string filter = "--gtest_filter=" + full;
    const std::string output = "--gtest_output=xml:" + report;
    const pid_t child = ::fork();
    if (child < 0) {
        std::fprintf(stderr, "testcheck: cannot run %s: %s\n", program, std::strerror(errno));
        ::unlink(report.c_str());
        return 1;
    }
    if (child == 0) {
        // ctest stops this process at a timeout; the test goes with it.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // With a /dev/shm of its own, as in its group (cmake/ownshm.sh).
        char* const alone[] = { const_cast<char*>("/bin/bash"), const_cast<char*>(BRISEL_OWNSHM), argv[1],
                                const_cast<char*>(filter.c_str()), const_cast<char*>(output.c_str()), nullptr };
        ::execv("/bin/bash", alone);
        std::fprintf(stderr, "testcheck: cannot run %s: %s\n", program, std::strerror(errno));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    const bool read = readFile(report, text);
    ::unlink(report.c_str());
    if (WIFSIGNALED(status)) {
        // Ends as the test did, so that ctest names the signal.
        std::fflush(stdout);
        std::signal(WTERMSIG(status), SIG_DFL);
        std::raise(WTERMSIG(status));
        return 1;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    if (code != 0)
        return code == kSkipped ? 1 : code;
    return read && verdict(text, suite, name) == Verdict::skipped ? kSkipped : 0;
}
