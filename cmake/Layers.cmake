# One library per layout folder. Layers are OBJECT libraries so that every unit
# is linked and every class registers itself from its static initialiser.
# A layer records the layers it links with; executables link the whole closure.

function(brisel_target_name dir out)
  string(REPLACE "/" "_" name "${dir}")
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# True in the ThreadSanitizer build, which holds only the tests that run threads.
if(BRISEL_SANITIZE MATCHES "thread")
  set(BRISEL_THREAD_BUILD ON)
else()
  set(BRISEL_THREAD_BUILD OFF)
endif()

# brisel_layer([TEST_ONLY] [CONCURRENCY_TESTS <test files...>] LINKS <layer dirs...>
#              TEST_LINKS <layer dirs...> LIBS <outside libraries...>
#              LAZY_LIBS <outside libraries...>)
# Called from the folder's own CMakeLists.txt. CONCURRENCY_TESTS names the files
# of tests/ (globs allowed) whose tests run threads: they are what the
# ThreadSanitizer build compiles and runs. Given without files, the whole suite.
# TEST_LINKS are layers only the layer's tests, fuzz entry points and
# benchmarks link besides LINKS. TEST_ONLY marks a layer of test code (a test
# host, a test plug-in, the GUI test driver): only test programs and other
# test-only layers may link it, never a shipped target (brisel_shipped).
# LAZY_LIBS are outside libraries the layer is compiled against but that a
# program opens only when it first calls one of their functions (see
# brisel_lazy_stubs): the functions the layer calls are listed, library by
# library, in the folder's lazylibs.txt.
function(brisel_layer)
  cmake_parse_arguments(L "TEST_ONLY" "" "CONCURRENCY_TESTS;LINKS;TEST_LINKS;LIBS;LAZY_LIBS" ${ARGN})
  file(RELATIVE_PATH dir ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  brisel_target_name(${dir} name)
  if(L_CONCURRENCY_TESTS)
    set_property(GLOBAL PROPERTY BRISEL_CONCURRENCY_${name} ${L_CONCURRENCY_TESTS})
  elseif("CONCURRENCY_TESTS" IN_LIST L_KEYWORDS_MISSING_VALUES)
    set_property(GLOBAL PROPERTY BRISEL_CONCURRENCY_${name} "*")
  endif()
  set(links)
  foreach(d IN LISTS L_LINKS)
    brisel_target_name(${d} n)
    list(APPEND links ${n})
  endforeach()
  set_property(GLOBAL PROPERTY BRISEL_LINKS_${name} ${links})
  set(test_links)
  foreach(d IN LISTS L_TEST_LINKS)
    brisel_target_name(${d} n)
    list(APPEND test_links ${n})
  endforeach()
  set_property(GLOBAL PROPERTY BRISEL_TEST_LINKS_${name} ${test_links})
  if(L_TEST_ONLY)
    set_property(GLOBAL APPEND PROPERTY BRISEL_TEST_ONLY_LAYERS ${name})
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(NOT srcs)
    return()
  endif()
  brisel_unity_sources(${name} srcs ${srcs})
  add_library(${name} OBJECT ${srcs})
  if(CMAKE_BUILD_TYPE STREQUAL "Release" AND NOT BRISEL_SANITIZE)
    foreach(d IN LISTS BRISEL_SIZE_OPT_DIRS)
      if(dir STREQUAL d OR dir MATCHES "^${d}/")
        target_compile_options(${name} PRIVATE -Os)
        break()
      endif()
    endforeach()
  endif()
  if(BRISEL_LAYER_OPTIONS)
    set(optimised ON)
    if(BRISEL_SANITIZE_OPT_DIRS)
      set(optimised OFF)
      foreach(d IN LISTS BRISEL_SANITIZE_OPT_DIRS)
        if(dir STREQUAL d OR dir MATCHES "^${d}/")
          set(optimised ON)
          break()
        endif()
      endforeach()
    endif()
    if(optimised)
      target_compile_options(${name} PRIVATE ${BRISEL_LAYER_OPTIONS})
    endif()
  endif()
  if(L_LIBS)
    target_link_libraries(${name} PUBLIC ${L_LIBS})
  endif()
  if(L_LAZY_LIBS AND BRISEL_LAZY_LIBS)
    # The imported targets are seen in this folder only: their settings are
    # copied to the layer, which the programs of other folders link.
    foreach(lib IN LISTS L_LAZY_LIBS)
      get_target_property(includes ${lib} INTERFACE_INCLUDE_DIRECTORIES)
      get_target_property(options ${lib} INTERFACE_COMPILE_OPTIONS)
      get_target_property(definitions ${lib} INTERFACE_COMPILE_DEFINITIONS)
      if(includes)
        target_include_directories(${name} SYSTEM PUBLIC ${includes})
      endif()
      if(options)
        target_compile_options(${name} PUBLIC ${options})
      endif()
      if(definitions)
        target_compile_definitions(${name} PUBLIC ${definitions})
      endif()
    endforeach()
    brisel_lazy_stubs(${name} ${CMAKE_CURRENT_SOURCE_DIR}/lazylibs.txt)
  elseif(L_LAZY_LIBS)
    target_link_libraries(${name} PUBLIC ${L_LAZY_LIBS})
  endif()
endfunction()

# Stubs for the functions a list names (platform/sys/lazylibrary.h): each
# jumps through its slot, filled when the first call opens the library. The
# list holds a library's name (as the loader looks it up) at the start of a
# line (@VARIABLE@ replaced, for a test's library in the build folder) and
# its functions indented below it; '#' begins a comment. A function called
# but not listed fails the link, as the library itself is not linked. The
# stubs are weak, so that two layers may list one function.
set(BRISEL_LAZY_LIBS OFF)
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  set(BRISEL_LAZY_LIBS ON)
endif()
# One library's table: its name, its functions' names, their slots.
macro(brisel_lazy_library_table)
  if(lib GREATER_EQUAL 0)
    string(APPEND data
      "    \".section .rodata\\n.Llazy_soname_${lib}: .asciz \\\"${soname}\\\"\\n.Llazy_names_${lib}:\\n\"\n"
      "${names}"
      "    \".bss\\n.p2align 3\\n.Llazy_slots_${lib}: .zero ${index}*8\\n\"\n"
      "    \".section brisel_lazy_libraries, \\\"aw\\\"\\n.p2align 3\\n.Llazy_library_${lib}:\\n\"\n"
      "    \"    .quad .Llazy_soname_${lib}, .Llazy_names_${lib}, .Llazy_slots_${lib}, ${index}, 0\\n\"\n")
  endif()
endmacro()
function(brisel_lazy_stubs target list)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list})
  file(STRINGS ${list} lines)
  set(lib -1)
  set(index 0)
  set(body "")
  set(data "")
  set(names "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    if(line MATCHES "^[ \t]+([A-Za-z_][A-Za-z0-9_]*)[ \t]*$")
      if(lib LESS 0)
        message(FATAL_ERROR "${list}: a function before its library")
      endif()
      set(fn ${CMAKE_MATCH_1})
      string(APPEND body
        "    \".p2align 4\\n.weak ${fn}\\n.hidden ${fn}\\n.type ${fn}, @function\\n${fn}:\\n\"\n"
        "    \"    movq .Llazy_slots_${lib}+${index}*8(%rip), %r11\\n\"\n"
        "    \"    testq %r11, %r11\\n\"\n"
        "    \"    jz 1f\\n\"\n"
        "    \"    jmpq *%r11\\n\"\n"
        "    \"1:  movl \$${index}, %r11d\\n\"\n"
        "    \"    leaq .Llazy_library_${lib}(%rip), %r10\\n\"\n"
        "    \"    jmp lazyLibraryBind\\n\"\n"
        "    \".size ${fn}, .-${fn}\\n\"\n")
      string(APPEND names "    \".asciz \\\"${fn}\\\"\\n\"\n")
      math(EXPR index "${index} + 1")
    elseif(line MATCHES "^([^ \t]+)[ \t]*$")
      brisel_lazy_library_table()
      string(CONFIGURE "${CMAKE_MATCH_1}" soname @ONLY)
      math(EXPR lib "${lib} + 1")
      set(index 0)
      set(names "")
      string(APPEND body "    \".text\\n\"\n")
    elseif(NOT line MATCHES "^[ \t]*$")
      message(FATAL_ERROR "${list}: cannot read the line '${line}'")
    endif()
  endforeach()
  brisel_lazy_library_table()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${target}_lazylibs.cpp)
  # Named by its path in the tree: the unit then reads the same in every clone
  # folder, and the compiler cache serves it from any.
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${list})
  file(WRITE ${out}.new "// Made from ${rel} by brisel_lazy_stubs.\n__asm__(\n${body}${data}    \".text\\n\");\n")
  configure_file(${out}.new ${out} COPYONLY)
  target_sources(${target} PRIVATE ${out})
  set_source_files_properties(${out} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Compile cost of the units that take far longer than most, in typical units,
# by file name so that a folder move keeps it (measured: a Release build with
# line tables, one unit at a time). Such a unit is compiled alone: its time is
# its own code, not the headers a batch shares, and alone it runs beside the
# batches instead of holding one back.
set(BRISEL_UNIT_COSTS
  vskernelsspecial.cpp=16
  vskernelsspecialwide.cpp=11
  vskernelsspecialwidecr.cpp=6
  vskernelsmulti.cpp=10
  vskernelsmono.cpp=9
  vskernelsstereo.cpp=9)

function(brisel_unit_cost src out)
  get_filename_component(file ${src} NAME)
  set(cost 1)
  foreach(entry IN LISTS BRISEL_UNIT_COSTS)
    if(entry MATCHES "^(.*)=([0-9]+)$" AND CMAKE_MATCH_1 STREQUAL file)
      set(cost ${CMAKE_MATCH_2})
      break()
    endif()
  endforeach()
  set(${out} ${cost} PARENT_SCOPE)
endfunction()

# In a unity build, the C++ units of a target are compiled in batches of
# about BRISEL_UNITY_BATCH typical units' cost: one generated file per batch
# that includes its units by their path in the tree, so the batches read the
# same in every clone folder and the compiler cache serves them from any (a
# generator writing absolute paths would not).
function(brisel_unity_sources target out)
  if(NOT BRISEL_UNITY)
    set(${out} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(result)
  set(batch "")
  set(count 0)
  set(index 0)
  foreach(src IN LISTS ARGN)
    if(NOT src MATCHES "\\.cpp$")
      list(APPEND result ${src})
      continue()
    endif()
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    brisel_unit_cost(${src} cost)
    if(cost GREATER 1)
      list(APPEND result ${src})
      continue()
    endif()
    # A unit that would overfill the batch starts the next one (a full batch
    # is closed by the next unit or at the end), so costly units of one
    # folder do not end up in one batch.
    math(EXPR after "${count} + ${cost}")
    if(count GREATER 0 AND after GREATER BRISEL_UNITY_BATCH)
      file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/unity/${target}_${index}.cpp CONTENT "${batch}")
      list(APPEND result ${CMAKE_BINARY_DIR}/unity/${target}_${index}.cpp)
      math(EXPR index "${index} + 1")
      set(batch "")
      set(count 0)
    endif()
    string(APPEND batch "#include \"${rel}\"\n")
    math(EXPR count "${count} + ${cost}")
  endforeach()
  # BRISEL_UNITY_TAIL, set by the caller, ends the last batch.
  string(APPEND batch "${BRISEL_UNITY_TAIL}")
  if(NOT batch STREQUAL "")
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/unity/${target}_${index}.cpp CONTENT "${batch}")
    list(APPEND result ${CMAKE_BINARY_DIR}/unity/${target}_${index}.cpp)
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(brisel_closure out)
  set(result)
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo t)
    if(NOT t IN_LIST result)
      list(APPEND result ${t})
      get_property(more GLOBAL PROPERTY BRISEL_LINKS_${t})
      list(APPEND todo ${more})
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Links a target with the given layers (folder names) and everything they link with.
function(brisel_link target)
  set(names)
  foreach(d IN LISTS ARGN)
    brisel_target_name(${d} n)
    list(APPEND names ${n})
  endforeach()
  brisel_closure(all ${names})
  set(existing)
  foreach(t IN LISTS all)
    if(TARGET ${t})
      list(APPEND existing ${t})
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE ${existing})
  # An AddressSanitizer build's programs run only under the tests, hundreds of
  # starts: position-dependent, they are not relocated at each start (most of
  # their writable data is the sanitizers' tables of globals, which a
  # position-independent program copies and rewrites page by page).
  get_target_property(type ${target} TYPE)
  if(BRISEL_SANITIZE MATCHES "address" AND type STREQUAL "EXECUTABLE")
    target_link_options(${target} PRIVATE -no-pie)
  endif()
endfunction()

# Links a test program of a layer: the layer's closure and that of its TEST_LINKS.
function(brisel_link_tests target dir)
  brisel_target_name(${dir} name)
  get_property(test_links GLOBAL PROPERTY BRISEL_TEST_LINKS_${name})
  brisel_closure(all ${name} ${test_links})
  set(existing)
  foreach(t IN LISTS all)
    if(TARGET ${t})
      list(APPEND existing ${t})
    endif()
  endforeach()
  target_link_libraries(${target} PRIVATE ${existing})
endfunction()

# A target that ships (the plug-in, the player): linked as brisel_link does,
# and refused when its closure reaches a test-only layer. scripts/check-layers
# checks the same from the sources.
function(brisel_shipped target)
  brisel_link(${target} ${ARGN})
  set(names)
  foreach(d IN LISTS ARGN)
    brisel_target_name(${d} n)
    list(APPEND names ${n})
  endforeach()
  brisel_closure(all ${names})
  get_property(test_only GLOBAL PROPERTY BRISEL_TEST_ONLY_LAYERS)
  foreach(t IN LISTS all)
    if(t IN_LIST test_only)
      message(FATAL_ERROR "${target} ships, but its link closure reaches the test-only layer ${t}")
    endif()
  endforeach()
  # Packed relative relocations: a table of a few tens of kilobytes instead of
  # 1.4-1.7 MB that every start reads. GNU ld writes the version need the C
  # library's loader asks of such a table (mold 1.10 leaves it out, and the
  # loader then refuses the file); it links slower, so only what ships uses it.
  # Sections nothing reaches are dropped: every object of a layer links, and
  # the kernel maps a program's code in 64 KB runs around each page it runs,
  # so unused functions beside used ones would take memory in every process.
  if(NOT BRISEL_SANITIZE)
    target_link_options(${target} PRIVATE -fuse-ld=bfd -Wl,-z,pack-relative-relocs -Wl,--gc-sections)
  endif()
endfunction()

# GoogleTest and the standard headers most tests include, precompiled once for
# all test programs: parsing them took a second or more of each program's
# batch. Every test program takes -pthread, so that all define the same macros
# the header was made with (some already got it from their libraries). Loading
# the header costs half a second, so a program's small generated units (fuzz
# tables, the registry's names) are compiled without it.
set(BRISEL_TEST_PCH_HEADERS <cmake/testpaths.h> <gtest/gtest.h> <algorithm> <atomic> <chrono> <cmath> <cstdio>
  <cstdlib> <cstring> <filesystem> <fstream> <functional> <memory> <string> <thread> <vector>)

# Where tests find the source tree and the build tree. The paths live in one
# generated unit instead of on every test's command line, so the compiler cache
# serves the same sources from any clone folder.
function(brisel_test_support)
  if(TARGET brisel_testpaths)
    return()
  endif()
  configure_file(${CMAKE_SOURCE_DIR}/cmake/testpaths_dirs.cpp.in ${CMAKE_BINARY_DIR}/testpaths_dirs.cpp @ONLY)
  add_library(brisel_testpaths OBJECT ${CMAKE_BINARY_DIR}/testpaths_dirs.cpp ${CMAKE_SOURCE_DIR}/cmake/testpaths.cpp)
  if(BRISEL_TEST_PCH)
    # The header's owner: a program of nothing, compiled as test programs are.
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/test_pch_owner.cpp CONTENT "int main() { return 0; }\n")
    add_executable(brisel_test_pch EXCLUDE_FROM_ALL ${CMAKE_BINARY_DIR}/test_pch_owner.cpp)
    target_link_libraries(brisel_test_pch PRIVATE GTest::gtest)
    target_compile_options(brisel_test_pch PRIVATE -pthread)
    brisel_test_code_options(brisel_test_pch)
    target_precompile_headers(brisel_test_pch PRIVATE ${BRISEL_TEST_PCH_HEADERS})
  endif()
endfunction()

# Test programs are started once per test: a position-dependent program skips
# most of the relocation work at each start.
function(brisel_use_test_support target)
  brisel_test_support()
  target_link_libraries(${target} PRIVATE brisel_testpaths)
  if(BRISEL_TEST_PCH)
    target_compile_options(${target} PRIVATE -pthread)
    target_precompile_headers(${target} REUSE_FROM brisel_test_pch)
  else()
    target_compile_options(${target} PRIVATE -include cmake/testpaths.h)
  endif()
  # No read-only relocations: mold may start them on a page no segment maps
  # (a program with only a few bytes of thread-local data, unrelocated), and
  # the loader then refuses the program. Test programs need no such guard.
  target_link_options(${target} PRIVATE -no-pie -Wl,-z,norelro)
endfunction()

# A small generated unit of a test program: the precompiled header would cost
# more to load than the unit to compile.
function(brisel_small_test_unit)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# The registry check (cmake/layer_registry_test.cpp) is compiled once; each
# program gets a small unit naming its layer's folder and its suite.
function(brisel_layer_registry_test target dir suite)
  if(NOT TARGET brisel_layer_registry)
    add_library(brisel_layer_registry OBJECT ${CMAKE_SOURCE_DIR}/cmake/layer_registry_test.cpp)
    target_link_libraries(brisel_layer_registry PRIVATE GTest::gtest)
    target_compile_options(brisel_layer_registry PRIVATE -include cmake/testpaths.h)
    brisel_test_code_options(brisel_layer_registry)
  endif()
  set(unit ${CMAKE_BINARY_DIR}/layer_registry/${target}.cpp)
  file(CONFIGURE OUTPUT ${unit} CONTENT
"extern const char briselRegistryLayerDir[] = \"${dir}\";\nextern const char briselRegistrySuite[] = \"${suite}\";\n")
  target_sources(${target} PRIVATE ${unit})
  brisel_small_test_unit(${unit})
  target_link_libraries(${target} PRIVATE brisel_layer_registry)
endfunction()

# The test executable of a layer: every tests/*.cpp, unless tests/CMakeLists.txt
# takes over.
function(brisel_layer_tests dir)
  set(tdir ${CMAKE_SOURCE_DIR}/${dir}/tests)
  if(EXISTS ${tdir}/CMakeLists.txt)
    add_subdirectory(${tdir} ${CMAKE_BINARY_DIR}/${dir}/tests)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${tdir}/*.cpp)
  if(srcs)
    brisel_target_name(${dir} name)
    brisel_test_executable(${name}_tests ${dir} ${srcs})
  endif()
  brisel_layer_fuzzers(${dir})
endfunction()

# Keeps, in the ThreadSanitizer build, only the test files the layer names as
# running threads. Answers an empty list when the layer has none.
function(brisel_concurrency_sources dir out)
  brisel_target_name(${dir} name)
  get_property(patterns GLOBAL PROPERTY BRISEL_CONCURRENCY_${name})
  set(kept)
  foreach(src IN LISTS ARGN)
    get_filename_component(file ${src} NAME)
    foreach(p IN LISTS patterns)
      string(REPLACE "." "\\." rx "${p}")
      string(REPLACE "*" ".*" rx "${rx}")
      if(file MATCHES "^${rx}$")
        list(APPEND kept ${src})
        break()
      endif()
    endforeach()
  endforeach()
  set(${out} ${kept} PARENT_SCOPE)
endfunction()

# Makes the layer's test executable. In the ThreadSanitizer build it holds only
# the layer's threaded tests, or is not made at all when it has none; callers
# test `if(TARGET ...)` before adding to it.
# One ctest test per test of the program, as before, but the program runs
# once per group of BRISEL_TEST_GROUP_SIZE tests (cmake/testrun.sh): a
# sanitized process start costs more than most tests. Each test's entry
# answers from its group's report (cmake/testcheck.cpp); a test that does not
# pass in its group runs again alone, and that run decides.
set(BRISEL_TEST_GROUP_SIZE 40 CACHE STRING "Tests run by one process of a test program")
set(BRISEL_LONG_TEST_GROUP_SIZE 1 CACHE STRING "Tests of the long suite run by one process")
# What one test may take, in its group or alone, before it counts as hung.
set(BRISEL_TEST_TIMEOUT 300 CACHE STRING "Seconds one test may run")
set(BRISEL_LONG_TEST_TIMEOUT 600 CACHE STRING "Seconds one test of the long suite may run")
# Groups are filled up to BRISEL_TEST_GROUP_COST seconds of the tests'
# measured costs (cmake/TestCosts.cmake), so that no group runs far longer
# than the others; 0 fills them by count only.
set(BRISEL_TEST_GROUP_COST 15 CACHE STRING "Seconds of measured test time one process of a test program runs at most")
# The file of resources that scripts/build-and-test gives ctest offers three
# "cores" slots a core, three more, and a few "waits" slots. An entry that
# computes takes a whole core's three, so one computing entry more than the
# cores runs (most also wait on a display, a child or a file for a part of
# their time); one that mostly waits (BRISEL_WAITING_TESTS: JACK clients,
# whose servers run at real-time priority, and watchdog tests that sleep)
# takes a "waits" slot and no core, so it runs beside a full load instead of
# keeping a core idle.
set(BRISEL_CORE_SLOTS 3)
set(BRISEL_TEST_TAKES_A_CORE cores:${BRISEL_CORE_SLOTS})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${CMAKE_SOURCE_DIR}/cmake/TestCosts.cmake ${CMAKE_SOURCE_DIR}/cmake/TestGroups.cmake)
# A change to how groups are made must remake them, which the link does.
file(MD5 ${CMAKE_SOURCE_DIR}/cmake/TestCosts.cmake BRISEL_TEST_COSTS_MD5)
file(MD5 ${CMAKE_SOURCE_DIR}/cmake/TestGroups.cmake BRISEL_TEST_GROUPS_MD5)
function(brisel_discover_tests target labels)
  set(group_dir ${CMAKE_BINARY_DIR}/testgroups/${target})
  set(list_file ${group_dir}/tests.cmake)
  set(include_file ${CMAKE_BINARY_DIR}/testgroups/${target}_include.cmake)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -D TEST_EXE=$<TARGET_FILE:${target}> -D TARGET=${target}
      -D GROUP_DIR=${group_dir} -D OUT_FILE=${list_file} -D RUNNER=${CMAKE_SOURCE_DIR}/cmake/testrun.sh
      -D CHECKER=$<TARGET_FILE:brisel_testcheck>
      -D WORKDIR=${CMAKE_CURRENT_BINARY_DIR} -D GROUP_SIZE=${BRISEL_TEST_GROUP_SIZE}
      -D LONG_GROUP_SIZE=${BRISEL_LONG_TEST_GROUP_SIZE} -D LABELS=${labels}
      -D TEST_TIMEOUT=${BRISEL_TEST_TIMEOUT} -D LONG_TEST_TIMEOUT=${BRISEL_LONG_TEST_TIMEOUT}
      -D COSTS_FILE=${CMAKE_SOURCE_DIR}/cmake/TestCosts.cmake -D GROUP_COST=${BRISEL_TEST_GROUP_COST}
      -D CORE_SLOTS=${BRISEL_CORE_SLOTS}
      -D RULES=${BRISEL_TEST_COSTS_MD5}-${BRISEL_TEST_GROUPS_MD5}
      -P ${CMAKE_SOURCE_DIR}/cmake/TestGroups.cmake
    BYPRODUCTS ${list_file}
    VERBATIM)
  add_dependencies(${target} brisel_testcheck)
  file(WRITE ${include_file}
    "if(EXISTS \"${list_file}\")\n  include(\"${list_file}\")\nelse()\n  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()

# Test code under AddressSanitizer: each access is checked through a call to
# the runtime rather than by inline code, the same checks in far less code to
# compile (at -O0 most of a test unit's compile time is code generation and
# register allocation); test code runs little, the layers' keeps inline checks.
function(brisel_test_code_options target)
  if(BRISEL_SANITIZE MATCHES "address" AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE --param=asan-instrumentation-with-call-threshold=0)
  endif()
endfunction()

# A test program's units are compiled in batches of up to this many typical
# units, larger than the layers': every batch generates again the header code
# its tests use (gtest's, the containers'), and a test program is rarely
# rebuilt in part.
set(BRISEL_TEST_UNITY_BATCH 40 CACHE STRING "Units per batch of a test program in a unity build")

function(brisel_test_executable target dir)
  set(srcs ${ARGN})
  brisel_target_name(${dir} name)
  if(BRISEL_THREAD_BUILD)
    brisel_concurrency_sources(${dir} srcs ${srcs})
    if(NOT srcs)
      return()
    endif()
  endif()
  set(BRISEL_UNITY_BATCH ${BRISEL_TEST_UNITY_BATCH})
  # The layer's fuzz entry points, which its test program replays, end the
  # program's last batch: in a batch of their own they parsed the layer's
  # headers and emitted their header code once more.
  set(BRISEL_UNITY_TAIL "")
  if(BRISEL_UNITY AND NOT BRISEL_THREAD_BUILD AND target STREQUAL "${name}_tests")
    brisel_fuzz_wrappers(${dir} BRISEL_UNITY_TAIL)
  endif()
  brisel_unity_sources(${target} srcs ${srcs})
  add_executable(${target} ${srcs})
  brisel_test_code_options(${target})
  brisel_link_tests(${target} ${dir})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  brisel_use_test_support(${target})
  # Functions of the layers' lazily opened libraries that the tests call themselves.
  if(BRISEL_LAZY_LIBS AND EXISTS ${CMAKE_SOURCE_DIR}/${dir}/tests/lazylibs.txt)
    brisel_lazy_stubs(${target} ${CMAKE_SOURCE_DIR}/${dir}/tests/lazylibs.txt)
  endif()
  # Modules a layer's tests load at run time (BRISEL_TEST_DEPENDS_<layer>).
  get_property(test_deps GLOBAL PROPERTY BRISEL_TEST_DEPENDS_${name})
  if(test_deps)
    add_dependencies(${target} ${test_deps})
  endif()
  # Layers on the root class also check that each class they register is in
  # the registry, so a unit dropped from the link cannot go unnoticed.
  brisel_closure(closure ${name})
  if(framework_base IN_LIST closure AND NOT BRISEL_THREAD_BUILD)
    brisel_layer_registry_test(${target} ${dir} ${name}_registry)
  endif()
  if(BRISEL_THREAD_BUILD)
    brisel_discover_tests(${target} concurrency)
    set_property(GLOBAL APPEND PROPERTY BRISEL_CONCURRENCY_TESTS ${target})
  else()
    brisel_discover_tests(${target} "")
  endif()
endfunction()

# The lines that compile every fuzz entry point of a layer under its own name
# in one unit (empty when the layer has none).
function(brisel_fuzz_wrappers dir out)
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/fuzz/*.cpp)
  set(text "")
  foreach(f IN LISTS fuzzers)
    get_filename_component(fname ${f} NAME_WE)
    string(APPEND text "#define LLVMFuzzerTestOneInput brisel_fuzz_${fname}\n#include \"${dir}/fuzz/${fname}.cpp\"\n"
                       "#undef LLVMFuzzerTestOneInput\n")
  endforeach()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# fuzz/<name>.cpp is an entry point (LLVMFuzzerTestOneInput); fuzz/corpus/<name>/
# its corpus. Every entry point of a layer goes into the layer's test program,
# which ctest runs once per entry point over its corpus (`--fuzz-replay`): it
# links the same layers, and a program of its own would be one more link of
# them. A layer without a test program gets a replay program of its own. With
# BRISEL_FUZZ and clang each entry point is also a libFuzzer binary.
function(brisel_layer_fuzzers dir)
  if(BRISEL_THREAD_BUILD)
    return()
  endif()
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/fuzz/*.cpp)
  if(NOT fuzzers)
    return()
  endif()
  brisel_target_name(${dir} name)
  if(TARGET ${name}_tests)
    set(replay ${name}_tests)
    set(replay_args --fuzz-replay)
  else()
    set(replay fuzz_${name}_replay)
    set(replay_args)
  endif()
  set(decls "")
  set(rows "")
  foreach(f IN LISTS fuzzers)
    get_filename_component(fname ${f} NAME_WE)
    set(decls "${decls}extern \"C\" int brisel_fuzz_${fname}(const uint8_t*, size_t);\n")
    set(rows "${rows}    { \"${fname}\", brisel_fuzz_${fname} },\n")
    add_test(NAME fuzz_${fname}_corpus
             COMMAND ${replay} ${replay_args} ${fname} ${CMAKE_SOURCE_DIR}/${dir}/fuzz/corpus/${fname})
    # A reader that loops on some input must fail the replay, not hang it.
    set_tests_properties(fuzz_${fname}_corpus PROPERTIES TIMEOUT 120 RESOURCE_GROUPS ${BRISEL_TEST_TAKES_A_CORE})
  endforeach()
  set(table ${CMAKE_BINARY_DIR}/fuzz/${name}_entries.cpp)
  file(CONFIGURE OUTPUT ${table} CONTENT
"#include \"cmake/fuzz_replay.h\"\n\n${decls}\nconst BriselFuzzEntry briselFuzzEntries[] = {\n${rows}    { nullptr, nullptr },\n};\n")
  # With BRISEL_FUZZ and clang a layer's entry points share one libFuzzer
  # binary, fuzz_<layer>_libfuzzer, and each is a link to it,
  # fuzz_<entry>_fuzz, that runs the entry point of its name. A binary of its
  # own per entry point would hold most of the tree again each time.
  if(BRISEL_FUZZ AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    brisel_fuzz_wrappers(${dir} all_entries)
    set(lf fuzz_${name}_libfuzzer)
    set(lf_src ${CMAKE_BINARY_DIR}/fuzz/${name}_libfuzzer.cpp)
    file(CONFIGURE OUTPUT ${lf_src} CONTENT "${all_entries}")
    add_executable(${lf} ${lf_src} ${table} ${CMAKE_SOURCE_DIR}/cmake/fuzz_libfuzzer.cpp)
    brisel_link_tests(${lf} ${dir})
    target_compile_options(${lf} PRIVATE -fsanitize=fuzzer)
    target_link_options(${lf} PRIVATE -fsanitize=fuzzer -no-pie)
    foreach(f IN LISTS fuzzers)
      get_filename_component(fname ${f} NAME_WE)
      add_custom_command(TARGET ${lf} POST_BUILD
                         COMMAND ${CMAKE_COMMAND} -E create_symlink $<TARGET_FILE_NAME:${lf}> fuzz_${fname}_fuzz
                         WORKING_DIRECTORY $<TARGET_FILE_DIR:${lf}> VERBATIM)
    endforeach()
    set_property(GLOBAL APPEND PROPERTY BRISEL_FUZZ_TARGETS ${lf})
  endif()
  # Each entry point is compiled under its own name through a small wrapper
  # that includes it by its path in the tree; in a unity build one wrapper
  # holds all of the layer's, as a batch holds a folder's units, and the
  # layer's test program holds them in its own batch (brisel_test_executable).
  set(wrappers)
  if(BRISEL_UNITY AND NOT replay_args)
    brisel_fuzz_wrappers(${dir} batch)
    set(w ${CMAKE_BINARY_DIR}/fuzz/${name}_entry_points.cpp)
    file(CONFIGURE OUTPUT ${w} CONTENT "${batch}")
    list(APPEND wrappers ${w})
  elseif(NOT BRISEL_UNITY)
    foreach(f IN LISTS fuzzers)
      get_filename_component(fname ${f} NAME_WE)
      set(w ${CMAKE_BINARY_DIR}/fuzz/${name}/${fname}.cpp)
      file(CONFIGURE OUTPUT ${w} CONTENT "#define LLVMFuzzerTestOneInput brisel_fuzz_${fname}\n#include \"${dir}/fuzz/${fname}.cpp\"\n")
      list(APPEND wrappers ${w})
    endforeach()
  endif()
  # The replay's main is the same for every layer: compiled once, and once
  # more as the main of test programs, where it runs GoogleTest unless asked
  # for a replay.
  if(replay_args)
    if(NOT TARGET brisel_fuzz_replay_tests)
      add_library(brisel_fuzz_replay_tests OBJECT ${CMAKE_SOURCE_DIR}/cmake/fuzz_replay.cpp)
      target_compile_definitions(brisel_fuzz_replay_tests PRIVATE BRISEL_FUZZ_REPLAY_IN_TESTS)
      target_link_libraries(brisel_fuzz_replay_tests PRIVATE GTest::gtest)
      brisel_test_code_options(brisel_fuzz_replay_tests)
    endif()
    target_sources(${replay} PRIVATE ${wrappers} ${table})
    brisel_small_test_unit(${wrappers} ${table})
    target_link_libraries(${replay} PRIVATE brisel_fuzz_replay_tests)
    return()
  endif()
  if(NOT TARGET brisel_fuzz_replay)
    add_library(brisel_fuzz_replay OBJECT ${CMAKE_SOURCE_DIR}/cmake/fuzz_replay.cpp)
    brisel_test_code_options(brisel_fuzz_replay)
  endif()
  add_executable(${replay} ${wrappers} ${table})
  target_link_libraries(${replay} PRIVATE brisel_fuzz_replay)
  brisel_test_code_options(${replay})
  target_link_options(${replay} PRIVATE -no-pie)
  brisel_link_tests(${replay} ${dir})
endfunction()

function(brisel_finish)
  get_property(ts GLOBAL PROPERTY BRISEL_CONCURRENCY_TESTS)
  add_custom_target(concurrency_tests)
  foreach(t IN LISTS ts)
    add_dependencies(concurrency_tests ${t})
  endforeach()
  # Every libFuzzer binary (BRISEL_FUZZ with clang), for a build of them alone.
  get_property(fs GLOBAL PROPERTY BRISEL_FUZZ_TARGETS)
  add_custom_target(fuzz_targets)
  foreach(f IN LISTS fs)
    add_dependencies(fuzz_targets ${f})
  endforeach()
endfunction()

# bench/*.cpp of a layer form one Google Benchmark program, <layer>_bench. It
# is built with everything else but never registered with ctest: timings on a
# shared machine are not test results.
function(brisel_layer_benchmarks dir)
  if(BRISEL_THREAD_BUILD OR NOT benchmark_FOUND)
    return()
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/bench/*.cpp)
  if(NOT srcs)
    return()
  endif()
  brisel_target_name(${dir} name)
  brisel_unity_sources(${name}_bench srcs ${srcs})
  add_executable(${name}_bench ${srcs})
  brisel_test_code_options(${name}_bench)
  brisel_link_tests(${name}_bench ${dir})
  target_link_libraries(${name}_bench PRIVATE benchmark::benchmark benchmark::benchmark_main)
endfunction()
