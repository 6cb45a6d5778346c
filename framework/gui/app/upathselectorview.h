#pragma once
#include "framework/gui/views/uview.h"

#include <cstdint>

class CmLinkedList;
class FFileType;
class FPath;
class UControl;
class UValue;

// A path in an edit field, with an optional label and an optional browse
// button that opens the file or folder dialog. Typed text becomes the path
// (with the existence flag only when it names something that exists);
// dependents hear change 1 whenever the path is applied or shown anew.
class UPathSelectorView : public UView
{
public:
    enum : int32_t {
        kLabelTop = 0x01,
        kPlainEdit = 0x02,
        kMustExist = 0x04,
        kOpenPackages = 0x08,
        kKindMask = 0xF0,
        kFileKind = 0x10,
    };
    static constexpr int32_t kBrowseTag = 101;

    UPathSelectorView();
    // With a text value the path comes from its text and a path given is
    // not used; without one the view makes its own.
    UPathSelectorView(const FTypes::Rect& frame, int32_t flags, FPath* path, const char* label,
                      const char* buttonTitle, UValue* textValue);
    UPathSelectorView(const UPathSelectorView& other);
    ~UPathSelectorView() override;

    // The button title of path selectors: "Browse..." translated.
    static const char* getBrowseText();

    // Callers may assign to it; then they call updateText.
    FPath* getPath() const { return path; }
    void setPath(FPath* newPath);
    // The text value takes the path's full text; dependents hear change 1.
    void updateText();
    void showPath() { updateText(); }
    bool hasPath() const;
    bool isFolderMode() const { return (flags & kKindMask) != kFileKind; }
    bool isAcceptable(FPath* candidate) const;
    // Copied into the view's list of types for the file dialog.
    void addFileType(const FFileType& type);
    void setEnabled(bool on) override;
    virtual bool isEnabled() const;

    int32_t getPathFlags() const { return flags; }
    UValue* getTextValue() const { return textValue; }
    UControl* getBrowseButton() const { return browseButton; }
    CmLinkedList* getFileTypes() const { return fileTypes; }

    void update(CmObject* sender, int32_t message) override;
    void sizeToFit(int32_t marginRight, int32_t marginBottom) override;

    CM_DECLARE_CLASS(UPathSelectorView, UView)

private:
    void applyTypedText();
    void browse();

    int32_t flags = 0;
    FPath* path = nullptr;
    UValue* textValue = nullptr;
    UControl* browseButton = nullptr;
    CmLinkedList* fileTypes = nullptr;
};
