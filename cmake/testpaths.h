// Where a test finds the source tree, the build tree and the modules the
// build makes for it. Included into every test unit by the build.
#pragma once

extern "C" const char* brisel_source_dir();
extern "C" const char* brisel_binary_dir();
// The path of a test module library built under that name.
extern "C" const char* brisel_test_module(const char* name);

#define BRISEL_SOURCE_DIR brisel_source_dir()
