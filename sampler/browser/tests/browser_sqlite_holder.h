#pragma once
// The sqlite3 tool as a second process that holds a database file.
#include "platform/sys/tests/childwait.h"

#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace browsertest {

// The sqlite3 tool as a second process that holds the file: it is told to
// begin an exclusive transaction and later to commit.
class SqliteHolder
{
public:
    explicit SqliteHolder(const std::string& db)
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::string file = db;
        char* argv[] = { const_cast<char*>("sqlite3"), const_cast<char*>("-batch"), file.data(), nullptr };
        if (posix_spawnp(&pid, "sqlite3", &actions, nullptr, argv, environ) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        toTool = in[1];
        fromTool = out[0];
    }
    ~SqliteHolder()
    {
        if (toTool >= 0)
            close(toTool);
        if (fromTool >= 0)
            close(fromTool);
        int status = 0;
        if (pid > 0)
            childwait::waitFor(pid, status, "sqlite3, its input closed");
    }
    bool send(const std::string& text)
    {
        return write(toTool, text.data(), text.size()) == ssize_t(text.size());
    }
    // Reads up to the marker line the tool prints (blocking read on a pipe
    // the tool answers at once; the tool's own exit ends it too).
    bool waitFor(const std::string& marker)
    {
        std::string got;
        char c;
        while (read(fromTool, &c, 1) == 1) {
            got += c;
            if (got.find(marker) != std::string::npos)
                return true;
        }
        return false;
    }
    pid_t pid = -1;
    int toTool = -1;
    int fromTool = -1;
};

} // namespace browsertest
