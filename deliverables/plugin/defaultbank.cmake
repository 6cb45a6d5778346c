# The shipped default bank "briseldef.fxb", made at build time by the bank tool
# brisel-bank (bank/briselbank.cpp) into BRISEL_DEFAULT_BANK_DIR with what it
# plays beside it: from Debian's General MIDI SoundFont (timgm6mb-soundfont)
# the folder "briseldef" of samples, with the SoundFont's licence and Debian
# copyright file; without the package the one-tone bank and its
# "briseldef.wav". The bundle step copies the folder's content into the
# bundle's Contents folder, after the target brisel_default_bank.
add_executable(brisel_bank ${CMAKE_CURRENT_SOURCE_DIR}/bank/briselbank.cpp ${CMAKE_CURRENT_SOURCE_DIR}/bank/bankplacement.cpp)
brisel_link(brisel_bank sampler/browser)
set_target_properties(brisel_bank PROPERTIES OUTPUT_NAME brisel-bank
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/deliverables/plugin)

set(BRISEL_GM_SOUNDFONT /usr/share/sounds/sf2/TimGM6mb.sf2 CACHE FILEPATH
  "The General MIDI SoundFont the default bank is made from")
set(BRISEL_GM_SOUNDFONT_COPYRIGHT /usr/share/doc/timgm6mb-soundfont/copyright CACHE FILEPATH
  "The SoundFont's copyright file, shipped with its samples")
set(BRISEL_GM_SOUNDFONT_LICENCE /usr/share/common-licenses/GPL-2 CACHE FILEPATH
  "The licence the SoundFont's copyright file names, shipped with its samples")
set(BRISEL_DEFAULT_BANK_DIR ${CMAKE_BINARY_DIR}/deliverables/plugin/defaultbank)
set(BRISEL_DEFAULT_BANK_STAMP ${BRISEL_DEFAULT_BANK_DIR}.stamp)
if(EXISTS ${BRISEL_GM_SOUNDFONT})
  set(licence_copies)
  foreach(file ${BRISEL_GM_SOUNDFONT_COPYRIGHT} ${BRISEL_GM_SOUNDFONT_LICENCE})
    if(EXISTS ${file})
      get_filename_component(name ${file} NAME)
      if(name STREQUAL "copyright")
        set(name "TimGM6mb-copyright")
      endif()
      list(APPEND licence_copies COMMAND ${CMAKE_COMMAND} -E copy ${file} ${BRISEL_DEFAULT_BANK_DIR}/briseldef/${name})
    endif()
  endforeach()
  add_custom_command(OUTPUT ${BRISEL_DEFAULT_BANK_STAMP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${BRISEL_DEFAULT_BANK_DIR}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BRISEL_DEFAULT_BANK_DIR}
    COMMAND brisel_bank ${BRISEL_GM_SOUNDFONT} -o ${BRISEL_DEFAULT_BANK_DIR}/briseldef.fxb
    ${licence_copies}
    COMMAND ${CMAKE_COMMAND} -E touch ${BRISEL_DEFAULT_BANK_STAMP}
    DEPENDS brisel_bank ${BRISEL_GM_SOUNDFONT}
    COMMENT "Writing the default bank from ${BRISEL_GM_SOUNDFONT}"
    VERBATIM)
else()
  message(STATUS "No General MIDI SoundFont at ${BRISEL_GM_SOUNDFONT} (Debian package timgm6mb-soundfont): "
                 "the default bank plays one tone on program 1")
  add_custom_command(OUTPUT ${BRISEL_DEFAULT_BANK_STAMP}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${BRISEL_DEFAULT_BANK_DIR}
    COMMAND ${CMAKE_COMMAND} -E echo "No General MIDI SoundFont at ${BRISEL_GM_SOUNDFONT} (Debian package timgm6mb-soundfont): the default bank plays one tone on program 1"
    COMMAND ${CMAKE_COMMAND} -E make_directory ${BRISEL_DEFAULT_BANK_DIR}
    COMMAND brisel_bank -o ${BRISEL_DEFAULT_BANK_DIR}/briseldef.fxb
    COMMAND ${CMAKE_COMMAND} -E touch ${BRISEL_DEFAULT_BANK_STAMP}
    DEPENDS brisel_bank
    COMMENT "Writing the one-tone default bank"
    VERBATIM)
endif()
add_custom_target(brisel_default_bank ALL DEPENDS ${BRISEL_DEFAULT_BANK_STAMP})
set_property(GLOBAL PROPERTY BRISEL_DEFAULT_BANK_DIR ${BRISEL_DEFAULT_BANK_DIR})

# The layer's tests (tests/) run the tool and load the bank from a bundle.
set_property(GLOBAL APPEND PROPERTY BRISEL_TEST_DEPENDS_deliverables_plugin brisel_default_bank brisel_bank)
