/*
 * Turns a title and an address held by pointer into a text link view, checking both when the view
 * is made.
 */
#include "framework/editor/gpreflink.h"

#include "framework/gui/app/ulinkview.h"

GPrefLink::GPrefLink(const char* title, const char* linkAddress)
    : GPreference(title)
    , address(linkAddress)
{
}

UView* GPrefLink::createView(const FTypes::Rect& rect)
{
    if (getName().isEmpty() || !address || !*address)
        return nullptr;
    return ULinkView::createTextLink(rect, getName().text(), address);
}
