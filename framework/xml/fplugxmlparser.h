#pragma once
#include "framework/core/funknown.h"
#include "framework/xml/fxmlparser.h"

#include <cstdint>

class IXmlParser2;

// The receiver a component hands to IXmlParser::setup; a plain table without
// reference counting.
class IXmlParserHandler
{
public:
    virtual bool onStartElement(IXmlParser2* parser, const char* name, int32_t count, const char* const* names,
                                const char* const* values, bool isEmpty, void* userData)
        = 0;
    virtual bool onEndElement(IXmlParser2* parser, const char* name, void* userData) = 0;
    virtual void onCharacters(IXmlParser2* parser, const char* data, int32_t length, void* userData) = 0;

protected:
    ~IXmlParserHandler() = default;
};

// The XML reader seen from components. Results: 0 success, 1 failure, 2 a bad
// argument, 5 no handler set.
class IXmlParser : public FUnknown
{
public:
    virtual int32_t setup(FUnknown* stream, IXmlParserHandler* handler) = 0;
    virtual int32_t parse(void* userData) = 0;
    // code 1 stops with error 2, any other code with error 1.
    virtual int32_t stop(int32_t code) = 0;
    // The innermost open element, or "".
    virtual int32_t getCurrentElement(const char*& name) = 0;

    static constexpr FUID iid { 0x1E918FA1, 0x96E911D5, 0xBECC00A0, 0xC9A636BC };

protected:
    ~IXmlParser() = default;
};

class IXmlParser2 : public IXmlParser
{
public:
    virtual int32_t setKeepBlanks(bool keep) = 0;
    virtual int32_t setStopAfterRoot() = 0;
    // Seeks the stream to the parse position.
    virtual int32_t syncStream() = 0;

    static constexpr FUID iid { 0x2537E8B9, 0xF40C4885, 0x8FFD8E5D, 0x5FE6C312 };

protected:
    ~IXmlParser2() = default;
};

// FXmlParser for components: forwards elements and character data to the
// component's handler. Its count changes without atomics: one thread only.
class FPlugXmlParser : public FXmlParser, public IXmlParser2
{
public:
    static constexpr int32_t kMaxAttributes = 50;

    FPlugXmlParser();
    ~FPlugXmlParser() override = default;

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return ++refCount; }
    int32_t release() override;

    int32_t setup(FUnknown* stream, IXmlParserHandler* handler) override;
    int32_t parse(void* userData) override;
    int32_t stop(int32_t code) override;
    int32_t getCurrentElement(const char*& name) override;
    int32_t setKeepBlanks(bool keep) override;
    int32_t setStopAfterRoot() override;
    int32_t syncStream() override;

protected:
    bool startElement(const char* name, CmArray* attributes, bool isEmpty, void* userData) override;
    bool endElement(const char* name, void* userData) override;
    void characters(const char* data, int32_t length, void* userData) override;

private:
    int32_t refCount = 1;
    IXmlParserHandler* handler = nullptr;
};
