#pragma once
// A folder of the test shown in the import page's browser, as the page shows
// a disc folder it was asked to open, and sample frames for the files in it.
#include "framework/base/cmlinkedlist.h"
#include "framework/core/fmessage.h"
#include "framework/editor/gtree.h"
#include "framework/editor/gtreeviewer.h"
#include "framework/files/fnpath.h"
#include "sampler/browser/importcontroller.h"
#include "sampler/browserbase/browsernode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace importfoldertest {

// 16-bit frames of a saw tooth.
inline std::vector<unsigned char> sawFrames(int32_t frames)
{
    std::vector<unsigned char> data;
    for (int32_t f = 0; f < frames; ++f) {
        const uint16_t v = uint16_t(int16_t(((f % 100) - 50) * 400));
        data.push_back(uint8_t(v & 0xFF));
        data.push_back(uint8_t(v >> 8));
    }
    return data;
}

// The folder as the disc tree's one folder, focused, so that the page's
// list shows its files; its tree entry.
inline GTreeEntry* showFolder(ImportController* page, const std::string& folder)
{
    auto* nodes = new CmLinkedList;
    nodes->add(new FolderNode(nullptr, new FNPath(folder.c_str(), FPath::kFolder)));
    FMessage open("openDiscNodes");
    open.setObject("nodes", nodes, 0);
    open.setString("treeTitle", "Fixture");
    page->receiveMessage(&open);
    nodes->decRef();
    GTreeEntry* entry = page->getTree()->getRoot()->firstChild();
    if (entry)
        page->getTreeViewer()->setFocusEntry(entry, false, false);
    return entry;
}

} // namespace importfoldertest
