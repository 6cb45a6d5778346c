// A parameter-structure file from any bytes: what reads is walked with a
// builder that asks every parameter for its attributes, short names and value
// texts; the walk ends however templates and variables refer to each other.
#include "framework/files/fmemorystream.h"
#include "sampler/model/vstparamstructure.h"

#include <string>

namespace {

class ParamStructureFuzzBuilder : public IVSTParamBuilder
{
public:
    explicit ParamStructureFuzzBuilder(VSTParamStructure& s)
        : structure(s)
    {
    }
    void addParam(VSTXmlNodes::Param* param, int32_t, VSTXmlNodes::ValueType* type, void*) override
    {
        CmVariant v;
        for (const char* key : { "label", "shortName", "numStates", "defaultValue" }) param->getAttribute(key, v);
        std::string name;
        for (int32_t n = -1; n < 8; ++n) param->getShortName(n, name);
        if (VSTValueType* t = structure.getValueType(type)) {
            char text[8];
            float value = 0;
            for (float x : { 0.0f, 0.5f, 1.0f }) t->getText(x, text, sizeof text);
            t->getValue("On", value);
        }
    }
    void* addGroup(VSTXmlNodes::Group*, VSTXmlNodes::Template*, void* context) override { return context; }

private:
    VSTParamStructure& structure;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536) return 0;
    auto* stream = new FMemoryStream(const_cast<uint8_t*>(data), int32_t(size));
    VSTParamStructure structure;
    if (structure.load(stream)) {
        ParamStructureFuzzBuilder builder(structure);
        structure.build(&builder, nullptr);
        structure.getCategoryFlags();
    }
    stream->release();
    return 0;
}
