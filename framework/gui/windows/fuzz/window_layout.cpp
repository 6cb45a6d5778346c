// Window layouts as they come back from settings, projects and archives. The
// first byte picks the reader: 0 the window manager's binary form, 1 one
// layout's binary form, 2 a layout list with a chosen position (readLayout),
// 3 a project's workspaces given as the binary attribute archive. What was
// read is stored again and must read back with as many layouts and states.
#include "framework/files/fmemorystream.h"
#include "framework/files/fsimplearchive.h"
#include "framework/gui/windows/uwindowlayout.h"
#include "framework/gui/windows/uwindowmanager.h"
#include "framework/xml/fattributes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

FMemoryStream* layoutFuzzStream(const uint8_t* data, size_t size)
{
    auto* stream = new FMemoryStream;
    if (size)
        stream->writeRaw(data, int64_t(size));
    stream->rewind();
    return stream;
}

// Stores the object and reads it into the copy; aborts when that fails.
template <class T>
void layoutFuzzRoundTrip(const T& object, T& copy)
{
    auto* stream = new FMemoryStream;
    {
        FSimpleArchive archive(stream, true);
        if (!object.store(archive))
            abort();
    }
    stream->rewind();
    {
        FSimpleArchive archive(stream, false);
        if (!copy.load(archive))
            abort();
    }
    stream->release();
}

void layoutFuzzManager(const uint8_t* data, size_t size)
{
    FMemoryStream* stream = layoutFuzzStream(data, size);
    UWindowManager manager;
    bool read = false;
    {
        FSimpleArchive archive(stream, false);
        read = manager.load(archive);
    }
    stream->release();
    if (!read)
        return;
    UWindowManager copy;
    layoutFuzzRoundTrip(manager, copy);
    if (copy.getGlobalLayouts().size() != manager.getGlobalLayouts().size())
        abort();
}

void layoutFuzzLayout(const uint8_t* data, size_t size)
{
    FMemoryStream* stream = layoutFuzzStream(data, size);
    UWindowLayout layout;
    bool read = false;
    {
        FSimpleArchive archive(stream, false);
        read = layout.load(archive);
    }
    stream->release();
    if (layout.countStates() > UWindowLayout::kMaxStates)
        abort();
    if (!read)
        return;
    if (layout.getZOrder().size() > size_t(layout.countStates()))
        abort();
    // A state of the old form carries no attributes and is stored without them.
    UWindowLayout copy;
    layoutFuzzRoundTrip(layout, copy);
    if (copy.countStates() != layout.countStates())
        abort();
}

void layoutFuzzReadLayout(const uint8_t* data, size_t size)
{
    FMemoryStream* stream = layoutFuzzStream(data, size);
    UWindowLayout* layout = nullptr;
    {
        FSimpleArchive archive(stream, false);
        layout = UWindowManager::readLayout(archive);
    }
    stream->release();
    if (layout)
        layout->release();
}

void layoutFuzzWorkspaces(const uint8_t* data, size_t size)
{
    FMemoryStream* stream = layoutFuzzStream(data, size);
    auto* list = new FAttributes;
    bool read = false;
    {
        FSimpleArchive archive(stream, false);
        read = list->load(archive);
    }
    stream->release();
    if (read) {
        UWindowManager manager;
        if (manager.loadWorkspaces(*list)) {
            FAttributes again;
            manager.storeWorkspaces(again);
            UWindowManager copy;
            if (!copy.loadWorkspaces(again) || copy.getWorkspaceCount() != manager.getWorkspaceCount()
                || copy.getActiveWorkspaceIndex() != manager.getActiveWorkspaceIndex())
                abort();
        }
        manager.loadAttributes(*list);
    }
    list->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] % 4) {
    case 0:
        layoutFuzzManager(data + 1, size - 1);
        break;
    case 1:
        layoutFuzzLayout(data + 1, size - 1);
        break;
    case 2:
        layoutFuzzReadLayout(data + 1, size - 1);
        break;
    default:
        layoutFuzzWorkspaces(data + 1, size - 1);
        break;
    }
    return 0;
}
