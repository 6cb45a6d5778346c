# The shipped default bank, made at build time by makedefaultbank: "briseldef.fxb"
# and the sample it plays, "briseldef.wav", both in BRISEL_DEFAULT_BANK_DIR.
# The bundle step copies BRISEL_DEFAULT_BANK_FILES (global properties) into the
# bundle's Contents folder, after the target brisel_default_bank.
add_executable(makedefaultbank ${CMAKE_CURRENT_SOURCE_DIR}/makedefaultbank.cpp)
brisel_link(makedefaultbank sampler/engine)

set(BRISEL_DEFAULT_BANK_DIR ${CMAKE_BINARY_DIR}/deliverables/plugin)
set(BRISEL_DEFAULT_BANK_FILES ${BRISEL_DEFAULT_BANK_DIR}/briseldef.fxb ${BRISEL_DEFAULT_BANK_DIR}/briseldef.wav)
add_custom_command(OUTPUT ${BRISEL_DEFAULT_BANK_FILES}
  COMMAND makedefaultbank ${BRISEL_DEFAULT_BANK_DIR}
  DEPENDS makedefaultbank
  COMMENT "Writing the default bank"
  VERBATIM)
add_custom_target(brisel_default_bank ALL DEPENDS ${BRISEL_DEFAULT_BANK_FILES})
set_property(GLOBAL PROPERTY BRISEL_DEFAULT_BANK_DIR ${BRISEL_DEFAULT_BANK_DIR})
set_property(GLOBAL PROPERTY BRISEL_DEFAULT_BANK_FILES ${BRISEL_DEFAULT_BANK_FILES})

# The bank as a copy in a bundle loads it: its program plays where notes are
# and falls silent after their release.
if(NOT BRISEL_THREAD_BUILD)
  add_executable(deliverables_plugin_tests ${CMAKE_CURRENT_SOURCE_DIR}/tests/defaultbank_test.cpp)
  brisel_link(deliverables_plugin_tests sampler/kernels/multichannel)
  target_link_libraries(deliverables_plugin_tests PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  brisel_use_test_support(deliverables_plugin_tests)
  add_dependencies(deliverables_plugin_tests brisel_default_bank)
  brisel_discover_tests(deliverables_plugin_tests "")
endif()
