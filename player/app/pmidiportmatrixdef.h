/*
 * Extends the port table by a column tied to the merged input device, which the constructor looks
 * up and both cell methods consult.
 */
#pragma once
#include "player/devicesui/pportsetupdef.h"

#include <cstdint>
#include <utility>
#include <vector>

class PMergedMidiInput;

// The MIDI port table with one more column: whether a source feeds
// "All MIDI Inputs".
class PMidiPortMatrixDef : public PPortSetupDef
{
    CM_DECLARE_IDENTITY(PMidiPortMatrixDef, PPortSetupDef)
public:
    // Cell methods compare against this index, so it must match the column's place in the list.
    enum : int32_t { kAllInputsColumn = 6 };

    explicit PMidiPortMatrixDef(const PPortQuery& query);
    PMidiPortMatrixDef(const PMidiPortMatrixDef& other) = default;
    PMidiPortMatrixDef* clone() const override { return new PMidiPortMatrixDef(*this); }

    bool drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row) override;
    bool onCellClick(const FTypes::Rect& rect, int32_t column, int32_t row, bool byKey) override;
    PMergedMidiInput* getMergedInput() const { return mergedInput; }

private:
    // Held without a reference; clones share the pointer.
    PMergedMidiInput* mergedInput = nullptr;
};
