#pragma once
#include "framework/core/funknown.h"
#include "framework/core/fvariant.h"

#include <cstdint>

// The attribute list seen from components: values pass as FVariant records.
// Results are 0 for success and 1 for failure unless a value is returned.
class IAttributes : public FUnknown
{
public:
    // An owned object variant gives up its ownership to the list.
    virtual int32_t setValue(const char* name, FVariant& value) = 0;
    virtual int32_t appendValue(const char* name, FVariant& value) = 0;
    virtual int32_t setBinary(const char* name, const void* data, uint32_t size, bool copy) = 0;
    virtual int32_t getValue(const char* name, FVariant& value) = 0;
    virtual int32_t getNextValue(const char* name, FVariant& value) = 0;
    virtual int32_t getListCount(const char* name) = 0;
    virtual int32_t resetList(const char* name) = 0;
    virtual int32_t resetIterators() = 0;
    virtual int32_t getBinary(const char* name, void* data, uint32_t size) = 0;
    virtual uint32_t getBinarySize(const char* name) = 0;

    static constexpr FUID iid { 0xFA1E32F9, 0xCA6D46F5, 0xA982F956, 0xB1191B58 };

protected:
    ~IAttributes() = default;
};

class IAttributeList;

// Receives the values of an IAttributeList::visit: integers, floats and texts.
class IAttributeVisitor
{
public:
    virtual void visitInt(IAttributeList* list, const char* name, int64_t value) = 0;
    virtual void visitFloat(IAttributeList* list, const char* name, double value) = 0;
    virtual void visitString(IAttributeList* list, const char* name, const char* value) = 0;

protected:
    ~IAttributeVisitor() = default;
};

// A name-sorted list of values for components.
class IAttributeList : public FUnknown
{
public:
    virtual bool setInt(const char* name, int64_t value) = 0;
    virtual int64_t getInt(const char* name) = 0;
    virtual bool getInt(const char* name, int64_t& value) = 0;
    virtual bool setFloat(const char* name, double value) = 0;
    virtual double getFloat(const char* name) = 0;
    virtual bool getFloat(const char* name, double& value) = 0;
    virtual bool setString(const char* name, const char* text) = 0;
    virtual const char* getString(const char* name) = 0;
    virtual bool contains(const char* name) = 0;
    virtual bool remove(const char* name) = 0;
    virtual bool isEmpty() = 0;
    // Calls the visitor for every integer, float and text in name order;
    // answers the number of values in the list.
    virtual int32_t visit(IAttributeVisitor* visitor) = 0;

    static constexpr FUID iid { 0xEDBE024B, 0x94EB4191, 0x9A0CE1E3, 0x9E98018F };

protected:
    ~IAttributeList() = default;
};

class IAttributeList2 : public IAttributeList
{
public:
    virtual bool setBinary(const char* name, const void* data, uint32_t size) = 0;
    virtual bool getBinary(const char* name, const void*& data, uint32_t& size) = 0;
    virtual const void* getBinaryData(const char* name, uint32_t minimumSize) = 0;
    virtual bool setObject(const char* name, FUnknown* object) = 0;
    virtual FUnknown* getObject(const char* name) = 0;

    static constexpr FUID iid { 0x7EB175D7, 0x6C6D43B4, 0xAD946475, 0x746484DC };

protected:
    ~IAttributeList2() = default;
};
