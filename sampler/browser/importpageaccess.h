#pragma once
#include <cstdint>

class BrowserNode;
class CmObject;
class GTree;
class IBrowserNodeFilter;
class VstSampler;
struct AutoBrowseFilter;

// What the nodes of the file database and of the sampler's files need from
// the import page's controller: the object a tree's root keeps as
// "ImportController", else the root's controller. The page installs these once at start-up; every entry
// may stay null, and the nodes then do without it (the tree is the root's
// "GTree", no sampler, no rescan bracket, the filter asked as it is).
struct ImportPageAccess
{
    // The sampler the page loads into and previews with.
    VstSampler* (*getSampler)(CmObject* controller) = nullptr;
    // The page's tree that shows the node.
    GTree* (*getTree)(CmObject* controller) = nullptr;
    // The page shows the selected sample's information anew.
    void (*refreshSampleInfo)(CmObject* controller) = nullptr;
    // Around the rescan of an auto-browse folder: the page's filter is
    // suspended with its generation at -100, and afterwards gets its old
    // state back and announces a change.
    void (*beginRescan)(CmObject* controller) = nullptr;
    void (*endRescan)(CmObject* controller) = nullptr;
    // The page filter's types, category and generation; false for a filter
    // that is not the page's.
    bool (*readFilter)(IBrowserNodeFilter* filter, AutoBrowseFilter& out) = nullptr;
    // Deletes the page's selection when it holds the node, else the node
    // alone, and takes the gone entries out of the page's tree; false when
    // the page does not do it.
    bool (*deleteSelection)(CmObject* controller, BrowserNode* node) = nullptr;
};

void setImportPageAccess(const ImportPageAccess& access);
const ImportPageAccess& getImportPageAccess();

// The root's "ImportController", else the root's controller, or null.
CmObject* findImportController(BrowserNode* node);
// The controller itself when it is the sampler, else through the installed
// access: null without controller or entry.
VstSampler* importSamplerOf(BrowserNode* node);
// The page's tree, else the root's "GTree".
GTree* importTreeOf(BrowserNode* node);
