// The key-commands tree, the "Key Commands" settings file, the older binary
// "Key Commands.bin", and when they are read and written.
#include "framework/commands/gcommandservices.h"
#include "framework/commands/gmacrocommand.h"
#include "framework/core/fdefaults.h"
#include "framework/core/utranslator.h"
#include "framework/files/farchive.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/fstream.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fsettings.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Turns the manager's key bindings and macros into an attribute tree and a binary record stream,
// and back. At defaults load the settings file is tried first and the bundled binary is read when
// that fails; saving writes the settings form alone. Both readers work on live state: they look up
// registered commands by category and name, replace or remove bindings, and may put bindings of
// unknown commands on the pending list. Commands should therefore be registered before a load
// wherever possible, above all those used as macro steps, which have no such waiting list.
constexpr const char* kKeyCommandsName = "Key Commands";
constexpr const char* kKeyCommandsRoot = "KeyCommands";
constexpr const char* kKeyCommandsBinary = "Key Commands.bin";

// The comma expression runs both registrations while statics are initialised and yields true only
// so that there is a value to store. The load hook can cope with running before a manager exists,
// because it tests the global pointer first.
[[maybe_unused]] const bool gkeycommandHooks = (addDefaultsLoadedHook(&loadKeyCommands),
                               addDefaultsSaveHook(&saveKeyCommandsAtQuit), true);

// Both this call and the parse in readCategories pass false; change the two together, or written
// keys may not read back as the same key.
std::string gkeycommandKeyText(const UKeyCode& key)
{
    FString text;
    key.toString(text, false);
    return text.text() ? text.text() : "";
}

// Text of a member, copied: the member list may go before it is used.
std::string gkeycommandText(FAttributes* list, const char* name, bool& present)
{
    const char* text = list->getString(name);
    present = text != nullptr;
    return text ? text : "";
}

} // namespace

// Writing.

bool GCommandManager::storeAttributes(FAttributes& list) const
{
    // Borrowed pointers into the bindings, refilled for each category; nothing here is released.
    std::vector<GKeyCommand*> ofCategory;
    for (int32_t c = 0; c < categories.getCount(); c++) {
        GCommandCategory* category = getCategoryAt(c);
        auto* entry = new FAttributes;
        entry->setString("Name", category->getName(), true);
        // The category's bindings, in binding order, picked once for all its
        // commands: a quit compares each command with each binding otherwise.
        ofCategory.clear();
        for (int32_t b = 0; b < bindings.getCount(); b++) {
            auto* k = static_cast<GKeyCommand*>(bindings.at(b));
            if (commandNamesEqual(k->getCategory(), category->getName()))
                ofCategory.push_back(k);
        }
        for (int32_t i = 0; i < category->getCount(); i++) {
            GCommand* command = category->at(i);
            auto* commandEntry = new FAttributes;
            commandEntry->setString("Name", command->getName(), true);
            CmLinkedList found;
            for (GKeyCommand* k : ofCategory)
                if (commandNamesEqual(k->getCommandName(), command->getName()))
                    found.add(k);
            // One binding is stored as a plain string, several as a list. With none the loop adds
            // nothing, so the command is written by name alone. That entry still matters: on
            // reading it clears the command's bindings, so a default key the user removed stays
            // removed.
            if (found.getCount() == 1) {
                commandEntry->setString("Key", gkeycommandKeyText(static_cast<GKeyCommand*>(found.at(0))->getKey()).c_str(),
                                        true);
            } else {
                CmLinkedListIterator it(found);
                while (auto* k = static_cast<GKeyCommand*>(it.next()))
                    commandEntry->appendString("Key", gkeycommandKeyText(k->getKey()).c_str(), true);
            }
            entry->appendSubAttributes("Commands", commandEntry);
        }
        list.appendSubAttributes("Categories", entry);
    }
    storeMacros(list);
    return true;
}

bool GCommandManager::storeMacros(FAttributes& list) const
{
    GCommandCategory* category = findCategory("Macro");
    // Having no macros to write counts as success, not failure.
    if (!areMacrosEnabled() || !category)
        return true;
    for (int32_t i = 0; i < category->getCount(); i++) {
        GCommand* command = category->at(i);
        if (!*command->getName())
            continue;
        auto* entry = new FAttributes;
        entry->setString("Name", command->getName(), true);
        // A command in this category that is not a macro is written with its name and no steps.
        if (auto* macro = cmCast<GMacroCommand>(command))
            for (int32_t s = 0; s < macro->countSteps(); s++) {
                auto* step = new FAttributes;
                step->setString("Category", macro->getStep(s)->getCategory(), true);
                step->setString("Name", macro->getStep(s)->getName(), true);
                entry->appendSubAttributes("Commands", step);
            }
        list.appendSubAttributes("Macros", entry);
    }
    return true;
}

// Reading.

bool GCommandManager::loadAttributes(FAttributes& list)
{
    // The getNext calls below continue from a position kept in the list, so a list already walked
    // once would otherwise yield nothing or only its tail.
    list.resetIterators();
    // Macros come before categories because the "Macro" category's bindings are looked up by
    // command. Read the other way round, the keys of a macro that exists only in the file would
    // find no command.
    if (areMacrosEnabled())
        readMacros(list);
    readCategories(list);
    refreshMacroMenus();
    updateMenuShortcuts();
    deferChanged(kChanged);
    return true;
}

// Applies entries as it goes: a category or command without a name ends the whole read, and what
// was applied up to then stays. The early returns must release each entry still held.
void GCommandManager::readCategories(FAttributes& list)
{
    // Sampled once, before the loop appends anything. If bindings are already waiting, those read
    // here for unknown commands are dropped; if none are, all of them are queued. Testing inside
    // the loop would keep just the first.
    bool keepPending = pending.isEmpty();
    while (FAttributes* entry = list.getNextSubAttributes("Categories")) {
        bool present = false;
        std::string categoryName = gkeycommandText(entry, "Name", present);
        if (!present) {
            entry->decRef();
            return;
        }
        // Skipping the section whole also keeps its keys from being taken away from other commands
        // further down.
        if (categoryName == "Macro" && !areMacrosEnabled()) {
            entry->decRef();
            continue;
        }
        while (FAttributes* commandEntry = entry->getNextSubAttributes("Commands")) {
            std::string name = gkeycommandText(commandEntry, "Name", present);
            if (!present) {
                commandEntry->decRef();
                entry->decRef();
                return;
            }
            GCommand* command = findCommand(categoryName.c_str(), name.c_str());
            // The file's keys replace the command's bindings instead of adding to them. This is
            // done once before the key loop, so that several keys of one command all survive.
            if (command)
                removeKeyCommands(categoryName.c_str(), name.c_str());
            std::vector<std::string> texts;
            // Accepts both forms the writer produces: the list for several keys, the plain string
            // for one.
            if (commandEntry->getListCount("Key") > 0) {
                FString text;
                while (commandEntry->getNextString("Key", text))
                    texts.push_back(text.text() ? text.text() : "");
            } else if (const char* text = commandEntry->getString("Key")) {
                texts.push_back(text);
            }
            for (const std::string& text : texts) {
                UKeyCode key;
                key.parse(text.c_str(), false);
                // A key belongs to one binding, so its present holder loses it. If two registered
                // commands in the file claim the same key, the later one ends up with it.
                removeBindingsOfKey(GKeyCommand::packKey(key));
                auto* binding = new GKeyCommand(categoryName.c_str(), name.c_str(), key);
                if (command)
                    insertBinding(binding);
                else if (keepPending)
                    pending.append(binding);
                else
                    binding->decRef();
            }
            commandEntry->decRef();
        }
        entry->decRef();
    }
}

// Works in passes: read everything as text, remove the macros being replaced, then add the new
// ones and resolve their steps. A tree without macros returns early, leaving existing macros alone
// and creating no category.
void GCommandManager::readMacros(FAttributes& list)
{
    struct ReadMacro
    {
        GMacroCommand* macro;
        std::vector<std::pair<std::string, std::string>> steps;
    };
    std::vector<ReadMacro> read;
    while (FAttributes* entry = list.getNextSubAttributes("Macros")) {
        bool present = false;
        std::string name = gkeycommandText(entry, "Name", present);
        if (present) {
            ReadMacro m { new GMacroCommand(name.c_str(), static_cast<const char*>(nullptr)), {} };
            while (FAttributes* step = entry->getNextSubAttributes("Commands")) {
                bool ignored = false;
                std::string category = gkeycommandText(step, "Category", ignored);
                std::string stepName = gkeycommandText(step, "Name", ignored);
                m.steps.emplace_back(category, stepName);
                step->decRef();
            }
            read.push_back(std::move(m));
        }
        entry->decRef();
    }
    if (read.empty())
        return;
    GCommandCategory* category = findCategory("Macro");
    // addCategory appends, so the new category is the last one.
    if (!category && !isLocked() && addCategory("Macro"))
        category = getCategoryAt(countCategories() - 1);
    if (!category) {
        for (ReadMacro& m : read)
            m.macro->decRef();
        return;
    }
    // All old macros of these names go before any step is resolved, so no step can pick up a
    // command about to be replaced. forgetStep must run before remove, which releases the command
    // it is given.
    for (ReadMacro& m : read)
        while (GCommand* existing = category->find(m.macro->getName())) {
            forgetStep(existing);
            category->remove(existing);
        }
    for (ReadMacro& m : read) {
        if (!category->add(m.macro))
            continue;
        for (const auto& step : m.steps) {
            if (!GMacroCommand::isAllowedInMacro(step.first.c_str(), step.second.c_str()))
                continue;
            // A step whose command is not registered at this moment is left out of the macro.
            if (GCommand* command = findCommand(step.first.c_str(), step.second.c_str()))
                m.macro->addStep(command);
        }
    }
}

void GCommandManager::forgetStep(GCommand* command)
{
    GCommandCategory* category = findCategory("Macro");
    for (int32_t i = 0; category && i < category->getCount(); i++)
        if (auto* macro = cmCast<GMacroCommand>(category->at(i)))
            while (macro->removeStep(command)) {
            }
}

// The binary file.

bool GCommandManager::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    std::vector<const GKeyCommand*> records;
    std::vector<GKeyCommand*> empty;
    for (int32_t i = 0; i < bindings.getCount(); i++) {
        auto* k = static_cast<GKeyCommand*>(bindings.at(i));
        if (findCommand(k->getCategory(), k->getCommandName()))
            records.push_back(k);
    }
    for (int32_t c = 0; c < categories.getCount(); c++) {
        GCommandCategory* category = getCategoryAt(c);
        for (int32_t i = 0; i < category->getCount(); i++) {
            CmLinkedList found;
            if (!getKeyCommands(category->getName(), category->at(i)->getName(), found))
                empty.push_back(new GKeyCommand(category->getName(), category->at(i)->getName(), UKeyCode()));
        }
    }
    bool ok = stream->writeInt32(int32_t(records.size() + empty.size()));
    for (const GKeyCommand* k : records)
        ok = ok && k->store(archive);
    // The placeholder records are owned here and released even after a write has failed; those in
    // the other list still belong to the bindings.
    for (GKeyCommand* k : empty) {
        ok = ok && k->store(archive);
        k->decRef();
    }
    return ok && archive.getError() == kArchiveNoError;
}

bool GCommandManager::load(FArchive& archive)
{
    int32_t count = 0;
    if (!archive.getStream()->readInt32(count)) {
        GCommandServices::get().showAlert(translateLiteral("Could not read keycommands"));
        return false;
    }
    // Every record is read before any is applied: a broken file changes nothing.
    std::vector<GKeyCommand*> records;
    for (int32_t i = 0; i < count; i++) {
        auto* record = new GKeyCommand;
        if (!record->load(archive)) {
            record->decRef();
            for (GKeyCommand* k : records)
                k->decRef();
            GCommandServices::get().showAlert(translateLiteral("Could not read keycommands"));
            return false;
        }
        records.push_back(record);
    }
    // Each record's reference ends in the bindings, in the pending list or in a release. Unlike
    // the tree reader, a record with a key adds to the command's existing bindings; only an
    // empty-key record clears them.
    for (GKeyCommand* record : records) {
        bool registered = findCommand(record->getCategory(), record->getCommandName()) != nullptr;
        if (registered && !record->isEmptyKey()) {
            removeBindingsOfKey(record->getPackedKey());
            insertBinding(record);
        } else if (registered) {
            removeKeyCommands(record->getCategory(), record->getCommandName());
            record->decRef();
        } else if (!record->isEmptyKey()) {
            pending.append(record);
        } else {
            record->decRef();
        }
    }
    for (int32_t i = 0; i < bindings.getCount(); i++) {
        auto* k = static_cast<GKeyCommand*>(bindings.at(i));
        auto* next = static_cast<GKeyCommand*>(i + 1 < bindings.getCount() ? bindings.at(i + 1) : nullptr);
        // Bindings of one command lie side by side, so only the last of each run sets the menu
        // key. With Open:A, Open:B, Save:C the first is skipped, Open shows B and Save shows C.
        if (next && k->isEqual(next))
            continue;
        if (GCommand* command = findCommand(k->getCategory(), k->getCommandName()))
            setMenuShortcut(command, k->getKey());
    }
    return archive.getError() == kArchiveNoError;
}

// When the files are read and written.

void loadKeyCommands()
{
    GCommandManager* manager = gCommandManager;
    if (!manager || !manager->isPersistent())
        return;
    if (loadSettingsXml(kKeyCommandsName, kKeyCommandsRoot, manager))
        return;
    FNPath contents(FPath::kFolder);
    FTypes::String folderText;
    if (!gFileSystem || !FNPath::getWellKnownPath(FNPath::kContentsFolder, contents) ||
        !contents.getFullPath(folderText) || folderText.isEmpty())
        return;
    auto* path = new FNPath(kKeyCommandsBinary, FNPath::kContentsFolder, FPath::kFile);
    FStream* stream = gFileSystem->openRead(path, kFileOpenRead);
    path->decRef();
    if (!stream)
        return;
    // The file lies in the installed bundle: a broken one is left in place.
    if (gFileSystem->getStreamSize(stream) <= kMaxSettingsFileSize) {
        // The inner scope ends the archive's life before its stream is closed.
        FNewArchive archive(stream, false);
        manager->load(archive);
    }
    gFileSystem->closeStream(stream);
}

// The persistence test sits here and not in saveKeyCommands, so a direct call to that function
// writes even for a manager that is not persistent.
void saveKeyCommandsAtQuit()
{
    if (gCommandManager && gCommandManager->isPersistent())
        saveKeyCommands();
}

bool saveKeyCommands()
{
    return gCommandManager && saveSettingsXml(kKeyCommandsName, kKeyCommandsRoot, gCommandManager, false);
}
