// The XML attribute archive reader with class creation: every object record
// of the document is turned into an object of its class through the class
// registry and that object's loadAttributes, as a settings file is read. The
// whole input is the document, in the single-root form ("Root") when it
// parses so, else in the named-roots form. What was created is written again
// and must read back.
#include "framework/base/cmcontainer.h"
#include "framework/files/fmemorystream.h"
#include "framework/xml/fuzz/fuzzwalk.h"
#include "framework/xml/fxmlarchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unordered_set>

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

// A container read under mode 0 keeps the reference the reader handed out for
// each element and never gives it back: the format says so, since such a
// container's elements normally live elsewhere too. Here nothing else holds
// them, so the containers that were made are switched to taking over those
// references, which lets the leak checker see every other leak.
void handBackReaderReferences(CmObject* o, std::unordered_set<const CmObject*>& seen, int32_t depth = 0)
{
    if (!o || depth > 256 || !seen.insert(o).second)
        return;
    if (auto* list = cmCast<FAttributes>(o)) {
        for (int32_t i = 0; i < list->getMemberCount(); ++i)
            if (FStringIDAttribute* member = list->getMember(i))
                handBackReaderReferences(member->getObject(), seen, depth + 1);
    } else if (auto* objects = cmCast<FObjectList>(o)) {
        for (int32_t k = 0; k < objects->getCount(); ++k)
            handBackReaderReferences(objects->at(k), seen, depth + 1);
    } else if (auto* reference = cmCast<FXmlReference>(o)) {
        handBackReaderReferences(reference->getTarget(), seen, depth + 1);
    } else if (auto* instance = cmCast<FXmlInstance>(o)) {
        handBackReaderReferences(instance->getAttributes(), seen, depth + 1);
        handBackReaderReferences(instance->getTarget(), seen, depth + 1);
    } else if (auto* container = cmCast<CmContainer>(o)) {
        CmIterator* it = container->newIterator();
        while (!it->isDone())
            handBackReaderReferences(it->next(), seen, depth + 1);
        delete it;
        if (container->ownership == CmContainer::kNotOwned)
            container->ownership = CmContainer::kTakesOver;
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
            std::unordered_set<const CmObject*> seen;
            createObjects(archive.getContentRoots(), seen);
            createObjects(archive.getReferenceRoots(), seen);
            std::unordered_set<const CmObject*> walked;
            handBackReaderReferences(archive.getContentRoots(), walked);
            handBackReaderReferences(archive.getReferenceRoots(), walked);
            releaseRecords(archive.getContentRoots());
            releaseRecords(archive.getReferenceRoots());
        }
    } else {
        std::unordered_set<const CmObject*> seen;
        createObjects(list, seen);
        rewriteAndReread(list, "Root");
        std::unordered_set<const CmObject*> walked;
        handBackReaderReferences(list, walked);
    }
    releaseRecords(list);
    list->decRef();
    stream->decRef();
    return 0;
}
