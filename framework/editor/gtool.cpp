/*
 * Supplies the default behaviour of editing tools: a list of options with one current tag, and the
 * cursor and icon that follow from it. Changing the tag or the view ends in configureView, which
 * sends the viewer a message carrying the tool and the tag. Specific tools override
 * createManipulator, which makes nothing here.
 */
#include "framework/editor/gtool.h"

#include "framework/core/fmessage.h"
#include "framework/editor/gviewer.h"
#include "framework/gui/app/ucursor.h"
#include "framework/gui/description/uidescription.h"
#include "framework/gui/description/uiwizard.h"

GTool::GTool(GViewer* v)
    : view(v)
{
    options.ownership = CmContainer::kTakesOver;
}

// The clone has no view, so it needs setView, or a createManipulator that adopts a viewer, before
// it can work on one.
GTool::GTool(const GTool& other)
    : CmObject(other)
    , toolFlags(other.toolFlags)
    , optionTag(other.optionTag)
    , cursorKind(other.cursorKind)
{
    options.ownership = CmContainer::kTakesOver;
    for (int32_t i = 0; i < other.options.getCount(); ++i)
        options.append(other.options.at(i)->clone());
}

UBitmap* GTool::getSkinBitmap(const char* name)
{
    UIWizard* wizard = UIWizard::peekInstance();
    UIDescription* description = wizard ? wizard->peekDescription() : nullptr;
    return description ? description->getBitmap(name) : nullptr;
}

GManipulator* GTool::createManipulator(GViewer*, const UPoint&)
{
    return nullptr;
}

bool GTool::performManipulation(GManipulator* manipulator)
{
    return manipulator && manipulator->perform();
}

void GTool::configureView()
{
    if (!view || optionTag == -1)
        return;
    FMessage message("ToolConfigure");
    message.setInt("OptionTag", optionTag);
    message.setObject("Tool", this, 0);
    view->receiveMessage(&message);
}

void GTool::setView(GViewer* viewer)
{
    view = viewer;
    configureView();
}

void GTool::setOptionTag(int32_t tag)
{
    optionTag = tag;
    // Observers are told before the viewer is configured; both happen even if the tag is the same
    // as before.
    changed(kChanged);
    configureView();
}

UCursor* GTool::getCursor(const UPoint&)
{
    // A cursor kind from 1 to 5 wins over the cursor of the current option.
    switch (cursorKind) {
    case 1:
        return UCursor::get(6);
    case 2:
        return UCursor::get(7);
    case 3:
        return UCursor::newThemeCursor(8);
    case 4:
        return UCursor::newThemeCursor(7);
    case 5:
        return UCursor::get(11);
    default:
        break;
    }
    if (optionTag >= 0)
        for (int32_t i = 0; i < options.getCount(); ++i)
            if (GToolOption* option = getOption(i); option->tag == optionTag) {
                if (option->cursor) {
                    // The option keeps its own reference, so the caller needs a new one.
                    option->cursor->incRef();
                    return option->cursor;
                }
                // The first option with the tag settles the search; without a cursor of its own it
                // gets the default.
                break;
            }
    return UCursor::get(0);
}

UBitmap* GTool::getIcon()
{
    int32_t index = getOptionIndex();
    return index >= 0 ? getOption(index)->icon : nullptr;
}

void GTool::addOption(const char* name, int32_t tag, UBitmap* icon, UCursor* cursor)
{
    // Set again here because the default constructor does not set it, and the list must own the
    // options it is given.
    options.ownership = CmContainer::kTakesOver;
    // The first option becomes the current one without notifying anybody: adding tags 5 and 6
    // leaves 5.
    if (options.getCount() == 0)
        optionTag = tag;
    options.append(new GToolOption(name, tag, icon, cursor));
}

bool GTool::hasOption(const char* name, int32_t tag) const
{
    for (int32_t i = 0; i < options.getCount(); ++i) {
        GToolOption* option = getOption(i);
        if (option->tag == tag && cmNameEquals(option->name.text(), name ? name : ""))
            return true;
    }
    return false;
}

int32_t GTool::getOptionIndex() const
{
    for (int32_t i = 0; i < options.getCount(); ++i)
        if (getOption(i)->tag == optionTag)
            return i;
    return -1;
}

void GTool::selectOption(int32_t index)
{
    // An index out of range is ignored, so the -1 of getOptionIndex can be passed in.
    if (index >= 0 && index < options.getCount())
        setOptionTag(getOption(index)->tag);
}

// Returns whether the kind changed; showing the new cursor is left to the caller.
bool GTool::setCursorKind(int32_t kind)
{
    if (kind == cursorKind)
        return false;
    cursorKind = kind;
    return true;
}
