#pragma once
#include "framework/gui/app/udragfeedback.h"
#include "sampler/browserbase/importitems.h"

class VsListView;
class VstSampler;

// What a drop on the program list would do: the modifiers choose copy or
// move, merge or replace and a new folder; the row under the pointer (a
// zone row stands for its patch) is outlined and becomes the target. The
// drop reads the options of the last drawing.
class ListViewDragFeedback : public UStandardDragFeedback
{
public:
    // Takes over the reference to the items (may be null).
    ListViewDragFeedback(VstSampler* sampler, ImportItems* items);
    ~ListViewDragFeedback() override;
    ListViewDragFeedback(const ListViewDragFeedback&) = delete;
    ListViewDragFeedback& operator=(const ListViewDragFeedback&) = delete;

    void drawDecoration(UDragPack* package, UView* view, const FTypes::Point& where) override;
    // The options for the package and the held modifiers (UKeyCode bits),
    // then the text; no drawing.
    void chooseOptions(UDragPack* package, int32_t modifiers);

    // The zones dragged out of a list, or null.
    virtual VstSamplesPack* getSamplesPack() const { return nullptr; }
    virtual void updateText() { }

    ImportItems* getItems() const { return items; }
    ImportOptions& getOptions() { return options; }
    bool isCopy() const { return copy; }
    bool holdsPrograms() const { return programs; }
    const FTypes::String& getText() const { return text; }

protected:
    ImportOptions options;
    ImportItems* items;
    bool copy = false;
    bool programs = false;
};

// Zones dragged out of a list: "Move Sample %s", "Copy %d Samples" and the
// like; they always merge into the target.
class ListViewSamplesFeedback : public ListViewDragFeedback
{
public:
    // Holds a reference of its own on the pack.
    ListViewSamplesFeedback(VstSampler* sampler, VstSamplesPack* pack);
    ~ListViewSamplesFeedback() override;
    ListViewSamplesFeedback(const ListViewSamplesFeedback&) = delete;
    ListViewSamplesFeedback& operator=(const ListViewSamplesFeedback&) = delete;

    VstSamplesPack* getSamplesPack() const override { return pack; }
    void updateText() override;

private:
    VstSamplesPack* pack;
};

// Anything else that converts to import items: "Import %d items" with
// "(Merge)", "(Replace)" or "into new folder".
class ListViewImportFeedback : public ListViewDragFeedback
{
public:
    // Takes over the reference to the items.
    ListViewImportFeedback(VstSampler* sampler, ImportItems* items);

    void updateText() override;
};
