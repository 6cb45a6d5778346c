# The shipped default bank, made at build time by makedefaultbank: "briseldef.fxb"
# and the sample it plays, "briseldef.wav", both in BRISEL_DEFAULT_BANK_DIR.
# The bundle step copies BRISEL_DEFAULT_BANK_FILES (global properties) into the
# bundle's Contents folder, after the target brisel_default_bank.
add_executable(makedefaultbank ${CMAKE_CURRENT_SOURCE_DIR}/bank/makedefaultbank.cpp)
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

# The layer's tests (tests/) load a copy of the bank from a bundle.
set_property(GLOBAL APPEND PROPERTY BRISEL_TEST_DEPENDS_deliverables_plugin brisel_default_bank)
