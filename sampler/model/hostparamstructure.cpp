/*
 * Finds a parameter-structure file, parses it into a VSTParamStructure and lets another component
 * walk the result. A caller obtains the host class by its interface id, calls load with an object
 * that stands for a path, then build with its own builder. The walk reaches that builder through a
 * forwarder that translates value types. loadUserParamStructure shares the same open-and-parse
 * helper but fills a structure its caller owns.
 */
#include "sampler/model/hostparamstructure.h"

#include "framework/core/fhostclasses.h"
#include "framework/files/ffilesystem.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnativefilesystem.h"
#include "framework/files/fnpath.h"
#include "framework/files/fstream.h"

#include <string>

namespace {

// Forwards a walk to another component's builder.
class HostParamStructureForwarder : public IVSTParamBuilder
{
public:
    HostParamStructureForwarder(VSTParamStructure& structure, Vst::IParamStructureBuilder& host)
        : structure(structure)
        , host(host)
    {
    }
    void addParam(VSTXmlNodes::Param* param, int32_t id, VSTXmlNodes::ValueType* type, void* context) override
    {
        // The walk supplies the XML node of the type, while the other side expects the value type
        // object the structure keeps for it; a parameter without a type passes null.
        VSTValueType* valueType = type ? structure.getValueType(type) : nullptr;
        host.addParam(param, id, valueType, context);
    }
    void* addGroup(VSTXmlNodes::Group* group, VSTXmlNodes::Template* templ, void* context) override
    {
        return host.addGroup(group, templ, context);
    }

private:
    VSTParamStructure& structure;
    Vst::IParamStructureBuilder& host;
};

FFileType paramStructureFileType("VST Parameter XML", nullptr, "vstxml", "vstxml", "text/xml");

FUnknown* newHostParamStructure()
{
    return static_cast<Vst::IParamStructure*>(new HostParamStructure());
}

bool hostParamStructureLoadPath(VSTParamStructure& structure, FNPath& path)
{
    if (!gFileSystem) return false;
    FStream* stream = gFileSystem->openRead(&path, kFileOpenRead);
    if (!stream) return false;
    bool ok = structure.load(stream);
    stream->release();
    return ok;
}

// Stands below paramStructureFileType because statics of one file are constructed in order of
// definition, so the file type exists before its registration can run.
FStartupRegistration hostParamStructureStartup(registerParamStructureClasses);

} // namespace

HostParamStructure::~HostParamStructure()
{
    if (structure) structure->release();
}

int32_t HostParamStructure::queryInterface(const FUID& iid, void** obj)
{
    if (iid == Vst::IParamStructure::iid) {
        // The caller receives a counted reference and must release it.
        addRef();
        *obj = static_cast<Vst::IParamStructure*>(this);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

int32_t HostParamStructure::load(FUnknown* context, bool bundle)
{
    void* object = nullptr;
    if (!context || context->queryInterface(kCastQueryId, &object) != kResultOk || !object) return kInvalidArgument;
    // A void pointer carries no type, so it goes back to CmObject first; only then can
    // dynamic_cast test for a path.
    auto* given = dynamic_cast<FNPath*>(static_cast<CmObject*>(object));
    if (!given) return kInvalidArgument;
    // The previous structure goes before the new file is opened, so a failed load doesn't keep the
    // old content.
    if (structure) structure->release();
    structure = new VSTParamStructure();

    // Works on a copy, leaving the caller's path unchanged. For "/x/Foo.vst3" a bundle gives
    // "/x/Foo.vst3/Contents/Resources/Foo.vstxml", otherwise "/x/Foo.vstxml".
    FNPath path(*given);
    if (bundle) {
        // The bundle's own name, without its extension, names the file.
        FTypes::String base;
        given->getBaseName(base, false);
        std::string name = std::string(base.text() ? base.text() : "") + ".vstxml";
        path.descend("Contents", FPath::kFolder);
        path.descend("Resources", FPath::kFolder);
        path.descend(name.c_str(), FPath::kFile);
    } else {
        FTypes::String base;
        given->getBaseName(base, false);
        std::string name = std::string(base.text() ? base.text() : "") + ".vstxml";
        path.setName(name.c_str());
    }
    return hostParamStructureLoadPath(*structure, path) ? kResultOk : kResultFalse;
}

int32_t HostParamStructure::build(Vst::IParamStructureBuilder* builder, void* context)
{
    // After a load that couldn't open its file the structure object still exists, hence the
    // additional test of the root.
    if (!structure || !structure->getRoot() || !builder) return kResultFalse;
    HostParamStructureForwarder forwarder(*structure, *builder);
    structure->build(&forwarder, context);
    return kResultOk;
}

bool loadUserParamStructure(VSTParamStructure& structure)
{
    FNPath path("userparams.vstxml", FNPath::kContentsFolder, FNPath::kFile, "Resources");
    return hostParamStructureLoadPath(structure, path);
}

void registerParamStructureClasses()
{
    FFileType::registerType(&paramStructureFileType);
    FHostClasses::registerClass(Vst::IParamStructure::iid, newHostParamStructure);
}
