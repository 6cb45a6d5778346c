#pragma once
#include "framework/base/cmarray.h"
#include "framework/gui/draw/ufont.h"

#include <functional>

// An entry of the font table: a font with its family name, found by name,
// stored as the font id and the name.
class UFontDesc : public UFont
{
public:
    UFontDesc() = default;
    UFontDesc(uint32_t fontId, const char* familyName, int32_t size = 12);
    UFontDesc(const UFontDesc& other);

    const char* getStoredName() const { return storedName.text(); }

    // A font (or derived) of the same name, byte by byte.
    bool isEqual(const CmObject* other) const override;
    // -1 for no font, else the byte order of the names.
    int32_t compare(const CmObject* other) const override;
    bool load(FArchive& archive) override;
    bool store(FArchive& archive) const override;

    // A family stored under its former name is read under the current one.
    static constexpr const char* kRenamedFamily = "Korvelund Notation";
    static constexpr const char* kRenamedFamilyNow = "Korvelund Notat Legacy";

private:
    FTypes::String storedName;

    CM_DECLARE_CLASS(UFontDesc, UFont)
};

// Every font family of the process (with those of the bundle's "fonts"
// folder), sorted by name, and a list of the fonts in use for font menus.
// One instance, built on first use. Main thread only.
class UFontTable : public CmObject
{
public:
    // Something a font menu is built in.
    class IMenuTarget
    {
    public:
        virtual ~IMenuTarget() = default;
        virtual bool hasItems() const = 0;
        virtual void addItem(const char* title) = 0;
    };
    using Filter = std::function<bool(const UFontDesc& font)>;

    static UFontTable& get();
    // The instance when it is built, else null.
    static UFontTable* peek();
    // Deletes the instance (at shut-down; tests build it again after).
    static bool shutdown();

    UFontTable();
    UFontTable(const UFontTable&) = delete;
    UFontTable& operator=(const UFontTable&) = delete;
    ~UFontTable() override;

    UFontDesc* getDefaultFont() const { return defaultFont; }
    // Equal ignoring case, else the first whose name the text contains.
    UFontDesc* findFont(const char* name) const;
    UFontDesc* findFontById(uint32_t fontId) const;
    int16_t indexOf(const char* name) const;
    int32_t getFontCount() const { return fonts.getCount(); }
    UFontDesc* getFont(int32_t index) const;
    // The font a "Text Font" command names.
    UFontDesc* findFontForAction(const char* category, const char* name) const;

    int16_t addUsedFont(const UFont* font);
    int16_t addUsedFont(const char* name);
    int32_t getUsedFontCount() const { return usedFonts.getCount(); }
    UFontDesc* getUsedFont(int32_t index) const;
    const CmArray& getUsedFonts() const { return usedFonts; }
    bool isUsedFontNamed(int32_t index, const char* name) const;
    bool clearUsedFonts();
    void fillMenu(IMenuTarget& target, const Filter& filter = nullptr) const;

private:
    void build();

    CmArray fonts { 64, 32 };
    CmArray usedFonts { 16, 16 };
    UFontDesc* defaultFont = nullptr;

    CM_DECLARE_IDENTITY(UFontTable, CmObject)
};
