/*
 * Keeps a database file with one row per scanned folder or file, linked by parent ids and found
 * again by a normalized path text. Reads run as queries of the database object; rows are added and
 * removed by a writer, which nests transactions and remembers the first failure. A folder stack
 * carries the row ids from the top down to the current folder, so that missing folders are
 * inserted parent first. Failures only mark the file as damaged; the main thread later moves it
 * aside, makes a new one and tells the user, and never while a counted writer is alive.
 */
#include "sampler/browser/autobrowsedb.h"

#include "framework/base/cmarray.h"
#include "framework/files/ffiletype.h"
#include "framework/files/fnpath.h"
#include "framework/files/furl.h"
#include "framework/gui/app/ualert.h"
#include "framework/gui/app/ucontroller.h"
#include "platform/fs/folders.h"
#include "sampler/browserbase/browsernode.h"

#include <cstdio>
#include <cstring>
#include <sqlite3.h>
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
    // Cutting after the last slash would leave the root without a name, so it is its own name.
    if (text == "/")
        return text;
    // An archive root has no path inside, so its name is the id behind the prefix.
    if (isArchiveText(text) && text.find('/', 10) == std::string::npos)
        return text.substr(10);
    size_t slash = text.find_last_of('/');
    return slash == std::string::npos ? text : text.substr(slash + 1);
}

namespace {

// The LIKE pattern of everything below a folder.
std::string belowPattern(const std::string& folderText)
{
    // The closing slash keeps siblings out: "/a" becomes "/a/%", which does not match "/ab/x". For
    // "/" no second slash is added, giving "/%". The folder's own row does not match either.
    std::string prefix = folderText;
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    return Sqlite::likeEscape(prefix) + "%";
}

// Owned here: destroyInstance and setInstance delete it.
AutoBrowseDB* gAutoBrowseDB = nullptr;

bool autoBrowseBusy(int32_t rc)
{
    // SQLite's extended result codes keep the primary code in the low byte, so 517 (a form of
    // busy) gives 5, SQLITE_BUSY.
    const int32_t primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Without an application (tests, tools) the caller's thread is the main one.
bool autoBrowseOnMainThread()
{
    return gController == nullptr || gController->isMainThread();
}

} // namespace

// Makes the text under which a path is stored and looked up. Queries compare it for equality, so
// whatever goes into the path column or is searched there has to come through here or have the
// same form.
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
    // "/a/b/" and "/a/b" must find the same row; the root stays "/" because one character is
    // always left.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// The caller owns the result and releases it with decRef. The kind has to be given, since stored
// texts have lost the trailing slash that would mark a folder.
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
    // Entry 0 stands above all paths: its id 0 is the parent value of top-level rows. In the other
    // entries -1 means that the id has not been looked up yet.
    entries.push_back({ nullptr, 0 });
    if (folder == nullptr)
        return;
    // Climbing yields the deepest folder first, so the chain is pushed in reverse: "/a/b" gives
    // the entries "/", "/a", "/a/b" above entry 0.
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
    // The stack holds a clone of its own, which pop or the destructor releases.
    entries.push_back({ folder ? static_cast<FPath*>(folder->clone()) : nullptr, -1 });
}

void FolderStack::pop()
{
    // Entry 0 stays, because ensureFolders needs one entry with a known id to start from.
    if (entries.size() <= 1)
        return;
    if (entries.back().path)
        entries.back().path->decRef();
    entries.pop_back();
}

// AutoBrowseDB ---------------------------------------------------------------

AutoBrowseDB* AutoBrowseDB::instance()
{
    const bool onMainThread = autoBrowseOnMainThread();
    if (gAutoBrowseDB == nullptr) {
        // Opening may wait for another program and tells the user of trouble.
        if (!onMainThread)
            return nullptr;
        std::string folder = platform::fs::preferencesFolder(true);
        gAutoBrowseDB = new AutoBrowseDB(folder.empty() ? std::string() : folder + "/autobrowse2.db");
    } else if (onMainThread) {
        // Repairs and messages to the user happen only on the main thread; other threads get the
        // object as it is.
        gAutoBrowseDB->settle();
    }
    return gAutoBrowseDB;
}

AutoBrowseDB* AutoBrowseDB::existingInstance()
{
    return gAutoBrowseDB;
}

void AutoBrowseDB::destroyInstance()
{
    delete gAutoBrowseDB;
    gAutoBrowseDB = nullptr;
}

// Takes ownership of the given object and deletes the former one, unless both are the same.
void AutoBrowseDB::setInstance(AutoBrowseDB* db)
{
    if (gAutoBrowseDB != db)
        delete gAutoBrowseDB;
    gAutoBrowseDB = db;
}

AutoBrowseDB::AutoBrowseDB(const std::string& path)
    : path(path)
{
    // Without a path there is no database, but the shared writer still exists with a closed
    // connection, so it can be used without a null test.
    if (path.empty()) {
        sharedWriter = std::make_unique<Writer>(*this, Sqlite::Connection(), false);
        return;
    }
    database = std::make_unique<Sqlite::Database>(path);
    openFile();
    if (!sharedWriter)
        sharedWriter = std::make_unique<Writer>(*this, database->open(), true);
    settle();
}

AutoBrowseDB::~AutoBrowseDB()
{
    // The writer closes its connection through the database object, so it has to go while that
    // object still exists.
    sharedWriter.reset();
}

// Brings the file to a usable state: check it, replace it if damaged, read or create the tables,
// then load the type codes. Each early return leaves "ready" untouched, so settle tries again at
// its next call.
void AutoBrowseDB::openFile()
{
    openedHeld = false;
    int32_t rc = database->check(sharedWriter ? &sharedWriter->getConnection() : nullptr);
    if (autoBrowseBusy(rc)) {
        openedHeld = true;
        return;
    }
    if (Sqlite::isDamagedResult(rc)) {
        // The file only mirrors the disk: keep the damaged one aside and
        // start afresh; a scan fills the new one.
        if (!setAside())
            return;
        tellDamage = true;
    }
    int32_t found = 0;
    const bool known = database->tableExists("files", found);
    if (!known && found != SQLITE_DONE) {
        // Unknown is not absent: no schema over a file that could not be read.
        openedHeld = autoBrowseBusy(found);
        if (Sqlite::isDamagedResult(found))
            damaged = true;
        return;
    }
    // The archive ids are mirrored in memory, so that isArchiveRoot needs no query. They come from
    // the top-level archive rows.
    if (known) {
        Sqlite::Query q(*database, "select path from files where path like 'archive://%' and parent=0", true);
        Sqlite::Transaction t(q);
        std::lock_guard<std::mutex> guard(rootsLock);
        archiveRoots.clear();
        while (q.step()) {
            FUrl url(q.columnText(0));
            archiveRoots.push_back(url.getHost().text());
        }
    } else {
        createSchema();
    }
    // Ready only once the codes were read to the end; with a partial list, known extensions would
    // yield 0.
    ready = loadFileTypeCodes();
}

// Renames the damaged file to a free name, trying ".broken", then ".broken-01", ".broken-02" and
// so on. True when the file was moved.
bool AutoBrowseDB::setAside()
{
    // The connection must not stay open on the file across the rename, or the shared writer would
    // go on working in the old file.
    if (sharedWriter)
        database->close(sharedWriter->getConnection());
    std::string aside = path + ".broken";
    struct stat st;
    for (int i = 1; ::stat(aside.c_str(), &st) == 0 && i < 100; ++i) {
        char suffix[16];
        std::snprintf(suffix, sizeof(suffix), "-%02d", i);
        aside = path + ".broken" + suffix;
    }
    const bool moved = std::rename(path.c_str(), aside.c_str()) == 0;
    if (moved) {
        brokenPath = aside;
        // A journal left beside the file belongs to it, never to the new one.
        std::rename((path + "-journal").c_str(), (aside + "-journal").c_str());
    }
    // Needed whether or not the rename worked, since the connection was closed above. After a
    // successful move this opens the new file at the old path.
    if (sharedWriter)
        sharedWriter->reconnect();
    damaged = false;
    return moved;
}

bool AutoBrowseDB::isInUse() const
{
    return database && (database->isHeld() || openedHeld.load());
}

// Records damage after a failed statement but repairs nothing, as the caller may be a worker in
// the middle of a transaction. A busy file is no damage; for other errors that don't name damage
// themselves, the file is checked to find out.
void AutoBrowseDB::noteFailure(int32_t result, Sqlite::Connection* connection)
{
    if (!database || autoBrowseBusy(result))
        return;
    if (Sqlite::isDamagedResult(result) || Sqlite::isDamagedResult(database->check(connection)))
        damaged = true;
}

// The counterpart for queries: looks only at how the statement ended and starts no check of the
// file.
void AutoBrowseDB::noteRead(const Sqlite::PreparedStatement& statement)
{
    if (Sqlite::isDamagedResult(statement.getLastResult()))
        damaged = true;
}

// Does the work that the failure notes put off: moves a damaged file aside, reopens what is not
// ready, then tells the user.
void AutoBrowseDB::settle()
{
    // A counted writer has a connection of its own to this file; moving the file now would leave
    // it writing into the one set aside.
    if (!database || writersAlive.load() > 0)
        return;
    if (damaged.load() && setAside()) {
        tellDamage = true;
        // Makes the step below run openFile on the new, empty file, which creates the tables.
        ready = false;
    }
    // Tried again at every use: while the file stays held this fails at once.
    if (!ready.load())
        openFile();
    if (tellDamage) {
        tellDamage = false;
        tell("The browser's database \"" + path + "\" was damaged. It was moved aside as \"" + brokenPath
            + "\" and made anew; scan your folders again to fill it.");
    }
    if (isInUse()) {
        // One message for each spell of being in use: the flag is cleared when the file is free,
        // so a later spell is told again.
        if (!toldInUse) {
            toldInUse = true;
            tell("The browser's database \"" + path + "\" is in use by another program. The browser shows what "
                 "it holds and records nothing until the database is free.");
        }
    } else {
        toldInUse = false;
    }
}

void AutoBrowseDB::tell(const std::string& message)
{
    ++tellCount;
    UAlert::show(message.c_str());
}

void AutoBrowseDB::createSchema()
{
    static const char* const schema[] = {
        ("create table files (id INTEGER PRIMARY KEY, parent INTEGER, folder INTEGER, path TEXT, categ INTEGER, "
         "filename TEXT, fileTypes INTEGER)"),
        "create index f1 on files (path)",
        "create index f2 on files (categ)",
        "create index f3 on files (filename)",
        "create table fileTypes (ext TEXT, code INTEGER)",
    };
    // Ends up with the result of the last statement only, the one that creates fileTypes.
    bool typesMade = false;
    for (const char* sql : schema)
        typesMade = database->execute(sql);
    // The codes go only into a table made just now: never twice.
    if (!typesMade)
        return;
    CmArray types(0, 10);
    collectFileTypes(types);
    Sqlite::Query insert(*database, "insert into fileTypes values (?,?)", false);
    // Each type gets one bit: 1, 2, 4 and so on. After 32 types the shift gives 0 and the loop
    // ends, as a folder's fileTypes value has no more bits.
    uint32_t code = 1;
    for (int32_t i = 0; i < types.getCount() && code != 0; ++i, code <<= 1) {
        auto* type = cmCast<FFileType>(types.at(i));
        insert.reset();
        // A type without an extension still uses up its bit; codeForExtension refuses empty texts,
        // so that row is never matched.
        insert.bindText(1, type && type->getExtension() ? type->getExtension() : "");
        insert.bindInt(2, int32_t(code));
        insert.executeInTransaction();
    }
}

// True only when the list was read to its end; a read that broke off counts as failed.
bool AutoBrowseDB::loadFileTypeCodes()
{
    fileTypeCodes.clear();
    if (!database)
        return false;
    Sqlite::Query q(*database, "select ext, code from fileTypes", true);
    Sqlite::Transaction t(q);
    while (q.step())
        fileTypeCodes.push_back({ q.columnText(0), q.columnInt(1) });
    return q.getLastResult() == SQLITE_DONE;
}

// Gives a walk its own connection. The last argument makes the writer counted, which keeps settle
// from touching the file for as long as the writer lives.
std::unique_ptr<AutoBrowseDB::Writer> AutoBrowseDB::newWriter()
{
    if (!database)
        return std::make_unique<Writer>(*this, Sqlite::Connection(), false);
    return std::make_unique<Writer>(*this, database->open(), true, true);
}

// Ignores case. Unknown or empty extensions give 0, which changes nothing when or-ed into a
// folder's bits.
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
    // The list is locked because a writer on a worker thread adds roots while other threads may
    // ask for them.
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
    // The copy lets the caller loop over the roots without the lock, even while removing some of
    // them.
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

// Gives 0 when the path has no row, and also when the read fails, which is noted. Callers test for
// an id above 0, as 0 is also the parent value of top-level rows.
int64_t AutoBrowseDB::idOfText(const std::string& text)
{
    if (!database)
        return 0;
    Sqlite::Query q(*database, "select id from files where path=?", true);
    Sqlite::Transaction t(q);
    q.bindText(1, text);
    if (q.step())
        return q.columnInt64(0);
    noteRead(q);
    return 0;
}

// Gives an entry its new path in place, so its id stays and the rows below it remain linked by
// their parent column. Only the path texts below a folder have to be rewritten.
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
    // A plain rename, such as "/a/x" to "/a/y": the parent stays, so no folders are made and no
    // type bits are recounted.
    if (oldParent == newParent) {
        Sqlite::Query q(*database, "update files set path=?, filename=? where id=?", false);
        q.bindText(1, newText);
        q.bindText(2, nameOfText(newText));
        q.bindInt64(3, id);
        if (!q.executeInTransaction()) {
            noteFailure(q.getLastResult(), &q.getConnection());
            return false;
        }
        if (oldPath->isFolder())
            renamePathPrefix(oldPath, newPath);
        return true;
    }
    // The target folder may not be in the database yet. The stack builds paths of its own from the
    // text, so this one can be released at once.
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
        if (!q.executeInTransaction()) {
            noteFailure(q.getLastResult(), &q.getConnection());
            return false;
        }
    }
    if (oldPath->isFolder())
        renamePathPrefix(oldPath, newPath);
    // The recount goes by path text, so it has to follow the rewriting above. Both sides need it:
    // the old parent may lose types, the new one may gain some.
    FPath* a = pathFromText(oldParent.c_str(), true);
    FPath* b = pathFromText(newParent.c_str(), true);
    shared().updateFileTypes(a);
    shared().updateFileTypes(b);
    a->decRef();
    b->decRef();
    return true;
}

// Replaces the leading folder text in all rows below a folder. From "/a/b" to "/a/c" the prefix
// "/a/b/" has 5 bytes; substr counts from 1, so the tail of "/a/b/x" starts at byte 5 with "/x",
// giving "/a/c/x".
bool AutoBrowseDB::renamePathPrefix(const FPath* oldFolder, const FPath* newFolder)
{
    if (!database)
        return false;
    std::string prefix = autoBrowsePathText(oldFolder);
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    std::string target = autoBrowsePathText(newFolder);
    // The tail brings its own slash, so a target of "/" has to become empty, or the result would
    // start with "//".
    if (!target.empty() && target.back() == '/')
        target.pop_back();
    // The tail is cut by bytes (not characters) and kept whole.
    Sqlite::Query q(*database,
        "update files set path=? || cast(substr(cast(path as blob),?) as text) where path like ? escape '\\'",
        false);
    q.bindText(1, target);
    q.bindInt(2, int32_t(prefix.size()));
    q.bindText(3, Sqlite::likeEscape(prefix) + "%");
    if (q.executeInTransaction())
        return true;
    noteFailure(q.getLastResult(), &q.getConnection());
    return false;
}

// Tells whether a folder holds something the filter wants. File types are answered from the bits
// stored in the folder's row; categories have to be counted over the rows below it.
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
        if (q.step())
            return (q.columnInt(0) & bits) != 0;
        noteRead(q);
        return false;
    }
    // A stored category is category * 65536 + subcategory. Category 2 without a subcategory covers
    // 131072 up to 196607; with subcategory 3 it is exactly 131075.
    const int32_t base = int32_t(filter.category) * 65536;
    if (filter.subcategory < 0) {
        Sqlite::Query q(*database,
            "select count (*) from files where path like ? escape '\\' and categ>=? and categ<?", true);
        Sqlite::Transaction t(q);
        q.bindText(1, belowPattern(text));
        q.bindInt(2, base);
        q.bindInt(3, base + 65536);
        if (q.step())
            return q.columnInt(0) > 0;
        noteRead(q);
        return false;
    }
    Sqlite::Query q(*database, "select count (*) from files where path like ? escape '\\' and categ=?", true);
    Sqlite::Transaction t(q);
    q.bindText(1, belowPattern(text));
    q.bindInt(2, base + filter.subcategory);
    if (q.step())
        return q.columnInt(0) > 0;
    noteRead(q);
    return false;
}

// Appends to the list without clearing it. Rows without a category, such as those made for folders
// by ensureFolders, are left out.
void AutoBrowseDB::getArchiveCategories(std::vector<int32_t>& out)
{
    if (!database)
        return;
    Sqlite::Query q(*database,
        "select distinct categ from files where path like 'archive:%' and categ notnull order by categ", true);
    Sqlite::Transaction t(q);
    while (q.step())
        out.push_back(q.columnInt(0));
    noteRead(q);
}

// Writer ---------------------------------------------------------------------

AutoBrowseDB::Writer::Writer(AutoBrowseDB& db, Sqlite::Connection connection, bool owned, bool counted)
    : db(db)
    , connection(connection)
    , owned(owned)
    , counted(counted)
{
    if (counted)
        ++db.writersAlive;
}

AutoBrowseDB::Writer::~Writer()
{
    // The connection is closed before the count goes down, so settle cannot see zero while this
    // writer still has the file open.
    if (owned && db.database)
        db.database->close(connection);
    if (counted)
        --db.writersAlive;
}

void AutoBrowseDB::Writer::reconnect()
{
    if (!owned || !db.database)
        return;
    db.database->close(connection);
    connection = db.database->open();
    // A transaction that was open ended with the old connection, so nesting starts over.
    transactionDepth = 0;
}

// Passes the result through and keeps the first failure, which later makes endTransaction roll
// back. A failure without a code is kept as SQLITE_ERROR, since 0 means that nothing failed.
bool AutoBrowseDB::Writer::ran(const Sqlite::PreparedStatement& statement, bool ok)
{
    if (!ok) {
        const int32_t rc = statement.getLastResult();
        if (failure == 0)
            failure = rc ? rc : SQLITE_ERROR;
        db.noteFailure(rc, &connection);
    }
    return ok;
}

// No row can mean the end or an error; only a result other than SQLITE_DONE is recorded as a
// failure.
bool AutoBrowseDB::Writer::stepped(const Sqlite::PreparedStatement& statement, bool row)
{
    if (!row && statement.getLastResult() != SQLITE_DONE)
        ran(statement, false);
    return row;
}

bool AutoBrowseDB::Writer::beginTransaction()
{
    // Only the outermost call opens a transaction and clears the old failure. The depth grows even
    // when opening fails, so each call needs its endTransaction.
    if (transactionDepth++ == 0) {
        failure = 0;
        if (connection.beginImmediate())
            return true;
        if (failure == 0)
            failure = connection.getLastResult() ? connection.getLastResult() : SQLITE_CANTOPEN;
        db.noteFailure(connection.getLastResult(), &connection);
        return false;
    }
    return true;
}

bool AutoBrowseDB::Writer::endTransaction()
{
    if (transactionDepth <= 0)
        return false;
    // Inner calls only count down and return true; whether the work was kept is known from the
    // outermost call.
    if (--transactionDepth != 0)
        return true;
    // The outermost begin had failed, so there is nothing to commit or roll back.
    if (!connection.inTransaction)
        return false;
    // What failed inside is not committed as if it had worked.
    if (failure == 0 && connection.commit())
        return true;
    if (failure == 0) {
        failure = connection.getLastResult() ? connection.getLastResult() : SQLITE_ERROR;
        db.noteFailure(failure, &connection);
    }
    connection.rollback();
    return false;
}

// Gives every folder on the stack a row and returns the deepest one's id, or -1 on failure. Ids
// found are kept in the stack, so the next file in the same folder needs no query.
int64_t AutoBrowseDB::Writer::ensureFolders(FolderStack& stack)
{
    // Goes back to the deepest entry whose id is known; entry 0 always is.
    int32_t first = stack.count() - 1;
    while (first > 0 && stack.idAt(first) == -1)
        --first;
    bool inserted = false;
    for (int32_t i = first + 1; i < stack.count(); ++i) {
        int64_t parentId = stack.idAt(i - 1);
        std::string text = autoBrowsePathText(stack.pathAt(i));
        int64_t id = -1;
        // Below a folder inserted just now nothing can exist yet, so the search is skipped from
        // there on.
        if (!inserted) {
            Sqlite::Statement find(connection, "select id from files where parent=? and path=?");
            find.bindInt64(1, parentId);
            find.bindText(2, text);
            if (stepped(find, find.step()))
                id = find.columnInt64(0);
            else if (find.getLastResult() != SQLITE_DONE)
                return -1;
        }
        if (id == -1) {
            Sqlite::Statement insert(connection, "insert into files (parent, folder, path, filename) values (?,1,?,?)");
            insert.bindInt64(1, parentId);
            insert.bindText(2, text);
            insert.bindText(3, nameOfText(text));
            if (!ran(insert, insert.execute()))
                return -1;
            id = insert.lastInsertRowId();
            inserted = true;
            // A new top-level row with an archive address is a new archive, so the list in memory
            // follows.
            if (parentId == 0)
                if (const FUrl* url = cmCast<FUrl>(stack.pathAt(i)))
                    db.addArchiveRoot(url->getHost().text());
        }
        stack.setId(i, id);
    }
    return stack.idAt(stack.count() - 1);
}

// Makes the folders first, then inserts without looking for an existing row: a second call with
// the same path adds a second row.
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
    // A negative category is left unbound, which SQLite stores as null; FolderCursor::next turns
    // that back into -1.
    if (categ >= 0)
        insert.bindInt(5, categ);
    ran(insert, insert.execute());
}

void AutoBrowseDB::Writer::setFileTypes(const FPath* folder, int32_t bits)
{
    if (folder == nullptr)
        return;
    Sqlite::Statement update(connection, "update files set fileTypes=? where path=?");
    update.bindInt(1, bits);
    update.bindText(2, autoBrowsePathText(folder));
    ran(update, update.execute());
}

void AutoBrowseDB::Writer::addFileTypes(const FPath* folder, int32_t bits)
{
    if (folder == nullptr)
        return;
    // Adds to the stored bits instead of replacing them. In SQL null|4 is null, so a folder
    // without bits has to count as 0 first.
    Sqlite::Statement update(connection, "update files set fileTypes=ifnull(fileTypes,0)|? where path=?");
    update.bindInt(1, bits);
    update.bindText(2, autoBrowsePathText(folder));
    ran(update, update.execute());
}

// Recounts the type bits of a folder from the files at any depth below it, then climbs to its
// parents. It stops at the first folder whose bits did not change, taking those above it as
// settled.
void AutoBrowseDB::Writer::updateFileTypes(const FPath* folder)
{
    for (std::string text = autoBrowsePathText(folder); !text.empty(); text = parentOfText(text)) {
        int32_t old = 0;
        bool read = true;
        {
            Sqlite::Statement q(connection, "select fileTypes from files where path=?");
            q.bindText(1, text);
            if (stepped(q, q.step()))
                old = q.columnInt(0);
            // A folder without a row is no error: its old bits count as 0.
            read = q.getLastResult() == SQLITE_ROW || q.getLastResult() == SQLITE_DONE;
        }
        int32_t bits = 0;
        {
            Sqlite::Statement q(connection, "select filename from files where path like ? escape '\\' and folder=0");
            q.bindText(1, belowPattern(text));
            bool row;
            while ((row = q.step())) {
                const char* name = q.columnText(0);
                // The last dot counts: "loop.1.wav" is looked up as "wav". Names without a dot add
                // no bits.
                const char* dot = std::strrchr(name, '.');
                if (dot)
                    bits |= db.codeForExtension(dot + 1);
            }
            // The loop ends with no row, so this records a failure if the rows broke off before
            // their end.
            stepped(q, row);
            read = read && q.getLastResult() == SQLITE_DONE;
        }
        // Bits counted from rows that could not be read are not stored.
        if (!read || bits == old)
            return;
        Sqlite::Statement update(connection, "update files set fileTypes=? where path=?");
        update.bindInt(1, bits);
        update.bindText(2, text);
        if (!ran(update, update.execute()))
            return;
    }
}

// Deletes the rows before recounting the parents, because updateFileTypes counts the files that
// are left.
void AutoBrowseDB::Writer::removeEntry(const FPath* path)
{
    if (path == nullptr || !connection.isOpen())
        return;
    std::string text = autoBrowsePathText(path);
    {
        Sqlite::Statement own(connection, "delete from files where path=?");
        own.bindText(1, text);
        ran(own, own.execute());
    }
    if (path->isFolder()) {
        Sqlite::Statement below(connection, "delete from files where path like ? escape '\\'");
        below.bindText(1, belowPattern(text));
        ran(below, below.execute());
    }
    std::string parent = parentOfText(text);
    if (!parent.empty()) {
        FPath* p = pathFromText(parent.c_str(), true);
        updateFileTypes(p);
        p->decRef();
    }
    // An archive address without a path inside is the archive itself, so its id leaves the list in
    // memory too.
    if (const FUrl* url = cmCast<FUrl>(path))
        if (url->getFile().isEmpty())
            db.removeArchiveRoot(url->getHost().text());
}

// FolderCursor ---------------------------------------------------------------

FolderRow::~FolderRow()
{
    // The row owns its path; a caller that wants to keep it longer needs a reference of its own.
    if (path)
        path->decRef();
}

std::unique_ptr<FolderCursor> FolderCursor::openTopLevel(AutoBrowseDB& db)
{
    if (!db.getDatabase())
        return nullptr;
    return std::unique_ptr<FolderCursor>(new FolderCursor(db, std::make_unique<Sqlite::Query>(*db.getDatabase(),
        "select path, folder, categ, id from files where path not like 'archive:%' and parent=0", true)));
}

std::unique_ptr<FolderCursor> FolderCursor::openByParent(AutoBrowseDB& db, int64_t id)
{
    if (!db.getDatabase())
        return nullptr;
    auto q = std::make_unique<Sqlite::Query>(*db.getDatabase(),
        "select path, folder, categ, id from files where parent=?", true);
    q->bindInt64(1, id);
    return std::unique_ptr<FolderCursor>(new FolderCursor(db, std::move(q)));
}

std::unique_ptr<FolderCursor> FolderCursor::openChildren(AutoBrowseDB& db, const FPath* folder)
{
    int64_t id = db.idOfPath(folder);
    // An unknown folder gives no cursor at all; passing on its id 0 would list the top-level rows
    // instead.
    return id > 0 ? openByParent(db, id) : nullptr;
}

// Fills the same row again and again, releasing the path of the previous call first. False means
// the end or a failed read; noteRead marks the file if the read met damage.
bool FolderCursor::next(FolderRow& row)
{
    if (row.path) {
        row.path->decRef();
        row.path = nullptr;
    }
    if (!query)
        return false;
    if (!query->step()) {
        db.noteRead(*query);
        return false;
    }
    row.isFolder = query->columnInt(1) != 0;
    row.path = pathFromText(query->columnText(0), row.isFolder);
    row.categ = query->columnIsNull(2) ? -1 : query->columnInt(2);
    row.id = query->columnInt64(3);
    return true;
}
