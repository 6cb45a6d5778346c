#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmobject.h"
#include "framework/base/cmorderedarray.h"
#include "framework/base/fstring.h"
#include "framework/commands/iactionmanager.h"
#include "framework/gui/draw/ukeycode.h"

#include <cstdint>
#include <vector>

class FMessage;
class GAction;

// One command of the application, named by category and name ("File" /
// "Save"). It does not know how to do its job: running it offers an action
// to the responders (dispatchAction). Main thread.
class GCommand : public CmObject
{
public:
    enum : uint32_t {
        kExecutable = 0x1,
        kUserCommand = 0x2,
    };

    GCommand();
    // The title is the translated name; an all-zero key is not kept.
    GCommand(const char* category, const char* name, const UKeyCode& key);
    // A null title gives the translated name.
    GCommand(const char* category, const char* name, const char* title = nullptr);
    GCommand(const GCommand& other) = default;
    // Category, name, title, keys and flags.
    void copyFrom(const GCommand& other);

    // 1 performed or deferred, -1 not executable or refused, 0 nobody took it.
    virtual int32_t execute(uint32_t packedKey);
    // Whether the responders would take it; the message is the menu's question, or null.
    virtual bool canExecute(FMessage* message);
    // False for the built-in File and Edit commands and without the user flag.
    virtual bool isUserCommand() const;

    // A value set to non-zero runs the command.
    void update(CmObject* sender, int32_t message) override;
    // "MenuSelect" and "MenuCanSelect".
    int32_t receiveMessage(FMessage* message) override;

    const char* getCategory() const { return category.text(); }
    const char* getName() const { return name.text(); }
    const char* getTitle() const { return title.text(); }
    void setName(const char* text) { name.assign(text ? text : ""); }
    void setTitle(const char* text) { title.assign(text ? text : ""); }
    uint32_t getFlags() const { return flags; }
    void clearFlags(uint32_t bits) { flags &= ~bits; }
    bool isExecutable() const { return flags & kExecutable; }
    // A built-in command stays executable.
    void setExecutable(bool on);
    // False for an all-zero key.
    bool addKey(const UKeyCode& key);
    int32_t getKeyCount() const { return int32_t(keys.size()); }
    UKeyCode getKey(int32_t index) const;

    CM_DECLARE_CLASS(GCommand, CmObject)

protected:
    // The action the command offers: category, name and title.
    GAction* newAction(bool withTitle) const;

private:
    FString category;
    FString name;
    FString title;
    std::vector<UKeyCode> keys;
    uint32_t flags = 0;
};

// The commands of one category, in registration order; owns them.
class GCommandCategory : public CmObject
{
public:
    explicit GCommandCategory(const char* name = nullptr);
    GCommandCategory(const GCommandCategory& other);

    const char* getName() const { return name.text(); }
    const char* getTitle() const { return title.text(); }
    int32_t getCount() const { return commands.getCount(); }
    // Null out of range.
    GCommand* at(int32_t position) const;
    // The first command of that name (the framework's text comparison), or null.
    GCommand* find(const char* commandName) const;
    int32_t indexOf(const char* commandName) const;
    // Takes over the caller's reference.
    bool add(GCommand* command);
    // Releases the command.
    bool remove(GCommand* command);
    // The caller deletes the iterator.
    CmIterator* newIterator() const { return commands.newIterator(); }

    CM_DECLARE_CLASS(GCommandCategory, CmObject)

private:
    FString name;
    FString title;
    CmArray commands;
};

// One key binding: a key and the command it runs.
class GKeyCommand : public CmObject
{
public:
    GKeyCommand();
    GKeyCommand(const char* category, const char* commandName, const UKeyCode& key);
    GKeyCommand(const GKeyCommand& other) = default;

    // Same category and command name.
    bool isEqual(const CmObject* other) const override;
    // By category, then by command name.
    int32_t compare(const CmObject* other) const override;
    // The binary record: category, name, character, virtual key, modifiers.
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;

    const UKeyCode& getKey() const { return key; }
    uint32_t getPackedKey() const { return packedKey; }
    const char* getCategory() const { return category.text(); }
    const char* getCommandName() const { return commandName.text(); }
    void setCommandName(const char* text) { commandName.assign(text ? text : ""); }
    bool isEmptyKey() const { return !key.character && !key.virtualKey && !key.modifiers; }

    // The packed form of the normalised key.
    static uint32_t packKey(const UKeyCode& key);

    CM_DECLARE_CLASS(GKeyCommand, CmObject)

private:
    void setKey(const UKeyCode& k);

    UKeyCode key;
    uint32_t packedKey = 0;
    FString category;
    FString commandName;
};

class GMacroCommand;
class GCommandManager;
GCommandManager* gCommandManagerOfModule();

// The registry of every command, the key bindings, the bindings waiting for
// commands not registered yet, the macro menus, and the responder list that
// commands are offered to. The first manager made is the global one and the
// first of its own responders. Counting is switched off: the global manager
// lives as long as the module (a manager made otherwise counts as usual). Main thread.
class GCommandManager : public CmObject, public IActionManager
{
public:
    enum : uint32_t {
        kPersistent = 0x1,
        kLocked = 0x2,
        kMacrosEnabled = 0x4,
    };

    // The first manager made becomes the global one.
    GCommandManager();
    GCommandManager(const GCommandManager& other);
    ~GCommandManager() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    // The global manager is a static object: counting it does nothing.
    int32_t addRef() override { return this == gCommandManagerOfModule() ? 1 : incRef(); }
    int32_t release() override { return this == gCommandManagerOfModule() ? 1 : decRef(); }

    uint32_t getFlags() const { return flags; }
    void setFlags(uint32_t f) { flags = f; }
    bool isLocked() const { return flags & kLocked; }
    bool isPersistent() const { return flags & kPersistent; }
    bool areMacrosEnabled() const { return flags & kMacrosEnabled; }
    // Answers the previous state.
    bool setMacrosEnabled(bool on);

    // Registration. While locked these change nothing and answer false or null.
    // Appends a new category without looking for one of that name.
    bool addCategory(const char* name);
    // The first category of that name, or null.
    GCommandCategory* findCategory(const char* name) const;
    GCommandCategory* getCategoryAt(int32_t position) const;
    int32_t countCategories() const { return categories.getCount(); }
    int32_t removeCategory(const char* name);
    // The first command of that name in the first category of that name, or null.
    GCommand* findCommand(const char* category, const char* name) const;
    // Takes over the caller's reference; the category is made when missing and
    // waiting bindings of the command are applied. Null (and the command
    // released) when it fails.
    GCommand* addCommand(GCommand* command);
    // With a key (not all zero) the key becomes the default key.
    GCommand* createCommand(const char* category, const char* name, const UKeyCode* key, const char* title);
    GCommand* findOrCreateCommand(const char* category, const char* name, const char* title = nullptr);
    GCommand* addCommandKey(const char* category, const char* name, const UKeyCode& key);
    struct KeyCommandEntry
    {
        const char* category;
        const char* name;
        uint8_t character;
        uint8_t virtualKey;
        uint8_t modifiers;
    };
    void addKeyCommands(const KeyCommandEntry* table, int32_t count);
    // Removes the command with its bindings; 0.
    int32_t removeCommand(const char* category, const char* name) override;
    void removeAllCommands();
    void renameCommand(const char* category, const char* name, const char* newName);

    // Bindings. False when the key is bound already: the first claim keeps it.
    bool addKeyCommand(const char* category, const char* name, const UKeyCode& key);
    GKeyCommand* findKeyCommand(const UKeyCode& key) const;
    bool removeKeyCommand(const UKeyCode& key);
    // Appends the command's bindings (not owned) in binding order.
    bool getKeyCommands(const char* category, const char* name, CmContainer& container) const;
    bool removeKeyCommands(const char* category, const char* name);
    // "(key, key)"; false and the text untouched without a binding.
    bool getKeyText(const char* category, const char* name, FTypes::String& text) const;
    // The binding added last, upper-cased as menus show it; false without one.
    bool getMenuShortcut(const GCommand* command, UKeyCode& key) const;
    int32_t removeAllKeyCommands();
    void resetKeyCommands();
    int32_t countKeyCommands() const { return bindings.getCount(); }
    GKeyCommand* getKeyCommandAt(int32_t index) const;
    int32_t countPendingKeyCommands() const { return pending.getCount(); }

    // The key press road: true when the key was consumed.
    bool handleKey(const UKeyCode& key);

    // Responders.
    void addHandler(CmObject* handler);
    void removeHandler(CmObject* handler);
    int32_t countHandlers() const { return handlers.getCount(); }
    CmObject* getHandlerAt(int32_t index) const { return handlers.at(index); }

    // Menus.
    void updateMenuShortcuts();
    void setMenuShortcut(GCommand* command, const UKeyCode& key);

    // Macros, refused (null) while locked or with macros disabled.
    GMacroCommand* createMacro(const char* name, const char* title);
    GMacroCommand* createMacroWithKey(const char* name, const UKeyCode& key);
    // The caller holds the reference; null with macros disabled or without menus.
    CmObject* createMacroMenu();
    void fillMacroMenu(CmObject* menu);
    void refreshMacroMenus();
    void removeMacroMenu(CmObject* menu);

    // The key-commands tree and the binary file.
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;
    bool store(FArchive& archive) const override;
    bool load(FArchive& archive) override;
    // Appends "Macros" when macros are enabled and the "Macro" category exists.
    bool storeMacros(FAttributes& list) const;

    // The manager's answers as a responder.
    int32_t receiveMessage(FMessage* message) override;

    // IActionManager.
    int32_t registerCommand(const char* category, const char* name) override { return clearUserFlag(category, name); }
    int32_t clearUserFlag(const char* category, const char* name);
    int32_t addPlugHandler(FUnknown* handler) override;
    int32_t removePlugHandler(FUnknown* handler) override;
    int32_t executeCommand(const char* category, const char* name) override;
    int32_t canExecuteCommand(const char* category, const char* name) override;
    int32_t getCategoryCount() override { return categories.getCount(); }
    int32_t getCategoryName(int32_t index, const char** name) override;
    int32_t getCategoryIndex(const char* name) override;
    int32_t getCategoryTitle(int32_t index, const char** title) override;
    int32_t getCommandCount(int32_t categoryIndex) override;
    int32_t getCommandName(int32_t categoryIndex, int32_t commandIndex, const char** name) override;
    int32_t getCommandTitle(int32_t categoryIndex, int32_t commandIndex, const char** title) override;
    int32_t getCommandIndex(int32_t categoryIndex, const char* name) override;
    int32_t getLastCommand(const char** category, const char** name) override;

    // What "Toggle Alternate Key Commands" runs: false when there is no set to load.
    using AlternateSetLoader = bool (*)();
    static void setAlternateSetLoader(AlternateSetLoader loader);
    static bool loadNextAlternateSet();

    CM_DECLARE_CLASS(GCommandManager, CmObject)

private:
    friend class GKeyCommandsReader;

    // Inserts a binding (taking over the reference) after the others of its command.
    void insertBinding(GKeyCommand* binding);
    // Removes any binding of the same packed key, whoever has it.
    void removeBindingsOfKey(uint32_t packedKey);
    void readCategories(FAttributes& list);
    void readMacros(FAttributes& list);
    // Takes a command that goes out of the macros that run it.
    void forgetStep(GCommand* command);

    CmLinkedList handlers;
    CmArray categories;
    CmLinkedList macroMenus;
    CmOrderedArray bindings;
    CmLinkedList pending;
    uint32_t flags = kPersistent;
};

// The module's command manager; null when there is none.
extern GCommandManager* gCommandManager;
// A copy of the last command run (not File commands, not "Key Commands").
extern GCommand gLastCommand;

// Wraps a plug-in's command handler (IActionHandler) as a responder; holds one
// reference on it.
class GPlugCommandHandler : public CmObject
{
public:
    explicit GPlugCommandHandler(FUnknown* handler = nullptr);
    GPlugCommandHandler(const GPlugCommandHandler& other);
    ~GPlugCommandHandler() override;

    // "Interpret", "CanInterpret": the handler's 0 gives 1, its 4 gives -1,
    // anything else 0. "EditorCanInterpret" through IEditorActionHandler.
    int32_t receiveMessage(FMessage* message) override;
    FUnknown* getHandler() const { return handler; }

    CM_DECLARE_CLASS_UNREGISTERED(GPlugCommandHandler, CmObject)

private:
    FUnknown* handler;
};

// The responder order: the front modal dialog alone when there is one, else
// the front panel, the front document window, the manager's handlers and the
// application; the first non-zero answer.
int32_t dispatchAction(FMessage* message);
bool canInterpretAction(GAction* action);
// -1 at once while the messenger's delivery is suspended.
int32_t interpretAction(GAction* action);
// Asks the handlers "EditorCanInterpret"; the first that takes it gets the message.
bool interpretForEditor(CmObject* window, FMessage* message);

// The framework's text comparison of category and command names (null as empty).
bool commandNamesEqual(const char* a, const char* b);

// Key-command files.
// Defaults-loaded hook: the "Key Commands" settings file, else "Key Commands.bin"
// of the bundle's Contents folder.
void loadKeyCommands();
// Defaults-save hook: writes "Key Commands" when the manager is persistent.
void saveKeyCommandsAtQuit();
bool saveKeyCommands();
