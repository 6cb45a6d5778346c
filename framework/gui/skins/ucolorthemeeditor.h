/*
 * Gathers the headers of the theme panel, its view and its table definition, so one include brings
 * in the editor.
 */
#pragma once
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "framework/gui/lists/umatrixdef.h"
#include "framework/gui/skins/ucolorthemepanel.h"
#include "framework/gui/skins/ucolorthemeview.h"
#include "framework/gui/skins/uthemematrixdef.h"
#include "framework/gui/views/upanel.h"
#include "framework/gui/views/uview.h"

class UColorTheme;
class UColorThemeItem;
class UMatrixView;
