/*
 * Wraps SQLite connections, statements and transactions, and retries calls that meet a locked
 * file. A Database opens connections that share one BusyState: the first busy call starts a wait,
 * others join it, and once kBusyCapMillis has passed, held makes further busy calls fail at once
 * until some call gets the lock. A Statement works on a connection the caller keeps open, while a
 * Query opens and closes its own. Statements must be finalized before their connection closes, and
 * a Transaction must end before its Query does.
 */
#include "sampler/browser/sqlite.h"

#include "platform/sys/clock.h"

#include <atomic>
#include <cstring>
#include <exception>
#include <sqlite3.h>

namespace Sqlite {

namespace {

void librarySleep(int32_t ms)
{
    sqlite3_sleep(ms);
}

std::atomic<Sleeper> gSqliteSleeper { &librarySleep };

// Extended codes carry the primary one in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xFF is 5, SQLITE_BUSY.
bool isBusy(int rc)
{
    int primary = rc & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

// Answers after each attempt of a call whether to try again. The wait is the
// database's, shared by all its connections; without one, the call's own.
class SqliteBusyWait
{
public:
    explicit SqliteBusyWait(BusyState* shared)
        : state(shared ? shared : &own)
    {
    }
    bool again(int rc)
    {
        if (!isBusy(rc)) {
            // A call that waited got through: the next busy answer starts a
            // new wait. (Calls that never waited leave the others' wait be.)
            if (waited)
                state->since.store(-1);
            return false;
        }
        if (state->held.load())
            return false;
        waited = true;
        const int64_t now = platform::sys::monotonicMillis();
        int64_t since = state->since.load();
        // A start of -1 means no wait is running. One thread stores its time as the start; a
        // thread that loses the exchange takes the winner's.
        if (since == -1 && !state->since.compare_exchange_strong(since, now))
            since = state->since.load();
        // Still -1 after winning the exchange, or when another call ended the wait in between;
        // both count from now.
        if (since == -1)
            since = now;
        // The cap runs from the shared start: if a wait began at 1000, a call that joins at 1200
        // also gives up at 1000 + kBusyCapMillis.
        if (now - since >= kBusyCapMillis) {
            state->held.store(true);
            return false;
        }
        gSqliteSleeper.load()(1);
        return true;
    }

private:
    BusyState own;
    BusyState* state;
    bool waited = false;
};

// A call that needed the file's lock got it: nobody holds the file now. (A
// prepared statement or a deferred BEGIN proves nothing.)
void sqliteThrough(BusyState* busy)
{
    if (busy && busy->held.load(std::memory_order_relaxed)) {
        // The start is cleared before held. In the other order, a busy call in between could find
        // held false with the old start, reach the cap and set held again.
        busy->since.store(-1);
        busy->held.store(false);
    }
}

int sqlitePrepare(sqlite3* handle, const char* sql, sqlite3_stmt** out, BusyState* busy)
{
    *out = nullptr;
    SqliteBusyWait wait(busy);
    int rc;
    do {
        rc = sqlite3_prepare_v2(handle, sql ? sql : "", -1, out, nullptr);
    } while (wait.again(rc));
    if (rc != SQLITE_OK && *out) {
        sqlite3_finalize(*out);
        *out = nullptr;
    }
    return rc;
}

// One row (SQLITE_ROW), the end (SQLITE_DONE) or a failure.
int sqliteStep(sqlite3_stmt* statement, BusyState* busy)
{
    SqliteBusyWait wait(busy);
    int rc;
    for (;;) {
        rc = sqlite3_step(statement);
        if (rc == SQLITE_ROW || rc == SQLITE_DONE) {
            wait.again(rc);
            sqliteThrough(busy);
            return rc;
        }
        if (isBusy(rc)) {
            // A busy step must be reset before it is tried again.
            sqlite3_reset(statement);
            if (wait.again(rc))
                continue;
        }
        return rc;
    }
}

void sqliteConfigure(sqlite3* handle)
{
    // LIKE on paths must tell "a" from "A"; patterns escape '%' and '_'.
    sqlite3_exec(handle, "PRAGMA case_sensitive_like=ON", nullptr, nullptr, nullptr);
}

} // namespace

Sleeper setSleeper(Sleeper sleeper)
{
    return gSqliteSleeper.exchange(sleeper ? sleeper : &librarySleep);
}

// "50%_a" becomes "50\%\_a". SQLite's LIKE has no default escape character, so the query has to
// name the backslash with ESCAPE.
std::string likeEscape(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\' || c == '%' || c == '_')
            out += '\\';
        out += c;
    }
    return out;
}

bool isDamagedResult(int32_t code)
{
    int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Connection -----------------------------------------------------------------

bool Connection::exec(const char* sql)
{
    if (handle == nullptr)
        return false;
    SqliteBusyWait wait(busy.get());
    do {
        lastResult = sqlite3_exec(handle, sql, nullptr, nullptr, nullptr);
    } while (wait.again(lastResult));
    return lastResult == SQLITE_OK;
}

// Takes the write lock at once, so a write inside the transaction does not run into another
// writer. Within an open transaction it starts nothing and answers true.
bool Connection::beginImmediate()
{
    if (!inTransaction && exec("BEGIN IMMEDIATE")) {
        inTransaction = true;
        sqliteThrough(busy.get());
    }
    return inTransaction;
}

// A failed COMMIT leaves inTransaction set, so it can be tried again or rolled back. Without a
// transaction the answer is true.
bool Connection::commit()
{
    if (inTransaction && exec("COMMIT"))
        inTransaction = false;
    return !inTransaction;
}

bool Connection::rollback()
{
    if (!inTransaction)
        return true;
    exec("ROLLBACK");
    // A failed rollback leaves the library's automatic one.
    inTransaction = handle && sqlite3_get_autocommit(handle) == 0;
    return !inTransaction;
}

// Database -------------------------------------------------------------------

Database::Database(const std::string& path)
    : path(path)
{
}

Connection Database::open()
{
    Connection c;
    sqlite3* handle = nullptr;
    int rc = sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    lastResult = rc;
    if (rc == SQLITE_OK) {
        sqliteConfigure(handle);
        c.handle = handle;
        c.busy = busy;
        ++openConnections;
    } else if (handle) {
        // SQLite can hand out a handle even when opening fails, and that handle still has to be
        // closed.
        sqlite3_close(handle);
    }
    return c;
}

bool Database::close(Connection& connection)
{
    if (connection.handle == nullptr)
        return false;
    if (connection.inTransaction)
        connection.rollback();
    // sqlite3_close refuses while a statement is not finalized; the handle and the count then stay
    // as they were, and close can be called again.
    int rc = sqlite3_close(connection.handle);
    lastResult = rc;
    if (rc != SQLITE_OK)
        return false;
    connection.handle = nullptr;
    connection.inTransaction = false;
    --openConnections;
    return true;
}

bool Database::execute(const char* sql)
{
    Connection c = open();
    if (!c.isOpen())
        return false;
    bool ok = false;
    if (c.beginImmediate()) {
        ok = c.exec(sql);
        if (ok)
            c.commit();
        else
            c.rollback();
    }
    close(c);
    return ok;
}

bool Database::tableExists(const char* name)
{
    int32_t result = 0;
    return tableExists(name, result);
}

bool Database::tableExists(const char* name, int32_t& result)
{
    Query q(*this, "select name from sqlite_master where type='table' and name=?", true);
    q.bindText(1, name);
    bool found = q.step();
    // Tells a missing table from a failure: SQLITE_ROW when found, SQLITE_DONE when not, otherwise
    // an error code. A query that is not valid and has no code gives SQLITE_CANTOPEN, so it does
    // not look like success.
    result = q.isValid() ? q.getLastResult() : (q.getLastResult() ? q.getLastResult() : SQLITE_CANTOPEN);
    return found;
}

namespace {

// The first row of "PRAGMA quick_check" is "ok" for a sound file; any other
// row describes damage.
int32_t sqliteQuickCheck(sqlite3* handle, BusyState* busy)
{
    sqlite3_stmt* statement = nullptr;
    int rc = sqlitePrepare(handle, "PRAGMA quick_check", &statement, busy);
    if (rc != SQLITE_OK)
        return rc;
    int32_t result = 0;
    rc = sqliteStep(statement, busy);
    if (rc == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        if (!text || std::strcmp(reinterpret_cast<const char*>(text), "ok") != 0)
            result = SQLITE_CORRUPT;
    } else if (rc != SQLITE_DONE) {
        result = rc;
    }
    sqlite3_finalize(statement);
    return result;
}

} // namespace

int32_t Database::check(Connection* on)
{
    if (on)
        return on->handle ? sqliteQuickCheck(on->handle, on->busy.get()) : SQLITE_CANTOPEN;
    Connection c = open();
    if (!c.isOpen())
        return lastResult ? lastResult.load() : SQLITE_CANTOPEN;
    int32_t rc = sqliteQuickCheck(c.handle, c.busy.get());
    close(c);
    return rc;
}

// Statement ------------------------------------------------------------------

Statement::Statement(Connection& connection, const char* sql)
    : connection(&connection)
{
    // Only pointers are kept, so the connection must outlive the statement and stay at its place
    // in memory.
    busy = connection.busy.get();
    if (connection.handle)
        lastResult = sqlitePrepare(connection.handle, sql, &statement, busy);
}

Statement::~Statement()
{
    if (statement)
        sqlite3_finalize(statement);
}

// False means the end of the rows or a failure; after a step that ran, lastResult is SQLITE_DONE
// only for the end.
bool PreparedStatement::step()
{
    if (statement == nullptr)
        return false;
    lastResult = sqliteStep(statement, busy);
    return lastResult == SQLITE_ROW;
}

bool Statement::execute()
{
    if (statement == nullptr)
        return false;
    lastResult = sqliteStep(statement, busy);
    // Readies the statement for another run with its bindings kept. The reset's own code is
    // dropped, so lastResult still tells how the step went.
    sqlite3_reset(statement);
    return lastResult == SQLITE_DONE || lastResult == SQLITE_ROW;
}

void Statement::reset()
{
    if (statement)
        sqlite3_reset(statement);
}

void PreparedStatement::bindInt(int32_t index, int32_t value)
{
    if (statement)
        lastResult = sqlite3_bind_int(statement, index, value);
}

void PreparedStatement::bindInt64(int32_t index, int64_t value)
{
    if (statement)
        lastResult = sqlite3_bind_int64(statement, index, value);
}

void PreparedStatement::bindText(int32_t index, const char* text)
{
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go at once. A null
    // pointer is not bound as NULL; bindNull does that.
    if (statement)
        lastResult = sqlite3_bind_text(statement, index, text ? text : "", -1, SQLITE_TRANSIENT);
}

void PreparedStatement::bindNull(int32_t index)
{
    if (statement)
        lastResult = sqlite3_bind_null(statement, index);
}

int32_t PreparedStatement::columnInt(int32_t index) const
{
    return statement ? sqlite3_column_int(statement, index) : 0;
}

int64_t PreparedStatement::columnInt64(int32_t index) const
{
    return statement ? sqlite3_column_int64(statement, index) : 0;
}

bool PreparedStatement::columnIsNull(int32_t index) const
{
    return statement == nullptr || sqlite3_column_type(statement, index) == SQLITE_NULL;
}

// The pointer holds only until the next step, reset or finalize, so copy the text to keep it. Use
// columnIsNull to recognise NULL.
const char* PreparedStatement::columnText(int32_t index) const
{
    const unsigned char* t = statement ? sqlite3_column_text(statement, index) : nullptr;
    return t ? reinterpret_cast<const char*>(t) : "";
}

int64_t Statement::lastInsertRowId() const
{
    return connection && connection->handle ? sqlite3_last_insert_rowid(connection->handle) : 0;
}

// Query ----------------------------------------------------------------------

Query::Query(Database& database, const char* sql, bool readOnly)
    : database(&database)
    , readOnly(readOnly)
{
    connection = database.open();
    busy = connection.busy.get();
    if (connection.isOpen())
        lastResult = sqlitePrepare(connection.handle, sql, &statement, busy);
    else
        lastResult = database.getLastResult();
}

Query::~Query()
{
    if (statement) {
        sqlite3_reset(statement);
        lastResult = sqlite3_finalize(statement);
    }
    if (connection.isOpen())
        database->close(connection);
}

void Query::reset()
{
    if (statement)
        lastResult = sqlite3_reset(statement);
}

bool Query::begin()
{
    // A read-only query uses a deferred BEGIN, which takes no lock until the first read; that is
    // why only the other kind reports the file as free.
    if (!connection.inTransaction && connection.exec(readOnly ? "BEGIN" : "BEGIN IMMEDIATE")) {
        connection.inTransaction = true;
        if (!readOnly)
            sqliteThrough(connection.busy.get());
    }
    if (!connection.inTransaction)
        lastResult = connection.lastResult;
    return connection.inTransaction;
}

bool Query::commit()
{
    // A statement stopped at a row would keep its read lock past the COMMIT. The reset also
    // overwrites lastResult.
    if (statement)
        lastResult = sqlite3_reset(statement);
    return connection.commit();
}

bool Query::rollback()
{
    if (statement)
        sqlite3_reset(statement);
    return connection.rollback();
}

bool Query::executeInTransaction()
{
    if (!begin())
        return false;
    step();
    // Worked out before commit(), whose reset replaces the step's code in lastResult.
    bool ran = lastResult == SQLITE_ROW || lastResult == SQLITE_DONE;
    if (ran)
        commit();
    else
        rollback();
    return ran;
}

// Transaction ----------------------------------------------------------------

Transaction::Transaction(Query& query)
    : query(&query)
    , exceptionsAtStart(std::uncaught_exceptions())
    , begun(query.begin())
{
}

Transaction::~Transaction()
{
    if (!begun)
        return;
    // An exception thrown since the start raises the count: 0 at the start and 1 here rolls back.
    // A transaction made while another exception unwinds starts at 1, still finds 1 and commits.
    if (std::uncaught_exceptions() > exceptionsAtStart)
        query->rollback();
    else
        query->commit();
}

} // namespace Sqlite
