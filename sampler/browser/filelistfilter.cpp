/*
 * Turns a browser selection into a text list of file URIs and writes it to the filter's stream.
 * accepts and write build that list with the same helper, so a selection is taken exactly when
 * there is something to write. A static initializer adds one filter to the global converter.
 */
#include "sampler/browser/filelistfilter.h"

#include "framework/base/cmcontainer.h"
#include "framework/core/fstartup.h"
#include "framework/files/fnpath.h"
#include "framework/files/fstream.h"
#include "framework/gui/app/udragpack.h"
#include "platform/ui/dragdata.h"
#include "sampler/browserbase/browsernode.h"

#include <memory>
#include <string>

CM_IMPLEMENT_CLASS(BrowserFileListFilter, UFileFilter)

namespace {

// The file URLs of the selection's nodes that stand for files or folders on disk.
std::string fileListFilterUrls(CmObject* object)
{
    std::string list;
    // The class name check is what permits the static_cast to CmContainer below.
    if (!object || !object->isKindOf("GTreeSelection"))
        return list;
    std::unique_ptr<CmIterator> it(static_cast<CmContainer*>(object)->newIterator());
    while (it && !it->isDone()) {
        auto* node = cmCast<BrowserNode>(it->next());
        auto* path = node ? cmCast<FNPath>(node->getPath()) : nullptr;
        // Nodes without a native path are left out while the rest still go through, so a mixed
        // selection yields a shorter list.
        if (!path)
            continue;
        const std::string url = platform::ui::fileUriFromPath(path->getNativePath().text());
        // Each URI ends with CR LF, the last one too.
        if (!url.empty())
            list += url + "\r\n";
    }
    return list;
}

bool fileListFilterRegister()
{
    if (gConverter)
        gConverter->addFileFilter(new BrowserFileListFilter);
    return true;
}

const FInitializer gFileListFilterInitializer(&fileListFilterRegister, "BrowserFileListFilter");

} // namespace

BrowserFileListFilter::BrowserFileListFilter(FStream* stream)
    : UFileFilter(stream, "GTreeSelection", UDragPack::getFileListType())
{
}

bool BrowserFileListFilter::accepts(CmObject* object) const
{
    return !fileListFilterUrls(object).empty();
}

bool BrowserFileListFilter::write(CmObject* object)
{
    const std::string list = fileListFilterUrls(object);
    if (list.empty() || !stream)
        return false;
    // A short write counts as failure: true needs the full byte count.
    return stream->writeRaw(list.data(), int64_t(list.size())) == int64_t(list.size());
}
