/*
 * Holds several entries under one member name, with a class for each kind: nested lists, objects,
 * integers, floats and texts. Each next method asks takePosition for an index into its own array,
 * so reading moves a position stored in the list and two readers of one list disturb each other.
 * Whether entries are owned is fixed at construction, except that makeOwned can turn borrowed
 * texts into owned ones.
 */
#include "framework/xml/fattrlist.h"

#include "framework/base/cmarray.h"
#include "framework/xml/fattributes.h"

#include <cstring>

CM_IMPLEMENT_CLASS_ABSTRACT(FAttrList, CmObject)
CM_IMPLEMENT_CLASS(FSubList, FAttrList)
CM_IMPLEMENT_CLASS(FObjectList, FAttrList)
CM_IMPLEMENT_CLASS(FIntList, FAttrList)
CM_IMPLEMENT_CLASS(FFloatList, FAttrList)
CM_IMPLEMENT_CLASS(FStringList, FAttrList)

namespace {

CmArray* newArray(int16_t mode)
{
    auto* a = new CmArray(0, 10);
    // Set before anything is added, so that every entry falls under the same ownership rule.
    a->ownership = mode;
    return a;
}

char* copyText(const char* text)
{
    size_t n = strlen(text) + 1;
    char* c = new char[n];
    memcpy(c, text, n);
    return c;
}

} // namespace

// With two entries successive calls give 0, 1, -1 and then 0 again: reaching the end rewinds, so
// the next pass needs no reset. An empty list gives -1 each time.
int32_t FAttrList::takePosition()
{
    if (position >= 0 && position < getCount())
        return position++;
    position = 0;
    return -1;
}

FSubList::FSubList()
    : items(newArray(CmContainer::kTakesOver))
{
}

FSubList::FSubList(const FSubList& other)
    : FAttrList(other)
    , items(newArray(CmContainer::kTakesOver))
{
    for (int32_t i = 0; i < other.getCount(); ++i)
        if (FAttributes* a = other.at(i))
            items->add(a->clone());
}

FSubList::~FSubList()
{
    items->decRef();
}

int32_t FSubList::getCount() const
{
    return items->getCount();
}

bool FSubList::add(FAttributes* list)
{
    return list && items->add(list);
}

FAttributes* FSubList::at(int32_t index) const
{
    return static_cast<FAttributes*>(items->at(index));
}

FAttributes* FSubList::next()
{
    int32_t i = takePosition();
    return i < 0 ? nullptr : at(i);
}

FObjectList::FObjectList(bool owned)
    : items(newArray(owned ? CmContainer::kTakesOver : CmContainer::kNotOwned))
    , owned(owned)
{
}

FObjectList::FObjectList(const FObjectList& other)
    : FAttrList(other)
    , items(newArray(other.owned ? CmContainer::kTakesOver : CmContainer::kNotOwned))
    , owned(other.owned)
{
    for (int32_t i = 0; i < other.getCount(); ++i)
        if (CmObject* o = other.at(i))
            items->add(owned ? o->clone() : o);
}

FObjectList::~FObjectList()
{
    items->decRef();
}

int32_t FObjectList::getCount() const
{
    return items->getCount();
}

bool FObjectList::add(CmObject* object)
{
    return object && items->add(object);
}

CmObject* FObjectList::at(int32_t index) const
{
    return items->at(index);
}

CmObject* FObjectList::next(bool& atEnd)
{
    int32_t i = takePosition();
    atEnd = i < 0;
    return atEnd ? nullptr : at(i);
}

bool FIntList::next(int64_t& out)
{
    int32_t i = takePosition();
    // At the end out keeps its old value, so callers must test the result.
    if (i < 0)
        return false;
    out = items.at(i);
    return true;
}

bool FFloatList::next(double& out)
{
    int32_t i = takePosition();
    if (i < 0)
        return false;
    out = items.at(i);
    return true;
}

FStringList::FStringList(bool ownsTexts)
    : items(0, 10)
    , owns(ownsTexts)
{
}

FStringList::FStringList(const FStringList& other)
    : FAttrList(other)
    , items(0, 10)
    , owns(other.owns)
{
    for (int32_t i = 0; i < other.getCount(); ++i) {
        const char* t = other.at(i);
        // Owned texts are duplicated because each list deletes its own; borrowed ones stay shared
        // with the source.
        items.add(owns ? copyText(t) : const_cast<char*>(t));
    }
}

FStringList::~FStringList()
{
    if (owns)
        for (int32_t i = 0; i < items.getCount(); ++i)
            delete[] items.at(i);
}

bool FStringList::add(const char* text)
{
    if (!text)
        return false;
    char* t = owns ? copyText(text) : const_cast<char*>(text);
    if (items.add(t))
        return true;
    // The array did not accept the copy, so no destructor would ever free it.
    if (owns)
        delete[] t;
    return false;
}

const char* FStringList::at(int32_t index) const
{
    if (index < 0 || index >= items.getCount())
        return nullptr;
    return const_cast<CmTArray<char*>&>(items).at(index);
}

const char* FStringList::next(bool& atEnd)
{
    int32_t i = takePosition();
    atEnd = i < 0;
    return atEnd ? nullptr : at(i);
}

void FStringList::makeOwned()
{
    // A second pass would overwrite the owned copies and leak them.
    if (owns)
        return;
    for (int32_t i = 0; i < items.getCount(); ++i)
        items.at(i) = copyText(items.at(i));
    // From here on the destructor deletes the entries, which is right only once each of them is a
    // copy; the caller's original texts are not freed.
    owns = true;
}
