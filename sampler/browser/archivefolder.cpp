/*
 * Lists one folder of a mounted archive through the archive's own iterator. A folder stores
 * neither archive nor mount name: it asks its parent, and the question climbs until an override
 * answers, so a break in the chain of ArchiveFolder parents leaves the folder empty. Sub-folders
 * become further ArchiveFolder nodes, files become nodes through an archive URL.
 */
#include "sampler/browser/archivefolder.h"

#include "framework/base/cmlinkedlist.h"
#include "framework/files/ffilearchive.h"
#include "framework/files/ffilesystem.h"
#include "framework/files/furl.h"
#include "sampler/browser/archivenodesshared.h"

#include <atomic>
#include <cstdio>

ArchiveFolder::ArchiveFolder(BrowserNode* parent, FPath* path)
    : FolderNode(parent, path, nullptr)
{
}

FFileArchive* ArchiveFolder::getArchive() const
{
    auto* p = cmCast<ArchiveFolder>(getParent());
    return p ? p->getArchive() : nullptr;
}

void ArchiveFolder::getArchivePath(FTypes::String& out) const
{
    out = "";
    if (path) path->getFullPath(out);
}

const char* ArchiveFolder::getMountName() const
{
    auto* p = cmCast<ArchiveFolder>(getParent());
    return p ? p->getMountName() : "";
}

void ArchiveFolder::getSubNodes(CmContainer& out)
{
    FFileArchive* archive = getArchive();
    if (!archive) return;
    FTypes::String where;
    getArchivePath(where);
    // An empty path stands for the top of the archive, which the iterator is given as "/".
    FPath folder(where.text() && *where.text() ? where.text() : "/", FPath::kFolder);
    FFileIterator* it = archive->newIterator(&folder, true);
    if (!it) return;
    // Files wait here so that the sub-folders reach the output first, whatever order the iterator
    // gives.
    CmLinkedList files;
    it->reset();
    for (FPath* entry = it->next(); entry; entry = it->next()) {
        if (entry->isFolder()) {
            // The new node takes over a reference, so it gets a clone and not the iterator's
            // entry.
            out.add(new ArchiveFolder(this, static_cast<FPath*>(entry->clone())));
            continue;
        }
        FTypes::String text;
        entry->getFullPath(text);
        // The mount name goes into the URL separately and the inside part has no leading slash:
        // "/Pads/a" becomes "Pads/a".
        const char* inside = text.text() ? text.text() : "";
        while (*inside == '/') ++inside;
        auto* url = new FUrl("archive", getMountName(), inside);
        url->setKind(FPath::kFile);
        if (BrowserNode* node = createNodeForPath(this, url)) files.add(node);
        url->release();
    }
    delete it;
    for (int32_t i = 0; i < files.getCount(); ++i) out.add(files.at(i));
    files.removeAll();
}
