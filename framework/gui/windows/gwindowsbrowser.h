#pragma once
#include "framework/editor/gtreeinformer.h"
#include "framework/gui/app/udesktop.h"
#include "framework/gui/app/umodaldialog.h"
#include "framework/gui/windows/gwindowsbrowserdialog.h"
#include "framework/gui/windows/gwindowsbrowserview.h"
#include "framework/gui/windows/gwindowsbrowserwindow.h"
#include "framework/gui/windows/gwindowsinformer.h"

#include <cstdint>
#include <vector>

// What the window menu's "Windows..." does: in application mode 0 the modal
// dialog, else the browser window (brought to the front when open).
void openWindowsBrowser();
