/*
 * Builds an attribute tree with many kinds of members and turns attribute trees into text, so that
 * two trees can be compared as strings. In TreeDump, of walks the members of a list, object
 * chooses the form for an object member, and item numbers single objects. Nested lists lead from
 * object back to of, so one dumper and one numbering serve the whole walk.
 */
#pragma once
#include "framework/base/cmbuffer.h"
#include "framework/xml/fattributes.h"
#include "framework/xml/fxmlobject.h"
#include "framework/xml/tests/xmltestitem.h"

#include <cstdio>
#include <map>
#include <string>

// A tree holding every member kind: numbers, texts, nested lists, every list
// kind, binary data of each holder, and one object met under two names and
// again in an object list. The caller releases it.
inline FAttributes* makeEveryKindTree()
{
    auto* tree = new FAttributes;
    // Too large for 32 bits, so a narrowing anywhere on the way shows.
    tree->setIntAttribute("int", -1234567890123LL);
    tree->setFloat("float", 0.1);
    // Quotes, angle brackets, an ampersand and a tab are characters that XML output has to treat
    // with care.
    tree->setString("text", "a \"quoted\" <text> & 'more'\ttab", true);
    auto* nested = new FAttributes;
    nested->setIntAttribute("inner", 7);
    auto* deeper = new FAttributes;
    deeper->setString("leaf", "x", true);
    // kOwned hands the reference over, so there is no decRef for deeper, nor for nested below.
    nested->setObject("deeper", deeper, FAttributes::kOwned);
    tree->setObject("nested", nested, FAttributes::kOwned);

    tree->appendInt("ints", 1);
    tree->appendInt("ints", -2);
    tree->appendFloat("floats", 1.5);
    // A negative number this small needs an exponent in text; fixed decimals would turn it into
    // zero.
    tree->appendFloat("floats", -1e-300);
    tree->appendString("strings", "one", true);
    tree->appendString("strings", "two<>", true);
    auto* sub = new FAttributes;
    sub->setIntAttribute("s", 1);
    tree->appendSubAttributes("subs", sub);
    sub = new FAttributes;
    sub->appendInt("in sub", 2);
    tree->appendSubAttributes("subs", sub);

    // Static storage keeps the bytes valid after the function returns, which matters for a member
    // that does not copy them.
    static const uint8_t bytes[40] = { 0, 1, 2, 0x7F, 0x80, 0xFF, 0xAB, 0xCD, 9, 10, 11, 12, 13, 14, 15, 16,
                                       17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32,
                                       33, 34, 35, 36, 37, 38, 39, 40 };
    tree->setBinary("bytes", bytes, 40, true);
    tree->setBinary("borrowed", bytes, 3, false);
    auto* ms = new FMemoryStream;
    // Five bytes from offset 4: 80 FF AB CD 09, a mix of high and low values.
    ms->writeRaw(bytes + 4, 5);
    tree->setObject("stream", ms, FAttributes::kOwned);

    // The local reference is held while the object is stored three times and given up by the
    // decRef below. The item with 43 is handed over instead.
    auto* shared = new XmlTestItem(42);
    shared->text = "shared";
    tree->setObject("first", shared, FAttributes::kShared);
    tree->setObject("second", shared, FAttributes::kShared);
    tree->appendObject("objects", shared, false);
    tree->appendObject("owned objects", new XmlTestItem(43), true);
    shared->decRef();
    return tree;
}

// A canonical text of a tree: members in order, objects by class and state
// with a number per distinct object, so that sharing shows.
class TreeDump
{
public:
    // Writes "{name=value;}" with a letter before each number or text, so the integer 1 ("i1") and
    // the float 1 ("f1") differ.
    std::string of(FAttributes& list)
    {
        std::string out = "{";
        for (int32_t i = 0; i < list.getMemberCount(); ++i) {
            FStringIDAttribute* m = list.getMember(i);
            const char* name = m->getName().text();
            out += std::string(name) + "=";
            switch (m->getType()) {
            case FAttributeValue::kInteger:
                out += "i" + std::to_string(m->getInt64());
                break;
            case FAttributeValue::kFloat: {
                char f[64];
                // Seventeen significant digits are enough to tell any two different doubles apart.
                snprintf(f, sizeof f, "f%.17g", m->getFloat());
                out += f;
                break;
            }
            case FAttributeValue::kText:
                // A missing text prints as t'(null)' and an empty one as t''.
                out += "t'" + std::string(m->getText() ? m->getText() : "(null)") + "'";
                break;
            case FAttributeValue::kObject:
                out += object(list, name, m->getObject());
                break;
            default:
                out += "?";
                break;
            }
            out += ";";
        }
        return out + "}";
    }

private:
    std::string item(CmObject* o)
    {
        // A record is replaced by the object it holds, so an object met directly and through a
        // record gets the same number.
        if (auto* record = cmCast<FXmlObject>(o))
            o = record->getObject();
        if (!o)
            return "null";
        // The size is read before the insertion, so the first object gets 1. An item with 42 and
        // "shared" met first prints "#1Item(42,shared)", and later just "#1".
        auto [it, added] = numbers.emplace(o, int(numbers.size()) + 1);
        std::string s = "#" + std::to_string(it->second);
        if (!added)
            return s;
        if (auto* t = cmCast<XmlTestItem>(o))
            return s + "Item(" + std::to_string(t->value) + "," + t->text + ")";
        return s + o->getClassName();
    }

    std::string object(FAttributes& list, const char* name, CmObject* o)
    {
        if (auto* a = cmCast<FAttributes>(o))
            return of(*a);
        // Asked by name before the class checks, so binary data prints the same whatever object
        // holds it. The test for a pointer lets data of size 0 still print as "bin:".
        if (uint32_t n = list.getBinarySize(name); n || list.getBinaryData(name)) {
            std::string s = "bin:";
            auto* b = static_cast<const uint8_t*>(list.getBinaryData(name));
            for (uint32_t k = 0; k < n; ++k) {
                // Two hex digits and the terminating zero.
                char h[3];
                snprintf(h, sizeof h, "%02x", b[k]);
                s += h;
            }
            return s;
        }
        if (auto* l = cmCast<FIntList>(o)) {
            std::string s = "ints[";
            for (int32_t k = 0; k < l->getCount(); ++k)
                s += std::to_string(l->at(k)) + ",";
            return s + "]";
        }
        if (auto* l = cmCast<FFloatList>(o)) {
            std::string s = "floats[";
            for (int32_t k = 0; k < l->getCount(); ++k) {
                char f[64];
                snprintf(f, sizeof f, "%.17g,", l->at(k));
                s += f;
            }
            return s + "]";
        }
        if (auto* l = cmCast<FStringList>(o)) {
            std::string s = "strings[";
            for (int32_t k = 0; k < l->getCount(); ++k)
                s += std::string(l->at(k)) + ",";
            return s + "]";
        }
        if (auto* l = cmCast<FSubList>(o)) {
            std::string s = "subs[";
            for (int32_t k = 0; k < l->getCount(); ++k)
                s += of(*l->at(k)) + ",";
            return s + "]";
        }
        // The entries go through item and so share their numbers with objects stored as plain
        // members.
        if (auto* l = cmCast<FObjectList>(o)) {
            std::string s = "objects[";
            for (int32_t k = 0; k < l->getCount(); ++k)
                s += item(l->at(k)) + ",";
            return s + "]";
        }
        return item(o);
    }

    // Keyed by address, so the objects must stay alive during the dump; a reused address would
    // pass for the same object.
    std::map<const CmObject*, int> numbers;
};

inline std::string dumpTree(FAttributes& list)
{
    // A new dumper starts again at 1, so two equal trees give equal text although their objects
    // lie at different addresses.
    TreeDump d;
    return d.of(list);
}
