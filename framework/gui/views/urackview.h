#pragma once
#include "framework/gui/views/urowcolumn.h"

#include <cstdint>
#include <vector>

class CmBitSet;
class UValue;

// What a rack needs of its sections: the expand view answers it.
class URackMember
{
public:
    virtual ~URackMember() = default;
    // Does nothing when the state does not change.
    virtual bool setExpanded(bool state) = 0;
    virtual bool isExpanded() const = 0;
    // The name under which the state is stored; empty when unset.
    virtual const char* getStateName() const = 0;
};

// A column of expandable sections, of which it can keep one open at a time,
// storing their states with its window.
class URackView : public URowColumn
{
public:
    URackView();
    URackView(const FTypes::Rect& frame, UValue* value);
    URackView(const URackView& other);
    ~URackView() override;

    bool addView(UView* view) override;
    bool removeView(UView* view) override;
    int32_t receiveMessage(FMessage* message) override;
    // One integer per section under its state name: 1 expanded, 0 collapsed.
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    void expandExclusive(URackMember* member, bool expand);
    void expandNext();
    void expandPrevious();
    void expandFirst();
    void setAllExpanded(bool state);
    void setExpandStates(const CmBitSet& states);
    int32_t getExpandedIndex() const;
    bool isAllCollapsed() const { return getExpandedIndex() < 0; }
    URackMember* findExpandView(const char* name) const;
    bool isExpanded(const char* name) const;
    bool setExpanded(const char* name, bool expand, bool exclusive);
    int32_t getMemberCount() const { return int32_t(members.size()); }

    CM_DECLARE_CLASS(URackView, URowColumn)

private:
    std::vector<URackMember*> members;
    std::vector<UView*> memberViews;
    UValue* value = nullptr;
};
