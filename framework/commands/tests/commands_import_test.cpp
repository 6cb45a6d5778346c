#include "commands_test_support.h"

#include "framework/commands/gkeycommandimport.h"
#include "framework/commands/gmacrocommand.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnativefilesystem.h"
#include "platform/dialogs/dialogs.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

namespace {

class CommandImport : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        manager->addCommandKey("Edit", "Copy", key("Command+C"));
        manager->addCommandKey("Edit", "Paste", key("Command+V"));
        manager->addCommandKey("View", "Zoom In", key("Command+="));
    }

    bool import(const std::string& text)
    {
        auto* stream = new FMemoryStream;
        stream->writeRaw(text.data(), int64_t(text.size()));
        stream->rewind();
        bool ok = importKeyCommandStream(*manager, stream, false);
        stream->decRef();
        return ok;
    }
    std::string keyOf(const char* category, const char* name)
    {
        CmLinkedList found;
        if (!manager->getKeyCommands(category, name, found))
            return "none";
        FString text;
        static_cast<GKeyCommand*>(found.at(0))->getKey().toString(text, false);
        return text.text();
    }
};

TEST_F(CommandImport, OnlyVersionsUpTo11AreImported)
{
    struct Case
    {
        const char* version;
        bool accepted;
    } cases[] = { { "1.1", true }, { "1.2", false }, { "0", false }, { "1", true }, { "-1", false }, { "x", false } };
    for (const Case& c : cases) {
        services.alerts.clear();
        std::string text = std::string("Exported\n# Key Commands File\n# Version: ") + c.version +
                           "\n\"Edit\"  \"Copy\"  \"F6\"\n";
        EXPECT_EQ(import(text), c.accepted) << c.version;
        if (!c.accepted) {
            EXPECT_EQ(services.alerts, std::vector<std::string>({ "Can not import this version of key commands file!" }));
        }
        EXPECT_EQ(keyOf("Edit", "Copy"), c.accepted ? "F6" : "Command+C") << c.version;
        manager->resetKeyCommands();
    }
}

TEST_F(CommandImport, Version10ReadsArithmeticKeysAsTheKeypad)
{
    const char* body = "\"Edit\" \"Copy\" \"+\"\r\n"
                       "\"Edit\" \"Paste\" \"Shift+Left Arrow\"\r\n";
    EXPECT_TRUE(import(std::string("x\r\n# Key Commands File, whatever\r\n# Version: 1.0\r\n") + body));
    EXPECT_EQ(keyOf("Edit", "Copy"), "Pad +");
    EXPECT_EQ(keyOf("Edit", "Paste"), "none") << "Shift with an arrow is not imported";
    EXPECT_EQ(keyOf("View", "Zoom In"), "none") << "every binding went with the first known line";
    EXPECT_TRUE(import(std::string("x\n# Key Commands File\n# Version: 1.1\n# a comment\n") + body));
    EXPECT_EQ(keyOf("Edit", "Copy"), "+");
}

TEST_F(CommandImport, AFileThatIsNoKeyCommandsFileChangesNothing)
{
    const char* cases[] = {
        "x\r# Key Commands File\r# Version: 1.0\r\"Edit\" \"Copy\" \"F6\"\r",
        "",
        "\r\n# Key Commands File\n# Version: 1.0\n",
        "x\n# Key Command File\n# Version: 1.0\n",
        "x\n",
    };
    for (const char* text : cases) {
        services.alerts.clear();
        EXPECT_FALSE(import(text)) << text;
        EXPECT_EQ(services.alerts, std::vector<std::string>({ "This is not a key commands file!" })) << text;
    }
    EXPECT_EQ(keyOf("Edit", "Copy"), "Command+C");
    EXPECT_TRUE(import("x\n# Key Commands File\n# Version: 1.0\n\"Other\" \"Thing\" \"F6\"\n"));
    EXPECT_EQ(keyOf("Edit", "Copy"), "Command+C") << "no line names a known command";
}

TEST_F(CommandImport, AListingImportsItsBindings)
{
    std::string text = "x\n# Key Commands File\n# Version: 1.1\n";
    for (auto [category, name, k] : { std::tuple { "Edit", "Copy", "Option+C" }, { "View", "Zoom In", "F12" } }) {
        UKeyCode code = key(k);
        FString line;
        formatKeyCommandLine(category, name, &code, line, false);
        text += std::string(line.text()).substr(0, std::string(line.text()).size() - 1) + "\n";
    }
    EXPECT_TRUE(import(text));
    EXPECT_EQ(keyOf("Edit", "Copy"), "Option+C");
    EXPECT_EQ(keyOf("View", "Zoom In"), "F12");
    EXPECT_EQ(keyOf("Edit", "Paste"), "none");
}

TEST_F(CommandImport, ListingLinesLineUpTheirColumns)
{
    UKeyCode undo = key("Command+Z");
    FString line;
    formatKeyCommandLine("Edit", "Undo", &undo, line, false);
    std::string plain = line.text();
    EXPECT_EQ(plain, "\"Edit\"" + std::string(11, ' ') + "\"Undo\"" + std::string(18, ' ') + "\"Command+Z\"\r");
    EXPECT_EQ(plain.find("\"Undo"), 17u);
    EXPECT_EQ(plain.find("\"Command"), 41u);
    formatKeyCommandLine("Edit", "Undo", &undo, line, true);
    EXPECT_EQ(std::string(line.text()),
              "Edit" + std::string(11, ' ') + "--> Undo" + std::string(18, ' ') + "--> \"Command+Z\"");
    formatKeyCommandLine("A very long category", nullptr, nullptr, line, true);
    EXPECT_STREQ(line.text(), "A very long category  --> ");
}

TEST_F(CommandImport, TheChosenFileDecidesBetweenKeysAndMacros)
{
    manager->setMacrosEnabled(true);
    GMacroCommand* macro = manager->createMacro("Both", nullptr);
    macro->addStep(manager->findCommand("Edit", "Copy"));
    std::unique_ptr<FNFileSystem> fileSystem;
    if (!gFileSystem)
        fileSystem = std::make_unique<FNFileSystem>();
    char base[] = "/tmp/keyimportXXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    std::string folder = base;
    platform::dialogs::script::reset();
    platform::dialogs::script::answerFiles({ folder + "/keys.key" });
    platform::dialogs::script::answerFiles({ folder + "/macros.txt" });
    EXPECT_TRUE(exportKeyCommandFile(*manager));
    EXPECT_TRUE(exportKeyCommandFile(*manager)) << "not \"key\": the macros";

    manager->removeAllKeyCommands();
    manager->removeCommand("Macro", "Both");
    platform::dialogs::script::answerFiles({ folder + "/macros.txt" });
    EXPECT_FALSE(importKeyCommandFile(*manager)) << "not \"mac\": read as key commands, and it holds none";
    EXPECT_EQ(manager->findCommand("Macro", "Both"), nullptr);
    std::filesystem::rename(folder + "/macros.txt", folder + "/macros.mac");
    platform::dialogs::script::answerFiles({ folder + "/macros.mac" });
    EXPECT_TRUE(importKeyCommandFile(*manager));
    EXPECT_NE(manager->findCommand("Macro", "Both"), nullptr);
    platform::dialogs::script::answerFiles({ folder + "/keys.key" });
    EXPECT_TRUE(importKeyCommandFile(*manager));
    EXPECT_EQ(keyOf("Edit", "Copy"), "Command+C");
    EXPECT_FALSE(importKeyCommandFile(*manager)) << "cancelled";
    auto asked = platform::dialogs::script::asked();
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().file.title, "Import Key Commands");
    platform::dialogs::script::reset();
    std::filesystem::remove_all(folder);
}

} // namespace
