#pragma once
#include "framework/base/cmobject.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The program's context help: the help map ties help locators (short topic
// words that views and windows carry) to pages of the help books in the
// bundle, and opens them with the desktop's default program through the
// launch layer. One object exists once the map was loaded; until then help
// does nothing. Main thread.
class UOnlineHelp : public CmObject
{
    CM_DECLARE_IDENTITY(UOnlineHelp, CmObject)
public:
    // Where the map lies inside the bundle's Contents folder.
    static constexpr const char* kHelpFolder = "Help";
    static constexpr const char* kHelpMapName = "help map.txt";
    static constexpr const char* kManualFolder = "documentation";
    // The Info file's key naming the help book.
    static constexpr const char* kHelpBookKey = "CFBundleHelpBookName";
    // Bounds of a map: longer items or more entries make it damaged.
    static constexpr size_t kMaxItemLength = 255;
    static constexpr size_t kMaxEntries = 20000;
    static constexpr size_t kMaxMapBytes = 1 << 20;

    UOnlineHelp() = default;
    UOnlineHelp(const UOnlineHelp& other) = default;
    UOnlineHelp& operator=(const UOnlineHelp&) = delete;
    UOnlineHelp* clone() const override { return new UOnlineHelp(*this); }

    // Loads "Help/help map.txt" of the bundle's Contents folder, making the
    // help object on first use. False when the file cannot be read or is
    // damaged; the help then stays as it was.
    static bool loadHelpMap();
    // The same for a map file anywhere.
    static bool loadHelpMapFile(const std::string& path);
    // Opens the page of a locator; with Shift, Option and Command held shows
    // the locator instead. True when something was opened or shown.
    bool showTopic(const char* locator);
    // Opens the PDF manual of the documentation folder, in the user's
    // language when there is one; reports a missing manual.
    static bool openManual(const char* name);

    // The translated "Help", the title of help buttons and switches without one.
    static const char* getDefaultTitle();
    // The process's help object, or null before the first load.
    static UOnlineHelp* get();
    // Releases it (at shut-down, and for tests).
    static void releaseGlobal();

    // What a map's text declares. False when it is damaged (an item too
    // long, too many entries, a colon within a page); `errorOffset` then
    // holds the byte where reading stopped.
    struct HelpMap
    {
        std::map<std::string, std::string> topics;
        std::vector<std::string> books;
    };
    static bool parseHelpMap(const char* text, size_t size, size_t firstBook, HelpMap& out, size_t* errorOffset);

    const std::string& getHelpFolder() const { return helpFolder; }
    const std::map<std::string, std::string>& getTopics() const { return topics; }
    const std::vector<std::string>& getBooks() const { return books; }
    // The stored page of a locator ("[n]" and the page after a book line); empty when none.
    std::string getPage(const char* locator) const;

private:
    static void reportMissingManual(const std::string& path);

    std::string helpFolder;
    std::map<std::string, std::string> topics;
    std::vector<std::string> books;
};
