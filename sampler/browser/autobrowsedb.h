#pragma once
#include "sampler/browser/sqlite.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class FFileType;
class FPath;

// The full path text of a path as the database keeps it: no trailing "/"
// except for the root.
std::string autoBrowsePathText(const FPath* path);
// A new path (one reference) for a text of the database: a URL for
// "archive://...", else a native path of that kind.
FPath* pathFromText(const char* text, bool isFolder);
// The folder text that holds an entry's text; empty for a root.
std::string parentOfText(const std::string& text);
// The last component of an entry's text ("/" for the root, the id for an
// archive's root).
std::string nameOfText(const std::string& text);

// The folders from a volume root down to one folder, with their row ids
// (-1 while unknown). Entry 0 stands for "no parent" (id 0).
class FolderStack
{
public:
    explicit FolderStack(const FPath* folder = nullptr);
    ~FolderStack();
    FolderStack(const FolderStack&) = delete;
    FolderStack& operator=(const FolderStack&) = delete;

    // Takes a clone of the folder.
    void push(const FPath* folder);
    void pop();
    int32_t count() const { return int32_t(entries.size()); }
    FPath* pathAt(int32_t index) const { return entries[size_t(index)].path; }
    int64_t idAt(int32_t index) const { return entries[size_t(index)].id; }
    void setId(int32_t index, int64_t id) { entries[size_t(index)].id = id; }
    FPath* last() const { return entries.back().path; }

private:
    struct Entry
    {
        FPath* path;
        int64_t id;
    };
    std::vector<Entry> entries;
};

// What a folder is asked to hold by the browser's filter: one of the file
// types, or programs of a category (and sub-category; negative means any).
struct AutoBrowseFilter
{
    std::vector<const FFileType*> fileTypes;
    int16_t category = -1;
    int16_t subcategory = -1;
    // Moves on with every change of the filter; nodes cache their answer.
    int32_t generation = 0;
};

// The browser's record of scanned folders and files, in the SQLite file
// "autobrowse2.db" of the preferences folder. Process-wide: made on first use
// on the main thread, destroyed at module termination. Writes go through a
// Writer, bound to one connection: the user-interface thread uses the shared
// one, the scan thread a writer of its own; reads each open their own
// connection.
// The file is ready (read and written), in use by another program (it waited
// its few seconds once: what it holds is shown, nothing is written, and the
// main thread tries it again as it is used) or damaged (found by the check at
// opening or after a failed write: the main thread moves it aside and makes it
// anew). The user is told of either once.
class AutoBrowseDB
{
public:
    // The singleton in the preferences folder. Only the main thread makes it
    // (other threads get null until then); each call on the main thread also
    // settles the file's state (see settle).
    static AutoBrowseDB* instance();
    // The singleton if it was made; nothing is opened or settled.
    static AutoBrowseDB* existingInstance();
    static void destroyInstance();
    // A test may set a database of its own (the singleton takes it over).
    static void setInstance(AutoBrowseDB* db);

    // Opens or creates the file; a file that is no database or is damaged is
    // renamed with ".broken" and a new one is made. A file in use by another
    // program is left as it is: no schema is made over it. Main thread.
    explicit AutoBrowseDB(const std::string& path);
    ~AutoBrowseDB();
    AutoBrowseDB(const AutoBrowseDB&) = delete;
    AutoBrowseDB& operator=(const AutoBrowseDB&) = delete;

    // Statements on one connection, for one thread at a time.
    class Writer
    {
    public:
        // A counted writer keeps settle away from the file while it lives.
        Writer(AutoBrowseDB& db, Sqlite::Connection connection, bool owned, bool counted = false);
        ~Writer();
        Writer(const Writer&) = delete;
        Writer& operator=(const Writer&) = delete;

        bool beginTransaction();
        bool endTransaction();
        // A statement of this writer failed (busy past the wait, damage, a
        // full disk): what it wrote since cannot be trusted to be there.
        bool hasFailed() const { return failure != 0; }
        int32_t getFailure() const { return failure; }
        // The id of the stack's last folder, its rows made where missing; -1
        // on failure.
        int64_t ensureFolders(FolderStack& stack);
        void addFile(const FPath* path, int32_t categ, FolderStack& stack);
        void setFileTypes(const FPath* folder, int32_t bits);
        // Adds bits to what the folder's row holds.
        void addFileTypes(const FPath* folder, int32_t bits);
        void updateFileTypes(const FPath* folder);
        void removeEntry(const FPath* path);
        Sqlite::Connection& getConnection() { return connection; }

        // A new connection to the file (after it was made anew).
        void reconnect();

    private:
        // True when the statement ran; a failure is recorded.
        bool ran(const Sqlite::PreparedStatement& statement, bool ok);
        bool stepped(const Sqlite::PreparedStatement& statement, bool row);

        AutoBrowseDB& db;
        Sqlite::Connection connection;
        bool owned;
        bool counted;
        int32_t transactionDepth = 0;
        int32_t failure = 0;
    };

    // The writer on the shared connection (user-interface thread).
    Writer& shared() { return *sharedWriter; }
    // A writer on a new connection of its own. While one lives, settle leaves
    // the file alone.
    std::unique_ptr<Writer> newWriter();

    bool isReady() const { return ready.load(); }
    bool isInUse() const;
    bool isDamaged() const { return damaged.load(); }
    // After a failed statement on the connection (null: one of its own): a
    // damaged answer, or damage the check then finds, marks the file
    // damaged. Any thread.
    void noteFailure(int32_t result, Sqlite::Connection* connection);
    // After a failed read: only an answer that says damage counts.
    void noteRead(const Sqlite::PreparedStatement& statement);
    // Main thread, no writer of its own alive: a damaged file is moved aside
    // and made anew, a file that was in use is opened again, and the user is
    // told once of each.
    void settle();
    // How many times the user was told of trouble so far.
    int32_t getTellCount() const { return tellCount; }

    bool beginTransaction() { return shared().beginTransaction(); }
    bool endTransaction() { return shared().endTransaction(); }
    void addFile(const FPath* path, int32_t categ, FolderStack& stack) { shared().addFile(path, categ, stack); }
    void setFileTypes(const FPath* folder, int32_t bits) { shared().setFileTypes(folder, bits); }
    void updateFileTypes(const FPath* folder) { shared().updateFileTypes(folder); }
    void removeEntry(const FPath* path) { shared().removeEntry(path); }

    int64_t idOfPath(const FPath* path);
    int64_t idOfText(const std::string& text);
    // Follows a rename or move done on disk; false when the old path has no row.
    bool moveEntry(const FPath* oldPath, const FPath* newPath);
    // Rewrites the paths of everything below a renamed or moved folder.
    bool renamePathPrefix(const FPath* oldFolder, const FPath* newFolder);
    bool folderMatchesFilter(const AutoBrowseFilter& filter, const FPath* folder);
    // How often folderMatchesFilter asked the file.
    int64_t getFilterQueryCount() const { return filterQueries; }
    void getArchiveCategories(std::vector<int32_t>& out);

    int32_t codeForExtension(const char* ext) const;
    int32_t codeForFileType(const FFileType& type) const;

    void addArchiveRoot(const std::string& id);
    bool isArchiveRoot(const std::string& id) const;
    std::vector<std::string> getArchiveRoots() const;
    void removeArchiveRoot(const std::string& id);

    Sqlite::Database* getDatabase() const { return database.get(); }
    const std::string& getPath() const { return path; }
    // Where a damaged file was moved when this object opened; empty if none.
    const std::string& getBrokenPath() const { return brokenPath; }

private:
    // Reads the state of the file and makes the schema where it has none.
    void openFile();
    // Moves the file (and its journal) aside; false when it stays.
    bool setAside();
    void createSchema();
    // True when the table was read to its end.
    bool loadFileTypeCodes();
    void tell(const std::string& message);

    std::string path;
    std::string brokenPath;
    std::unique_ptr<Sqlite::Database> database;
    std::unique_ptr<Writer> sharedWriter;
    std::atomic<bool> ready { false };
    std::atomic<bool> damaged { false };
    // The last opening found the file held by someone else.
    std::atomic<bool> openedHeld { false };
    std::atomic<int32_t> writersAlive { 0 };
    bool tellDamage = false;
    bool toldInUse = false;
    int32_t tellCount = 0;
    struct FileTypeCode
    {
        std::string ext;
        int32_t code;
    };
    std::vector<FileTypeCode> fileTypeCodes;
    mutable std::mutex rootsLock;
    std::vector<std::string> archiveRoots;
    int64_t filterQueries = 0;
};

// One row listed by a FolderCursor.
struct FolderRow
{
    FPath* path = nullptr; // one reference, released by the next row or the row's end
    bool isFolder = false;
    int32_t categ = -1;
    int64_t id = 0;
    FolderRow() = default;
    ~FolderRow();
    FolderRow(const FolderRow&) = delete;
    FolderRow& operator=(const FolderRow&) = delete;
};

// The rows of one folder level.
class FolderCursor
{
public:
    // The top-level rows outside content archives.
    static std::unique_ptr<FolderCursor> openTopLevel(AutoBrowseDB& db);
    static std::unique_ptr<FolderCursor> openByParent(AutoBrowseDB& db, int64_t id);
    // Null when the folder has no row.
    static std::unique_ptr<FolderCursor> openChildren(AutoBrowseDB& db, const FPath* folder);

    bool next(FolderRow& row);

private:
    FolderCursor(AutoBrowseDB& db, std::unique_ptr<Sqlite::Query> query)
        : db(db)
        , query(std::move(query))
    {
    }
    AutoBrowseDB& db;
    std::unique_ptr<Sqlite::Query> query;
};
