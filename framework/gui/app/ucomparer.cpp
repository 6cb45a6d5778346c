#include "framework/gui/app/ucomparer.h"

#include "framework/commands/gcommandmanager.h"
#include "framework/core/fmessage.h"
#include "framework/core/fmessenger.h"
#include "framework/core/ulanguage.h"
#include "framework/files/fnpath.h"
#include "framework/gui/app/uapplication.h"
#include "framework/gui/app/ucontroller.h"
#include "framework/gui/app/uhostservices.h"
#include "framework/gui/draw/utranslator.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/umenubar.h"

#include <cstdio>
#include <cstring>
#include <string>

UComparer& UComparer::get()
{
    static UComparer comparer;
    return comparer;
}

int32_t UComparer::queryInterface(const FUID& id, void** obj)
{
    if (!obj)
        return kInvalidArgument;
    if (id == FUnknown::iid || id == IComparer::iid) {
        *obj = static_cast<IComparer*>(this);
        return kResultOk;
    }
    *obj = nullptr;
    return kNoInterface;
}

namespace {

CmObject* comparerObjectOf(FUnknown* unknown)
{
    void* obj = nullptr;
    if (!unknown || unknown->queryInterface(kCastQueryId, &obj) != kResultOk)
        return nullptr;
    return static_cast<CmObject*>(obj);
}

} // namespace

int32_t UComparer::isSame(FUnknown* a, FUnknown* b)
{
    CmObject* oa = comparerObjectOf(a);
    CmObject* ob = comparerObjectOf(b);
    if (oa && ob)
        return oa == ob ? kResultOk : kResultFalse;
    FUnknown* ia = nullptr;
    FUnknown* ib = nullptr;
    if (a)
        a->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&ia));
    if (b)
        b->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&ib));
    bool same = ia == ib;
    if (ia)
        ia->release();
    if (ib)
        ib->release();
    return same ? kResultOk : kResultFalse;
}

int32_t UComparer::compare(FUnknown* a, FUnknown* b, int32_t* order)
{
    CmObject* oa = comparerObjectOf(a);
    CmObject* ob = comparerObjectOf(b);
    if (!oa || !ob)
        return kInvalidArgument;
    if (order)
        *order = oa->compare(ob);
    return kResultOk;
}
