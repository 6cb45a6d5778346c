#pragma once
#include "framework/gui/draw/ubitmap.h"
#include "framework/gui/draw/ubitmapcollection.h"

#include <string>
#include <vector>

class FPath;
class UBitmapCollection;

// An object that follows the skin: told after a new skin is in force. Made
// registered with the skin builder (through USkinServices); a copy made with
// the protected constructor stays unregistered. Main thread only.
class ISkinDependent
{
public:
    ISkinDependent();
    ISkinDependent(const ISkinDependent&) = delete;
    ISkinDependent& operator=(const ISkinDependent&) = delete;
    virtual ~ISkinDependent();

    virtual void skinChanged() = 0;
    // A second notice that nothing sends through the builder's list.
    virtual void skinNoticeReserved() {}

protected:
    explicit ISkinDependent(bool registerNow);
};
