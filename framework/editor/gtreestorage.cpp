// The stored forms of trees and entries: the binary object archive and the
// attribute list. Both readers take outside bytes: every count is checked
// against what the stream still holds, nesting is bounded, and a tree is
// changed only when its whole root was read.
#include "framework/core/fdependencies.h"
#include "framework/editor/gtree.h"
#include "framework/files/farchive.h"
#include "framework/files/fstream.h"
#include "framework/xml/fattributes.h"

namespace {

// Smallest stored child: a null or reference tag.
constexpr int64_t kMinStoredChild = 4;

// Entries read from attribute lists nest through object creation rather than
// through an archive, so the depth is counted here (main thread only).
int32_t gEntryAttributeDepth = 0;

} // namespace

bool GTreeEntry::adoptLoaded(GTreeEntry* child)
{
    // A child named twice, the entry itself or an entry still reading (an
    // ancestor) would make the tree a graph.
    if (!child || child == this || child->reading || child->parent || child->getNext() || child->getPrevious())
        return false;
    if (!children) {
        children = new CmIDLinkedList;
        children->ownership = CmContainer::kTakesOver;
    }
    child->parent = this;
    if (!children->append(child)) {
        child->parent = nullptr;
        return false;
    }
    return true;
}

void GTreeEntry::adjustLoadedFlags(bool binary)
{
    if (binary && !(flags & kStoreChildren)) {
        if (flags & kLoaded) {
            releaseChildren();
            flags &= uint16_t(~kExpanded);
        }
        flags &= uint16_t(~(kLoaded | kCurrent));
    } else {
        flags &= uint16_t(~kCurrent);
    }
    rowCache = -1;
}

bool GTreeEntry::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    archive.writeObject(object);
    stream->writeInt16u(flags);
    bool storesChildren = hasChildren() && (!(flags & kLoaded) || (flags & kStoreChildren));
    stream->writeInt32(storesChildren ? countChildren(false) : 0);
    if (storesChildren)
        for (GTreeEntry* c = firstChild(); c; c = c->nextSibling())
            if (!archive.writeObject(c))
                return false;
    name.writeToArchive(archive);
    stream->writeInt32(id);
    return archive.getError() == 0;
}

bool GTreeEntry::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    // Version 1 kept the children as one archived intrusive list, which links
    // whatever the archive names (an entry twice, an ancestor) before anybody
    // can look: outside bytes in that form are refused.
    int16_t version = archive.getClassVersion();
    if (!stream || version <= 1)
        return false;
    reading = true;
    struct Done
    {
        bool& flag;
        ~Done() { flag = false; }
    } done { reading };
    CmObject* read = archive.readObject("CmObject");
    if (archive.getError() != 0) {
        if (read)
            read->decRef();
        return false;
    }
    uint16_t storedFlags = 0;
    if (!stream->readInt16u(storedFlags)) {
        if (read)
            read->decRef();
        return false;
    }
    flags = storedFlags;
    // Nobody else holds an object read from the archive.
    setObjectLink(read, read != nullptr, flags & kDependent);
    {
        int32_t count = 0;
        if (!stream->readInt32(count) || count < 0)
            return false;
        int64_t left = stream->getBytesLeft();
        if (left >= 0 && count > left / kMinStoredChild)
            return false;
        for (int32_t i = 0; i < count; ++i) {
            CmObject* o = archive.readObject("GTreeEntry");
            if (!o) {
                if (archive.getError() != 0)
                    return false;
                continue;
            }
            if (!adoptLoaded(static_cast<GTreeEntry*>(o))) {
                o->decRef();
                return false;
            }
        }
    }
    if (!name.readFromArchive(archive))
        return false;
    if (version >= 3 && !stream->readInt32(id))
        return false;
    adjustLoadedFlags(true);
    return archive.getError() == 0;
}

bool GTreeEntry::storeAttributes(FAttributes& list) const
{
    if (object)
        list.setObject("DataObject", object, FAttributes::kPlain);
    list.setIntAttribute("Flags", flags);
    if (!name.isEmpty())
        list.setString("Name", name, true);
    if (hasChildren() && ((flags & kStoreChildren) || !(flags & kLoaded)))
        for (GTreeEntry* c = firstChild(); c; c = c->nextSibling())
            list.appendObject("SubEntries", c, false);
    list.setIntAttribute("ID", id);
    return true;
}

bool GTreeEntry::loadAttributes(FAttributes& list)
{
    if (gEntryAttributeDepth >= FArchive::kMaxNesting)
        return true;
    reading = true;
    ++gEntryAttributeDepth;
    if (CmObject* o = list.takeObject("DataObject")) {
        if (object && (flags & kDependent))
            object->removeDependent(this);
        if (object && holdsObject)
            object->decRef();
        setObjectLink(o, true, false);
    }
    int64_t value = 0;
    if (list.readInt64("Flags", value))
        flags = uint16_t(value);
    if (const char* text = list.getString("Name"))
        name.assign(text);
    if (object && (flags & kDependent))
        object->addDependent(this);
    int32_t count = list.getListCount("SubEntries");
    list.resetList("SubEntries");
    for (int32_t i = 0; i < count; ++i) {
        CmObject* o = list.getNextObject("SubEntries", "GTreeEntry");
        if (o && !adoptLoaded(static_cast<GTreeEntry*>(o)))
            o->decRef();
    }
    if (list.readInt64("ID", value))
        id = int32_t(value);
    adjustLoadedFlags(false);
    --gEntryAttributeDepth;
    reading = false;
    return true;
}

void GTree::recomputeLastID()
{
    lastID = 0;
    GTreeIterator it(this, 9);
    while (GTreeEntry* e = it.next())
        if (e->id > lastID)
            lastID = e->id;
}

bool GTree::store(FArchive& archive) const
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    flags &= ~kModified;
    const GTreeEntry* stored = root && !(root->flags & GTreeEntry::kLoaded) ? root : nullptr;
    if (!archive.writeObject(stored))
        return false;
    stream->writeInt32u(flags);
    return archive.getError() == 0;
}

bool GTree::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream)
        return false;
    CmObject* read = archive.readObject("GTreeEntry");
    auto* entry = cmCast<GTreeEntry>(read);
    uint32_t storedFlags = flags;
    bool ok = archive.getError() == 0 && (entry || !read);
    if (ok && archive.getClassVersion() > 0)
        ok = stream->readInt32u(storedFlags);
    // A root still named by another entry (a reference the archive resolved)
    // is not a root.
    if (ok && entry && (entry->parent || entry->getNext() || entry->getPrevious()))
        ok = false;
    if (!ok) {
        if (read)
            read->decRef();
        return false;
    }
    replaceRoot(entry);
    flags = storedFlags & ~kModified;
    recomputeLastID();
    return true;
}

bool GTree::storeAttributes(FAttributes& list) const
{
    flags &= ~kModified;
    if (root && (!(root->flags & GTreeEntry::kLoaded) || (flags & kStoresLoaded)))
        list.setObject("Root", root, FAttributes::kPlain);
    list.setIntAttribute("Flags", flags);
    return true;
}

bool GTree::loadAttributes(FAttributes& list)
{
    auto* entry = cmCast<GTreeEntry>(list.takeObject("Root", "GTreeEntry"));
    if (!entry)
        return false;
    if (entry->parent || entry == root) {
        entry->decRef();
        return false;
    }
    replaceRoot(entry);
    int64_t value = 0;
    if (list.readInt64("Flags", value))
        flags = uint32_t(value);
    flags &= ~kModified;
    recomputeLastID();
    return true;
}
