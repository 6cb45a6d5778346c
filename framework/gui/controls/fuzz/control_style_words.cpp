// Style texts as skin descriptions give them: any text. The words become a
// switch's mode word, a frame's style and a colour cell's bits; the controls
// made with them must size, answer a click and go away cleanly.
#include "framework/core/fmessage.h"
#include "framework/gui/controls/ucolorcell.h"
#include "framework/gui/controls/uframe.h"
#include "framework/gui/controls/uswitch.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/values/uintvalue.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int32_t mode = USwitchBase::modeFromWords(text.c_str());
    auto* strip = new UDIBitmap(UPoint(8, 24), 32);
    auto* value = new UIntValue(0, 3);
    auto* s = new USwitch(FTypes::Rect(0, 0, 0, 0), value, strip, mode);
    s->getFrameIndex();
    s->onMouseDown(FTypes::Point(1, 1));
    FMessage wheel("Wheel");
    s->receiveMessage(&wheel);
    s->release();
    auto* frame = new UFrame(FTypes::Rect(0, 0, 40, 30), UFrame::styleFromWords(text.c_str()), text.c_str());
    frame->setContentSize(FTypes::Rect(0, 0, 10, 10), false);
    frame->receiveMessage(&wheel);
    frame->release();
    auto* cell = new UColorCell(FTypes::Rect(0, 0, 10, 10), UColor(2), UColorCell::styleFromWords(text.c_str()), 0);
    cell->onMouseDown(FTypes::Point(1, 1));
    cell->release();
    value->release();
    strip->release();
    return 0;
}
