#pragma once
#include "player/app/pmidisetupview.h"
#include "player/devices/pdevice.h"

#include <cstdint>
#include <utility>
#include <vector>

// The same menus laid out one below the other with names and tooltips.
class PMidiCustomSetupView : public PMidiSetupView
{
public:
    // texts: (name, tooltip) per menu.
    PMidiCustomSetupView(PDevice* device, const std::vector<std::pair<const char*, const char*>>& texts,
                         int32_t style, int32_t titleWidth);
    ~PMidiCustomSetupView() override = default;
};
