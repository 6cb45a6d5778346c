#pragma once
#include "framework/base/cmobject.h"
#include "framework/core/funknown.h"
#include "sampler/model/vstparamstructure.h"

#include <cstdint>

namespace Vst {

// What another component's walk of a parameter structure builds.
class IParamStructureBuilder : public FUnknown
{
public:
    virtual int32_t addParam(IXmlNode* param, int32_t id, IValueType* type, void* context) = 0;
    // The context for the group's content.
    virtual void* addGroup(IXmlNode* group, IXmlNode* templ, void* context) = 0;

    static constexpr FUID iid { 0x3D1E3A64, 0x6F5B4C21, 0x9A0E7C55, 0x2B8D4F10 };

protected:
    ~IParamStructureBuilder() = default;
};

// A parameter-structure file offered to other components.
class IParamStructure : public FUnknown
{
public:
    // context: an object behind which an FNPath stands. With bundle set, the
    // file is "Contents/Resources/<name>.vstxml" inside it; otherwise the
    // path with the extension "vstxml". 0 loaded, 1 not, 2 no path.
    virtual int32_t load(FUnknown* context, bool bundle) = 0;
    // 0 after a walk, 1 without a structure.
    virtual int32_t build(IParamStructureBuilder* builder, void* context) = 0;

    static constexpr FUID iid { 0xA0168CA7, 0x5FC74440, 0xB6608C40, 0xED6BF115 };

protected:
    ~IParamStructure() = default;
};

} // namespace Vst

class HostParamStructure : public CmObject, public Vst::IParamStructure
{
public:
    HostParamStructure() = default;
    HostParamStructure(const HostParamStructure&) = delete;
    HostParamStructure& operator=(const HostParamStructure&) = delete;
    ~HostParamStructure() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    using CmObject::load;
    int32_t load(FUnknown* context, bool bundle) override;
    int32_t build(Vst::IParamStructureBuilder* builder, void* context) override;
    VSTParamStructure* getStructure() const { return structure; }

private:
    VSTParamStructure* structure = nullptr;
};

// The editor's file of assignable parameters: "userparams.vstxml" in the
// "Resources" folder of the bundle's "Contents" folder.
bool loadUserParamStructure(VSTParamStructure& structure);

// The file type "VST Parameter XML" and the host class, registered at start-up.
void registerParamStructureClasses();
