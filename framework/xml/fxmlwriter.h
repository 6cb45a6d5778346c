#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>

class CmContainer;
class CmStack;
class FStream;

// The XML writer seen from components. Results are 0 for success, 1 for failure.
class IXmlWriter : public FUnknown
{
public:
    virtual int32_t setStream(FUnknown* stream) = 0;
    virtual int32_t startElement(const char* name, int32_t count, const char* const* names,
                                 const char* const* values, bool isEmpty)
        = 0;
    virtual int32_t endElement(const char* name) = 0;
    virtual int32_t writeText(const char* text, int32_t flag) = 0;

    static constexpr FUID iid { 0xB17ED555, 0xCA824F33, 0xAF3AE93C, 0x6B7260B7 };

protected:
    ~IXmlWriter() = default;
};

// Writes an XML document line by line: one element or text line per line,
// one tab per open element, CR LF at each end. End tags are checked against the
// stack of open elements. No declaration is written. One thread at a time.
class FXmlWriter : public CmObject, public IXmlWriter
{
public:
    enum : int32_t {
        kEscapeValues = 2,
    };

    explicit FXmlWriter(FStream* stream = nullptr, int32_t options = kEscapeValues);
    // Over the same stream, with a copy of the open elements.
    FXmlWriter(const FXmlWriter& other);
    FXmlWriter& operator=(const FXmlWriter&) = delete;
    ~FXmlWriter() override;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    // Any object behind which an FStream stands; otherwise no stream.
    int32_t setStream(FUnknown* stream) override;
    int32_t startElement(const char* name, int32_t count, const char* const* names, const char* const* values,
                         bool isEmpty) override;
    int32_t endElement(const char* name) override;
    // Each line of the text at the current depth, unescaped; 1 when flag is 0.
    int32_t writeText(const char* text, int32_t flag) override;

    // A container of FXmlAttribute.
    bool writeStartTag(const char* name, const CmContainer* attributes, bool isEmpty);
    bool writeComment(const char* text);
    virtual bool writeLine(const char* text, int32_t depth);

    FStream* getStream() const { return stream; }
    int32_t getDepth() const;

    CM_DECLARE_CLASS(FXmlWriter, CmObject)

public:
    FStream* stream;
    CmStack* openElements;
    int32_t options;
};
