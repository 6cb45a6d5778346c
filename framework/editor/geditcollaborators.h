#pragma once
#include "framework/editor/gdragfeedback.h"
#include "framework/editor/geditcontroller.h"
#include "framework/editor/gmanipulator.h"
#include "framework/editor/gtool.h"

// The editing classes a viewer works with: the tool attached to it, the
// manipulator of one gesture, the feedback of a drag over it and the edit
// unit it belongs to. A viewer without a tool, without an edit unit and
// without a drag in progress calls none of them.
