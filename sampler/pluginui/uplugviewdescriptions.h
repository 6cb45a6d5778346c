#pragma once
#include "framework/files/ffilesystem.h"
#include "sampler/pluginui/iplugview.h"

#include <cstdint>

class IController;
class UView;

// What a component that brings the user interface of its views offers, by
// view index: a skin description text of its own (with the resource files it
// names) or a plain plug view of a given size. Results: 0 done.

class IPlugViewDescriptions : public FUnknown
{
public:
    // The controller object of the view, with a reference for the caller.
    virtual int32_t getViewController(int32_t index, FUnknown** controller) = 0;
    // With a name buffer (128 bytes) the template's name, with a size the
    // byte size of the text; with a text buffer the text.
    virtual int32_t getViewDescription(int32_t index, char* name128, char* text, int32_t* size) = 0;

    static constexpr FUID iid { 0x0466B783, 0xA08611D5, 0xBECC00A0, 0xC9A636BC };

protected:
    ~IPlugViewDescriptions() = default;
};

class IPlugViewProvider : public FUnknown
{
public:
    virtual int32_t getIndexedViewSize(int32_t index, ViewRect* rect) = 0;
    // The view with a reference for the caller.
    virtual int32_t createIndexedView(int32_t index, const ViewRect* rect, IPlugView** view) = 0;

    static constexpr FUID iid { 0xBB0E69FE, 0x9D7242C8, 0xB875F92A, 0xBE66FAAA };

protected:
    ~IPlugViewProvider() = default;
};

class IPlugResourceFiles : public FUnknown
{
public:
    virtual int32_t reserved1() = 0;
    virtual int32_t reserved2() = 0;
    // With a null buffer the file's byte size; with a buffer of that size its bytes.
    virtual int32_t readFile(const char* path, void* buffer, int32_t* size) = 0;

    static constexpr FUID iid { 0x4B99140E, 0x67E44D4C, 0xA93F8F4F, 0xCEE79F70 };

protected:
    ~IPlugResourceFiles() = default;
};

// The view of one view index of a component, or null; what the component's
// controller does not answer goes to the parent controller. A new view
// carries one reference for the caller.
UView* buildPlugInView(FUnknown* component, int32_t index, IController* parent);

// The file system over the resource files, for the callers of this header.
#include "sampler/pluginui/uplugfilesys.h"
