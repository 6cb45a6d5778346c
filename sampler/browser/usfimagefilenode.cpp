/*
 * Opens a disc image file through the library and remembers the name of its first root as the
 * place to list from. getImporter must run before openInImporter, because it fills in that name.
 */
#include "sampler/browser/usfimagefilenode.h"

#include "sampler/browser/usfnodes.h"
#include "sampler/browser/usfnodesshared.h"
#include "sampler/import/core/usflib.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

UsfImport* UsfImageFileNode::getImporter()
{
    if (!shared) {
        // Set before the attempt, so an image that can't be read is not tried again.
        shared = new SharedImporter;
        const std::string text = usfnodes::usfNodeNativeText(path);
        try {
            UsfLib lib;
            shared->importer = text.empty() ? nullptr : lib.newImageImport(text.c_str());
            if (shared->importer && shared->importer->UsfGetRootCount() > 0 && shared->importer->UsfGetRootName(0))
                formatName = shared->importer->UsfGetRootName(0);
        } catch (...) {
            // The importer may already exist when reading its roots throws, so it is deleted
            // before the pointer is cleared.
            delete shared->importer;
            shared->importer = nullptr;
        }
    }
    return shared->importer;
}

bool UsfImageFileNode::openInImporter(UsfImport* importer)
{
    // An image without a named root can't be opened here.
    if (!importer || formatName.empty()) return false;
    try {
        return importer->UsfOpenFolder(("/" + formatName + "/").c_str()) >= 0;
    } catch (...) {
        return false;
    }
}

bool isSamplerDiscImage(FPath* path)
{
    const std::string text = usfnodes::usfNodeNativeText(path);
    if (text.empty()) return false;
    try {
        UsfLib lib;
        // Made only to see whether the library accepts the image, then deleted.
        UsfImport* importer = lib.newImageImport(text.c_str());
        const bool ok = importer != nullptr;
        delete importer;
        return ok;
    } catch (...) {
        return false;
    }
}
