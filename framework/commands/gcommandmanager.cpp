/*
 * Keeps the registry of commands, grouped in categories, and the table that binds keys to them. A
 * command remembers its own default keys, while the manager's bindings hold the keys in force;
 * resetKeyCommands rebuilds the second from the first. Bindings refer to commands by category and
 * name, not by pointer, so handleKey goes from key to binding to command and then executes it.
 * Changes to the set of commands go through a lock check in the methods that add or remove them,
 * and finish by scheduling a change notice. Menu shortcuts are derived from the bindings, and the
 * IActionManager methods at the end give plug-ins indexed access to the same lists.
 */
#include "framework/commands/gcommandmanager.h"

#include "framework/commands/gcommandservices.h"
#include "framework/commands/gmacrocommand.h"
#include "framework/core/fattributeset.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/ftypesstring.h"
#include "framework/core/utranslator.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"
#include "platform/dialogs/dialogs.h"
#include "platform/sys/clock.h"

#include <cstring>
#include <strings.h>
#include <thread>

CM_IMPLEMENT_CLASS(GCommand, CmObject)
CM_IMPLEMENT_CLASS(GCommandCategory, CmObject)
CM_IMPLEMENT_CLASS(GKeyCommand, CmObject)
CM_IMPLEMENT_CLASS(GCommandManager, CmObject)

GCommandManager* gCommandManager = nullptr;
// A copy and not a pointer, so it stays valid after the command it was taken from is removed.
GCommand gLastCommand;

namespace {

// The module's own manager, made when the module loads.
GCommandManager gcommandModuleManager;

// Used until set installs other services, and again after set(nullptr).
GCommandServices gcommandDefaultServices;
GCommandServices* gcommandServices = nullptr;
// Taken while the module's globals are initialised, so the thread that loads the module counts as
// the main thread.
const std::thread::id gcommandMainThread = std::this_thread::get_id();
GCommandManager::AlternateSetLoader gcommandAlternateSetLoader = nullptr;

// The built-in commands, which cannot be disabled.
bool gcommandIsBuiltIn(const char* category, const char* name)
{
    static const char* const kFile[] = { "PageSetup", "Print",       "Close",        "New",
                                         "Open",      "Save",        "Save As",      "Revert",
                                         "Preferences", "Key Commands", "Quit" };
    static const char* const kEdit[] = { "Undo", "Redo", "Cut", "Copy", "Paste" };
    // The category decides which list applies: "Print" is built in under "File" but not under
    // "Edit". Letter case matters only when commandNamesEqual compares with case.
    if (commandNamesEqual(category, "File")) {
        for (const char* n : kFile)
            if (commandNamesEqual(name, n))
                return true;
    } else if (commandNamesEqual(category, "Edit")) {
        for (const char* n : kEdit)
            if (commandNamesEqual(name, n))
                return true;
    }
    return false;
}

FUnknown* gcommandActionManagerFactory()
{
    // gCommandManager is read at each call, not at registration, so the host class follows the
    // current manager and gives null when there is none. The cast selects the IActionManager base,
    // whose address may differ from that of the object.
    return gCommandManager ? static_cast<IActionManager*>(gCommandManager) : nullptr;
}

const FStartupRegistration gcommandHostClass([] {
    FHostClasses::registerClass(IActionManager::iid, &gcommandActionManagerFactory);
});

} // namespace

GCommandManager* gCommandManagerOfModule()
{
    return &gcommandModuleManager;
}

// Services.

GCommandServices& GCommandServices::get()
{
    return gcommandServices ? *gcommandServices : gcommandDefaultServices;
}

void GCommandServices::set(GCommandServices* services)
{
    // The pointer is stored without taking ownership, so the services must outlive their use here.
    gcommandServices = services;
}

bool GCommandServices::isMainThread()
{
    return std::this_thread::get_id() == gcommandMainThread;
}

uint32_t GCommandServices::getMilliseconds()
{
    // The cut to 32 bits wraps after about 49.7 days. Take differences in unsigned arithmetic and
    // do not compare two times directly.
    return uint32_t(platform::sys::monotonicMillis());
}

void GCommandServices::showAlert(const char* text)
{
    platform::dialogs::showAlert(text ? text : "");
}

bool commandNamesEqual(const char* a, const char* b)
{
    // Compared in place: the key commands compare names some 30,000 times at
    // a start, and a text object would copy each one to the heap.
    const char* x = a ? a : "";
    // Null counts as an empty name, so null and "" are equal.
    const char* y = b ? b : "";
    return (FTypes::getCaseSensitiveCompare() ? std::strcmp(x, y) : strcasecmp(x, y)) == 0;
}

// GCommand.

GCommand::GCommand() = default;

// The cast makes the delegation pick the constructor with a title. Its null title is then replaced
// by the translated command name.
GCommand::GCommand(const char* categoryName, const char* commandName, const UKeyCode& key)
    : GCommand(categoryName, commandName, static_cast<const char*>(nullptr))
{
    addKey(key);
}

GCommand::GCommand(const char* categoryName, const char* commandName, const char* commandTitle)
    : category(categoryName ? categoryName : "")
    , name(commandName ? commandName : "")
    , title(commandTitle ? commandTitle : translateLiteral(commandName))
    , flags(kExecutable | kUserCommand)
{
}

void GCommand::copyFrom(const GCommand& other)
{
    category = other.category;
    name = other.name;
    title = other.title;
    keys = other.keys;
    flags = other.flags;
}

bool GCommand::isUserCommand() const
{
    // The flag alone is not enough: a built-in command never counts as a user command, even with
    // kUserCommand set.
    return (flags & kUserCommand) && !gcommandIsBuiltIn(getCategory(), getName());
}

void GCommand::setExecutable(bool on)
{
    // Only user commands can be switched off. For the others a call with false sets the executable
    // flag instead of clearing it.
    if (on || !isUserCommand())
        flags |= kExecutable;
    else
        flags &= ~kExecutable;
}

bool GCommand::addKey(const UKeyCode& key)
{
    // A key made of modifiers alone is accepted here, although addKeyCommand makes no binding for
    // it. Repeated keys are not filtered out.
    if (!key.character && !key.virtualKey && !key.modifiers)
        return false;
    keys.push_back(key);
    return true;
}

UKeyCode GCommand::getKey(int32_t index) const
{
    // An index out of range gives an empty key, which addKeyCommand ignores.
    return index >= 0 && index < getKeyCount() ? keys[size_t(index)] : UKeyCode();
}

// GCommandCategory.

GCommandCategory::GCommandCategory(const char* categoryName)
    : name(categoryName ? categoryName : "")
    , title(translateLiteral(categoryName))
{
    // The container owns the commands put into it, so add hands over the caller's reference.
    commands.ownership = CmContainer::kTakesOver;
}

GCommandCategory::GCommandCategory(const GCommandCategory& other)
    : CmObject(other)
    , name(other.name)
    , title(other.title)
{
    commands.copyFrom(other.commands);
}

GCommand* GCommandCategory::at(int32_t position) const
{
    return position >= 0 && position < commands.getCount() ? static_cast<GCommand*>(commands.at(position))
                                                            : nullptr;
}

GCommand* GCommandCategory::find(const char* commandName) const
{
    return at(indexOf(commandName));
}

int32_t GCommandCategory::indexOf(const char* commandName) const
{
    for (int32_t i = 0; i < commands.getCount(); i++)
        if (commandNamesEqual(static_cast<GCommand*>(commands.at(i))->getName(), commandName))
            return i;
    return -1;
}

bool GCommandCategory::add(GCommand* command)
{
    // The caller's reference is used up in both cases: the container keeps it on success, and it
    // is dropped on failure. After false the caller must not touch the command again.
    if (command && commands.add(command))
        return true;
    if (command)
        command->decRef();
    return false;
}

bool GCommandCategory::remove(GCommand* command)
{
    for (int32_t i = 0; i < commands.getCount(); i++)
        if (commands.at(i) == command)
            return commands.removeAt(i);
    return false;
}

// GKeyCommand.

GKeyCommand::GKeyCommand() = default;

GKeyCommand::GKeyCommand(const char* categoryName, const char* name, const UKeyCode& k)
    : category(categoryName ? categoryName : "")
    , commandName(name ? name : "")
{
    setKey(k);
}

uint32_t GKeyCommand::packKey(const UKeyCode& key)
{
    UKeyCode normal = key;
    normal.normalize();
    return normal.pack();
}

void GKeyCommand::setKey(const UKeyCode& k)
{
    // Letters are kept in lower case: 'K' (75) becomes 75 - 65 + 97 = 107, which is 'k'. packedKey
    // is worked out from the changed key and must be renewed with it, because the lookups compare
    // nothing else.
    key = k;
    if (key.character >= 'A' && key.character <= 'Z')
        key.character = uint8_t(key.character - 'A' + 'a');
    packedKey = packKey(key);
}

bool GKeyCommand::isEqual(const CmObject* other) const
{
    auto* o = cmCast<GKeyCommand>(other);
    // The key itself is left out, so two bindings of one command with different keys are equal.
    // compare follows the same rule.
    return o && commandNamesEqual(getCategory(), o->getCategory()) &&
           commandNamesEqual(getCommandName(), o->getCommandName());
}

int32_t GKeyCommand::compare(const CmObject* other) const
{
    auto* o = cmCast<GKeyCommand>(other);
    if (!o)
        return CmObject::compare(other);
    // Sorts by category and then by command name. Since all keys of one command compare as equal,
    // their order in the bindings is the order of insertion, which getMenuShortcut depends on.
    int32_t c = FTypes::String(getCategory()).compare(o->getCategory(), 0);
    if (c)
        return c < 0 ? -1 : 1;
    c = FTypes::String(getCommandName()).compare(o->getCommandName(), 0);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

bool GKeyCommand::load(FArchive& archive)
{
    FString readCategory, readName;
    // Everything is read into locals first, so a short or damaged archive leaves the binding as it
    // was. The order of reading must match store: category, name, character, virtual key,
    // modifiers.
    if (!FAttributeSet::readText(archive, readCategory) || !FAttributeSet::readText(archive, readName))
        return false;
    FStream* stream = archive.getStream();
    int8_t character = 0;
    uint8_t virtualKey = 0, modifiers = 0;
    if (!stream->readInt8(character) || !stream->readInt8u(virtualKey) || !stream->readInt8u(modifiers))
        return false;
    category = readCategory;
    commandName = readName;
    setKey(UKeyCode(uint8_t(character), virtualKey, modifiers));
    return true;
}

bool GKeyCommand::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    return FAttributeSet::writeText(archive, getCategory()) && FAttributeSet::writeText(archive, getCommandName()) &&
           stream->writeInt8(int8_t(key.character)) && stream->writeInt8u(key.virtualKey) &&
           stream->writeInt8u(key.modifiers);
}

// GCommandManager: registry.

GCommandManager::GCommandManager()
    : bindings(0, 10)
{
    // These three containers own their elements. handlers is left without ownership, since most
    // responders belong to someone else.
    categories.ownership = CmContainer::kTakesOver;
    bindings.ownership = CmContainer::kTakesOver;
    pending.ownership = CmContainer::kTakesOver;
    // The first manager made becomes the global one and a responder in its own list. Managers made
    // while it exists stay out of both roles.
    if (!gCommandManager) {
        gCommandManager = this;
        handlers.append(this);
    }
}

GCommandManager::GCommandManager(const GCommandManager& other)
    : CmObject(other)
    , IActionManager()
    , bindings(0, 10)
    , flags(other.flags)
{
    handlers.copyFrom(other.handlers);
    categories.copyFrom(other.categories);
    macroMenus.copyFrom(other.macroMenus);
    bindings.copyFrom(other.bindings);
    pending.copyFrom(other.pending);
}

GCommandManager::~GCommandManager()
{
    if (gCommandManager == this)
        gCommandManager = nullptr;
    // Plug-in wrappers are ours; other responders belong to their owners.
    CmLinkedListIterator it(handlers);
    while (CmObject* h = it.next())
        if (h->isTypeOf("GPlugCommandHandler"))
            h->decRef();
    handlers.removeAll();
}

int32_t GCommandManager::queryInterface(const FUID& iid, void** obj)
{
    if (iid == IActionManager::iid) {
        *obj = static_cast<IActionManager*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

void GCommandManager::setAlternateSetLoader(AlternateSetLoader loader)
{
    gcommandAlternateSetLoader = loader;
}

bool GCommandManager::loadNextAlternateSet()
{
    // Without a loader the answer is false, which receiveMessage turns into -1.
    return gcommandAlternateSetLoader && gcommandAlternateSetLoader();
}

bool GCommandManager::setMacrosEnabled(bool on)
{
    bool previous = areMacrosEnabled();
    flags = on ? flags | kMacrosEnabled : flags & ~kMacrosEnabled;
    // The old setting is returned so that a caller can switch macros off for a while and then
    // restore it.
    return previous;
}

bool GCommandManager::addCategory(const char* name)
{
    if (isLocked())
        return false;
    auto* category = new GCommandCategory(name);
    if (categories.add(category))
        return true;
    category->decRef();
    return false;
}

GCommandCategory* GCommandManager::findCategory(const char* name) const
{
    for (int32_t i = 0; i < categories.getCount(); i++) {
        auto* c = static_cast<GCommandCategory*>(categories.at(i));
        if (commandNamesEqual(c->getName(), name))
            return c;
    }
    return nullptr;
}

GCommandCategory* GCommandManager::getCategoryAt(int32_t position) const
{
    return position >= 0 && position < categories.getCount() ? static_cast<GCommandCategory*>(categories.at(position))
                                                              : nullptr;
}

int32_t GCommandManager::removeCategory(const char* name)
{
    if (isLocked())
        return 0;
    for (int32_t i = 0; i < categories.getCount(); i++)
        if (commandNamesEqual(static_cast<GCommandCategory*>(categories.at(i))->getName(), name)) {
            // Only the category goes. Bindings that name its commands stay in the table, and the
            // loop stops at once because the indices have shifted.
            categories.removeAt(i);
            break;
        }
    return 0;
}

GCommand* GCommandManager::findCommand(const char* category, const char* name) const
{
    GCommandCategory* c = findCategory(category);
    return c ? c->find(name) : nullptr;
}

// Takes over the caller's reference whatever happens; on null the command may already be gone. A
// missing category is made on the way.
GCommand* GCommandManager::addCommand(GCommand* command)
{
    if (!command)
        return nullptr;
    if (isLocked()) {
        command->decRef();
        return nullptr;
    }
    GCommandCategory* category = findCategory(command->getCategory());
    if (!category && addCategory(command->getCategory()))
        category = getCategoryAt(countCategories() - 1);
    if (!category) {
        command->decRef();
        return nullptr;
    }
    // No decRef here, because GCommandCategory::add has already dropped the reference when it
    // fails.
    if (!category->add(command))
        return nullptr;
    // Bindings read from a file before the command existed.
    std::vector<UKeyCode> waiting;
    CmLinkedListIterator it(pending);
    while (auto* k = static_cast<GKeyCommand*>(it.next()))
        if (commandNamesEqual(k->getCategory(), command->getCategory()) &&
            commandNamesEqual(k->getCommandName(), command->getName()))
            waiting.push_back(k->getKey());
    // addKeyCommand refuses a key that is already bound, so a waiting binding does not displace
    // one in force. The entries stay in pending.
    for (const UKeyCode& key : waiting)
        addKeyCommand(command->getCategory(), command->getName(), key);
    deferChanged(kChanged);
    return command;
}

GCommand* GCommandManager::createCommand(const char* category, const char* name, const UKeyCode* key,
                                         const char* title)
{
    if (key)
        return addCommand(new GCommand(category, name, *key));
    return addCommand(new GCommand(category, name, title));
}

GCommand* GCommandManager::findOrCreateCommand(const char* category, const char* name, const char* title)
{
    if (GCommand* c = findCommand(category, name))
        return c;
    return createCommand(category, name, nullptr, title);
}

GCommand* GCommandManager::addCommandKey(const char* category, const char* name, const UKeyCode& key)
{
    if (isLocked())
        return nullptr;
    GCommand* command = findCommand(category, name);
    // A new command receives the key through its constructor, an existing one through addKey.
    // Either way it becomes a default key that resetKeyCommands can restore.
    if (!command) {
        command = createCommand(category, name, &key, nullptr);
        if (!command)
            return nullptr;
    } else {
        command->addKey(key);
    }
    // The result is ignored: if another command already has the key, the binding stays with that
    // one and this command is still returned.
    addKeyCommand(category, name, key);
    return command;
}

void GCommandManager::addKeyCommands(const KeyCommandEntry* table, int32_t count)
{
    if (isLocked() || count <= 0 || !table)
        return;
    for (int32_t i = 0; i < count; i++)
        addCommandKey(table[i].category, table[i].name,
                      UKeyCode(table[i].character, table[i].virtualKey, table[i].modifiers));
}

int32_t GCommandManager::removeCommand(const char* category, const char* name)
{
    if (isLocked())
        return 0;
    GCommandCategory* c = findCategory(category);
    if (!c)
        return 0;
    if (GCommand* command = c->find(name)) {
        // Bindings and the step go first, while the command still exists, because removing it from
        // the category may free it.
        removeKeyCommands(category, name);
        forgetStep(command);
        c->remove(command);
        deferChanged(kChanged);
    }
    if (commandNamesEqual(category, "Macro"))
        refreshMacroMenus();
    return 0;
}

void GCommandManager::removeAllCommands()
{
    if (isLocked())
        return;
    bindings.removeAll();
    pending.removeAll();
    // Always takes the first element, since each removal moves the rest down. The loops end when
    // at(0) and getCategoryAt(0) give null.
    while (GCommandCategory* c = getCategoryAt(0)) {
        while (GCommand* command = c->at(0))
            c->remove(command);
        categories.removeAt(0);
    }
    deferChanged(kChanged);
    refreshMacroMenus();
}

void GCommandManager::renameCommand(const char* category, const char* name, const char* newName)
{
    GCommand* command = findCommand(category, name);
    if (!command)
        return;
    // The bindings still carry the old name after setName, and the name argument may point into
    // the command's own text, so a copy is kept for the search.
    FString oldName(command->getName());
    command->setName(newName);
    command->setTitle(newName);
    // Re-inserted so that the bindings stay in order.
    std::vector<GKeyCommand*> moved;
    for (int32_t i = bindings.getCount() - 1; i >= 0; i--) {
        auto* k = static_cast<GKeyCommand*>(bindings.at(i));
        if (commandNamesEqual(k->getCategory(), category) && commandNamesEqual(k->getCommandName(), oldName.text())) {
            // The extra reference keeps the binding alive while it is out of the container, and
            // insertBinding hands it back.
            k->incRef();
            bindings.removeAt(i);
            // The walk runs backwards, so inserting at the front restores the old order. With keys
            // A, B it meets B, then A, and moved ends as A, B; the shortcut shown in the menu
            // therefore stays the same.
            moved.insert(moved.begin(), k);
        }
    }
    for (GKeyCommand* k : moved) {
        k->setCommandName(newName);
        insertBinding(k);
    }
    UKeyCode shortcut;
    getMenuShortcut(command, shortcut);
    setMenuShortcut(command, shortcut);
}

// GCommandManager: bindings.

void GCommandManager::insertBinding(GKeyCommand* binding)
{
    // An ordered array puts a new element after its equals.
    bindings.add(binding);
}

void GCommandManager::removeBindingsOfKey(uint32_t packedKey)
{
    // Runs from the end, so a removal does not shift the elements still to be visited.
    for (int32_t i = bindings.getCount() - 1; i >= 0; i--)
        if (static_cast<GKeyCommand*>(bindings.at(i))->getPackedKey() == packedKey)
            bindings.removeAt(i);
}

bool GCommandManager::addKeyCommand(const char* category, const char* name, const UKeyCode& key)
{
    if (isLocked())
        return false;
    // A key without character and virtual key has nothing to bind. It counts as success and leaves
    // the table unchanged.
    if (!key.character && !key.virtualKey)
        return true;
    // The first owner keeps a key. False is returned even when the key already belongs to this
    // same command, so false does not prove a conflict with another one.
    if (findKeyCommand(key))
        return false;
    insertBinding(new GKeyCommand(category, name, key));
    return true;
}

GKeyCommand* GCommandManager::findKeyCommand(const UKeyCode& key) const
{
    // Both sides are compared in normalized, packed form, so the caller need not normalize the key
    // first.
    uint32_t packed = GKeyCommand::packKey(key);
    for (int32_t i = 0; i < bindings.getCount(); i++) {
        auto* k = static_cast<GKeyCommand*>(bindings.at(i));
        if (k->getPackedKey() == packed)
            return k;
    }
    return nullptr;
}

GKeyCommand* GCommandManager::getKeyCommandAt(int32_t index) const
{
    return index >= 0 && index < bindings.getCount() ? static_cast<GKeyCommand*>(bindings.at(index)) : nullptr;
}

bool GCommandManager::removeKeyCommand(const UKeyCode& key)
{
    uint32_t packed = GKeyCommand::packKey(key);
    for (int32_t i = 0; i < bindings.getCount(); i++)
        if (static_cast<GKeyCommand*>(bindings.at(i))->getPackedKey() == packed)
            return bindings.removeAt(i);
    return false;
}

bool GCommandManager::getKeyCommands(const char* category, const char* name, CmContainer& container) const
{
    bool any = false;
    for (int32_t i = 0; i < bindings.getCount(); i++) {
        auto* k = static_cast<GKeyCommand*>(bindings.at(i));
        if (commandNamesEqual(k->getCategory(), category) && commandNamesEqual(k->getCommandName(), name)) {
            container.add(k);
            any = true;
        }
    }
    return any;
}

bool GCommandManager::removeKeyCommands(const char* category, const char* name)
{
    bool any = false;
    for (int32_t i = bindings.getCount() - 1; i >= 0; i--) {
        auto* k = static_cast<GKeyCommand*>(bindings.at(i));
        if (commandNamesEqual(k->getCategory(), category) && commandNamesEqual(k->getCommandName(), name)) {
            bindings.removeAt(i);
            any = true;
        }
    }
    return any;
}

bool GCommandManager::getKeyText(const char* category, const char* name, FTypes::String& text) const
{
    CmLinkedList found;
    // With no binding the text is left unchanged, so callers must look at the result. Two keys
    // give a text of the form "(first, second)".
    if (!getKeyCommands(category, name, found))
        return false;
    std::string joined = "(";
    CmLinkedListIterator it(found);
    bool first = true;
    while (auto* k = static_cast<GKeyCommand*>(it.next())) {
        FString one;
        k->getKey().toString(one, true);
        if (!first)
            joined += ", ";
        joined += one.text();
        first = false;
    }
    joined += ")";
    text.assign(joined.c_str());
    return true;
}

bool GCommandManager::getMenuShortcut(const GCommand* command, UKeyCode& key) const
{
    // Cleared first, so a command without a binding gives an empty key along with false.
    key = UKeyCode();
    if (!command)
        return false;
    bool found = false;
    for (int32_t i = 0; i < bindings.getCount(); i++) {
        auto* k = static_cast<GKeyCommand*>(bindings.at(i));
        if (commandNamesEqual(k->getCategory(), command->getCategory()) &&
            commandNamesEqual(k->getCommandName(), command->getName())) {
            // The loop does not stop at the first match: the last binding wins. If a command was
            // bound to F5 and then to F6, the menu shows F6.
            key = k->getKey();
            found = true;
        }
    }
    // Undoes the lower case of setKey for display: 'k' (107) becomes 107 - 97 + 65 = 75, 'K'. The
    // binding itself is not changed.
    if (key.character >= 'a' && key.character <= 'z')
        key.character = uint8_t(key.character - 'a' + 'A');
    return found;
}

int32_t GCommandManager::removeAllKeyCommands()
{
    // The commands keep their own default keys, so resetKeyCommands can still bring those back.
    bindings.removeAll();
    pending.removeAll();
    return 1;
}

void GCommandManager::resetKeyCommands()
{
    bindings.removeAll();
    pending.removeAll();
    for (int32_t c = 0; c < categories.getCount(); c++) {
        GCommandCategory* category = getCategoryAt(c);
        for (int32_t i = 0; i < category->getCount(); i++) {
            GCommand* command = category->at(i);
            // Goes through categories and commands in registry order. When two commands have the
            // same default key, the first one gets it and addKeyCommand refuses the second.
            for (int32_t k = 0; k < command->getKeyCount(); k++)
                addKeyCommand(category->getName(), command->getName(), command->getKey(k));
        }
    }
}

bool GCommandManager::handleKey(const UKeyCode& key)
{
    if (key.virtualKey == 54 || key.virtualKey == 55 || key.virtualKey == 56)
        return false;
    GKeyCommand* binding = findKeyCommand(key);
    if (!binding)
        return false;
    // A binding can name a command that is not registered, as after removeCategory. The key then
    // counts as handled and nothing runs.
    GCommand* command = findCommand(binding->getCategory(), binding->getCommandName());
    if (!command)
        return true;
    // A refusal (-1) also counts as handled, so the key of a disabled command goes no further.
    // Only 0, when no responder took the action, gives false.
    return command->execute(key.pack()) != 0;
}

// GCommandManager: responders and menus.

void GCommandManager::addHandler(CmObject* handler)
{
    // Each responder is listed once, so it is not asked twice about the same action. The list
    // takes no reference, so a handler must be removed before it is destroyed.
    if (handler && !handlers.containsPointer(handler))
        handlers.append(handler);
}

void GCommandManager::removeHandler(CmObject* handler)
{
    handlers.remove(handler);
}

void GCommandManager::updateMenuShortcuts()
{
    GCommandServices::get().visitMenuItems([this](CmObject* target, UKeyCode& key) {
        auto* command = cmCast<GCommand>(target);
        if (!command)
            return false;
        // The result is ignored on purpose of clearing: a command without a binding writes an
        // empty key, which replaces an old shortcut in the menu item.
        getMenuShortcut(command, key);
        return true;
    });
}

void GCommandManager::setMenuShortcut(GCommand* command, const UKeyCode& key)
{
    UKeyCode shown = key;
    if (shown.character >= 'a' && shown.character <= 'z')
        shown.character = uint8_t(shown.character - 'a' + 'A');
    // shown and command are captured by value, and each menu item whose target is this very
    // command gets the key, so one command may appear in several menus.
    GCommandServices::get().visitMenuItems([command, shown](CmObject* target, UKeyCode& itemKey) {
        if (!command || target != command)
            return false;
        itemKey = shown;
        return true;
    });
}

// GCommandManager: the IActionManager face.

int32_t GCommandManager::clearUserFlag(const char* category, const char* name)
{
    // A command that does not exist yet is created, so the flag can be cleared before anyone
    // registers it. From then on setExecutable(false) no longer disables it.
    GCommand* command = findOrCreateCommand(category, name);
    if (!command)
        return 1;
    command->clearFlags(GCommand::kUserCommand);
    return 0;
}

int32_t GCommandManager::getCategoryName(int32_t index, const char** name)
{
    GCommandCategory* c = getCategoryAt(index);
    // 2 stands for a bad index or a null pointer, and the output is then not written. On success
    // the text still belongs to the category, so it must not be freed or kept beyond the
    // category's life.
    if (!c || !name)
        return 2;
    *name = c->getName();
    return 0;
}

int32_t GCommandManager::getCategoryIndex(const char* name)
{
    for (int32_t i = 0; i < categories.getCount(); i++)
        if (commandNamesEqual(getCategoryAt(i)->getName(), name))
            return i;
    return -1;
}

int32_t GCommandManager::getCategoryTitle(int32_t index, const char** title)
{
    GCommandCategory* c = getCategoryAt(index);
    if (!c || !title)
        return 2;
    *title = c->getTitle();
    return 0;
}

int32_t GCommandManager::getCommandCount(int32_t categoryIndex)
{
    GCommandCategory* c = getCategoryAt(categoryIndex);
    // -1 marks a bad category index, which keeps it apart from 0 for an empty category.
    return c ? c->getCount() : -1;
}

int32_t GCommandManager::getCommandName(int32_t categoryIndex, int32_t commandIndex, const char** name)
{
    GCommandCategory* c = getCategoryAt(categoryIndex);
    // at checks the command index itself, so a bad index of either kind ends as null and gives the
    // same result 2.
    GCommand* command = c ? c->at(commandIndex) : nullptr;
    if (!command || !name)
        return 2;
    *name = command->getName();
    return 0;
}

int32_t GCommandManager::getCommandTitle(int32_t categoryIndex, int32_t commandIndex, const char** title)
{
    GCommandCategory* c = getCategoryAt(categoryIndex);
    GCommand* command = c ? c->at(commandIndex) : nullptr;
    if (!command || !title)
        return 2;
    *title = command->getTitle();
    return 0;
}

int32_t GCommandManager::getCommandIndex(int32_t categoryIndex, const char* name)
{
    GCommandCategory* c = getCategoryAt(categoryIndex);
    if (!c || !name)
        return 2;
    return c->indexOf(name);
}

int32_t GCommandManager::getLastCommand(const char** category, const char** name)
{
    if (!category || !name)
        return 2;
    *category = gLastCommand.getCategory();
    *name = gLastCommand.getName();
    // Both texts must be non-empty for 0. Before any command is recorded the pointers are set to
    // empty texts and the result is 1; they point into gLastCommand, so the next recorded command
    // can make them invalid.
    return **category && **name ? 0 : 1;
}
