/*
 * Checks ArchiveInfoCache, the list of known archives that is read from a settings file when the
 * cache is made and is saved by the time its last reference is released. The tests prepare that
 * file, the installed list or both, make the cache with get(true), and compare names and paths in
 * list order. The archives behind the paths are mostly one-character files, since loading the list
 * asks whether they exist and does not open them. Questions about missing files are asked while
 * the cache is being made, so their answers have to be queued before get(true).
 */
#include "framework/xml/fsettings.h"
#include "sampler/files/tests/archive_testsupport.h"

#include <fstream>

namespace {

class ArchiveList : public ArchiveFixture
{
protected:
    // The caller owns the result and either releases it or hands it to writeList. A null guid
    // leaves the description without one, like an archive that is in the list but has not been
    // read yet.
    ArchiveInfo* description(const std::string& path, const char* name, const char* guid)
    {
        auto* p = new FNPath(path.c_str(), FPath::kFile);
        auto* d = new ArchiveInfo(p);
        p->release();
        d->setValue("FriendlyName", name);
        d->setValue("ShortName", name);
        if (guid)
            d->setValue("GUID", guid);
        return d;
    }

    // Writes the settings file as a crafted list, duplicates and all.
    void writeList(const std::vector<ArchiveInfo*>& items)
    {
        CmLinkedList list;
        // The list releases its items when it goes out of scope, so descriptions passed to
        // writeList must not be used or released by the caller afterwards.
        list.ownership = CmContainer::kTakesOver;
        for (ArchiveInfo* d : items)
            list.append(d);
        // Saves under the name and root tag the cache itself uses, but goes past the cache, whose
        // put() would not keep such duplicates apart from the loading being tested.
        ASSERT_TRUE(saveSettingsXml(ArchiveInfoCache::kSettingsName, ArchiveInfoCache::kRootTag, &list, false));
    }

    std::string existing(const char* name)
    {
        std::string path = temp.file(name);
        archiveWriteText(path, "x");
        return path;
    }

    // Keeps the order of the list, so comparisons check order as well as content. A description
    // without a name gives an empty string. The cast relies on the list holding nothing but
    // ArchiveInfo objects.
    static std::vector<std::string> names(const CmLinkedList& list)
    {
        std::vector<std::string> out;
        CmLinkedListIterator it(list);
        while (!it.isDone()) {
            FTypes::String text;
            static_cast<ArchiveInfo*>(it.next())->getValue(text, "FriendlyName");
            out.push_back(text.text());
        }
        return out;
    }

    static std::vector<std::string> paths(const CmLinkedList& list)
    {
        std::vector<std::string> out;
        CmLinkedListIterator it(list);
        while (!it.isDone()) {
            FTypes::String text;
            static_cast<ArchiveInfo*>(it.next())->getValue(text, "Path");
            out.push_back(text.text());
        }
        return out;
    }
};

// The originals stay alive while the cache is released and made again, so what was loaded from the
// file can be compared with what was put in.
TEST_F(ArchiveList, SavedAndLoadedAgainGivesEqualDescriptions)
{
    std::string a = existing("a.qzb"), b = existing("b.qzb");
    ArchiveInfoCache* cache = ArchiveInfoCache::get(true);
    ArchiveInfo* first = description(a, "First", "{0123ABCD-4567-89EF-0011-223344556677}");
    first->setValue("Comment", "with & and <tags>");
    first->setModifiedTime(987654);
    first->setCategories({ { 3, 1 } });
    ArchiveInfo* second = description(b, "Second", "{FEDCBA98-7654-3210-0F1E-2D3C4B5A6978}");
    cache->put(first);
    cache->put(second);
    cache->put(first); // the same object again changes nothing
    EXPECT_EQ(cache->getDescriptions().getCount(), 2);
    // This was the last reference: the list is saved and the cache goes away, which peek()
    // confirms by returning null without making a new one.
    cache->release();
    EXPECT_EQ(ArchiveInfoCache::peek(), nullptr);

    cache = ArchiveInfoCache::get(true);
    ASSERT_EQ(cache->getDescriptions().getCount(), 2);
    FNPath pa(a.c_str(), FPath::kFile);
    ArchiveInfo* back = cache->findByPath(&pa);
    ASSERT_NE(back, nullptr);
    FTypes::String x, y;
    for (const char* key : { "FriendlyName", "ShortName", "Manufacturer", "Comment", "Website", "GUID", "Path" })
        EXPECT_STREQ(back->getValue(x, key).text(), first->getValue(y, key).text()) << key;
    EXPECT_EQ(back->getModifiedTime(), 987654u);
    EXPECT_EQ(back->getCategories(), first->getCategories());
    // A token is the GUID as 32 digits without braces and dashes. The second description put in is
    // also the second one loaded, so it is found at index 1.
    EXPECT_EQ(cache->findByToken("FEDCBA98765432100F1E2D3C4B5A6978"), cache->getDescriptions().at(1));
    EXPECT_EQ(cache->findByToken("00"), nullptr);
    EXPECT_TRUE(cache->removeByPath(&pa));
    EXPECT_EQ(cache->getDescriptions().getCount(), 1);
    cache->release();
    // put() did not take over the test's references, so both are given back here.
    first->release();
    second->release();
}

TEST_F(ArchiveList, ASecondDescriptionOfAPathIsDroppedAndTheFirstIsReadAgainLater)
{
    std::string a = existing("a.qzb");
    // Two descriptions that disagree about one path. Neither set of values survives loading: the
    // single entry left has the path, but no name and no valid GUID.
    writeList({ description(a, "Earlier", "{0123ABCD-4567-89EF-0011-223344556677}"),
                description(a, "Later", "{FEDCBA98-7654-3210-0F1E-2D3C4B5A6978}") });
    ArchiveInfoCache* cache = ArchiveInfoCache::get(true);
    ASSERT_EQ(cache->getDescriptions().getCount(), 1);
    auto* left = static_cast<ArchiveInfo*>(cache->getDescriptions().at(0));
    // An empty description of the path: the next mount reads the archive.
    EXPECT_EQ(names(cache->getDescriptions()), std::vector<std::string> { "" });
    EXPECT_FALSE(left->getGuid().isValid());
    EXPECT_EQ(paths(cache->getDescriptions()), std::vector<std::string> { a });
    cache->release();
}

// Here the paths differ and the GUID is the same, so one entry has to give way as a whole: "Later"
// stays and "Earlier" goes. The two unread ones both lack a GUID and must both remain, which they
// would not if missing GUIDs were compared as equal.
TEST_F(ArchiveList, OfTwoDescriptionsWithOneGuidTheEarlierIsDropped)
{
    std::string a = existing("a.qzb"), b = existing("b.qzb"), c = existing("c.qzb");
    writeList({ description(a, "Earlier", "{0123ABCD-4567-89EF-0011-223344556677}"),
                description(b, "Later", "{0123ABCD-4567-89EF-0011-223344556677}"),
                // Descriptions not read yet have no GUID and are never twins.
                description(c, "Unread", nullptr), description(existing("d.qzb"), "Unread too", nullptr) });
    ArchiveInfoCache* cache = ArchiveInfoCache::get(true);
    EXPECT_EQ(names(cache->getDescriptions()), (std::vector<std::string> { "Later", "Unread", "Unread too" }));
    cache->release();
}

// The answers are used up in the order they are queued. gone1 is removed, gone2 is replaced by the
// file chosen in the dialog, and gone3 is looked for again, is still absent and counts as missing.
// The option set with that last answer also covers gone4, which goes to the missing ones without a
// question.
TEST_F(ArchiveList, MissingArchivesAreAskedAboutLocatedOrRemoved)
{
    std::string located = existing("moved.qzb");
    writeList({ description(temp.file("gone1.qzb"), "Removed", "{00000000-0000-0000-0000-000000000001}"),
                description(temp.file("gone2.qzb"), "Located", "{00000000-0000-0000-0000-000000000002}"),
                description(temp.file("gone3.qzb"), "Retried", "{00000000-0000-0000-0000-000000000003}"),
                description(temp.file("gone4.qzb"), "Not asked", "{00000000-0000-0000-0000-000000000004}") });
    namespace script = platform::dialogs::script;
    script::answerButton(2);              // "Remove path"
    script::answerButton(1);              // "Locate content"
    script::answerFiles({ located });
    script::answerButton(0, true);        // "Retry", and do not ask again
    ArchiveInfoCache* cache = ArchiveInfoCache::get(true);
    EXPECT_EQ(names(cache->getDescriptions()), std::vector<std::string> { "Located" });
    // The located entry keeps its description and gets the path of the chosen file.
    EXPECT_EQ(paths(cache->getDescriptions()), std::vector<std::string> { located });
    EXPECT_EQ(names(cache->getMissing()), (std::vector<std::string> { "Removed", "Retried", "Not asked" }));

    auto asked = script::asked();
    // Three alerts, for gone1, gone2 and gone3, and one file dialog. The dialog follows the alert
    // for gone2, which puts it at index 2.
    ASSERT_EQ(asked.size(), 4u);
    EXPECT_EQ(asked[0].alert.message,
              "The following located content file could not be found!\n\"" + temp.file("gone1.qzb") + "\"");
    EXPECT_EQ(asked[0].alert.buttons, (std::vector<std::string> { "Retry", "Locate content", "Remove path" }));
    EXPECT_EQ(asked[0].alert.option, "Do not show this message again");
    EXPECT_EQ(asked[2].file.title, "Locate \"gone2.qzb\"");
    ASSERT_EQ(asked[2].file.filters.size(), 1u);
    EXPECT_EQ(asked[2].file.filters[0].extension, "qzb");
    cache->release();

    // What was not found is gone from the saved list.
    cache = ArchiveInfoCache::get(true);
    EXPECT_EQ(names(cache->getDescriptions()), std::vector<std::string> { "Located" });
    cache->release();
}

TEST_F(ArchiveList, InstalledArchivesJoinTheListOnce)
{
    std::string known = existing("known.qzb"), fresh = existing("fresh.qzb");
    writeList({ description(known, "Known", "{0123ABCD-4567-89EF-0011-223344556677}") });
    // One path per line. The list mixes LF and CR LF ends and has an empty line, none of which may
    // turn up in a path or as an entry. The known path must not be added a second time, and the
    // absent one belongs with the missing archives.
    std::ofstream(prefs + "/" + ArchiveInfoCache::kInstalledListName)
        << known << "\n" << fresh << "\r\n\n" << temp.file("absent.qzb") << "\n";
    ArchiveInfoCache* cache = ArchiveInfoCache::get(true);
    EXPECT_EQ(paths(cache->getDescriptions()), (std::vector<std::string> { known, fresh }));
    // The known archive keeps its saved name; the new one has only a path until it is read.
    EXPECT_EQ(names(cache->getDescriptions()), (std::vector<std::string> { "Known", "" }));
    EXPECT_EQ(paths(cache->getMissing()), std::vector<std::string> { temp.file("absent.qzb") });
    CmLinkedList collected;
    EXPECT_EQ(cache->collectPaths(collected), 2);
    collected.removeAll();
    cache->release();
}

TEST_F(ArchiveList, AnUnreadableListGivesAnEmptyCache)
{
    std::ofstream(prefs + "/archives.xml") << "<ArchiveList><obj class=";
    // This archive exists and would join the list after a good load. The cache is expected to stay
    // empty, so a failed load leaves out the installed list as well.
    std::ofstream(prefs + "/" + ArchiveInfoCache::kInstalledListName) << existing("a.qzb") << "\n";
    ArchiveInfoCache* cache = ArchiveInfoCache::get(true);
    EXPECT_TRUE(cache->getDescriptions().isEmpty());
    cache->release();
}

} // namespace
