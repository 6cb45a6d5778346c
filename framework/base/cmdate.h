#pragma once
#include "framework/base/cmobject.h"

#include <cstdint>

class FString;

// A date for code that knows only interfaces. Results are interface result codes.
class IDate : public FUnknown
{
public:
    virtual int32_t getDay(int32_t& day) = 0;
    virtual int32_t getMonth(int32_t& month) = 0;
    virtual int32_t getYear(int32_t& year) = 0;
    virtual int32_t setToday() = 0;
    // The date's text in the style of CmDate::toString, cut to 127 bytes; 1
    // when no text could be made.
    virtual int32_t getText(int32_t style, char* text128) = 0;

    static constexpr FUID iid { 0xC7C3FC58, 0x10D14FD0, 0x923DBFF3, 0x6627C573 };

protected:
    ~IDate() = default;
};

// A calendar date held as its Julian day number (1 January 2000 is 2451545),
// in the proleptic Gregorian calendar throughout. Day number 0 means no valid
// date and is what every failed conversion gives. Where a day, month and year
// are joined into a day number, a year below 100 means 1900 plus it.
// One thread at a time.
class CmDate : public CmObject, public IDate
{
public:
    // Styles of toString and IDate::getText; any other value is short.
    enum : int32_t {
        kShortStyle = 0,
        kMediumStyle = 1,
        kLongStyle = 2,
    };

    CmDate() = default;
    explicit CmDate(uint32_t dayNumber)
        : dayNumber(dayNumber)
    {
    }
    CmDate(uint32_t day, uint32_t month, uint32_t year);
    CmDate(uint32_t day, const char* monthName, uint32_t year);
    // Day of year 1 is 1 January. Year 0 counts the days after 1 January 1901
    // (so day 0 is that date); years 1 to 100 mean 1901 to 2000.
    CmDate(uint32_t dayOfYear, uint32_t year);
    CmDate(const CmDate& other)
        : CmObject(other)
        , IDate()
        , dayNumber(other.dayNumber)
    {
    }
    CmDate& operator=(const CmDate& other)
    {
        dayNumber = other.dayNumber;
        return *this;
    }
    ~CmDate() override = default;

    // The day number of the fields, 0 when they form no date.
    static uint32_t julianDay(uint32_t day, uint32_t month, uint32_t year);
    // These three take the year number as it is.
    static bool isLeapYear(uint32_t year);
    static uint32_t daysInMonth(uint32_t month, uint32_t year);
    static bool isValidDate(uint32_t day, uint32_t month, uint32_t year);
    // English names; null outside 1-12 and 1-7 (Monday = 1).
    static const char* nameOfMonth(uint32_t month);
    static const char* nameOfDay(uint32_t weekDay);
    // Whole names in any letter case; 0 when none matches.
    static uint32_t indexOfMonth(const char* name);
    static uint32_t indexOfDay(const char* name);

    uint32_t getDayNumber() const { return dayNumber; }
    void setDayNumber(uint32_t n) { dayNumber = n; }

    // The full split; answers the month.
    uint32_t getDate(uint32_t& month, uint32_t& day, uint32_t& year) const;
    uint32_t day() const;
    uint32_t month() const;
    uint32_t year() const;
    // 1 Monday to 7 Sunday.
    uint32_t weekDay() const;
    const char* weekDayName() const;
    const char* monthName() const;
    uint32_t dayOfYear() const;
    bool isLeap() const;
    // The day of year of the month's first day in this date's year; 0 outside 1-12.
    uint32_t firstDayOfMonth(uint32_t month) const;
    uint32_t firstDayOfMonth() const;
    // The latest date strictly before this one on that weekday (1-7, or its
    // name); the date 0 for any other weekday.
    CmDate previous(uint32_t weekDay) const;
    CmDate previous(const char* weekDayName) const;

    // False and no change when the day does not exist in the date's month.
    bool setDay(uint32_t day);
    // False and no change when the month is outside 1-12 or the date's day
    // does not exist in it.
    bool setMonth(uint32_t month);
    // False and no change when the date's day does not exist in that year (29 February).
    bool setYear(uint32_t year);

    // The date in the user's locale: kMediumStyle, kLongStyle, else short.
    bool toString(FString& string, int32_t style = kShortStyle) const;
    // Reads a date written in the locale's short style; false, the date
    // unchanged, when the text is not understood.
    bool fromString(const char* text);

    int32_t queryInterface(const FUID& iid, void** obj) override;
    int32_t addRef() override { return CmObject::addRef(); }
    int32_t release() override { return CmObject::release(); }

    // IDate. setToday takes today's local date.
    int32_t getDay(int32_t& day) override;
    int32_t getMonth(int32_t& month) override;
    int32_t getYear(int32_t& year) override;
    int32_t setToday() override;
    int32_t getText(int32_t style, char* text128) override;

    bool isEqual(const CmObject* other) const override;
    int32_t compare(const CmObject* other) const override;
    uint32_t hash(uint32_t size) const override;
    // The day number as one unsigned 32-bit value; a failed read leaves 0.
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;
    // The day number as "Julian".
    bool storeAttributes(FAttributes& list) const override;
    bool loadAttributes(FAttributes& list) override;

    CM_DECLARE_CLASS(CmDate, CmObject)

    uint32_t dayNumber = 0;
};
