/*
 * Paints the editor window's background by handing each redraw to the shared painter, with the
 * rectangle taken as content coordinates. Without a platform window nothing is painted and the
 * call returns false.
 */
#include "sampler/editor/controllers/briseleditorwindow.h"

#include "framework/gui/app/ueventhandler.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/views/uwindow.h"
#include "platform/ui/ui.h"
#include "sampler/editor/controllers/briseleditor.h"
#include "sampler/editor/controllers/briseleditorshared.h"
#include "sampler/model/vstsample.h"
#include "sampler/model/vstsamplespool.h"

#include <strings.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>

bool BriselEditorWindow::drawBackground(const FTypes::Rect& r)
{
    if (!getPlatformWindow())
        return false;
    briseleditor::briselPaintEditorBack(this, r, false);
    return true;
}
