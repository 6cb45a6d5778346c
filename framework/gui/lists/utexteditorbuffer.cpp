/*
 * Holds a document's bytes and caret offset and moves them between storage and the view that shows
 * them. While a view is bound it has the newer text, so both ways of storing first pull the text
 * out of it, and loading from an archive pushes the new text back in. The final zero is part of
 * the stored bytes, so "abc" fills 4.
 */
#include "framework/gui/lists/utexteditorbuffer.h"

#include "framework/base/cmarray.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmstring.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fmessage.h"
#include "framework/core/ulanguage.h"
#include "framework/files/farchive.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fstream.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/utexteditor.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "framework/xml/fattributes.h"
#include "platform/spell/spelling.h"
#include "platform/text/language.h"
#include "platform/text/systemstring.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

CM_IMPLEMENT_CLASS(UTextEditorBuffer, CmBuffer)

UTextEditorBuffer::UTextEditorBuffer(const UTextEditorBuffer& other)
    : CmBuffer(other)
    , cursor(other.cursor)
{
}

const char* UTextEditorBuffer::getText() const
{
    return getData() && getFillSize() > 0 ? reinterpret_cast<const char*>(getData()) : "";
}

void UTextEditorBuffer::setText(const char* text)
{
    // Going back to the start makes the new text replace the old one instead of following it; null
    // leaves just the zero.
    rewind();
    putText(text ? text : "");
    putChar(0);
}

void UTextEditorBuffer::updateView()
{
    if (view)
        view->setText(getText());
}

int32_t UTextEditorBuffer::updateFromView()
{
    if (!view)
        return cursor;
    view->getText(*this);
    // This is the lower end of the view's selection, counted in characters, not bytes.
    cursor = view->getCursor();
    return cursor;
}

// Although const, it may rewrite the buffer's own bytes from the view, hence the cast.
bool UTextEditorBuffer::store(FArchive& archive) const
{
    // What is stored is what the screen shows.
    if (view)
        view->getText(const_cast<UTextEditorBuffer&>(*this));
    FStream* stream = archive.getStream();
    if (!stream || !CmBuffer::store(archive))
        return false;
    bool ok = stream->writeInt32(cursor);
    // The write stands left of &&, so it is carried out even when an earlier one failed.
    ok = stream->writeInt32(0) && ok;
    ok = stream->writeInt32(0) && ok;
    return ok && archive.getError() == 0;
}

bool UTextEditorBuffer::load(FArchive& archive)
{
    FStream* stream = archive.getStream();
    if (!stream || !CmBuffer::load(archive))
        return false;
    int32_t spare = 0;
    // The two spare numbers are read only to leave the stream behind this record.
    if (!stream->readInt32(cursor) || !stream->readInt32(spare) || !stream->readInt32(spare))
        return false;
    updateView();
    return true;
}

bool UTextEditorBuffer::storeAttributes(FAttributes& list) const
{
    if (view)
        view->getText(const_cast<UTextEditorBuffer&>(*this));
    list.setBinary("Data", getData(), int32_t(getFillSize()), true);
    list.setIntAttribute("Cursor", cursor);
    return true;
}

bool UTextEditorBuffer::loadAttributes(FAttributes& list)
{
    // Without "Data" the bytes stay as they were, and n - 1 below is never formed from 0.
    const uint32_t n = list.getBinarySize("Data");
    if (n > 0) {
        setSize(n);
        list.getBinary("Data", getData(), n);
        setFillSize(n);
        // A text always ends with its zero, whatever the list held.
        getData()[n - 1] = 0;
    }
    list.getInt("Cursor", cursor);
    return true;
}
