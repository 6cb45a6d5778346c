/*
 * Answers components' questions about the running application and carries out their requests
 * through the global application, controller, translator, command manager and messenger. Each
 * global is tested before use, so a missing one leads to empty text, a fallback or a plain result
 * code. Static registrations also make the menu bar and the comparer available by interface id.
 * Files are opened directly or by a "ServiceAction" message posted to the application, depending
 * on the call and the thread.
 */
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

namespace {

// The limit leaves out the terminator, so the buffer given to getApplicationPath must hold 1024
// bytes. A longer path is delivered as empty text, not cut off.
constexpr size_t kHostPathMax = 1023;
CmObject* gHostOptionHandler = nullptr;

// No length comes with the buffer, so the caller must provide room for the whole text and its
// terminator. A null buffer is skipped and still counts as success.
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
    // This query yields the implementing object, not one of its faces, which is what allows the
    // cast to CmObject and the class check below.
    if (unknown->queryInterface(kCastQueryId, &obj) != kResultOk || !obj)
        return nullptr;
    auto* object = static_cast<CmObject*>(obj);
    return object->isKindOf("FPath") ? static_cast<FPath*>(object) : nullptr;
}

FUnknown* newHostMenuBar()
{
    // The cast selects the interface part of a new object; hostComparer instead hands out one
    // shared object.
    return static_cast<IHostMenuBar*>(new UHostMenuBar);
}

FUnknown* hostComparer()
{
    return &UComparer::get();
}

const FStartupRegistration hostMenuBarClass([] { FHostClasses::registerClass(IHostMenuBar::iid, &newHostMenuBar); });
const FStartupRegistration hostComparerClass([] { FHostClasses::registerClass(IComparer::iid, &hostComparer); });

} // namespace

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
    // The translator's answer counts only when it succeeds and is not empty; otherwise the system
    // language's name is used.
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
    // The comparison is strict to leave room for the terminator. With length 6, "Hello" fits,
    // while a six-letter text gives an empty buffer and still kResultOk.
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
    // With execute false the command is only queried, and every result but kResultOk is folded
    // into kResultFalse.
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
    // The application handles the message after it has been posted, so kResultOk does not tell
    // whether the file could be opened.
    gMessenger->post(static_cast<CmObject*>(gApplication), message);
    return kResultOk;
}

int32_t UHostApplication::setApplicationOption(int32_t* value)
{
    if (!gHostOptionHandler)
        return kResultFalse;
    FMessage message("ApplicationOption");
    message.setInt("Value", value ? *value : 0);
    // The handler is called directly with a message on the stack, so it must not keep the pointer
    // after it returns. A null value is sent as 0.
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
    // On the main thread the document is opened at once and the result is the real outcome; this
    // needs an FNPath, and the project folder plays no part.
    if (gController && gController->isMainThread()) {
        if (!gApplication || !native)
            return kResultFalse;
        return gApplication->openDocument(native->getNativePath().text(), false) ? kResultOk : kResultFalse;
    }
    if (gMessenger && gApplication) {
        auto* message = new FMessage("ServiceAction");
        message->setString("Command", "OpenFile");
        // Clones go into the message because the caller's path objects may be gone by the time the
        // main thread reads it.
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
