// Makes the drop side's package of another program's drag whose data is the
// input: as a "text/uri-list" when the first byte is odd, else as its text.
#include "framework/gui/app/uconverter.h"
#include "framework/gui/app/udragpack.h"
#include "platform/ui/headless.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    auto backend = std::make_unique<platform::ui::HeadlessBackend>();
    platform::ui::HeadlessBackend* ui = backend.get();
    platform::ui::setBackend(std::move(backend));
    std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<platform::ui::DragItem> items;
    bool readable = true;
    if (data[0] & 1)
        readable = platform::ui::dragItemsFromUriList(text, items);
    else
        items.push_back({ platform::ui::DragItemKind::text, text });
    ui->setForeignDrag(1, items, readable);
    {
        UConverter converter;
        converter.addFileFilter(new UTextFilter);
        if (UDragPack* package = UDragPack::enterPlatformDrag(1, nullptr))
            package->dragLeave(FTypes::Point());
    }
    platform::ui::setBackend(nullptr);
    return 0;
}
