/*
 * Handles a folder or volume that exists only inside a disc, image or file. Its place is a path
 * joined from the parents' paths and its own name, and opening that path puts the shared importer
 * there before the inherited listing reads it.
 */
#include "sampler/browser/usffoldernode.h"

#include "sampler/browser/usfnodesshared.h"
#include "sampler/browserbase/filenodebase.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

int32_t UsfFolderNode::queryInterface(const FUID& id, void** object)
{
    if (usfnodes::usfNodeQuery<IImportItem>(this, id, object) == kResultOk) return kResultOk;
    if (usfnodes::usfNodeQuery<IProgramItem>(this, id, object) == kResultOk) return kResultOk;
    return BrowserNode::queryInterface(id, object);
}

bool UsfFolderNode::getInfo(FTypes::String& out)
{
    UsfImport* importer = getImporter();
    const char* format = importer ? importer->getFormatName() : nullptr;
    // Replaces the text, where the base class appends to it; without a format name it becomes
    // empty.
    if (format && *format) {
        std::string text = std::string(format) + " - " + translateLiteral("Virtual Folder");
        out = text.c_str();
    } else {
        out = "";
    }
    return true;
}

bool UsfFolderNode::openInImporter(UsfImport* importer)
{
    std::string where;
    getImportPath(where);
    if (!importer || where.empty()) return false;
    try {
        return importer->UsfOpenFolder(where.c_str()) >= 0;
    } catch (...) {
        return false;
    }
}

void UsfFolderNode::getImportPath(std::string& out)
{
    out.clear();
    if (auto* p = cmCast<UsfBaseNode>(getParent())) {
        p->getImportPath(out);
        // The slash is added only if missing: below "/A/" the folder B gives "/A/B", and its child
        // C gives "/A/B/C".
        if (out.empty() || out.back() != '/') out += "/";
    }
    out += getName();
}

const char* UsfFolderNode::getIconName() const
{
    return usfnodes::usfNodeFolderIcon(usfnodes::usfNodeDepth(this, "UsfFolderNode"));
}
