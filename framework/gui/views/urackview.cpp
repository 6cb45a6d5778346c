/*
 * Keeps track of which children of a column are expandable sections and opens or closes them by
 * position, by name or all together. Adding a view registers it when it is also a rack member, and
 * the navigation, lookup and storage methods then work on that list. Two parallel vectors hold
 * each section as a member and as a view, and they must change together, index for index. Expanded
 * states are not cached here but asked of the sections each time.
 */
#include "framework/gui/views/urackview.h"

#include "framework/base/cmbitset.h"
#include "framework/core/fmessage.h"
#include "framework/gui/values/uvalue.h"
#include "framework/xml/fattributes.h"

#include <algorithm>

CM_IMPLEMENT_CLASS(URackView, URowColumn)

URackView::URackView()
    : URowColumn(FTypes::Rect(), kVertical)
{
}

URackView::URackView(const FTypes::Rect& r, UValue* v)
    : URowColumn(r, kVertical)
    , value(v)
{
    // The rack keeps its own reference, given back in the destructor.
    if (value)
        value->addRef();
    flags |= kStoredWithWindow;
}

URackView::URackView(const URackView& other)
    : URowColumn(other)
    , members(other.members)
    , memberViews(other.memberViews)
    , value(other.value)
{
    if (value)
        value->addRef();
}

URackView::~URackView()
{
    if (value)
        value->release();
    members.clear();
    memberViews.clear();
}

bool URackView::addView(UView* view)
{
    URowColumn::addView(view);
    // A view that is no rack member still joins the column but is not tracked. Adding the same
    // section twice lists it once.
    auto* member = dynamic_cast<URackMember*>(view);
    if (member && std::find(members.begin(), members.end(), member) == members.end()) {
        members.push_back(member);
        memberViews.push_back(view);
    }
    return true;
}

bool URackView::removeView(UView* view)
{
    auto it = std::find(memberViews.begin(), memberViews.end(), view);
    if (it != memberViews.end()) {
        // The position found among the views picks the entry to erase among the members, so this
        // has to come before the view's own entry goes and the iterator becomes invalid.
        members.erase(members.begin() + (it - memberViews.begin()));
        memberViews.erase(it);
    }
    return URowColumn::removeView(view);
}

int32_t URackView::receiveMessage(FMessage* message)
{
    if (message && message->isName("UExpandViewAware"))
        return 1;
    if (message && message->isName("expandStateChanged")) {
        // Passes on that some section changed; the 0 does not tell which one.
        if (value)
            value->setValueNotify(0);
        return 1;
    }
    return URowColumn::receiveMessage(message);
}

void URackView::expandExclusive(URackMember* member, bool expand)
{
    if (!member)
        return;
    // Collapsing touches just this section, so the rack can end up with none open.
    if (!expand) {
        member->setExpanded(false);
        return;
    }
    member->setExpanded(true);
    // Walks a copy, because a section's reaction to the change could add or remove views and
    // invalidate iterators of the live list.
    for (URackMember* m : std::vector<URackMember*>(members))
        if (m != member)
            m->setExpanded(false);
}

int32_t URackView::getExpandedIndex() const
{
    // With several sections open, the first in order counts.
    for (size_t i = 0; i < members.size(); i++)
        if (members[i]->isExpanded())
            return int32_t(i);
    return -1;
}

void URackView::expandNext()
{
    if (members.empty())
        return;
    int32_t i = getExpandedIndex();
    int32_t n = int32_t(members.size());
    // Wraps around: with three sections, index 2 leads to 3 % 3 = 0. With none open it starts at
    // the first.
    expandExclusive(members[size_t(i < 0 ? 0 : (i + 1) % n)], true);
}

void URackView::expandPrevious()
{
    if (members.empty())
        return;
    int32_t i = getExpandedIndex();
    int32_t n = int32_t(members.size());
    // Adding n keeps the remainder from being negative: with three sections, index 0 gives (0 - 1
    // + 3) % 3 = 2. With none open it starts at the last.
    expandExclusive(members[size_t(i < 0 ? n - 1 : (i - 1 + n) % n)], true);
}

void URackView::expandFirst()
{
    if (!members.empty())
        expandExclusive(members.front(), true);
}

void URackView::setAllExpanded(bool state)
{
    for (URackMember* m : std::vector<URackMember*>(members))
        m->setExpanded(state);
}

void URackView::setExpandStates(const CmBitSet& states)
{
    std::vector<URackMember*> list(members);
    // Sections beyond the end of the set are collapsed: a set of size 2 closes the third of three.
    // The size check must come first, so that no bit outside the set is asked for.
    for (size_t i = 0; i < list.size(); i++)
        list[i]->setExpanded(int32_t(i) < states.getSize() && states.isSet(int32_t(i)));
}

URackMember* URackView::findExpandView(const char* name) const
{
    // A null name is searched as an empty one and so finds the first section without a state name.
    FTypes::String wanted(name ? name : "");
    for (URackMember* m : members)
        if (FTypes::String(m->getStateName()).compare(wanted) == 0)
            return m;
    return nullptr;
}

bool URackView::isExpanded(const char* name) const
{
    URackMember* m = findExpandView(name);
    return m && m->isExpanded();
}

bool URackView::setExpanded(const char* name, bool expand, bool exclusive)
{
    URackMember* m = findExpandView(name);
    if (!m)
        return false;
    // True means that the section was found, not that its state changed.
    if (exclusive)
        expandExclusive(m, expand);
    else
        m->setExpanded(expand);
    return true;
}

bool URackView::storeAttributes(FAttributes& list) const
{
    for (URackMember* m : members)
        list.setIntAttribute(m->getStateName(), m->isExpanded() ? 1 : 0);
    return true;
}

bool URackView::loadAttributes(FAttributes& list)
{
    for (URackMember* m : std::vector<URackMember*>(members)) {
        int32_t state = 0;
        bool present = list.getInt(m->getStateName(), state);
        // A section with no stored value is collapsed rather than left as it was.
        m->setExpanded(present && state > 0);
    }
    return true;
}
