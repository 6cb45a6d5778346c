/*
 * Keeps one process-wide set of page callbacks and uses it to answer which controller, sampler and
 * tree stand behind a browser node. Each lookup begins at the node's root and falls back when a
 * callback is empty, so nodes work without knowing the page's class.
 */
#include "sampler/browser/importpageaccess.h"

#include "framework/editor/gtree.h"
#include "sampler/browserbase/browsernode.h"
#include "sampler/engine/vstsampler.h"

namespace {

// The function-local static is built on first use, so an early install during static
// initialisation still finds a constructed object.
ImportPageAccess& importPageAccessStore()
{
    static ImportPageAccess access;
    return access;
}

} // namespace

void setImportPageAccess(const ImportPageAccess& access)
{
    importPageAccessStore() = access;
}

const ImportPageAccess& getImportPageAccess()
{
    return importPageAccessStore();
}

CmObject* findImportController(BrowserNode* node)
{
    RootNode* root = node ? node->getRoot() : nullptr;
    if (!root)
        return nullptr;
    if (CmObject* controller = root->getObject("ImportController"))
        return controller;
    // The page makes its roots with itself as their controller.
    return root->getController();
}

VstSampler* importSamplerOf(BrowserNode* node)
{
    CmObject* controller = findImportController(node);
    if (auto* sampler = cmCast<VstSampler>(controller))
        return sampler;
    const ImportPageAccess& access = getImportPageAccess();
    return controller && access.getSampler ? access.getSampler(controller) : nullptr;
}

GTree* importTreeOf(BrowserNode* node)
{
    if (CmObject* controller = findImportController(node))
        if (const ImportPageAccess& access = getImportPageAccess(); access.getTree)
            if (GTree* tree = access.getTree(controller))
                return tree;
    // Reached without a controller or callback, and also when the callback returns null.
    RootNode* root = node ? node->getRoot() : nullptr;
    return root ? cmCast<GTree>(root->getObject("GTree")) : nullptr;
}
