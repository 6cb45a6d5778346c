// Patterns as skin descriptions give them: any text. A pattern over a small
// controller must expand, follow a change of its values and go away cleanly.
#include "framework/core/fmainloop.h"
#include "framework/core/ftypesstring.h"
#include "framework/gui/values/uintvalue.h"
#include "framework/gui/values/upatternvalue.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvaluecontainer.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string pattern(reinterpret_cast<const char*>(data), size);
    UValueContainer controller;
    UValue* seconds = controller.addValue(new UIntValue(0, 1000000), nullptr, 0, "t");
    controller.addValue(new UStringValue("t"), nullptr, 0, "name.x");
    auto* value = new UPatternValue(pattern.c_str(), &controller);
    seconds->setValue(3725);
    seconds->setEnabled(false);
    processMainLoopStep();
    FTypes::String text;
    value->toString(text);
    UPatternValue* copy = value->clone();
    value->release();
    copy->update(nullptr, 0);
    copy->release();
    return 0;
}
