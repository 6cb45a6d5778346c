#pragma once
#include "framework/files/fmemorystream.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fxmlarchive.h"
#include "framework/xml/fxmlobject.h"

#include <cstdlib>
#include <unordered_set>

// Cuts the references between the records of a tree read from an archive, so
// that records that refer to themselves do not outlive the tree.
inline void releaseRecords(FAttributes* list, std::unordered_set<const CmObject*>& seen)
{
    if (!list || !seen.insert(list).second)
        return;
    auto visit = [&](CmObject* o, auto& self) -> void {
        if (!o || !seen.insert(o).second)
            return;
        if (auto* a = cmCast<FAttributes>(o)) {
            seen.erase(a);
            releaseRecords(a, seen);
        } else if (auto* sub = cmCast<FSubList>(o)) {
            for (int32_t i = 0; i < sub->getCount(); ++i)
                self(sub->at(i), self);
        } else if (auto* objects = cmCast<FObjectList>(o)) {
            for (int32_t i = 0; i < objects->getCount(); ++i)
                self(objects->at(i), self);
        } else if (auto* reference = cmCast<FXmlReference>(o)) {
            // The definition first, while the reference still holds it: one
            // reached only through references would otherwise keep the
            // references inside it alive.
            self(reference->getTarget(), self);
            reference->resolve(nullptr);
        } else if (auto* instance = cmCast<FXmlInstance>(o)) {
            self(instance->getAttributes(), self);
            self(instance->getTarget(), self);
        }
    };
    for (int32_t i = 0; i < list->getMemberCount(); ++i)
        visit(list->getMember(i)->getObject(), visit);
}

inline void releaseRecords(FAttributes* list)
{
    std::unordered_set<const CmObject*> seen;
    releaseRecords(list, seen);
}

// Writes the list as XML under the root name and reads it back; what was
// written must read again.
inline void rewriteAndReread(FAttributes* list, const char* root)
{
    auto* again = new FMemoryStream;
    bool written;
    {
        FXmlArchive out(again, true);
        written = out.write(root, *list);
    }
    if (written) {
        again->rewind();
        auto* back = new FAttributes;
        {
            FXmlArchive in(again, false);
            if (!in.read(root, *back))
                abort();
        }
        releaseRecords(back);
        back->decRef();
    }
    again->decRef();
}
