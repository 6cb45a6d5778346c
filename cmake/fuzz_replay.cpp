// Runs one of the layer's fuzz entry points over every file of the corpus
// folders given after its name, so ctest replays the corpus without libFuzzer.
// As the main of a layer's test program it runs the tests unless its first
// argument is --fuzz-replay.
#include "cmake/fuzz_replay.h"

#ifdef BRISEL_FUZZ_REPLAY_IN_TESTS
#include <gtest/gtest.h>
#endif

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

int main(int argc, char** argv)
{
    const char* program = argv[0];
#ifdef BRISEL_FUZZ_REPLAY_IN_TESTS
    if (argc < 2 || std::strcmp(argv[1], "--fuzz-replay") != 0) {
        testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    --argc;
    ++argv;
#endif
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <entry point> <corpus folder or file>...\n", program);
        return 2;
    }
    const BriselFuzzEntry* entry = briselFuzzEntries;
    while (entry->name && std::strcmp(entry->name, argv[1]) != 0)
        ++entry;
    if (!entry->name) {
        std::fprintf(stderr, "no entry point named %s\n", argv[1]);
        return 2;
    }
    int files = 0;
    for (int i = 2; i < argc; ++i) {
        std::filesystem::path p(argv[i]);
        std::vector<std::filesystem::path> inputs;
        if (std::filesystem::is_directory(p)) {
            for (auto& e : std::filesystem::recursive_directory_iterator(p))
                if (e.is_regular_file())
                    inputs.push_back(e.path());
        } else {
            inputs.push_back(p);
        }
        for (auto& f : inputs) {
            std::ifstream in(f, std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            entry->run(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++files;
        }
    }
    std::printf("replayed %d inputs\n", files);
    return files > 0 ? 0 : 1;
}
