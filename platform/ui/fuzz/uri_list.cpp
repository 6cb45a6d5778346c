// Reads the input as the "text/uri-list" of a drop from another program and
// each of its entries as a file URL.
#include "platform/ui/dragdata.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<platform::ui::DragItem> items;
    platform::ui::dragItemsFromUriList(text, items);
    std::vector<std::string> uris;
    if (platform::ui::parseUriList(text, uris)) {
        std::string path;
        for (const std::string& uri : uris)
            platform::ui::pathFromFileUri(uri, path);
    }
    return 0;
}
