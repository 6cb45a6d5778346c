/*
 * Keeps a set of words in a hash table of strings, with a colour beside it, and answers whether a
 * given word is among them. Filling from an array, from another list or word by word all goes
 * through addWord, so the table holds only strings allocated here.
 */
#include "framework/gui/lists/ukeywordlist.h"

#include "framework/base/cmarray.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/base/cmstring.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/core/fhostclasses.h"
#include "framework/core/fmessage.h"
#include "framework/core/ulanguage.h"
#include "framework/files/farchive.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fstream.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/draw/upen.h"
#include "framework/gui/lists/umenu.h"
#include "framework/gui/lists/utexteditor.h"
#include "framework/gui/views/udrawport.h"
#include "framework/gui/views/uinputstate.h"
#include "framework/gui/views/uscrollview.h"
#include "framework/gui/views/uwindow.h"
#include "framework/gui/views/uwindowservices.h"
#include "framework/xml/fattributes.h"
#include "platform/spell/spelling.h"
#include "platform/text/language.h"
#include "platform/text/systemstring.h"
#include "platform/ui/ui.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>

CM_IMPLEMENT_CLASS(UKeywordList, CmObject)

UKeywordList::UKeywordList()
    : color(18)
{
    // The strings addWord allocates are handed over to the table, which is why nothing here
    // deletes them.
    words.ownership = CmContainer::kTakesOver;
}

UKeywordList::UKeywordList(const char* const* list)
    : UKeywordList()
{
    for (const char* const* p = list; p && *p; ++p)
        addWord(*p);
}

UKeywordList::UKeywordList(const UKeywordList& other)
    : CmObject(other)
    , color(other.color)
{
    // This constructor does not run the default one, so the ownership has to be set again before
    // the first word goes in.
    words.ownership = CmContainer::kTakesOver;
    // Each word is allocated anew, so the two lists share no string and either may be destroyed
    // first.
    for (CmHashTableIterator it(other.words); !it.isDone();)
        if (auto* s = cmCast<CmString>(it.next()))
            addWord(s->text());
}

void UKeywordList::addWord(const char* word)
{
    if (word)
        words.add(new CmString(word));
}

bool UKeywordList::isKeyword(const char* word) const
{
    if (!word || !*word)
        return false;
    // The key lives on the stack and serves the lookup alone; it must never be added, since the
    // table takes over what it holds.
    CmString key(word);
    return words.contains(&key);
}
