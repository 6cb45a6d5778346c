#pragma once
#include "framework/gui/description/uscriptobjectsshared.h"

// The objects that skin scripts see: the global ones ("port", "scheme",
// "skin", "alert", "console", "view", "theApp") and the classes scripts make
// (Bitmap, Rect, Timer). Each answers its class descriptor; property and
// method ids are those of the descriptor. Main thread.
#include "framework/gui/description/usalert.h"
#include "framework/gui/description/usapplication.h"
#include "framework/gui/description/usbitmap.h"
#include "framework/gui/description/usconsole.h"
#include "framework/gui/description/usdrawdevice.h"
#include "framework/gui/description/usrect.h"
#include "framework/gui/description/usscheme.h"
#include "framework/gui/description/usskin.h"
#include "framework/gui/description/ustimer.h"
#include "framework/gui/description/usview.h"
