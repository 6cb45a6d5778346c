#include "framework/gui/app/uhostservices.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/ulanguage.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"

#include <cstdio>
#include <cstring>
#include <string>

CM_IMPLEMENT_CLASS(UHostMenuBar, CmObject)

namespace {

constexpr size_t kHostPathMax = 1023;
CmObject* gHostOptionHandler = nullptr;

int32_t hostCopy(char* buffer, const char* text)
{
    if (buffer)
        std::strcpy(buffer, text ? text : "");
    return kResultOk;
}

// The CmObject of an interface that is one of class "FPath", else null.
FPath* hostPathOf(FUnknown* unknown)
{
    if (!unknown)
        return nullptr;
    void* obj = nullptr;
    if (unknown->queryInterface(kCastQueryId, &obj) != kResultOk || !obj)
        return nullptr;
    auto* object = static_cast<CmObject*>(obj);
    return object->isKindOf("FPath") ? static_cast<FPath*>(object) : nullptr;
}

FUnknown* newHostMenuBar()
{
    return static_cast<IHostMenuBar*>(new UHostMenuBar);
}

FUnknown* hostComparer()
{
    return &UComparer::get();
}

const FStartupRegistration hostMenuBarClass([] { FHostClasses::registerClass(IHostMenuBar::iid, &newHostMenuBar); });
const FStartupRegistration hostComparerClass([] { FHostClasses::registerClass(IComparer::iid, &hostComparer); });

} // namespace

// ---- The application's services ----

void UHostApplication::setOptionHandler(CmObject* handler)
{
    gHostOptionHandler = handler;
}

int32_t UHostApplication::getApplicationName(char* buffer)
{
    return hostCopy(buffer, gApplication ? gApplication->getName() : "");
}

int32_t UHostApplication::getApplicationText2(char* buffer)
{
    return hostCopy(buffer, gApplication ? gApplication->getVersion() : "");
}

int32_t UHostApplication::getApplicationText3(char* buffer)
{
    return hostCopy(buffer, gApplication ? gApplication->getVersionDetail() : "");
}

int32_t UHostApplication::getApplicationPath(char** buffer)
{
    if (!buffer || !*buffer)
        return kResultOk;
    std::string path = gController ? gController->getApplicationPath() : std::string();
    if (path.size() > kHostPathMax)
        path.clear();
    std::strcpy(*buffer, path.c_str());
    return kResultOk;
}

int32_t UHostApplication::getReserved(int32_t* value)
{
    if (value)
        *value = 0;
    return kResultOk;
}

int32_t UHostApplication::getLanguage(char* buffer)
{
    if (!buffer)
        return kResultOk;
    if (gTranslator && gTranslator->getLanguage(buffer) == kResultOk && *buffer)
        return kResultOk;
    return hostCopy(buffer, LanguageSupport::getLanguageName(LanguageSupport::getSystemLanguage()));
}

int32_t UHostApplication::translate(const char* text, char* buffer, int32_t length)
{
    if (!text || !buffer || length <= 0)
        return kInvalidArgument;
    const char* translated = gTranslator ? gTranslator->translate(text) : text;
    if (!translated)
        translated = text;
    if (int32_t(std::strlen(translated)) < length)
        std::strcpy(buffer, translated);
    else
        buffer[0] = 0;
    return kResultOk;
}

int32_t UHostApplication::executeCommand(const char* category, const char* name, bool execute)
{
    if (!gCommandManager)
        return kResultFalse;
    if (execute)
        return gCommandManager->executeCommand(category, name);
    return gCommandManager->canExecuteCommand(category, name) == kResultOk ? kResultOk : kResultFalse;
}

int32_t UHostApplication::openFile(const char* path, const char* projectFolder)
{
    if (!gMessenger || !gApplication)
        return kResultOk;
    auto* message = new FMessage("ServiceAction");
    message->setString("Command", "OpenFile");
    message->setObject("Path", new FNPath(path ? path : "", FPath::kFile), 1);
    if (projectFolder)
        message->setObject("ProjectDir", new FNPath(projectFolder, FPath::kFolder), 1);
    gMessenger->post(static_cast<CmObject*>(gApplication), message);
    return kResultOk;
}

int32_t UHostApplication::setApplicationOption(int32_t* value)
{
    if (!gHostOptionHandler)
        return kResultFalse;
    FMessage message("ApplicationOption");
    message.setInt("Value", value ? *value : 0);
    gHostOptionHandler->receiveMessage(&message);
    return kResultOk;
}

int32_t UHostApplication::openFilePaths(FUnknown* pathFace, FUnknown* projectFace)
{
    FPath* path = hostPathOf(pathFace);
    if (!path)
        return kResultFalse;
    FPath* project = hostPathOf(projectFace);
    auto* native = cmCast<FNPath>(path);
    if (gController && gController->isMainThread()) {
        if (!gApplication || !native)
            return kResultFalse;
        return gApplication->openDocument(native->getNativePath().text(), false) ? kResultOk : kResultFalse;
    }
    if (gMessenger && gApplication) {
        auto* message = new FMessage("ServiceAction");
        message->setString("Command", "OpenFile");
        message->setObject("Path", path->clone(), 1);
        if (project)
            message->setObject("ProjectDir", project->clone(), 1);
        gMessenger->post(static_cast<CmObject*>(gApplication), message);
    }
    return kResultOk;
}

int32_t UHostApplication::showSplashText(const char* text)
{
    if (gApplication)
        gApplication->setStartupStatus(text);
    return kResultOk;
}

// ---- The host context ----

UPluginContext& UPluginContext::get()
{
    static UPluginContext context;
    return context;
}

int32_t UPluginContext::queryInterface(const FUID& id, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (id == FUnknown::iid || id == IHostApplication::iid || id == IHostApplication::iid2)
        *obj = static_cast<IHostApplicationObsolete*>(this);
    else if (id == IHostApplication2::iid)
        *obj = static_cast<IHostApplication2*>(this);
    else if (id == ISplashDisplay::iid)
        *obj = static_cast<ISplashDisplay*>(this);
    else if (id == IHostClasses::iid)
        *obj = static_cast<IHostClasses*>(this);
    else {
        *obj = nullptr;
        return kNoInterface;
    }
    return kResultOk;
}

// ---- The menu-bar service ----

UHostMenuBar::UHostMenuBar(const UHostMenuBar&)
    : CmObject()
    , IHostMenuBar()
{
}

int32_t UHostMenuBar::queryInterface(const FUID& id, void** obj)
{
    if (id == IHostMenuBar::iid && obj) {
        *obj = static_cast<IHostMenuBar*>(this);
        addRef();
        return kResultOk;
    }
    return CmObject::queryInterface(id, obj);
}

int32_t UHostMenuBar::separatorIndex(UMenu* menu, int32_t position)
{
    int32_t seen = 0;
    for (int32_t i = 0; menu && i < menu->countItems(); ++i)
        if (UMenuItem* item = menu->getItem(i); item && std::strcmp(item->getTitle(), UMenuItem::kSeparatorTitle) == 0) {
            if (seen == position)
                return i;
            ++seen;
        }
    return -1;
}

int32_t UHostMenuBar::addMenuItem(uint64_t tag, const char* menuTitle, int32_t itemFlags, int32_t separator,
                                  const char* category, const char* name)
{
    UMenuBar* bar = gController ? gController->getMenuBar() : nullptr;
    if (!gApplication || !gApplication->isKindOf("GApplication") || !bar)
        return kResultFailed;
    UMenu* menu = nullptr;
    for (int32_t i = 0; i < bar->countMenus() && !menu; ++i)
        if (UMenu* m = bar->getMenu(i); m && FTypes::String(m->getTitle()).compare(menuTitle ? menuTitle : "", 2) == 0)
            menu = m;
    if (!menu)
        return kInvalidArgument;
    int32_t index = separatorIndex(menu, separator);
    if (gCommandManager) {
        gCommandManager->findOrCreateCommand(category, name);
        gCommandManager->clearUserFlag(category, name);
    }
    if (UMenuItem* item = gApplication->addCommandItem(menu, category, name, itemFlags, index)) {
        char text[32];
        std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(tag));
        item->setName(text);
    }
    return kResultOk;
}

int32_t UHostMenuBar::removeMenuItems(uint64_t tag)
{
    UMenuBar* bar = gController ? gController->getMenuBar() : nullptr;
    if (!gApplication || !gApplication->isKindOf("GApplication") || !bar)
        return kResultFailed;
    if (gController->isQuitting())
        return kResultOk;
    char text[32];
    std::snprintf(text, sizeof(text), "%llu", static_cast<unsigned long long>(tag));
    for (int32_t m = 0; m < bar->countMenus(); ++m) {
        UMenu* menu = bar->getMenu(m);
        for (int32_t i = menu ? menu->countItems() - 1 : -1; i >= 0; --i)
            if (UMenuItem* item = menu->getItem(i); item && std::strcmp(item->getName(), text) == 0)
                menu->removeItem(item);
    }
    return kResultOk;
}

// ---- The comparer ----

UComparer& UComparer::get()
{
    static UComparer comparer;
    return comparer;
}

int32_t UComparer::queryInterface(const FUID& id, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (id == FUnknown::iid || id == IComparer::iid) {
        *obj = static_cast<IComparer*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

namespace {

CmObject* comparerObjectOf(FUnknown* unknown)
{
    void* obj = nullptr;
    if (!unknown || unknown->queryInterface(kCastQueryId, &obj) != kResultOk)
        return nullptr;
    return static_cast<CmObject*>(obj);
}

} // namespace

int32_t UComparer::isSame(FUnknown* a, FUnknown* b)
{
    CmObject* oa = comparerObjectOf(a);
    CmObject* ob = comparerObjectOf(b);
    if (oa && ob)
        return oa == ob ? kResultOk : kResultFalse;
    FUnknown* ia = nullptr;
    FUnknown* ib = nullptr;
    if (a)
        a->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&ia));
    if (b)
        b->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&ib));
    bool same = ia == ib;
    if (ia)
        ia->release();
    if (ib)
        ib->release();
    return same ? kResultOk : kResultFalse;
}

int32_t UComparer::compare(FUnknown* a, FUnknown* b, int32_t* order)
{
    CmObject* oa = comparerObjectOf(a);
    CmObject* ob = comparerObjectOf(b);
    if (!oa || !ob)
        return kInvalidArgument;
    if (order)
        *order = oa->compare(ob);
    return kResultOk;
}
