#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

// A thin layer over the SQLite library for the browser's file database.
// Failures are answered through booleans and the stored result codes only.
// Busy and locked states are retried every millisecond. The connections of
// one Database share one wait: from the first busy answer, at most
// kBusyCapMillis on the current clock pass until the database counts as
// held; from then on a busy answer fails at once, until some call gets
// through. So a database held by another program costs an operation (many
// calls) a few seconds once, and cannot hang the user-interface thread.
// Every connection matches LIKE case-sensitively; callers escape their
// patterns with likeEscape and write "escape '\'".
namespace Sqlite {

constexpr int64_t kBusyCapMillis = 3000;

// The wait the connections of one database share (any thread).
struct BusyState
{
    std::atomic<int64_t> since { -1 }; // when the first busy answer came; -1: none pending
    std::atomic<bool> held { false };  // the wait ran out: busy answers fail at once
};

// How a busy wait sleeps between two attempts (the library's own sleep unless
// a test installs another, for example one that moves a test clock).
using Sleeper = void (*)(int32_t ms);
Sleeper setSleeper(Sleeper sleeper);

// The text with '\', '%' and '_' escaped by '\' for a LIKE pattern.
std::string likeEscape(const std::string& text);

// True for the result codes that tell a file is no database or is damaged.
bool isDamagedResult(int32_t code);

class Connection
{
public:
    virtual ~Connection() = default;

    bool isOpen() const { return handle != nullptr; }
    // Runs SQL text without results; busy and locked are retried up to the cap.
    bool exec(const char* sql);
    bool beginImmediate();
    bool commit();
    bool rollback();
    int32_t getLastResult() const { return lastResult; }

    sqlite3* handle = nullptr;
    bool inTransaction = false;
    int32_t lastResult = 0;
    // Its database's wait; null gives each call a wait of its own.
    std::shared_ptr<BusyState> busy;
};

class Database
{
public:
    explicit Database(const std::string& path);
    virtual ~Database() = default;

    // A new connection; without handle when the file cannot be opened.
    Connection open();
    bool close(Connection& connection);
    // The SQL in a write transaction of a temporary connection.
    bool execute(const char* sql);
    bool tableExists(const char* name);
    // As tableExists; the result of the lookup (a row, its end, or the
    // failure that leaves the answer unknown) in result.
    bool tableExists(const char* name, int32_t& result);
    // "PRAGMA quick_check" on a connection of its own (or on the given one):
    // 0 when the file is sound, SQLITE_CORRUPT when the check finds damage,
    // else the failure (busy, not a database, cannot open).
    int32_t check(Connection* on = nullptr);
    // True while busy answers fail at once (the wait ran out).
    bool isHeld() const { return busy->held.load(); }

    const std::string& getPath() const { return path; }
    int32_t getOpenConnections() const { return openConnections.load(); }
    int32_t getLastResult() const { return lastResult.load(); }

private:
    // Connections are opened from the scan's thread and the user-interface
    // thread alike.
    std::string path;
    std::atomic<int32_t> lastResult { 0 };
    std::atomic<int32_t> openConnections { 0 };
    std::shared_ptr<BusyState> busy = std::make_shared<BusyState>();
};

// A statement prepared on a connection that another object owns.
// A prepared statement's steps, bound values and columns; every call does
// nothing (or answers 0, "" or null) when the statement could not be made.
class PreparedStatement
{
public:
    bool isValid() const { return statement != nullptr; }
    // True when a row came.
    bool step();
    void bindInt(int32_t index, int32_t value);
    void bindInt64(int32_t index, int64_t value);
    void bindText(int32_t index, const char* text);
    void bindText(int32_t index, const std::string& text) { bindText(index, text.c_str()); }
    void bindNull(int32_t index);
    int32_t columnInt(int32_t index) const;
    int64_t columnInt64(int32_t index) const;
    bool columnIsNull(int32_t index) const;
    // The library's text, valid until the next step; "" without a statement.
    const char* columnText(int32_t index) const;
    int32_t getLastResult() const { return lastResult; }

protected:
    PreparedStatement() = default;
    ~PreparedStatement() = default;

    sqlite3_stmt* statement = nullptr;
    int32_t lastResult = 0;
    BusyState* busy = nullptr; // of the connection, which outlives the statement
};

class Statement : public PreparedStatement
{
public:
    Statement(Connection& connection, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // One step between two resets: single inserts, updates and deletes.
    // True when the statement ran to its end.
    bool execute();
    void reset();
    int64_t lastInsertRowId() const;

private:
    Connection* connection = nullptr;
};

// A statement on a connection of its own, opened by the constructor and
// closed by the destructor; for one use.
class Query : public PreparedStatement
{
public:
    Query(Database& database, const char* sql, bool readOnly);
    virtual ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    void reset();
    // Deferred for reads, immediate for writes.
    bool begin();
    bool commit();
    bool rollback();
    // Begin, one step, commit; true when the statement ran without error
    // (a row or its end).
    bool executeInTransaction();
    Connection& getConnection() { return connection; }

private:
    Database* database = nullptr;
    Connection connection;
    bool readOnly = true;
};

// Begins a transaction on the query and ends it with the scope: committed on
// a normal exit, rolled back when the scope is left by an exception.
class Transaction
{
public:
    explicit Transaction(Query& query);
    virtual ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool isOpen() const { return begun; }

private:
    Query* query;
    int exceptionsAtStart;
    bool begun;
};

} // namespace Sqlite
