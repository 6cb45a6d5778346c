#include "sampler/browser/autobrowsedb.h"

#include "framework/base/cmarray.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnpath.h"
#include "framework/files/furl.h"
#include "platform/fs/folders.h"
#include "sampler/editor/controllers/browsernode.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>

namespace {

constexpr const char* kArchivePrefix = "archive://";

bool isArchiveText(const std::string& text)
{
    return text.size() >= 10 && strncasecmp(text.c_str(), kArchivePrefix, 10) == 0;
}

} // namespace

std::string parentOfText(const std::string& text)
{
    if (isArchiveText(text)) {
        size_t hostEnd = text.find('/', 10);
        if (hostEnd == std::string::npos)
            return std::string();
        size_t slash = text.find_last_of('/');
        return slash == hostEnd ? text.substr(0, hostEnd) : text.substr(0, slash);
    }
    if (text.empty() || text == "/")
        return std::string();
    size_t slash = text.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : text.substr(0, slash);
}

std::string nameOfText(const std::string& text)
{
    if (text == "/")
        return text;
    if (isArchiveText(text) && text.find('/', 10) == std::string::npos)
        return text.substr(10);
    size_t slash = text.find_last_of('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

namespace {

// The LIKE pattern of everything below a folder.
std::string belowPattern(const std::string& folderText)
{
    std::string prefix = folderText;
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    return Sqlite::likeEscape(prefix) + "%";
}

AutoBrowseDB* gAutoBrowseDB = nullptr;

} // namespace

std::string autoBrowsePathText(const FPath* path)
{
    if (path == nullptr)
        return std::string();
    FTypes::String full;
    if (const FUrl* url = cmCast<FUrl>(path)) {
        url->toString(full);
    } else if (const FNPath* native = cmCast<FNPath>(path)) {
        // The database keeps UTF-8, as the disk names them.
        full = native->getNativePath();
    } else {
        path->getFullPath(full);
    }
    std::string text = full.text();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

FPath* pathFromText(const char* text, bool isFolder)
{
    std::string t = text ? text : "";
    if (isArchiveText(t)) {
        FUrl* url = new FUrl(t.c_str());
        url->setKind(isFolder ? FPath::kFolder : FPath::kFile);
        return url;
    }
    return new FNPath(t.c_str(), isFolder ? FPath::kFolder : FPath::kFile);
}

// FolderStack ----------------------------------------------------------------

FolderStack::FolderStack(const FPath* folder)
{
    entries.push_back({ nullptr, 0 });
    if (folder == nullptr)
        return;
    std::vector<std::string> chain;
    for (std::string t = autoBrowsePathText(folder); !t.empty(); t = parentOfText(t))
        chain.push_back(t);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        entries.push_back({ pathFromText(it->c_str(), true), -1 });
}

FolderStack::~FolderStack()
{
    for (Entry& e : entries)
        if (e.path)
            e.path->decRef();
}

void FolderStack::push(const FPath* folder)
{
    entries.push_back({ folder ? static_cast<FPath*>(folder->clone()) : nullptr, -1 });
}

void FolderStack::pop()
{
    if (entries.size() <= 1)
        return;
    if (entries.back().path)
        entries.back().path->decRef();
    entries.pop_back();
}

// AutoBrowseDB ---------------------------------------------------------------

AutoBrowseDB* AutoBrowseDB::instance()
{
    if (gAutoBrowseDB == nullptr) {
        std::string folder = platform::fs::preferencesFolder(true);
        gAutoBrowseDB = new AutoBrowseDB(folder.empty() ? std::string() : folder + "/autobrowse2.db");
    }
    return gAutoBrowseDB;
}

void AutoBrowseDB::destroyInstance()
{
    delete gAutoBrowseDB;
    gAutoBrowseDB = nullptr;
}

void AutoBrowseDB::setInstance(AutoBrowseDB* db)
{
    if (gAutoBrowseDB != db)
        delete gAutoBrowseDB;
    gAutoBrowseDB = db;
}

AutoBrowseDB::AutoBrowseDB(const std::string& path)
    : path(path)
{
    open();
}

AutoBrowseDB::~AutoBrowseDB()
{
    sharedWriter.reset();
}

void AutoBrowseDB::open()
{
    if (path.empty()) {
        sharedWriter = std::make_unique<Writer>(*this, Sqlite::Connection(), false);
        return;
    }
    database = std::make_unique<Sqlite::Database>(path);
    int32_t rc = database->check();
    if (Sqlite::isDamagedResult(rc)) {
        // The file only mirrors the disk: keep the damaged one aside and
        // start afresh; a scan fills the new one.
        std::string aside = path + ".broken";
        struct stat st;
        for (int i = 1; ::stat(aside.c_str(), &st) == 0 && i < 100; ++i) {
            char suffix[16];
            std::snprintf(suffix, sizeof(suffix), "-%02d", i);
            aside = path + ".broken" + suffix;
        }
        if (std::rename(path.c_str(), aside.c_str()) == 0)
            brokenPath = aside;
        database = std::make_unique<Sqlite::Database>(path);
    }
    sharedWriter = std::make_unique<Writer>(*this, database->open(), true);
    if (database->tableExists("files")) {
        Sqlite::Query q(*database, "select path from files where path like 'archive://%' and parent=0", true);
        Sqlite::Transaction t(q);
        while (q.step()) {
            FUrl url(q.columnText(0));
            addArchiveRoot(url.getHost().text());
        }
    } else {
        createSchema();
    }
    loadFileTypeCodes();
}

void AutoBrowseDB::createSchema()
{
    static const char* const schema[] = {
        "create table files (id INTEGER PRIMARY KEY, parent INTEGER, folder INTEGER, path TEXT, categ INTEGER, "
        "filename TEXT, fileTypes INTEGER)",
        "create index f1 on files (path)",
        "create index f2 on files (categ)",
        "create index f3 on files (filename)",
        "create table fileTypes (ext TEXT, code INTEGER)",
    };
    for (const char* sql : schema)
        database->execute(sql);
    CmArray types(0, 10);
    collectFileTypes(types);
    Sqlite::Query insert(*database, "insert into fileTypes values (?,?)", false);
    uint32_t code = 1;
    for (int32_t i = 0; i < types.getCount() && code != 0; ++i, code <<= 1) {
        auto* type = cmCast<FFileType>(types.at(i));
        insert.reset();
        insert.bindText(1, type && type->getExtension() ? type->getExtension() : "");
        insert.bindInt(2, int32_t(code));
        insert.executeInTransaction();
    }
}

void AutoBrowseDB::loadFileTypeCodes()
{
    fileTypeCodes.clear();
    if (!database)
        return;
    Sqlite::Query q(*database, "select ext, code from fileTypes", true);
    Sqlite::Transaction t(q);
    while (q.step())
        fileTypeCodes.push_back({ q.columnText(0), q.columnInt(1) });
}

std::unique_ptr<AutoBrowseDB::Writer> AutoBrowseDB::newWriter()
{
    if (!database)
        return std::make_unique<Writer>(*this, Sqlite::Connection(), false);
    return std::make_unique<Writer>(*this, database->open(), true);
}

int32_t AutoBrowseDB::codeForExtension(const char* ext) const
{
    if (ext == nullptr || ext[0] == 0)
        return 0;
    for (const FileTypeCode& c : fileTypeCodes)
        if (strcasecmp(c.ext.c_str(), ext) == 0)
            return c.code;
    return 0;
}

int32_t AutoBrowseDB::codeForFileType(const FFileType& type) const
{
    return codeForExtension(type.getExtension());
}

void AutoBrowseDB::addArchiveRoot(const std::string& id)
{
    std::lock_guard<std::mutex> guard(rootsLock);
    archiveRoots.push_back(id);
}

bool AutoBrowseDB::isArchiveRoot(const std::string& id) const
{
    std::lock_guard<std::mutex> guard(rootsLock);
    for (const std::string& r : archiveRoots)
        if (r == id)
            return true;
    return false;
}

std::vector<std::string> AutoBrowseDB::getArchiveRoots() const
{
    std::lock_guard<std::mutex> guard(rootsLock);
    return archiveRoots;
}

void AutoBrowseDB::removeArchiveRoot(const std::string& id)
{
    std::lock_guard<std::mutex> guard(rootsLock);
    for (auto it = archiveRoots.begin(); it != archiveRoots.end(); ++it) {
        if (*it == id) {
            archiveRoots.erase(it);
            return;
        }
    }
}

int64_t AutoBrowseDB::idOfPath(const FPath* p)
{
    return p ? idOfText(autoBrowsePathText(p)) : 0;
}

int64_t AutoBrowseDB::idOfText(const std::string& text)
{
    if (!database)
        return 0;
    Sqlite::Query q(*database, "select id from files where path=?", true);
    Sqlite::Transaction t(q);
    q.bindText(1, text);
    return q.step() ? q.columnInt64(0) : 0;
}

bool AutoBrowseDB::moveEntry(const FPath* oldPath, const FPath* newPath)
{
    if (!database || oldPath == nullptr || newPath == nullptr)
        return false;
    int64_t id = idOfPath(oldPath);
    if (id <= 0)
        return false;
    std::string oldText = autoBrowsePathText(oldPath);
    std::string newText = autoBrowsePathText(newPath);
    std::string oldParent = parentOfText(oldText);
    std::string newParent = parentOfText(newText);
    if (oldParent == newParent) {
        Sqlite::Query q(*database, "update files set path=?, filename=? where id=?", false);
        q.bindText(1, newText);
        q.bindText(2, nameOfText(newText));
        q.bindInt64(3, id);
        if (!q.executeInTransaction())
            return false;
        if (oldPath->isFolder())
            renamePathPrefix(oldPath, newPath);
        return true;
    }
    FPath* parentPath = pathFromText(newParent.c_str(), true);
    FolderStack stack(parentPath);
    parentPath->decRef();
    int64_t parentId = shared().ensureFolders(stack);
    if (parentId == -1)
        return false;
    {
        Sqlite::Query q(*database, "update files set parent=?, path=?, filename=? where id=?", false);
        q.bindInt64(1, parentId);
        q.bindText(2, newText);
        q.bindText(3, nameOfText(newText));
        q.bindInt64(4, id);
        if (!q.executeInTransaction())
            return false;
    }
    if (oldPath->isFolder())
        renamePathPrefix(oldPath, newPath);
    FPath* a = pathFromText(oldParent.c_str(), true);
    FPath* b = pathFromText(newParent.c_str(), true);
    shared().updateFileTypes(a);
    shared().updateFileTypes(b);
    a->decRef();
    b->decRef();
    return true;
}

bool AutoBrowseDB::renamePathPrefix(const FPath* oldFolder, const FPath* newFolder)
{
    if (!database)
        return false;
    std::string prefix = autoBrowsePathText(oldFolder);
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    std::string target = autoBrowsePathText(newFolder);
    if (!target.empty() && target.back() == '/')
        target.pop_back();
    // The tail is cut by bytes (not characters) and kept whole.
    Sqlite::Query q(*database,
        "update files set path=? || cast(substr(cast(path as blob),?) as text) where path like ? escape '\\'",
        false);
    q.bindText(1, target);
    q.bindInt(2, int32_t(prefix.size()));
    q.bindText(3, Sqlite::likeEscape(prefix) + "%");
    return q.executeInTransaction();
}

bool AutoBrowseDB::folderMatchesFilter(const AutoBrowseFilter& filter, const FPath* folder)
{
    if (!database || folder == nullptr)
        return false;
    ++filterQueries;
    std::string text = autoBrowsePathText(folder);
    if (filter.category < 0) {
        int32_t bits = 0;
        for (const FFileType* type : filter.fileTypes)
            if (type)
                bits |= codeForFileType(*type);
        Sqlite::Query q(*database, "select fileTypes from files where path=?", true);
        Sqlite::Transaction t(q);
        q.bindText(1, text);
        return q.step() && (q.columnInt(0) & bits) != 0;
    }
    const int32_t base = int32_t(filter.category) * 65536;
    if (filter.subcategory < 0) {
        Sqlite::Query q(*database,
            "select count (*) from files where path like ? escape '\\' and categ>=? and categ<?", true);
        Sqlite::Transaction t(q);
        q.bindText(1, belowPattern(text));
        q.bindInt(2, base);
        q.bindInt(3, base + 65536);
        return q.step() && q.columnInt(0) > 0;
    }
    Sqlite::Query q(*database, "select count (*) from files where path like ? escape '\\' and categ=?", true);
    Sqlite::Transaction t(q);
    q.bindText(1, belowPattern(text));
    q.bindInt(2, base + filter.subcategory);
    return q.step() && q.columnInt(0) > 0;
}

void AutoBrowseDB::getArchiveCategories(std::vector<int32_t>& out)
{
    if (!database)
        return;
    Sqlite::Query q(*database,
        "select distinct categ from files where path like 'archive:%' and categ notnull order by categ", true);
    Sqlite::Transaction t(q);
    while (q.step())
        out.push_back(q.columnInt(0));
}

// Writer ---------------------------------------------------------------------

AutoBrowseDB::Writer::Writer(AutoBrowseDB& db, Sqlite::Connection connection, bool owned)
    : db(db)
    , connection(connection)
    , owned(owned)
{
}

AutoBrowseDB::Writer::~Writer()
{
    if (owned && db.database)
        db.database->close(connection);
}

bool AutoBrowseDB::Writer::beginTransaction()
{
    if (transactionDepth++ == 0)
        return connection.beginImmediate();
    return true;
}

bool AutoBrowseDB::Writer::endTransaction()
{
    if (transactionDepth <= 0)
        return false;
    if (--transactionDepth == 0)
        return connection.commit();
    return true;
}

int64_t AutoBrowseDB::Writer::ensureFolders(FolderStack& stack)
{
    int32_t first = stack.count() - 1;
    while (first > 0 && stack.idAt(first) == -1)
        --first;
    bool inserted = false;
    for (int32_t i = first + 1; i < stack.count(); ++i) {
        int64_t parentId = stack.idAt(i - 1);
        std::string text = autoBrowsePathText(stack.pathAt(i));
        int64_t id = -1;
        if (!inserted) {
            Sqlite::Statement find(connection, "select id from files where parent=? and path=?");
            find.bindInt64(1, parentId);
            find.bindText(2, text);
            if (find.step())
                id = find.columnInt64(0);
        }
        if (id == -1) {
            Sqlite::Statement insert(connection, "insert into files (parent, folder, path, filename) values (?,1,?,?)");
            insert.bindInt64(1, parentId);
            insert.bindText(2, text);
            insert.bindText(3, nameOfText(text));
            if (!insert.execute())
                return -1;
            id = insert.lastInsertRowId();
            inserted = true;
            if (parentId == 0)
                if (const FUrl* url = cmCast<FUrl>(stack.pathAt(i)))
                    db.addArchiveRoot(url->getHost().text());
        }
        stack.setId(i, id);
    }
    return stack.idAt(stack.count() - 1);
}

void AutoBrowseDB::Writer::addFile(const FPath* path, int32_t categ, FolderStack& stack)
{
    if (!connection.isOpen() || path == nullptr)
        return;
    int64_t parentId = ensureFolders(stack);
    if (parentId == -1)
        return;
    std::string text = autoBrowsePathText(path);
    Sqlite::Statement insert(connection,
        "insert into files (parent,folder,path,filename,categ) values (?,?,?,?,?)");
    insert.bindInt64(1, parentId);
    insert.bindInt(2, path->isFolder() ? 1 : 0);
    insert.bindText(3, text);
    insert.bindText(4, nameOfText(text));
    if (categ >= 0)
        insert.bindInt(5, categ);
    insert.execute();
}

void AutoBrowseDB::Writer::setFileTypes(const FPath* folder, int32_t bits)
{
    if (folder == nullptr)
        return;
    Sqlite::Statement update(connection, "update files set fileTypes=? where path=?");
    update.bindInt(1, bits);
    update.bindText(2, autoBrowsePathText(folder));
    update.execute();
}

void AutoBrowseDB::Writer::addFileTypes(const FPath* folder, int32_t bits)
{
    if (folder == nullptr)
        return;
    Sqlite::Statement update(connection, "update files set fileTypes=ifnull(fileTypes,0)|? where path=?");
    update.bindInt(1, bits);
    update.bindText(2, autoBrowsePathText(folder));
    update.execute();
}

void AutoBrowseDB::Writer::updateFileTypes(const FPath* folder)
{
    for (std::string text = autoBrowsePathText(folder); !text.empty(); text = parentOfText(text)) {
        int32_t old = 0;
        {
            Sqlite::Statement q(connection, "select fileTypes from files where path=?");
            q.bindText(1, text);
            if (q.step())
                old = q.columnInt(0);
        }
        int32_t bits = 0;
        {
            Sqlite::Statement q(connection, "select filename from files where path like ? escape '\\' and folder=0");
            q.bindText(1, belowPattern(text));
            while (q.step()) {
                const char* name = q.columnText(0);
                const char* dot = std::strrchr(name, '.');
                if (dot)
                    bits |= db.codeForExtension(dot + 1);
            }
        }
        if (bits == old)
            return;
        Sqlite::Statement update(connection, "update files set fileTypes=? where path=?");
        update.bindInt(1, bits);
        update.bindText(2, text);
        update.execute();
    }
}

void AutoBrowseDB::Writer::removeEntry(const FPath* path)
{
    if (path == nullptr || !connection.isOpen())
        return;
    std::string text = autoBrowsePathText(path);
    {
        Sqlite::Statement own(connection, "delete from files where path=?");
        own.bindText(1, text);
        own.execute();
    }
    if (path->isFolder()) {
        Sqlite::Statement below(connection, "delete from files where path like ? escape '\\'");
        below.bindText(1, belowPattern(text));
        below.execute();
    }
    std::string parent = parentOfText(text);
    if (!parent.empty()) {
        FPath* p = pathFromText(parent.c_str(), true);
        updateFileTypes(p);
        p->decRef();
    }
    if (const FUrl* url = cmCast<FUrl>(path))
        if (url->getFile().isEmpty())
            db.removeArchiveRoot(url->getHost().text());
}

// FolderCursor ---------------------------------------------------------------

FolderRow::~FolderRow()
{
    if (path)
        path->decRef();
}

std::unique_ptr<FolderCursor> FolderCursor::openTopLevel(AutoBrowseDB& db)
{
    if (!db.getDatabase())
        return nullptr;
    return std::unique_ptr<FolderCursor>(new FolderCursor(std::make_unique<Sqlite::Query>(*db.getDatabase(),
        "select path, folder, categ, id from files where path not like 'archive:%' and parent=0", true)));
}

std::unique_ptr<FolderCursor> FolderCursor::openByParent(AutoBrowseDB& db, int64_t id)
{
    if (!db.getDatabase())
        return nullptr;
    auto q = std::make_unique<Sqlite::Query>(*db.getDatabase(),
        "select path, folder, categ, id from files where parent=?", true);
    q->bindInt64(1, id);
    return std::unique_ptr<FolderCursor>(new FolderCursor(std::move(q)));
}

std::unique_ptr<FolderCursor> FolderCursor::openChildren(AutoBrowseDB& db, const FPath* folder)
{
    int64_t id = db.idOfPath(folder);
    return id > 0 ? openByParent(db, id) : nullptr;
}

bool FolderCursor::next(FolderRow& row)
{
    if (row.path) {
        row.path->decRef();
        row.path = nullptr;
    }
    if (!query || !query->step())
        return false;
    row.isFolder = query->columnInt(1) != 0;
    row.path = pathFromText(query->columnText(0), row.isFolder);
    row.categ = query->columnIsNull(2) ? -1 : query->columnInt(2);
    row.id = query->columnInt64(3);
    return true;
}
