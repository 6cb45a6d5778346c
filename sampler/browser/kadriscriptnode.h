/*
 * Declares the browser node for a text sample list, whose children come from a program built out
 * of the list and whose import goes through loadSelectedNodes.
 */
#pragma once
#include "sampler/browser/vstfilenodes.h"
#include "sampler/browserbase/importitems.h"

#include <cstdint>
#include <vector>

// A drum module's text sample list ("vst samples"): lists the zones it makes.
class KadriScriptNode : public VstFileNode
{
public:
    using VstFileNode::VstFileNode;
    KadriScriptNode* clone() const override { return new KadriScriptNode(*this); }

    void getSubNodes(CmContainer& out) override;
    const char* getTypeName() const override { return "Kadri/Pelto Script"; }
    // Leaves out untouched and reports failure, so callers get no file bytes from this node.
    bool readFileBytes(std::vector<uint8_t>& out) const override { (void)out; return false; }
    bool performImport(CmContainer& pending, CmContainer& rest, ImportOptions& options) override;
    const char* getIconName() const override { return "icon.txt"; }

    CM_DECLARE_IDENTITY(KadriScriptNode, VstFileNode)
};
