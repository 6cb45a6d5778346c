#pragma once
#include "framework/editor/gtreeinformer.h"

#include <cstdint>

// The informer of the editor's tree: the check marks of the "Store" column.
class GTreePrefInformer : public GTreeInformer
{
public:
    GTreePrefInformer(GTree* tree, uint32_t flags)
        : GTreeInformer(tree, flags)
    {
    }
    GTreePrefInformer(const GTreePrefInformer& other) = default;
    GTreePrefInformer* clone() const override { return new GTreePrefInformer(*this); }

    bool drawCell(GTreeEntry* entry, UDrawPort& port, const FTypes::Rect& r, int32_t column, int32_t row) override;
    // Toggles the mark and gives its state to the folders below, or to every
    // folder of the tree while a modifier key is held.
    bool editCell(GTreeEntry* entry, const FTypes::Rect& r, int32_t column, CmObject* viewer, int32_t kind) override;
};
