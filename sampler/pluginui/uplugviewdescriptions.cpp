#include "sampler/pluginui/uplugviewdescriptions.h"

#include "framework/files/fmemorystream.h"
#include "framework/files/fpath.h"
#include "framework/gui/app/ubaseview.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"
#include "sampler/pluginui/uplugincontroller.h"
#include "sampler/pluginui/uplugview.h"

#include <cstring>
#include <vector>

CM_IMPLEMENT_CLASS_ABSTRACT(UPlugFileSys, FFileSystem)

namespace {

// The interface of that id with a reference, or null.
template <class T>
T* descriptionsAsk(FUnknown* object)
{
    void* face = nullptr;
    if (!object || object->queryInterface(T::iid, &face) != kResultOk || !face)
        return nullptr;
    return static_cast<T*>(face);
}

// A description text a component hands over is read up to this size.
constexpr int32_t kMaxDescriptionSize = 16 << 20;

UView* buildFromDescription(FUnknown* component, IPlugViewDescriptions* descriptions, int32_t index,
                            IController* parent)
{
    char name[128] = {};
    int32_t size = 0;
    if (descriptions->getViewDescription(index, name, nullptr, &size) != kResultOk)
        return nullptr;
    name[sizeof name - 1] = 0;
    if (size <= 0 || size > kMaxDescriptionSize)
        return nullptr;
    std::vector<char> text(size_t(size) + 1, 0);
    if (descriptions->getViewDescription(index, nullptr, text.data(), nullptr) != kResultOk)
        return nullptr;
    text[size_t(size)] = 0;

    FUnknown* viewController = nullptr;
    if (descriptions->getViewController(index, &viewController) != kResultOk)
        viewController = nullptr;

    UView* view = nullptr;
    auto* wizard = new UIWizard;
    if (UIDescription* description = wizard->parseText(text.data(), int32_t(std::strlen(text.data())), true)) {
        description->resolveTemplates();
        wizard->setDescription(description);
        description->release();
        auto* files = new UPlugFileSys(descriptionsAsk<IPlugResourceFiles>(component));
        description->setFileSystem(files, nullptr);
        auto* controller = new UPluginController(viewController);
        controller->setParentController(parent);
        view = wizard->createView(name, controller, nullptr);
        controller->release();
        description->setFileSystem(nullptr, nullptr);
        files->release();
    }
    wizard->release();
    if (viewController)
        viewController->release();
    return view;
}

UView* buildFromProvider(IPlugViewProvider* provider, int32_t index)
{
    ViewRect rect;
    if (provider->getIndexedViewSize(index, &rect) != kResultOk)
        return nullptr;
    IPlugView* plugView = nullptr;
    if (provider->createIndexedView(index, &rect, &plugView) != kResultOk || !plugView) {
        if (plugView)
            plugView->release();
        return nullptr;
    }
    const URect frame(rect.left, rect.top, rect.right, rect.bottom);
    auto* container = new UBaseView(frame, 0, nullptr);
    container->addView(new UPlugView(URect(0, 0, frame.getWidth(), frame.getHeight()), "", plugView));
    return container;
}

} // namespace

UView* buildPlugInView(FUnknown* component, int32_t index, IController* parent)
{
    if (auto* descriptions = descriptionsAsk<IPlugViewDescriptions>(component)) {
        UView* view = buildFromDescription(component, descriptions, index, parent);
        descriptions->release();
        return view;
    }
    if (auto* provider = descriptionsAsk<IPlugViewProvider>(component)) {
        UView* view = buildFromProvider(provider, index);
        provider->release();
        return view;
    }
    return nullptr;
}

// ---- UPlugFileSys ----

UPlugFileSys::UPlugFileSys(IPlugResourceFiles* files)
    : files(files)
{
}

UPlugFileSys::~UPlugFileSys()
{
    if (files)
        files->release();
}

bool UPlugFileSys::isAcceptedName(const char* name)
{
    if (!name || !*name || name[0] == '/')
        return false;
    // No ".." segment: the component's files are the whole of this file system.
    for (const char* segment = name; segment;) {
        const char* end = std::strchr(segment, '/');
        const size_t length = end ? size_t(end - segment) : std::strlen(segment);
        if (length == 2 && segment[0] == '.' && segment[1] == '.')
            return false;
        segment = end ? end + 1 : nullptr;
    }
    return true;
}

int32_t UPlugFileSys::sizeOf(const char* name)
{
    if (!files || !isAcceptedName(name))
        return -1;
    int32_t size = 0;
    if (files->readFile(name, nullptr, &size) != kResultOk)
        return -1;
    return size;
}

namespace {

// The name the component knows a file by: the path below this file system's
// root (the description names its files from "/").
FTypes::String plugFileName(FPath* path)
{
    FTypes::String text;
    if (path)
        path->getFullPath(text);
    if (text.length() > 0 && text.text()[0] == '/')
        return FTypes::String(text.text() + 1);
    return text;
}

} // namespace

FStream* UPlugFileSys::openWrite(FPath*, int32_t, int32_t* error)
{
    if (error)
        *error = 0;
    return nullptr;
}

FStream* UPlugFileSys::openRead(FPath* path, int32_t mode, int32_t* error)
{
    if (error)
        *error = 0;
    if (mode & ~int32_t(kFileOpenRead | kFileOpenCopy))
        return nullptr;
    const FTypes::String name = plugFileName(path);
    const int32_t size = sizeOf(name.text());
    if (size <= 0 || size > kMaxResourceSize)
        return nullptr;
    std::vector<char> bytes(size_t(size), 0);
    int32_t filled = size;
    if (files->readFile(name.text(), bytes.data(), &filled) != kResultOk)
        return nullptr;
    // A component that claims more than it first announced is held to its first word.
    filled = filled < 0 || filled > size ? size : filled;
    auto* stream = new FMemoryStream;
    if (stream->writeRaw(bytes.data(), filled) != filled) {
        stream->release();
        return nullptr;
    }
    stream->rewind();
    return stream;
}

bool UPlugFileSys::closeStream(FStream* stream)
{
    if (!files || !cmCast<FMemoryStream>(stream))
        return false;
    stream->release();
    return true;
}

bool UPlugFileSys::fileExists(FPath* path)
{
    return isAcceptedName(plugFileName(path).text());
}

int64_t UPlugFileSys::getSize(FPath* path)
{
    const int32_t size = sizeOf(plugFileName(path).text());
    return size > 0 ? size : 0;
}

int64_t UPlugFileSys::getStreamSize(FStream* stream)
{
    auto* memory = cmCast<FMemoryStream>(stream);
    return memory ? memory->getSize() : 0;
}
