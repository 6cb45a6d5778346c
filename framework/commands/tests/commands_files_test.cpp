/*
 * Checks how key bindings and macros are saved and loaded, through the XML settings file in the
 * preferences folder and the binary file in the bundle's Contents folder. The fixture points both
 * folders at a new temporary directory, so the tests write real files and then load them. A test
 * usually registers its commands first, writes a file, changes or clears the bindings, loads, and
 * compares the whole list of bindings in order. If both files exist, the settings file is used and
 * the binary one is not.
 */
#include "commands_test_support.h"

#include "framework/commands/gmacrocommand.h"
#include "framework/files/farchive.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fsettings.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>

namespace {

// A private preferences folder and bundle Contents folder.
class CommandFiles : public CommandsTest
{
protected:
    void SetUp() override
    {
        CommandsTest::SetUp();
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char base[] = "/tmp/keycommandsXXXXXX";
        ASSERT_NE(mkdtemp(base), nullptr);
        root = base;
        prefs = root + "/prefs";
        contents = root + "/contents";
        std::filesystem::create_directories(prefs);
        std::filesystem::create_directories(contents);
        // Made only when the process has no file system yet, so one already in place is neither
        // replaced nor destroyed by TearDown.
        if (!gFileSystem)
            fileSystem = std::make_unique<FNFileSystem>();
        FNPath p(prefs.c_str(), FPath::kFolder);
        FNPath c(contents.c_str(), FPath::kFolder);
        FNPath::setWellKnownPath(FNPath::kPreferencesFolder, &p);
        FNPath::setWellKnownPath(FNPath::kContentsFolder, &c);
    }
    void TearDown() override
    {
        // Clears both folders before the directory is deleted, so no later test is sent to a path
        // that is gone.
        FNPath::setWellKnownPath(FNPath::kPreferencesFolder, nullptr);
        FNPath::setWellKnownPath(FNPath::kContentsFolder, nullptr);
        fileSystem.reset();
        std::filesystem::remove_all(root);
        CommandsTest::TearDown();
    }

    // The bindings as "Category/Name=key text" in binding order.
    std::vector<std::string> bindings() const
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < manager->countKeyCommands(); i++) {
            // Walks by position, so comparing two of these lists checks the order of the bindings
            // as well as their content.
            GKeyCommand* k = manager->getKeyCommandAt(i);
            FString text;
            k->getKey().toString(text, false);
            texts.push_back(std::string(k->getCategory()) + "/" + k->getCommandName() + "=" + text.text());
        }
        return texts;
    }

    // Writes a key-commands tree of (category, command, keys) entries as the settings file.
    struct Entry
    {
        const char* category;
        const char* command;
        // No keys, one or several; each of the three is written in a different form.
        std::vector<const char*> keys;
    };
    void writeFile(const std::vector<Entry>& entries, FAttributes* extra = nullptr)
    {
        auto* list = new FAttributes;
        for (const Entry& e : entries) {
            // Makes a new category node for each entry, so two entries for Edit give two nodes of
            // the same name.
            auto* category = new FAttributes;
            category->setString("Name", e.category, true);
            auto* command = new FAttributes;
            command->setString("Name", e.command, true);
            // One key is a plain string and several are appended as a list. With none the loop
            // does nothing and "Key" is left out, which on loading takes away the command's keys.
            if (e.keys.size() == 1)
                command->setString("Key", e.keys[0], true);
            else
                for (const char* k : e.keys)
                    command->appendString("Key", k, true);
            category->appendSubAttributes("Commands", command);
            list->appendSubAttributes("Categories", category);
        }
        if (extra)
            list->appendSubAttributes("Macros", extra);
        // A failure here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(saveSettingsAttributes("Key Commands", "KeyCommands", *list, false));
        list->decRef();
    }

    std::string readText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::string root, prefs, contents;
    std::unique_ptr<FNFileSystem> fileSystem;
};

TEST_F(CommandFiles, TheSettingsFileReadsBackToTheSameBindingsAndMacros)
{
    manager->setMacrosEnabled(true);
    manager->addCommandKey("File", "Save", key("Command+S"));
    manager->addCommandKey("Edit", "Copy", key("Command+C"));
    manager->addKeyCommand("Edit", "Copy", key("F5"));
    manager->addCommandKey("Edit", "Amp", key("Command+Shift+&"));
    // Paste has no key, but it must be registered for the macro to have it as a step.
    manager->findOrCreateCommand("Edit", "Paste");
    GMacroCommand* macro = manager->createMacroWithKey("Twice", key("Option+T"));
    macro->addStep(manager->findCommand("Edit", "Copy"));
    macro->addStep(manager->findCommand("Edit", "Paste"));
    // Taken before saving, so it is the state the file has to bring back.
    std::vector<std::string> before = bindings();
    ASSERT_TRUE(saveKeyCommands());
    std::string text = readText(prefs + "/Key Commands.xml");
    EXPECT_NE(text.find("KeyCommands"), std::string::npos);
    EXPECT_NE(text.find("Command+Shift+&amp;"), std::string::npos) << "the key as the layout gives it";

    manager->removeAllKeyCommands();
    // The macro is removed along with the bindings; otherwise the checks below could pass on what
    // was still in memory.
    manager->removeCommand("Macro", "Twice");
    loadKeyCommands();
    EXPECT_EQ(bindings(), before);
    auto* read = cmCast<GMacroCommand>(manager->findCommand("Macro", "Twice"));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->countSteps(), 2);
    EXPECT_STREQ(read->getStep(1)->getName(), "Paste");
}

TEST_F(CommandFiles, TheFileReplacesTheKeysOfTheCommandsItNames)
{
    manager->addCommandKey("File", "Save", key("Command+S"));
    manager->addCommandKey("Edit", "Copy", key("Command+C"));
    manager->addCommandKey("Edit", "Cut", key("Command+X"));
    manager->findOrCreateCommand("Edit", "Paste");
    // Paste and Cut both ask for F2. Cut is read last and takes it, leaving Paste with none; this
    // is the reverse of addKeyCommand, where the first claim wins. Cut also loses its old
    // Command+X.
    writeFile({ { "File", "Save", {} }, { "Edit", "Paste", { "F2" } }, { "Edit", "Cut", { "F2" } } });
    loadKeyCommands();
    EXPECT_EQ(bindings(), std::vector<std::string>({ "Edit/Copy=Command+C", "Edit/Cut=F2" }))
        << "Save lost its key, Copy kept its default, the key read last wins";
}

TEST_F(CommandFiles, AMacroStepNamingUndoIsDropped)
{
    manager->setMacrosEnabled(true);
    // Undo is registered, so its step is dropped for being Undo and not for being unknown, as
    // Missing is. Of three steps only Copy remains.
    manager->findOrCreateCommand("Edit", "Undo");
    manager->findOrCreateCommand("Edit", "Copy");
    auto* macro = new FAttributes;
    macro->setString("Name", "Mixed", true);
    for (const char* name : { "Undo", "Copy", "Missing" }) {
        auto* step = new FAttributes;
        step->setString("Category", "Edit", true);
        step->setString("Name", name, true);
        macro->appendSubAttributes("Commands", step);
    }
    writeFile({}, macro);
    loadKeyCommands();
    auto* read = cmCast<GMacroCommand>(manager->findCommand("Macro", "Mixed"));
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->countSteps(), 1);
    EXPECT_STREQ(read->getStep(0)->getName(), "Copy");
}

// Adds a way to write the binary file from the manager's present state, at the place in the
// Contents folder where loading looks for it.
class CommandBinaryFiles : public CommandFiles
{
protected:
    std::string binaryPath() const { return contents + "/Key Commands.bin"; }
    void writeBinary()
    {
        auto* path = new FNPath(binaryPath().c_str(), FPath::kFile);
        FStream* stream = gFileSystem->openWrite(path, kFileOpenWrite);
        path->decRef();
        ASSERT_NE(stream, nullptr);
        {
            // The inner block ends the archive's life before the stream it writes to is closed.
            FNewArchive archive(stream, true);
            EXPECT_TRUE(manager->store(archive));
        }
        gFileSystem->closeStream(stream);
    }
};

TEST_F(CommandBinaryFiles, TheBinaryFileIsReadWhenThereIsNoSettingsFile)
{
    manager->addCommandKey("File", "Save", key("Command+S"));
    manager->addCommandKey("Edit", "Copy", key("Command+C"));
    manager->findOrCreateCommand("Edit", "Paste");
    // Clears the bindings but not the commands' default keys, which resetKeyCommands brings back
    // further down.
    manager->removeAllKeyCommands();
    manager->addKeyCommand("Edit", "Paste", key("F9"));
    manager->addKeyCommand("Edit", "Copy", key("F8"));
    manager->addKeyCommand("Gone", "Command", key("F7"));
    writeBinary();
    // Back to the defaults before loading, so F8 and F9 can only have come from the file.
    manager->resetKeyCommands();
    EXPECT_EQ(bindings(), std::vector<std::string>({ "Edit/Copy=Command+C", "File/Save=Command+S" }));
    // A key from this file joins those a command has, so Copy ends up with Command+C and F8, where
    // the settings file would have replaced the first.
    loadKeyCommands();
    EXPECT_EQ(bindings(), std::vector<std::string>({ "Edit/Copy=Command+C", "Edit/Copy=F8", "Edit/Paste=F9" }))
        << "Save was written without a key; the unregistered binding was not written";
    EXPECT_TRUE(services.alerts.empty());
}

TEST_F(CommandBinaryFiles, ALengthAbove50000FailsTheFileAndChangesNothing)
{
    manager->addCommandKey("File", "Save", key("Command+S"));
    std::string bytes;
    // Appends the four bytes of the number as they lie in memory, in the machine's own byte order.
    auto int32 = [&](int32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); };
    // Announces two records: the first is complete and valid, the second breaks off at its
    // oversized first length.
    int32(2);
    // Lengths include the closing zero: four letters and the zero make 5, and the literal supplies
    // that zero.
    int32(5);
    bytes.append("File", 5);
    int32(5);
    bytes.append("Save", 5);
    // The length must be given, because the text starts with a zero byte and would otherwise count
    // as empty.
    bytes.append("\0\x28\0", 3); // F1
    int32(50001);
    // The bytes are really there, so it is the length, one above the limit, that fails the file
    // and not a premature end.
    bytes.append(50001, 'x');
    std::ofstream(binaryPath(), std::ios::binary) << bytes;
    loadKeyCommands();
    EXPECT_EQ(services.alerts, std::vector<std::string>({ "Could not read keycommands" }));
    // The first record would have given Save the key F1. That it still has Command+S shows that
    // nothing is applied until the whole file has been read.
    EXPECT_EQ(bindings(), std::vector<std::string>({ "File/Save=Command+S" }));
    EXPECT_TRUE(std::filesystem::exists(binaryPath())) << "it lies in the bundle: left in place";

    // Four zero bytes are a count of 0: a valid file with nothing in it, so no second alert is
    // raised. The temporary stream closes at the end of the statement, before the load.
    std::ofstream(binaryPath(), std::ios::binary | std::ios::trunc) << std::string(4, '\0');
    loadKeyCommands();
    EXPECT_EQ(bindings(), std::vector<std::string>({ "File/Save=Command+S" })) << "no records";
    EXPECT_EQ(services.alerts.size(), 1u);
}

TEST_F(CommandBinaryFiles, TheSettingsFileComesFirst)
{
    manager->addCommandKey("File", "Save", key("Command+S"));
    manager->removeAllKeyCommands();
    // The binary file says F4 and the settings file F3. Since binary keys are added to existing
    // ones, finding F3 alone shows that the binary file was not read as well.
    manager->addKeyCommand("File", "Save", key("F4"));
    writeBinary();
    writeFile({ { "File", "Save", { "F3" } } });
    loadKeyCommands();
    EXPECT_EQ(bindings(), std::vector<std::string>({ "File/Save=F3" }));
    // Clears all the flags, including the one that makes the manager persistent. The bindings are
    // then removed, so an empty list can only mean that nothing was loaded.
    manager->setFlags(0);
    manager->removeAllKeyCommands();
    loadKeyCommands();
    EXPECT_TRUE(bindings().empty()) << "a manager that is not persistent loads nothing";
}

} // namespace
