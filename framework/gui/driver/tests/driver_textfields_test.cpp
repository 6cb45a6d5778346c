/*
 * Checks edit fields by typing into them through scripts and comparing the log. run writes the
 * script, starts the driver and stores the result and the log's path in the fixture, so result is
 * checked after run, and wholeLog has a log to read only then.
 */
#include "driver_test_support.h"

namespace {

class DriverTextFields : public DriverRun
{
protected:
    // Runs the script in a window "doc" on a clock at 10 s; the log's lines
    // that start with one of the words.
    std::vector<std::string> run(const std::string& script,
                                 std::vector<std::string> words = { "value", "message", "text", "field", "password" })
    {
        std::string path = folder + "/script.txt";
        // The stream is a temporary that closes at the end of this statement, so the script is
        // fully written before the driver opens it.
        std::ofstream(path) << "window doc 0 0 300 300\ntime 10000\n" << script;
        std::string png = folder + "/out.png";
        logPath = folder + "/out.log";
        result = runDriver({ "--scene", "events", "--size", "4x4", "--out", png, "--log", logPath, "--script", path });
        std::ifstream in(logPath);
        std::vector<std::string> lines;
        std::string line;
        // Unlike in runScriptLines, lines before "wrote " count too.
        while (std::getline(in, line))
            for (const std::string& word : words)
                if (line.rfind(word + " ", 0) == 0)
                    lines.push_back(line);
        return lines;
    }
    std::string wholeLog() const
    {
        std::ifstream in(logPath);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    int32_t result = -1;
    std::string logPath;
};

using DriverTextLines = std::vector<std::string>;

TEST_F(DriverTextFields, TypingAndReturnCommitsInsideTheEditBracket)
{
    auto lines = run("field doc int n 10 10 110 30\n"
                     "down 20 20 1\nup 20 20 1\n"
                     "key 1\nkey 2\nkey Return\nfieldstate n\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    // No value line comes for the 1 alone; Return commits the text as 12. The old 0 and the new 12
    // are sent between BeginEdit and EndEdit, and 12 once more after them.
    EXPECT_EQ(lines, (DriverTextLines { "field n at 10,10", "message n BeginEdit", "value n 0 at 10000",
                                        "value n 12 at 10000", "message n EndEdit", "value n 12 at 10000",
                                        "field n text 12 editing 0" }));
}

TEST_F(DriverTextFields, ReturnOnAnUnchangedTextSendsNothingAndEscapeRestores)
{
    auto lines = run("field doc int n 10 10 110 30\n"
                     "fieldfocus n\nkey Return\n"
                     "fieldfocus n\nkey 5\nkey Escape\nfieldstate n\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    // No message or value line appears: neither Return on the unchanged 0 nor Escape after typing
    // 5 sends anything.
    EXPECT_EQ(lines, (DriverTextLines { "field n at 10,10", "field n text 0 editing 0" }));
}

TEST_F(DriverTextFields, MaximumLengthDropsTheFourthCharacter)
{
    auto lines = run("field doc text t 10 10 110 30 3\n"
                     "fieldfocus t\nkey a\nkey b\nkey c\nkey d\nkey Return\nfieldstate t\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    // The 3 that ends the field command is the limit, so d is dropped and abc is what Return
    // commits.
    EXPECT_EQ(lines, (DriverTextLines { "field t at 10,10", "text t abc", "field t text abc editing 0" }));
}

TEST_F(DriverTextFields, PasswordNeverReachesTheLog)
{
    auto lines = run("field doc password p 10 10 110 30\n"
                     "fieldfocus p\nkey q\nkey z\nkey Return\nfieldstate p\n");
    EXPECT_EQ(result, UDriver::kOk) << errors;
    EXPECT_EQ(lines, (DriverTextLines { "field p at 10,10", "password p changed", "field p text ** editing 0" }));
    // The kept lines leave out those with another first word, so the whole log is searched for the
    // typed letters.
    const std::string all = wholeLog();
    EXPECT_EQ(all.find("qz"), std::string::npos);
}

} // namespace
