/*
 * Keeps what one window stored about itself and brings the window back through the factory with
 * the matching id. captureWindow fills the attribute list, storeAttributes and loadAttributes
 * carry it to and from a document, and restoreWindow hands it to the factory. The list is
 * reference counted, and this object holds one reference. load() reads the binary form into raw
 * bytes only, so it gives restoreWindow nothing to work with.
 */
#include "framework/gui/windows/uwindowstate.h"

#include "framework/base/upoint.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/views/upanel.h"
#include "framework/gui/windows/uwindowfactory.h"
#include "framework/gui/windows/uwindowlayout.h"
#include "framework/gui/windows/uwindowmanager.h"
#include "framework/xml/fattributes.h"

#include <algorithm>
#include <cstring>
#include <utility>

CM_IMPLEMENT_CLASS(UWindowState, CmObject)

UWindowState::UWindowState(const char* id)
    : factoryId(id ? id : "")
{
}

UWindowState::UWindowState(const UWindowState& other)
    : CmObject(other)
    , factoryId(other.factoryId)
    , stateDataVersion(other.stateDataVersion)
    , stateAttributes(other.stateAttributes ? other.stateAttributes->clone() : nullptr)
{
}

UWindowState::~UWindowState()
{
    if (stateAttributes)
        stateAttributes->release();
}

// The list is emptied before the factory is checked, so a null factory returns false with the
// previous state already gone.
bool UWindowState::captureWindow(UWindowFactory* factory, UWindow* window, CmObject* context)
{
    if (stateAttributes)
        stateAttributes->removeAll();
    else
        stateAttributes = new FAttributes;
    return factory && factory->storeWindowState(window, *stateAttributes, context);
}

UWindow* UWindowState::restoreWindow(CmObject* context)
{
    UWindowFactory* factory = UWindowManager::instance()->findFactory(factoryId.text());
    if (!factory || !stateAttributes)
        return nullptr;
    // The list may have been read before; its iterators go back to the start so that the factory
    // reads from the first entry.
    stateAttributes->resetIterators();
    return factory->restoreWindow(*stateAttributes, context);
}

bool UWindowState::getWindowRect(FTypes::Rect& rect, FString& name) const
{
    if (!stateAttributes)
        return false;
    int32_t minimized = 0;
    if (stateAttributes->getInt("Minimized", minimized) && minimized != 0)
        return false;
    // The name is already set when a missing position makes the call fail, so the return value
    // decides whether the rectangle counts.
    name.assign(factoryId.text());
    if (!stateAttributes->getAttributes("Position"))
        return false;
    UPoint position;
    if (!stateAttributes->loadObject("Position", &position))
        return false;
    // Position (40, 30) with size (200, 100) gives right 240 and bottom 130. Without a stored size
    // the frame is 10 by 10.
    rect.left = position.x;
    rect.top = position.y;
    UPoint size;
    if (stateAttributes->getAttributes("Size") && stateAttributes->loadObject("Size", &size)) {
        rect.right = rect.left + size.x;
        rect.bottom = rect.top + size.y;
    } else {
        rect.right = rect.left + 10;
        rect.bottom = rect.top + 10;
    }
    return true;
}

bool UWindowState::storeAttributes(FAttributes& list) const
{
    list.setString("Factory ID", factoryId.text(), true);
    if (stateAttributes)
        list.storeObject("State", stateAttributes);
    return true;
}

bool UWindowState::loadAttributes(FAttributes& list)
{
    FTypes::String id;
    if (list.getString("Factory ID", id))
        factoryId.assign(id.text());
    FAttributes* state = list.getAttributes("State");
    // The new list is referenced before the old one is released, as both may be the same object.
    // Without a "State" entry the old list is dropped and the member becomes null.
    if (state)
        state->incRef();
    if (stateAttributes)
        stateAttributes->release();
    stateAttributes = state;
    return true;
}

bool UWindowState::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !factoryId.readFromArchive(archive))
        return false;
    int32_t count = 0;
    // The count is checked against the limit and the bytes left before memory is allocated for it.
    // The limit itself is refused, so 0x0FFFFF is the largest count accepted.
    if (!stream->readInt32(count) || count < 0 || count >= kMaxStateData || count > stream->getBytesLeft())
        return false;
    stateData.assign(size_t(count), 0);
    // Copied in steps, so a short stream stops early.
    for (int32_t done = 0; done < count;) {
        // A count of 2500 is read as 1024, 1024 and 452 bytes.
        int32_t step = std::min(count - done, int32_t(1024));
        if (stream->readRaw(stateData.data() + done, step) != step)
            return false;
        done += step;
    }
    return true;
}
