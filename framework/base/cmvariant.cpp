#include "framework/base/cmvariant.h"

#include "framework/base/cmdate.h"
#include "framework/base/cmnumber.h"
#include "framework/base/cmstring.h"
#include "framework/base/cmtime.h"
#include "framework/base/cmuid.h"
#include "framework/core/fvariant.h"
#include "framework/xml/fattributes.h"

#include <cmath>
#include <cstdio>
#include <cstring>

CM_IMPLEMENT_CLASS(CmVariant, CmObject)

namespace {

char* duplicate(const char* text)
{
    const size_t n = strlen(text) + 1;
    char* copy = new char[n];
    memcpy(copy, text, n);
    return copy;
}

int64_t textToInt64(const char* text)
{
    long long v = 0;
    if (!text || sscanf(text, "%lld", &v) != 1)
        return 0;
    return v;
}

double textToDouble(const char* text)
{
    double v = 0;
    if (!text || sscanf(text, "%lf", &v) != 1)
        return 0;
    return v;
}

} // namespace

CmVariant::CmVariant(int32_t v)
    : type(kInteger)
{
    value.integer = v;
}

CmVariant::CmVariant(double v)
    : type(kDouble)
{
    value.number = v;
}

CmVariant::CmVariant(const char* text)
    : type(kText)
{
    value.text = const_cast<char*>(text);
}

CmVariant::CmVariant(const CmVariant& other)
    : CmObject(other)
{
    *this = other;
}

CmVariant::~CmVariant()
{
    clear();
}

CmVariant& CmVariant::operator=(const CmVariant& other)
{
    if (&other == this)
        return *this;
    clear();
    const uint16_t kind = other.getKind();
    if (kind == kText && other.value.text) {
        value.text = duplicate(other.value.text);
        type = kText | kOwned;
    } else if (kind == kObject && other.value.object) {
        value.object = other.value.object->clone();
        type = kObject | kOwned;
    } else {
        value = other.value;
        type = kind;
    }
    return *this;
}

void CmVariant::clear()
{
    if (type & kOwned) {
        if (getKind() == kText)
            delete[] value.text;
        else if (getKind() == kObject && value.object)
            value.object->decRef();
    }
    type = kEmpty;
    value.integer = 0;
}

void CmVariant::setText(const char* text, bool copy)
{
    clear();
    if (copy && text) {
        value.text = duplicate(text);
        type = kText | kOwned;
    } else {
        value.text = const_cast<char*>(text);
        type = kText;
    }
}

void CmVariant::makeOwnCopy()
{
    if (type == kText && value.text) {
        value.text = duplicate(value.text);
        type = kText | kOwned;
    }
}

void CmVariant::setOwned(bool owned)
{
    if (owned)
        type |= kOwned;
    else
        type &= uint16_t(~kOwned);
}

void CmVariant::setInterface(FUnknown* unknown)
{
    clear();
    type = kObject;
    value.object = nullptr;
    if (!unknown)
        return;
    void* obj = nullptr;
    if (unknown->queryInterface(kCastQueryId, &obj) == kResultOk && obj
        && static_cast<CmObject*>(obj)->isKindOf("CmObject")) {
        value.object = static_cast<CmObject*>(obj);
        return;
    }
    unknown->addRef();
    value.object = new CmDelegatingUnknown(unknown);
    type = kObject | kOwned;
}

void CmVariant::setInt64(int64_t v)
{
    clear();
    type = kInteger;
    value.integer = v;
}

CmObject* CmVariant::getObject(const char* className) const
{
    CmObject* o = getObject();
    return o && o->isKindOf(className) ? o : nullptr;
}

int64_t CmVariant::toInt64() const
{
    switch (getKind()) {
    case kInteger:
        return value.integer;
    case kDouble:
        return truncateToInt64(value.number);
    case kText:
        return textToInt64(value.text);
    default:
        return 0;
    }
}

double CmVariant::toDouble() const
{
    switch (getKind()) {
    case kInteger:
        return double(value.integer);
    case kDouble:
        return value.number;
    case kText:
        return textToDouble(value.text);
    default:
        return 0;
    }
}

bool CmVariant::toString(FTypes::String& string) const
{
    switch (getKind()) {
    case kText:
        string.assign(value.text ? value.text : "");
        return true;
    case kInteger:
        string.printf("%lld", static_cast<long long>(value.integer));
        return true;
    case kDouble:
        string.printf("%.2lf", value.number);
        return true;
    case kObject:
        break;
    default:
        return false;
    }
    if (auto* s = cmCast<CmString>(value.object)) {
        string.assign(s->text());
        return true;
    }
    if (auto* t = cmCast<CmTime>(value.object)) {
        FString dateText;
        FString timeText;
        if (!t->date().toString(dateText, CmDate::kShortStyle) || !t->toString(timeText, false))
            return false;
        dateText.append(" ");
        dateText.append(timeText);
        string.assign(dateText);
        return true;
    }
    return false;
}

bool CmVariant::equals(const CmVariant& other) const
{
    if (other.type == kEmpty)
        return type == kEmpty;
    if (type == kEmpty)
        return false;
    const uint16_t kind = getKind();
    if (kind != other.getKind())
        return toDouble() == other.toDouble();
    switch (kind) {
    case kDouble:
        return value.number == other.value.number;
    case kInteger:
        return value.integer == other.value.integer;
    case kText:
        // A null text equals an empty one.
        return strcmp(value.text ? value.text : "", other.value.text ? other.value.text : "") == 0;
    case kObject:
        return value.object && other.value.object && value.object->isEqual(other.value.object);
    default:
        return true;
    }
}

int32_t CmVariant::compareValue(const CmVariant& other) const
{
    const uint16_t kind = getKind();
    if (kind == other.getKind()) {
        if (kind == kText && value.text && other.value.text) {
            const int c = strcmp(value.text, other.value.text);
            return c < 0 ? -1 : (c > 0 ? 1 : 0);
        }
        if (kind == kObject && value.object && other.value.object)
            return value.object->compare(other.value.object);
    }
    const double a = toDouble();
    const double b = other.toDouble();
    if (a > b)
        return 1;
    if (a == b)
        return 0;
    return -1;
}

bool CmVariant::isEqual(const CmObject* other) const
{
    if (auto* v = cmCast<CmVariant>(other))
        return equals(*v);
    return CmObject::isEqual(other);
}

int32_t CmVariant::compare(const CmObject* other) const
{
    if (auto* v = cmCast<CmVariant>(other))
        return compareValue(*v);
    return CmObject::compare(other);
}

bool CmVariant::storeAttributes(FAttributes& list) const
{
    list.setIntAttribute("type", type);
    switch (getKind()) {
    case kDouble:
        list.setFloat("fValue", value.number);
        break;
    case kText:
        if (value.text)
            list.setString("str", value.text, false);
        break;
    case kObject:
        list.setOptionalObject("obj", value.object, FAttributes::kShared);
        break;
    default:
        list.setIntAttribute("lValue", value.integer);
        break;
    }
    return true;
}

bool CmVariant::loadAttributes(FAttributes& list)
{
    clear();
    uint16_t stored = 0;
    if (!list.getUInt16("type", stored))
        return false;
    // Bits beyond kind and ownership mean nothing; dropping them keeps a text
    // read from the list from staying borrowed.
    stored &= kKindMask | kOwned;
    switch (stored & kKindMask) {
    case kDouble: {
        double d = 0;
        list.getFloat("fValue", d);
        value.number = d;
        type = stored;
        break;
    }
    case kText: {
        const char* text = list.getString("str");
        type = kText;
        value.text = const_cast<char*>(text);
        makeOwnCopy();
        break;
    }
    case kObject:
        value.object = list.takeObject("obj");
        type = kObject | kOwned;
        break;
    default: {
        int64_t v = 0;
        list.readInt64("lValue", v);
        value.integer = v;
        type = stored;
        break;
    }
    }
    return true;
}

FVariant CmVariant::toFVariant() const
{
    FVariant record;
    copyToFVariant(record);
    return record;
}

void CmVariant::copyToFVariant(FVariant& record) const
{
    const uint16_t kind = getKind();
    if (kind == kObject && !value.object)
        return;
    record.clear();
    switch (kind) {
    case kInteger:
        record.type = FVariant::kInteger;
        record.intValue = value.integer;
        break;
    case kDouble:
        record.type = FVariant::kFloat;
        record.floatValue = value.number;
        break;
    case kText:
        record.type = FVariant::kString;
        record.string = value.text;
        break;
    case kObject:
        record.type = FVariant::kObject;
        record.object = value.object;
        break;
    default:
        break;
    }
}

void CmVariant::fromFVariant(const FVariant& record)
{
    clear();
    switch (record.type & 0x0F) {
    case FVariant::kInteger:
        setInt64(record.intValue);
        break;
    case FVariant::kFloat:
        type = kDouble;
        value.number = record.floatValue;
        break;
    case FVariant::kString:
        if (record.string)
            setText(record.string, true);
        break;
    case FVariant::kObject:
        setInterface(record.object);
        break;
    default:
        break;
    }
}

CmVariant CmVariant::operator+(const CmVariant& right) const
{
    return CmVariant(toDouble() + right.toDouble());
}

CmVariant CmVariant::operator-(const CmVariant& right) const
{
    return CmVariant(toDouble() - right.toDouble());
}

CmVariant CmVariant::operator*(const CmVariant& right) const
{
    return CmVariant(toDouble() * right.toDouble());
}

CmVariant CmVariant::operator/(const CmVariant& right) const
{
    const double divisor = right.toDouble();
    return CmVariant(divisor == 0 ? 0.0 : toDouble() / divisor);
}

CmVariant CmVariant::operator>(const CmVariant& right) const
{
    return CmVariant(compareValue(right) > 0 ? 1 : 0);
}

CmVariant CmVariant::operator<(const CmVariant& right) const
{
    return CmVariant(compareValue(right) < 0 ? 1 : 0);
}

CmVariant CmVariant::operator==(const CmVariant& right) const
{
    return CmVariant(equals(right) ? 1 : 0);
}

CmVariant CmVariant::operator!=(const CmVariant& right) const
{
    return CmVariant(equals(right) ? 0 : 1);
}

CmVariant CmVariant::operator&&(const CmVariant& right) const
{
    return CmVariant(toInt64() != 0 && right.toInt64() != 0 ? 1 : 0);
}

CmVariant CmVariant::operator||(const CmVariant& right) const
{
    return CmVariant(toInt64() != 0 || right.toInt64() != 0 ? 1 : 0);
}
