// The skin settings that come back from the settings file. The first byte
// picks the reader: 0 a colour theme's stored state, 1 a colour set's
// binary form, 2 a colour set's attribute form, 3 a customisable view's
// stored "Setup"; the attribute forms are given in the binary attribute
// archive. What was read is stored again and
// must read back the same.
#include "framework/files/fmemorystream.h"
#include "framework/files/fsimplearchive.h"
#include "framework/gui/skins/ucolorset.h"
#include "framework/gui/skins/ucolortheme.h"
#include "framework/gui/skins/ucustomviewsettings.h"
#include "framework/xml/fattributes.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

FAttributes* readAttributeArchive(const uint8_t* data, size_t size)
{
    auto* stream = new FMemoryStream;
    if (size)
        stream->writeRaw(data, int64_t(size));
    stream->rewind();
    auto* list = new FAttributes;
    bool ok = false;
    {
        FSimpleArchive archive(stream, false);
        ok = list->load(archive);
    }
    stream->decRef();
    if (!ok) {
        list->release();
        return nullptr;
    }
    return list;
}

void themeState(const uint8_t* data, size_t size)
{
    FAttributes* state = readAttributeArchive(data, size);
    if (!state)
        return;
    UColorTheme theme("Fuzz");
    theme.findItem("kept", true)->red = 0.5f;
    bool taken = theme.loadAttributes(*state);
    state->release();
    if (!taken && (theme.countItems() != 1 || theme.getItem(0)->red != 0.5f))
        abort();
    auto* again = new FAttributes;
    theme.storeAttributes(*again);
    UColorTheme back("Back");
    if (!back.loadAttributes(*again))
        abort();
    again->release();
    // Items of one name collapse into the first, so the copy has at most as many.
    if (back.countItems() > theme.countItems())
        abort();
}

void colorSetBinary(const uint8_t* data, size_t size)
{
    auto* stream = new FMemoryStream;
    if (size)
        stream->writeRaw(data, int64_t(size));
    stream->rewind();
    UColorSet set;
    bool ok = false;
    {
        FSimpleArchive archive(stream, false);
        ok = set.load(archive);
    }
    stream->decRef();
    if (!ok)
        return;
    auto* out = new FMemoryStream;
    {
        FSimpleArchive archive(out, true);
        if (!set.store(archive))
            abort();
    }
    out->rewind();
    UColorSet back;
    {
        FSimpleArchive archive(out, false);
        if (!back.load(archive) || back.countColors() != set.countColors() || back.countDefaults() != set.countDefaults())
            abort();
    }
    out->decRef();
}

void colorSetAttributes(const uint8_t* data, size_t size)
{
    FAttributes* list = readAttributeArchive(data, size);
    if (!list)
        return;
    UColorSet set;
    set.loadAttributes(*list);
    list->release();
    auto* again = new FAttributes;
    set.storeAttributes(*again);
    UColorSet back;
    back.loadAttributes(*again);
    again->release();
    if (back.countColors() != set.countColors() || back.isFixedSize() != set.isFixedSize())
        abort();
}

void viewSetup(const uint8_t* data, size_t size)
{
    FAttributes* setup = readAttributeArchive(data, size);
    if (!setup)
        return;
    UCustomViewSettings settings("Fuzz");
    const char* names[] = { "a", "b", "c", "d" };
    for (int32_t i = 0; i < 4; i++)
        settings.addItem(new UCustomSettingsItem(names[i], names[i], "", i == 3 ? UCustomSettingsItem::kFixed : 0, 0));
    bool taken = settings.applyState(*setup);
    setup->release();
    // Nothing is lost or doubled, and a rejected order leaves the declared one.
    if (settings.countItems() != 4)
        abort();
    for (int32_t i = 0; i < 4; i++)
        if (!taken && strcmp(settings.getItem(i)->getName(), names[i]) != 0)
            abort();
    if (settings.findItem("d")->isHidden())
        abort();
    auto* again = new FAttributes;
    settings.storeItemState(*again);
    if (!settings.applyState(*again))
        abort();
    again->release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    switch (data[0] % 4) {
    case 0:
        themeState(data + 1, size - 1);
        break;
    case 1:
        colorSetBinary(data + 1, size - 1);
        break;
    case 2:
        colorSetAttributes(data + 1, size - 1);
        break;
    default:
        viewSetup(data + 1, size - 1);
        break;
    }
    return 0;
}
