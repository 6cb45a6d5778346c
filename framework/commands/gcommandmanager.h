#pragma once
#include "framework/base/cmarray.h"
#include "framework/base/cmobject.h"
#include "framework/base/fstring.h"

#include <cstdint>

// The registry of the application's commands, in its least form: commands
// named by category and name, grouped in categories in registration order,
// so that values and menus can find the command they run. Key bindings,
// execution and the responder chain come with the commands layer.
// Main thread.
class GCommand : public CmObject
{
public:
    enum : uint32_t {
        kExecutable = 0x1,
        kUserCommand = 0x2,
    };

    GCommand();
    // A null title gives the translated name.
    GCommand(const char* category, const char* name, const char* title = nullptr);
    GCommand(const GCommand& other) = default;

    const char* getCategory() const { return category.text(); }
    const char* getName() const { return name.text(); }
    const char* getTitle() const { return title.text(); }
    bool isExecutable() const { return flags & kExecutable; }

    CM_DECLARE_CLASS(GCommand, CmObject)

private:
    FString category;
    FString name;
    FString title;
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
    // Takes over the caller's reference.
    bool add(GCommand* command);

    CM_DECLARE_CLASS(GCommandCategory, CmObject)

private:
    FString name;
    FString title;
    CmArray commands;
};

class GCommandManager : public CmObject
{
public:
    // The first manager made becomes the global one.
    GCommandManager();
    GCommandManager(const GCommandManager& other);
    ~GCommandManager() override;

    // Appends a new category without looking for one of that name.
    bool addCategory(const char* name);
    // The first category of that name, or null.
    GCommandCategory* findCategory(const char* name) const;
    GCommandCategory* getCategoryAt(int32_t position) const;
    int32_t getCategoryCount() const { return categories.getCount(); }
    // The first command of that name in the first category of that name, or null.
    GCommand* findCommand(const char* category, const char* name) const;
    // Takes over the caller's reference; the category is made when missing.
    // Answers the command, null (and the command released) when it fails.
    GCommand* addCommand(GCommand* command);
    GCommand* findOrCreateCommand(const char* category, const char* name, const char* title = nullptr);

    CM_DECLARE_CLASS(GCommandManager, CmObject)

private:
    CmArray categories;
};

// The module's command manager; null when there is none.
extern GCommandManager* gCommandManager;
