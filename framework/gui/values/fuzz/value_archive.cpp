// Values as archives and settings files hold them: the first byte picks the
// kind, the rest is what its load reads. A load must refuse what it cannot
// read, keep what it could, and leave a value that stores and goes cleanly.
#include "framework/core/fmainloop.h"
#include "framework/core/ftypesstring.h"
#include "framework/files/farchive.h"
#include "framework/files/fmemorystream.h"
#include "framework/gui/values/ufloatvalue.h"
#include "framework/gui/values/uspecialvalues.h"
#include "framework/gui/values/ustringvalue.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 20)
        return 0;
    UValue* value;
    switch (data[0] % 6) {
    case 0:
        value = new UStringListValue;
        break;
    case 1:
        value = new URecentStringListValue(3);
        break;
    case 2:
        value = new UStringValue;
        break;
    case 3:
        value = new UFloatValue(-10.f, 10.f);
        break;
    case 4:
        value = new URationalValue;
        break;
    default:
        value = new UIntValue(0, 100);
        break;
    }
    FMemoryStream input;
    input.writeRaw(data + 1, int64_t(size - 1));
    input.rewind();
    {
        FNewArchive in(&input, false);
        value->load(in);
    }
    FTypes::String text;
    value->toString(text);
    FMemoryStream output;
    {
        FNewArchive out(&output, true);
        value->store(out);
    }
    processMainLoopStep();
    value->release();
    return 0;
}
