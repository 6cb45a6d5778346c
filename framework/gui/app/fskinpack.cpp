/*
 * Keeps a pack's reference-counted path and preview alive for as long as the pack lives, and fills
 * its texts from a header. A pack owns one reference to each of the two: the constructors and the
 * setter take it, the destructor gives it back. Comparison looks at the path alone, so packs with
 * different texts but equal paths are the same pack.
 */
#include "framework/gui/app/fskinpack.h"

#include "framework/files/fnpath.h"
#include "framework/gui/app/fskinmanager.h"
#include "framework/gui/draw/ubitmap.h"

#include <cstdio>
#include <memory>

FSkinPack::FSkinPack(const FPath* p)
    : path(p ? p->clone() : nullptr)
{
}

FSkinPack::FSkinPack(const FSkinPack& other)
    : CmObject(other)
    , path(other.path)
    , name(other.name)
    , author(other.author)
    , contact(other.contact)
    , comment(other.comment)
    , preview(other.preview)
{
    if (path)
        path->addRef();
    if (preview)
        preview->addRef();
}

FSkinPack::~FSkinPack()
{
    if (path)
        path->release();
    if (preview)
        preview->release();
}

bool FSkinPack::isEqual(const CmObject* other) const
{
    auto* pack = dynamic_cast<const FSkinPack*>(other);
    if (!pack)
        return CmObject::isEqual(other);
    // Two packs without a path are equal; a path on one side only makes them differ.
    if (!path || !pack->path)
        return path == pack->path;
    return path->isEqual(pack->path);
}

std::string FSkinPack::getTitle() const
{
    return name + " - " + (path && path->getName() ? path->getName() : "");
}

void FSkinPack::readInfo(const FSkinHeader& header)
{
    if (header.name.present)
        name = header.name.text;
    if (header.author.present)
        author = header.author.text;
    if (header.contact.present)
        contact = header.contact.text;
    if (header.comment.present)
        comment = header.comment.text;
    if (header.preview)
        setPreviewBitmap(header.preview);
}

void FSkinPack::setPreviewBitmap(UBitmap* bitmap)
{
    // The new reference is taken before the old one is dropped, so setting the same bitmap again
    // cannot destroy it.
    if (bitmap)
        bitmap->addRef();
    if (preview)
        preview->release();
    preview = bitmap;
}

std::string FSkinPack::getNativePath() const
{
    // A null path, or one that is no FNPath, gives the empty string.
    auto* native = dynamic_cast<const FNPath*>(path);
    return native ? std::string(native->getNativePath().text()) : std::string();
}
