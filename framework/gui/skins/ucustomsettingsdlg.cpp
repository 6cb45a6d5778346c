#include "framework/gui/skins/ucustomsettingsdlg.h"

#include "framework/editor/fpresetpool.h"
#include "framework/editor/upresetlistvalue.h"
#include "framework/editor/upresetwidgets.h"
#include "framework/gui/description/fviewnode.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/lists/umatrixview.h"
#include "framework/gui/skins/ucustomviewsettings.h"
#include "framework/gui/values/uvalue.h"
#include "framework/gui/values/uvaluecontainer.h"
#include "framework/gui/views/uwindow.h"

#include <algorithm>
#include <vector>
