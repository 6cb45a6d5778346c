#include "framework/editor/pkeywindowdef.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/core/ftypesstring.h"
#include "framework/core/utranslator.h"
#include "framework/gui/draw/udrawdevice.h"
#include "framework/gui/draw/uformatstring.h"

#include <string>

PKeyWindowDef::PKeyWindowDef(CmContainer* k)
    : keys(k)
{
}

PKeyWindowDef::PKeyWindowDef(const PKeyWindowDef& other)
    : UMatrixDef(other)
    , keys(other.keys)
{
}

PKeyWindowDef::~PKeyWindowDef()
{
    delete walk;
}

UMatrixDef* PKeyWindowDef::clone() const
{
    return UMatrixDef::clone();
}

GKeyCommand* PKeyWindowDef::rowAt(int32_t row) const
{
    return keys && row >= 0 ? cmCast<GKeyCommand>(keys->at(row)) : nullptr;
}

bool PKeyWindowDef::drawCell(UDrawDevice& port, const FTypes::Rect& rect, int32_t column, int32_t row)
{
    GKeyCommand* k = walk ? walked : rowAt(row);
    if (!k)
        return false;
    FTypes::Rect cell = rect;
    cell.left += 3;
    std::string text;
    if (column == 0) {
        FTypes::String key;
        k->getKey().toString(key, true);
        text = key.text() ? key.text() : "";
    } else if (column == 1) {
        text = k->getCategory();
    } else if (column == 2) {
        text = k->getCommandName();
    }
    // A title longer than its column loses its middle, not its end unmarked.
    FTypes::String shown(text.c_str());
    UFormatString::shortenText(&port, shown, cell, 1);
    port.drawStringInRect(shown.text(), cell, 1, 0);
    return true;
}

const char* PKeyWindowDef::getRowText(int32_t row)
{
    GKeyCommand* k = rowAt(row);
    return k ? k->getCategory() : nullptr;
}

void PKeyWindowDef::beginRows()
{
    delete walk;
    walk = keys ? keys->newIterator() : nullptr;
    walked = walk && !walk->isDone() ? cmCast<GKeyCommand>(walk->next()) : nullptr;
}

void PKeyWindowDef::nextRow()
{
    walked = walk && !walk->isDone() ? cmCast<GKeyCommand>(walk->next()) : nullptr;
}

void PKeyWindowDef::endRows()
{
    delete walk;
    walk = nullptr;
    walked = nullptr;
}
