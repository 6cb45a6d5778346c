// Skin description texts from outside. The first byte holds the options: bit
// 0 keeps comments, bit 1 reads with a builder that defines "Wide", bit 2
// skips the include-free finish. A text that reads is written as text and as
// node records; the records must read back.
#include "framework/files/fmemorystream.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiparser.h"
#include "framework/gui/description/uiwizard.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 18))
        return 0;
    const uint8_t options = data[0];
    const uint32_t savedOptions = gDescriptionOptions;
    if (options & 1)
        gDescriptionOptions |= kDescriptionKeepComments;
    UIWizard wizard;
    if (options & 2)
        wizard.define("Wide");
    UIDescription* description = nullptr;
    {
        UIParser parser(reinterpret_cast<const char*>(data + 1), int32_t(size - 1));
        if (parser.parse((options & 2) ? &wizard : nullptr))
            description = parser.takeDescription((options & 4) == 0);
    }
    if (description) {
        description->getBitmap("knob");
        description->getBitmapCollection("set");
        description->findTemplate("main");
        FTypes::String info;
        description->getHeaderInfo("Skin-Name", info);

        FMemoryStream text;
        description->writeXml(&text, nullptr);
        {
            UIParser again(text.getData(), int32_t(text.getSize()));
            again.parse(nullptr);
        }
        FMemoryStream records;
        if (!UIDescription::writeNodeRecord(records, description->getRoot()))
            std::abort();
        records.rewind();
        FTagNode* copy = UIDescription::readNodeRecord(records);
        if (!copy)
            std::abort();
        delete copy;
        description->release();
    }
    gDescriptionOptions = savedOptions;
    return 0;
}
