#pragma once
#include "framework/base/cmbuffer.h"
#include "framework/base/cmhashtable.h"
#include "framework/base/fstring.h"
#include "framework/base/urect.h"
#include "framework/gui/controls/ucontrol.h"
#include "framework/gui/draw/ucolor.h"
#include "framework/gui/draw/ufont.h"
#include "framework/gui/values/uvalue.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class FFileType;
class UMenu;
class UScrollView;
class UTextEditorArea;
class UTextEditorView;

// Words drawn in a colour of their own.
class UKeywordList : public CmObject
{
public:
    UKeywordList();
    // The words up to the first null entry; a null array adds none.
    explicit UKeywordList(const char* const* words);
    UKeywordList(const UKeywordList& other);

    void addWord(const char* word);
    bool isKeyword(const char* word) const;
    int32_t getCount() const { return words.getCount(); }
    const UColor& getColor() const { return color; }
    void setColor(const UColor& c) { color = c; }

    CM_DECLARE_CLASS(UKeywordList, CmObject)

private:
    UColor color;
    CmHashTable words { 20 };
};
