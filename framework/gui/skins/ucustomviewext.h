#pragma once
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/skins/ucustomgroupview.h"
#include "framework/gui/skins/ucustomsettingsgroup.h"
#include "framework/gui/skins/ucustomviewsettings.h"
#include "framework/gui/skins/uextcustomsettingsitem.h"
#include "framework/gui/skins/uextcustomviewsettings.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/views/urowcolumn.h"

#include <cstdint>
#include <vector>

class UCustomGroupView;
class UWindowController;

// The classes made on this one, for the callers of this header.
#include "framework/gui/skins/ufloatingitemcontroller.h"
