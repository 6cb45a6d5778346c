#pragma once
#include "framework/gui/app/udialog.h"
#include "framework/gui/lists/umatrixdef.h"

#include <cstdint>

class UCustomSettingsItem;
class UCustomViewSettings;
class UPresetController;
class UValueContainer;

// The classes made on this one, for the callers of this header.
#include "framework/gui/skins/ucustomitemsdef.h"
#include "framework/gui/skins/ucustomsettingsdlgcontroller.h"
