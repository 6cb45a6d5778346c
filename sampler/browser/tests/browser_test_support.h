#pragma once
// Shared helpers of the browser layer's tests: temporary trees, the browser's
// file types registered with plain file nodes, the sqlite3 tool and small
// program and bank files of this sampler.
#include "platform/sys/tests/childwait.h"
#include "framework/base/cmlinkedlist.h"
#include "framework/commands/gcommandmanager.h"
#include "framework/files/fnpath.h"
#include "framework/gui/draw/ukeycode.h"
#include "framework/gui/lists/ucontextmenu.h"
#include "framework/gui/lists/umenu.h"
#include "sampler/browserbase/browserfiletypes.h"
#include "sampler/browserbase/browsernode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace browsertest {

// A folder node's own listing into `out`, with the entries `replace` stands
// in for: it answers the node to list instead (the listed one is then let
// go), or null to keep the listed one.
template <class Replace>
void listReplacing(FolderNode* folder, CmContainer& out, Replace replace)
{
    CmLinkedList listed;
    folder->FolderNode::getSubNodes(listed);
    CmLinkedListIterator it(listed);
    while (!it.isDone()) {
        auto* node = static_cast<BrowserNode*>(it.next());
        if (BrowserNode* instead = replace(node)) {
            out.add(instead);
            node->decRef();
        } else {
            out.add(node);
        }
    }
}

class TempTree
{
public:
    TempTree()
    {
        char name[] = "/tmp/briselbrowser_XXXXXX";
        root = mkdtemp(name) ? name : "";
    }
    ~TempTree()
    {
        std::error_code ec;
        if (!root.empty())
            std::filesystem::remove_all(root, ec);
    }
    std::string path(const std::string& relative) const { return relative.empty() ? root : root + "/" + relative; }
    std::string folder(const std::string& relative) const
    {
        std::filesystem::create_directories(path(relative));
        return path(relative);
    }
    std::string file(const std::string& relative, const std::string& bytes) const
    {
        std::filesystem::path p(path(relative));
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        return p.string();
    }
    std::string root;
};

inline BrowserNode* makePlainFileNode(BrowserNode* parent, FPath* path)
{
    return new FileNode(parent, path, nullptr);
}

// The browser's file types, in their registration order, with plain file
// nodes.
inline void addTestTypes()
{
    using namespace BrowserFileTypes;
    registerFileType(&content(), makePlainFileNode, nullptr);
    registerFileType(&bank(), makePlainFileNode, acceptBankFile);
    registerFileType(&program(), makePlainFileNode, acceptProgramFile);
    registerFileType(&sampleList(), makePlainFileNode, acceptSampleListFile);
    for (FFileType* t : { &wave(), &aiff(), &aifc(), &rex(), &rex2(), &soundDesigner2() })
        registerFileType(t, makePlainFileNode, nullptr);
    registerFileType(&groove(), makePlainFileNode, nullptr);
}

// The test types, done once per process, before any database is made.
inline void registerTypes()
{
    static bool done = [] {
        addTestTypes();
        return true;
    }();
    (void)done;
}

// What a started editor leaves behind in this process (its file types after
// the test types, its key bindings) kept away from a test, and put back when
// the guard goes.
class RegistryGuard
{
public:
    RegistryGuard()
    {
        registerTypes();
        CmContainer& registry = fileTypeRegistry();
        for (int32_t i = 0; i < registry.getCount(); ++i) {
            registry.at(i)->incRef();
            savedTypes.push_back(registry.at(i));
        }
    }
    ~RegistryGuard()
    {
        CmContainer& registry = fileTypeRegistry();
        registry.removeAll();
        // The registry takes over the references held here.
        for (CmObject* desc : savedTypes)
            registry.add(desc);
        if (!gCommandManager)
            return;
        for (const Binding& b : savedKeys) {
            gCommandManager->removeKeyCommand(b.key);
            if (!b.category.empty())
                gCommandManager->addKeyCommand(b.category.c_str(), b.name.c_str(), b.key);
        }
    }
    RegistryGuard(const RegistryGuard&) = delete;
    RegistryGuard& operator=(const RegistryGuard&) = delete;

    // Only the test types, in their order.
    void onlyTestTypes()
    {
        fileTypeRegistry().removeAll();
        addTestTypes();
    }
    // The key is bound to nothing until the guard goes.
    void freeKey(const UKeyCode& key)
    {
        if (!gCommandManager)
            return;
        Binding b { key, std::string(), std::string() };
        if (GKeyCommand* bound = gCommandManager->findKeyCommand(key)) {
            b.category = bound->getCategory();
            b.name = bound->getCommandName();
            gCommandManager->removeKeyCommand(key);
        }
        savedKeys.push_back(b);
    }

private:
    struct Binding
    {
        UKeyCode key;
        std::string category;
        std::string name;
    };
    std::vector<CmObject*> savedTypes;
    std::vector<Binding> savedKeys;
};

// A node's context-menu items as "title tag|" each; every item must target
// the node.
inline std::string menuText(BrowserNode& node)
{
    UContextMenu menu("Browser", nullptr);
    node.addMenuItems(menu);
    std::string text;
    UMenu* m = menu.getMenu();
    for (int32_t i = 0; i < m->countItems(); ++i) {
        UMenuItem* item = m->getItem(i);
        EXPECT_EQ(item->getTarget(), &node) << item->getTitle();
        text += std::string(item->getTitle()) + " " + std::to_string(item->getTag()) + "|";
    }
    return text;
}

inline bool haveSqliteTool()
{
    return childwait::shell("command -v sqlite3 >/dev/null 2>&1") == 0;
}

// Runs SQL (or dot commands) through the sqlite3 tool; its output.
inline std::string sqliteTool(const std::string& db, const std::string& sql)
{
    char script[] = "/tmp/briselsql_XXXXXX";
    int fd = mkstemp(script);
    if (fd < 0)
        return std::string();
    std::string text = sql + "\n";
    if (write(fd, text.data(), text.size()) != ssize_t(text.size())) {
        close(fd);
        unlink(script);
        return std::string();
    }
    close(fd);
    std::string command = "sqlite3 -batch '" + db + "' < '" + std::string(script) + "' 2>&1";
    const std::string out = childwait::shellOutput(command);
    unlink(script);
    return out;
}

inline void put32(std::string& s, uint32_t v)
{
    s += char(v >> 24);
    s += char(v >> 16);
    s += char(v >> 8);
    s += char(v);
}

inline void put16(std::string& s, uint16_t v)
{
    s += char(v >> 8);
    s += char(v);
}

inline void set32(std::string& s, size_t at, uint32_t v)
{
    s[at] = char(v >> 24);
    s[at + 1] = char(v >> 16);
    s[at + 2] = char(v >> 8);
    s[at + 3] = char(v);
}

// A zone chunk of the current form: tag, size, version, one int, the sample
// path and the zone's name.
inline std::string zoneChunk(const std::string& name, const std::string& samplePath, uint32_t version = 4116)
{
    std::string s = "BrSm";
    put32(s, 0);
    put32(s, version);
    put32(s, 0);
    s += samplePath;
    s += '\0';
    s += name;
    s += '\0';
    s += std::string(16, '\0');
    set32(s, 4, uint32_t(s.size() - 8));
    return s;
}

struct ProgramLayout
{
    std::string name;
    std::vector<std::string> zones; // zone names, in chunk order
    std::vector<ProgramLayout> children;
    int16_t category = 0;
    int16_t subcategory = 0;
    uint32_t version = 4116;
};

// A program chunk: the fixed 2048-byte head, zone chunks, child programs and,
// from version 4116, nothing more before the frame's end.
inline std::string programChunk(const ProgramLayout& p)
{
    std::string s = "BrPa";
    put32(s, 0);
    put32(s, p.version);
    put32(s, 0);
    put32(s, uint32_t(p.zones.size()));
    put32(s, uint32_t(p.children.size()));
    put32(s, 0);
    put32(s, 0);
    put32(s, 0);
    put16(s, 8);  // curve records
    put16(s, 16); // channel values
    put16(s, uint16_t(p.category));
    put16(s, uint16_t(p.subcategory));
    s += std::string((16 + 8 * 8) * 4 + 8 - 4, '\0');
    std::string name = p.name;
    name.resize(64, '\0');
    s += name;
    s.resize(2048, '\0');
    for (const std::string& z : p.zones)
        s += zoneChunk(z, "/samples/" + z + ".wav");
    for (const ProgramLayout& c : p.children)
        s += programChunk(c);
    set32(s, 4, uint32_t(s.size() - 8));
    return s;
}

// A program file of this sampler around a program chunk ("Wq57" is an id
// the sampler accepts).
inline std::string programFileAround(const std::string& chunk, const char* pluginId = "Wq57")
{
    std::string s = "CcnK";
    put32(s, 0);
    s += "FPCh";
    put32(s, 1);
    s += pluginId;
    put32(s, 1);
    put32(s, 0);
    s += std::string(28, '\0');
    put32(s, uint32_t(chunk.size()));
    s += chunk;
    set32(s, 4, uint32_t(s.size() - 8));
    return s;
}

inline std::string programFile(const ProgramLayout& p, const char* pluginId = "Wq57")
{
    return programFileAround(programChunk(p), pluginId);
}

// A bank file of this sampler: the preset head with its program count, the
// reserved bytes, then a bank chunk holding a globals chunk and programs.
inline std::string bankFile(const std::vector<ProgramLayout>& programs, uint32_t globalsSize = 816,
    const std::string& trailerPath = std::string())
{
    std::string chunk = "Wq57";
    put32(chunk, 0);
    put32(chunk, 4116);
    put32(chunk, 0);
    put32(chunk, 0); // globals offset from the chunk's start + 8
    chunk += std::string(36, '\0');
    put32(chunk, uint32_t(programs.size()));
    chunk += std::string(32, '\0');
    size_t globalsAt = chunk.size();
    set32(chunk, 16, uint32_t(globalsAt - 8));
    std::string globals = "BrGl";
    put32(globals, globalsSize);
    globals += std::string(globalsSize, '\0');
    if (!trailerPath.empty() && globalsSize + 8 > 824) {
        std::string trailer = "Brrp";
        put32(trailer, uint32_t(trailerPath.size() + 1));
        trailer += trailerPath;
        trailer += '\0';
        globals.replace(824, std::min(trailer.size(), globals.size() - 824), trailer.substr(0, globals.size() - 824));
    }
    chunk += globals;
    for (const ProgramLayout& p : programs)
        chunk += programChunk(p);
    set32(chunk, 4, uint32_t(chunk.size() - 8));
    std::string s = "CcnK";
    put32(s, 0);
    s += "FBCh";
    put32(s, 1);
    s += "Wq57";
    put32(s, 1);
    put32(s, uint32_t(programs.size()));
    s += std::string(128, '\0');
    put32(s, uint32_t(chunk.size()));
    s += chunk;
    set32(s, 4, uint32_t(s.size() - 8));
    return s;
}

} // namespace browsertest
