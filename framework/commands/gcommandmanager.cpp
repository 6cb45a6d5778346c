#include "framework/commands/gcommandmanager.h"

#include "framework/core/ftypesstring.h"
#include "framework/core/utranslator.h"

CM_IMPLEMENT_CLASS(GCommand, CmObject)
CM_IMPLEMENT_CLASS(GCommandCategory, CmObject)
CM_IMPLEMENT_CLASS(GCommandManager, CmObject)

GCommandManager* gCommandManager = nullptr;

namespace {

// The module's own manager, made when the module loads.
GCommandManager gcommandModuleManager;

} // namespace

GCommand::GCommand() = default;

GCommand::GCommand(const char* categoryName, const char* commandName, const char* commandTitle)
    : category(categoryName ? categoryName : "")
    , name(commandName ? commandName : "")
    , title(commandTitle ? commandTitle : translateLiteral(commandName))
    , flags(kExecutable | kUserCommand)
{
}

GCommandCategory::GCommandCategory(const char* categoryName)
    : name(categoryName ? categoryName : "")
    , title(translateLiteral(categoryName))
{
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
    return static_cast<GCommand*>(commands.at(position));
}

GCommand* GCommandCategory::find(const char* commandName) const
{
    for (int32_t i = 0; i < commands.getCount(); i++) {
        auto* c = static_cast<GCommand*>(commands.at(i));
        if (FTypes::String(c->getName()).compare(commandName ? commandName : "", 0) == 0)
            return c;
    }
    return nullptr;
}

bool GCommandCategory::add(GCommand* command)
{
    if (command && commands.add(command))
        return true;
    if (command)
        command->decRef();
    return false;
}

GCommandManager::GCommandManager()
{
    categories.ownership = CmContainer::kTakesOver;
    if (!gCommandManager)
        gCommandManager = this;
}

GCommandManager::GCommandManager(const GCommandManager& other)
    : CmObject(other)
{
    categories.copyFrom(other.categories);
}

GCommandManager::~GCommandManager()
{
    if (gCommandManager == this)
        gCommandManager = nullptr;
}

bool GCommandManager::addCategory(const char* name)
{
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
        if (FTypes::String(c->getName()).compare(name ? name : "", 0) == 0)
            return c;
    }
    return nullptr;
}

GCommandCategory* GCommandManager::getCategoryAt(int32_t position) const
{
    return static_cast<GCommandCategory*>(categories.at(position));
}

GCommand* GCommandManager::findCommand(const char* category, const char* name) const
{
    GCommandCategory* c = findCategory(category);
    return c ? c->find(name) : nullptr;
}

GCommand* GCommandManager::addCommand(GCommand* command)
{
    if (!command)
        return nullptr;
    GCommandCategory* category = findCategory(command->getCategory());
    if (!category && addCategory(command->getCategory()))
        category = getCategoryAt(getCategoryCount() - 1);
    if (!category || !category->add(command)) {
        if (!category)
            command->decRef();
        return nullptr;
    }
    deferChanged(kChanged);
    return command;
}

GCommand* GCommandManager::findOrCreateCommand(const char* category, const char* name, const char* title)
{
    if (GCommand* c = findCommand(category, name))
        return c;
    return addCommand(new GCommand(category, name, title));
}
