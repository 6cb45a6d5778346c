// Skin description texts from outside. The first byte holds the options: bit
// 0 keeps comments, bit 1 reads with a builder that defines "Wide", bit 2
// skips the include-free finish. A text that reads is written as text and as
// node records; the records must read back; its templates are built (until
// one build stops at its limit).
#include "framework/core/fcontroller.h"
#include "framework/files/fmemorystream.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiparser.h"
#include "framework/gui/description/uiwizard.h"
#include "framework/gui/views/uview.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// Answers no value, no sub-controller and no condition.
class SkinTextController : public IController
{
public:
    CmObject* findValue(const char*) override { return nullptr; }
};

} // namespace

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
        // Every template is built into views once.
        description->resolveTemplates();
        wizard.setDescription(description);
        SkinTextController controller;
        FTagNode* templates = description->getRoot()->getTemplates();
        // A build that stopped at its limit took its whole budget: one is enough.
        for (int32_t i = 0; i < templates->getChildCount() && i < 16 && !wizard.wasBuildStopped(); ++i)
            if (UView* view = wizard.createView(templates->getChild(i)->getName(), &controller, nullptr))
                view->release();
        description->release();
    }
    gDescriptionOptions = savedOptions;
    return 0;
}
