#pragma once
// The bank tool brisel-bank as the tests run it: a process of its own, its
// stdout and stderr kept.
#include "platform/sys/tests/childwait.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace plugintest {

inline std::string bankTool() { return std::string(brisel_binary_dir()) + "/deliverables/plugin/brisel-bank"; }

inline std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct ToolRun
{
    int status = -1;
    std::string errors;
    std::string output;
};

// The launch of one run; `scratch` holds its stdout and stderr files, named
// by `tag` when runs go side by side.
inline childwait::Launch bankToolLaunch(const std::vector<std::string>& args, const std::string& scratch,
                                        const std::string& tag = "tool")
{
    childwait::Launch launch;
    launch.argv = { bankTool() };
    launch.argv.insert(launch.argv.end(), args.begin(), args.end());
    launch.out = scratch + "/" + tag + "-stdout.txt";
    launch.err = scratch + "/" + tag + "-stderr.txt";
    return launch;
}

inline ToolRun runBankTool(const std::vector<std::string>& args, const std::string& scratch,
                           const std::vector<std::pair<std::string, std::string>>& environment = {},
                           const std::function<bool()>& inChild = {})
{
    childwait::Launch launch = bankToolLaunch(args, scratch);
    launch.set = environment;
    launch.inChild = inChild;
    ToolRun run;
    run.status = childwait::run(launch, childwait::kChildLimit, [&] { return readAll(launch.err); });
    run.errors = readAll(launch.err);
    run.output = readAll(launch.out);
    return run;
}

} // namespace plugintest
