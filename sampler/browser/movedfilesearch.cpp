/*
 * Looks up a lost sample by its bare file name in the file database and settles which match to
 * use. A single match is returned directly; among several, a folder accepted earlier decides, and
 * otherwise the installed chooser is asked. Accepted folders and the skip-all state live in the
 * search object, so they last as long as it does. The sample pool reaches this through an adapter
 * that hands out plain path text.
 */
#include "sampler/browser/movedfilesearch.h"

#include "framework/core/utranslator.h"
#include "framework/files/fpath.h"
#include "framework/files/furl.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/values/ustringvalue.h"
#include "framework/gui/values/uvalue.h"
#include "sampler/browser/autobrowsedb.h"
#include "sampler/browser/sqlite.h"
#include "sampler/model/vstsamplespool.h"

#include <atomic>

namespace {

const char* const kMovedFileTemplate
    = "<template name=\"alert\" attach=\"all\"><col attach=\"all\" style=\"noautosize\"><listbox name=\"pathList\" "
      "size=\"0,0,300,150\" style=\"select border hscroll\" attach=\"all\" /><checkbox name=\"acceptFolder\" "
      "title=\"Use this folder and don\264t ask again during this import\" attach=\"bottom\" /></col></template>";

MovedFileSearch::Choice movedFileAlertChooser(const std::string& message, const std::vector<std::string>& paths)
{
    MovedFileSearch::Choice choice;
    // The value names given below must equal the control names in the template, since that is how
    // list and checkbox are bound. The button texts follow the order of the choice: 1 Select, 2
    // Skip sample, 3 Cancel.
    UCustomAlert alert(kMovedFileTemplate, "alert");
    alert.setWindowStyle(4097);
    alert.addStringValue(nullptr, 0, "title")->fromString(message.c_str());
    UValue* accept = alert.addBoolValue(nullptr, 100, "acceptFolder");
    auto* list = static_cast<UStringListValue*>(alert.addStringListValue(nullptr, 101, "pathList"));
    for (const std::string& p : paths)
        list->addString(p.c_str());
    choice.button = alert.runAlert(message.c_str(), translateLiteral("Select"), translateLiteral("Skip sample"),
        translateLiteral("Cancel"));
    choice.selected = list->getValue();
    choice.acceptFolder = accept->getValue() != 0;
    return choice;
}

// Never null, because setChooser puts the default in place of null; locate therefore calls it
// unchecked.
std::atomic<MovedFileSearch::Chooser> gMovedFileChooser { &movedFileAlertChooser };

// The pool's face of a search over the singleton database.
class MovedFilePoolSearch : public VstSamplesPool::MovedSampleSearch
{
public:
    MovedFilePoolSearch()
        : search(AutoBrowseDB::instance())
    {
    }
    std::string locate(const char* fileName, const char* formerLocation) override
    {
        // locate hands over one reference, which is released once the text is taken. An empty
        // string means not found.
        FPath* found = search.locate(fileName, formerLocation);
        if (found == nullptr)
            return std::string();
        std::string text = autoBrowsePathText(found);
        found->decRef();
        return text;
    }

private:
    MovedFileSearch search;
};

} // namespace

// Returns the previous chooser so that a caller can put it back; null restores the alert.
MovedFileSearch::Chooser MovedFileSearch::setChooser(Chooser chooser)
{
    return gMovedFileChooser.exchange(chooser ? chooser : &movedFileAlertChooser);
}

void MovedFileSearch::install()
{
    // Each call makes a new search, so skip-all and accepted folders start afresh.
    VstSamplesPool::setMovedSampleSearch([]() -> VstSamplesPool::MovedSampleSearch* {
        return new MovedFilePoolSearch();
    });
}

MovedFileSearch::MovedFileSearch(AutoBrowseDB* db)
{
    // Without an open database the query stays null and locate finds nothing.
    if (db && db->getDatabase())
        query = std::make_unique<Sqlite::Query>(*db->getDatabase(), "select path, folder from files where filename=?",
            true);
}

MovedFileSearch::~MovedFileSearch() = default;

void MovedFileSearch::rememberFolder(const std::string& folder)
{
    for (const std::string& f : acceptedFolders)
        if (f == folder)
            return;
    // A folder already in the list keeps its old position.
    acceptedFolders.insert(acceptedFolders.begin(), folder);
}

FPath* MovedFileSearch::locate(const char* fileName, const char* formerLocation)
{
    if (skipAll || !query || fileName == nullptr || fileName[0] == 0)
        return nullptr;
    query->reset();
    query->bindText(1, fileName);
    std::vector<std::string> matches;
    std::vector<bool> folders;
    while (query->step()) {
        matches.push_back(query->columnText(0));
        folders.push_back(query->columnInt(1) != 0);
    }
    // The rows are copied by now, so the statement is not left in use while a chooser waits for
    // the user.
    query->reset();
    if (matches.empty())
        return nullptr;
    size_t chosen = 0;
    if (matches.size() > 1) {
        bool taken = false;
        // The outer loop runs over the matches, so their order decides, not the age of the
        // accepted folders. With matches in folders A and B and both accepted, the file in A is
        // taken.
        for (size_t i = 0; i < matches.size() && !taken && !acceptedFolders.empty(); ++i) {
            std::string folder = parentOfText(matches[i]);
            for (const std::string& f : acceptedFolders) {
                if (f == folder) {
                    chosen = i;
                    taken = true;
                    break;
                }
            }
        }
        if (!taken) {
            FTypes::String message;
            message.printf("Found multiple files named \"%s\". Please select a location:\n%s", fileName,
                formerLocation ? formerLocation : "");
            Choice choice = gMovedFileChooser.load()(message.text(), matches);
            if (choice.button == 2)
                return nullptr;
            // Any answer other than 1 or 2 counts as cancel: this and later calls on the object
            // return null without asking.
            if (choice.button != 1) {
                skipAll = true;
                return nullptr;
            }
            // A selection outside the list skips this sample only.
            if (choice.selected < 0 || size_t(choice.selected) >= matches.size())
                return nullptr;
            chosen = size_t(choice.selected);
            if (choice.acceptFolder)
                rememberFolder(parentOfText(matches[chosen]));
        }
    }
    return pathFromText(matches[chosen].c_str(), folders[chosen]);
}
