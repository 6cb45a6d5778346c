/*
 * Represents a sampler disc in a drive as the top of its own tree: nodes below it reach the disc's
 * importer through it and share the bank made in its constructor. Ejecting drops the importer,
 * after which getImporter answers null and listing or importing does nothing.
 */
#include "sampler/browser/usfdevicenode.h"

#include "framework/core/fmessage.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "sampler/browser/browsercontroller.h"
#include "sampler/browser/importpageaccess.h"
#include "sampler/browser/usfnodesshared.h"
#include "sampler/browserbase/filenodebase.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>

UsfDeviceNode::UsfDeviceNode(BrowserNode* parent, UsfImport* importer, const char* deviceName)
    : UsfBaseNode(parent, "", nullptr)
    , importer(importer)
    , deviceName(deviceName ? deviceName : "")
{
    const char* format = importer ? importer->getFormatName() : nullptr;
    // The member is read here, not the parameter, because the parameter may be null.
    setName(format && *format ? format : this->deviceName.c_str());
    ensureBank();
}

int32_t UsfDeviceNode::queryInterface(const FUID& id, void** object)
{
    if (usfnodes::usfNodeQuery<IImportItem>(this, id, object) == kResultOk) return kResultOk;
    if (usfnodes::usfNodeQuery<IProgramItem>(this, id, object) == kResultOk) return kResultOk;
    return BrowserNode::queryInterface(id, object);
}

bool UsfDeviceNode::openInImporter(UsfImport* importer)
{
    if (!importer || deviceName.empty()) return false;
    try {
        return importer->UsfOpenFolder(deviceName.c_str()) >= 0;
    } catch (...) {
        return false;
    }
}

void UsfDeviceNode::addMenuItems(UContextMenu& menu)
{
    menu.addItem(translateLiteral("Eject Disc"), kTagEject, this);
    menu.addItem("~-~");
}

int32_t UsfDeviceNode::receiveMessage(FMessage* message)
{
    if (!message || !message->isName("MenuSelect") || message->getInt("Tag") != kTagEject) return 0;
    // A failing eject is ignored so that the importer is still dropped and the node still leaves
    // the page. Copies of the node keep their own share of the importer.
    if (importer) {
        try {
            importer->UsfEject();
        } catch (...) {
        }
        importer.reset();
    }
    // The ejected disc leaves the page.
    if (auto* page = cmCast<BrowserController>(findImportController(this))) {
        // Removal may give up the last other reference, so one is held until the call returns.
        incRef();
        page->removeNode(this, false);
        decRef();
    }
    return 1;
}

bool UsfDeviceNode::refresh()
{
    // True means there is nothing to rebuild, which also covers an ejected disc and a failed scan.
    if (!importer) return true;
    try {
        return !importer->UsfScanDisk();
    } catch (...) {
        return true;
    }
}
