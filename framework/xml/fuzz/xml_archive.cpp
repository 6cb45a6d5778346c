// The XML attribute archive reader with class creation: every object record
// of the document is turned into an object of its class through the class
// registry and that object's loadAttributes, as a settings file is read. The
// whole input is the document, in the single-root form ("Root") when it
// parses so, else in the named-roots form. What was created is written again
// and must read back.
#include "framework/base/cmcontainer.h"
#include "framework/core/fclassregistry.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fuzz/fuzzwalk.h"
#include "framework/xml/fxmlarchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <vector>

namespace {

// As the program does: each member object of a list is asked for, which
// creates it (and what it holds) from its record; sub-lists are walked.
void createObjects(FAttributes* list, std::unordered_set<const CmObject*>& seen, int32_t depth = 0)
{
    if (!list || depth > 64 || !seen.insert(list).second)
        return;
    for (int32_t i = 0; i < list->getMemberCount(); ++i) {
        FStringIDAttribute* member = list->getMember(i);
        CmObject* o = member ? member->getObject() : nullptr;
        if (auto* sub = cmCast<FAttributes>(o)) {
            createObjects(sub, seen, depth + 1);
        } else if (auto* record = cmCast<FXmlObject>(o)) {
            record->getObject();
        } else if (auto* objects = cmCast<FObjectList>(o)) {
            for (int32_t k = 0; k < objects->getCount(); ++k)
                if (auto* item = cmCast<FXmlObject>(objects->at(k)))
                    item->getObject();
        }
    }
}

// A container read under mode 0 keeps, for good, the reference the reader
// handed out for each element: the format says so, since such a container's
// elements normally live elsewhere too. Here nothing else holds them, so the
// document's containers (and those of a mode that owns nothing, such as 5)
// are read as owning ones (mode 1) instead, which lets
// the leak checker see every other leak.
bool isContainerClass(const char* name)
{
    for (const FClassRegistry::FClassWrapper* c = FClassRegistry::findClass(name); c; c = c->getParent())
        if (c->getName() && std::strcmp(c->getName(), "CmContainer") == 0)
            return true;
    return false;
}

void ownDocumentContainers(FAttributes* root)
{
    std::unordered_set<const CmObject*> seen;
    std::vector<CmObject*> todo{root};
    while (!todo.empty()) {
        CmObject* o = todo.back();
        todo.pop_back();
        if (!o || !seen.insert(o).second)
            continue;
        if (auto* list = cmCast<FAttributes>(o)) {
            for (int32_t i = 0; i < list->getMemberCount(); ++i)
                if (FStringIDAttribute* member = list->getMember(i))
                    todo.push_back(member->getObject());
        } else if (auto* sub = cmCast<FSubList>(o)) {
            for (int32_t k = 0; k < sub->getCount(); ++k)
                todo.push_back(sub->at(k));
        } else if (auto* objects = cmCast<FObjectList>(o)) {
            for (int32_t k = 0; k < objects->getCount(); ++k)
                todo.push_back(objects->at(k));
        } else if (auto* reference = cmCast<FXmlReference>(o)) {
            todo.push_back(reference->getTarget());
        } else if (auto* instance = cmCast<FXmlInstance>(o)) {
            FAttributes* attributes = instance->getAttributes();
            if (attributes && isContainerClass(instance->getObjectClassName())) {
                int16_t mode = 0;
                bool owning = attributes->getInt16("ownership", mode)
                    && (mode == CmContainer::kTakesOver || mode == CmContainer::kRetains);
                if (!owning)
                    attributes->setIntAttribute("ownership", 1, 0);
            }
            todo.push_back(attributes);
        }
    }
}

} // namespace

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
        read = archive.read("Root", *list);
    }
    if (!read) {
        stream->rewind();
        FXmlArchive archive(stream, false);
        if (archive.readRootObjects("Root")) {
            ownDocumentContainers(archive.getContentRoots());
            ownDocumentContainers(archive.getReferenceRoots());
            std::unordered_set<const CmObject*> seen;
            createObjects(archive.getContentRoots(), seen);
            createObjects(archive.getReferenceRoots(), seen);
            releaseRecords(archive.getContentRoots());
            releaseRecords(archive.getReferenceRoots());
        }
    } else {
        ownDocumentContainers(list);
        std::unordered_set<const CmObject*> seen;
        createObjects(list, seen);
        rewriteAndReread(list, "Root");
    }
    releaseRecords(list);
    list->decRef();
    stream->decRef();
    return 0;
}
