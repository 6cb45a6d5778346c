/*
 * Keeps a script node's text and its compiled form in step: the methods here that change the text
 * also release the compiled object, so it does not outlast its source.
 */
#include "framework/gui/description/fscriptnode.h"

#include "framework/files/fstream.h"
#include "framework/gui/app/ucursor.h"
#include "framework/gui/description/fdescriptionnodes.h"
#include "framework/gui/description/fnodefields.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/ubitmapfont.h"
#include "framework/gui/draw/ubitmaprecord.h"
#include "framework/gui/draw/udibitmap.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/draw/ufonttable.h"
#include "framework/gui/draw/uskinbitmap.h"
#include "framework/gui/views/uscheme.h"
#include "framework/gui/views/uwindowshape.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

FScriptNode::~FScriptNode()
{
    releaseScript();
}

void FScriptNode::releaseScript()
{
    if (compiled)
        compiled->release();
    compiled = nullptr;
}

void FScriptNode::readAttributes(const UIAttributes& list)
{
    FTagNode::readAttributes(list);
    releaseScript();
}

void FScriptNode::setText(const char* text)
{
    script = text ? text : "";
    releaseScript();
}

// Appends only what still fits within kMaxTextLength and drops the rest without a sign to the
// caller.
void FScriptNode::appendText(const char* text, int32_t length)
{
    int32_t room = kMaxTextLength - script.length();
    if (text && length > 0 && room > 0)
        script.append(text, std::min(length, room));
    releaseScript();
}

bool FScriptNode::read(FStream& stream)
{
    // Releasing first means that a failed read cannot leave the old compiled script beside changed
    // text.
    releaseScript();
    return FTagNode::read(stream) && UINodeStream::readText(stream, script);
}

bool FScriptNode::write(FStream& stream) const
{
    return FTagNode::write(stream) && UINodeStream::writeText(stream, script.text());
}

// One number, 0 when the attribute is missing, stored right after the name and data that the base
// class writes.
UI_NODE_FIELD_TABLE(FDefinitionNode, FTagNode, integer(&FDefinitionNode::value, 0, "value", 0))
