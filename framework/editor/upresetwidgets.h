/*
 * Gathers the headers of the preset dialog, controller and view, so that one include brings them
 * in together.
 */
#pragma once
#include "framework/core/fcontroller.h"
#include "framework/editor/uorganizepresetsdialog.h"
#include "framework/editor/upresetcontroller.h"
#include "framework/editor/upresetview.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/lists/uoptionmenu.h"
#include "framework/gui/views/uview.h"

#include <string>
#include <vector>

class FPresetList;
class UPresetOptionMenu;
class UPresetListValue;
class UStringList;
class UValue;
