// The module cache comes from the settings file: a group read from the
// document (root "Defaults", the group's own form: "Group", "Version",
// "Values") is handed to the component registry as the cache of a module that
// is never loaded. What it restores is then looked up as the program does.
#include "framework/base/cmdictionary.h"
#include "framework/core/fcomponentregistry.h"
#include "framework/core/fdefaults.h"
#include "framework/core/fmodule.h"
#include "framework/files/fmemorystream.h"
#include "framework/files/fnpath.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fuzz/fuzzwalk.h"
#include "framework/xml/fxmlarchive.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* stream = new FMemoryStream;
    if (size)
        stream->writeRaw(data, int64_t(size));
    stream->rewind();
    auto* list = new FAttributes;
    bool read;
    {
        FXmlArchive archive(stream, false);
        read = archive.read(FDefaultPool::kRootName, *list);
    }
    if (read) {
        auto* group = new FDefaults;
        if (group->loadAttributes(*list)) {
            FComponentRegistry* saved = gComponentRegistry;
            {
                FComponentRegistry registry;
                FNPath path("/nonexistent/Fuzz.bundle", FPath::kPackage);
                FModuleBase* module = registry.createModule(&path);
                registry.restoreModule(group, module);
                CmIterator* it = registry.getDescriptions().newIterator();
                while (!it->isDone()) {
                    if (auto* d = static_cast<FComponentDescription*>(it->next())) {
                        registry.getNumber(d);
                        registry.findDescription(d->getCategory(), d->getName());
                    }
                }
                delete it;
                for (const char* category : { "Audio Module Class", "Plug-in", "" })
                    for (int32_t i = 0; i < registry.countDescriptions(category); ++i)
                        registry.getName(category, i);
                if (module)
                    module->release();
            }
            gComponentRegistry = saved;
        }
        group->release();
    }
    releaseRecords(list);
    list->decRef();
    stream->decRef();
    return 0;
}
