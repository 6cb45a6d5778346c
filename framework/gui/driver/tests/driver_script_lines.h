#pragma once
// Runs an event script in this process and keeps the log lines that begin
// with one of the prefixes; none when the script does not parse or run
// (`error` says why).
#include "framework/gui/driver/udriver.h"
#include "framework/gui/driver/udriverevents.h"

#include <string>
#include <vector>

inline std::vector<std::string> runScriptKeepingLines(const std::string& script,
                                                      const std::vector<std::string>& prefixes, std::string& error)
{
    UDriverLog log;
    std::vector<UDriverScriptLine> lines;
    error.clear();
    if (!UDriverEvents::parse(script, lines, error) || !UDriverEvents::run(lines, log, error))
        return {};
    std::vector<std::string> kept;
    for (const std::string& line : log.getLines())
        for (const std::string& prefix : prefixes)
            if (line.rfind(prefix, 0) == 0) {
                kept.push_back(line);
                break;
            }
    return kept;
}
