# The manual pages: one per installed program (section 1) and urok(7) for the
# whole suite, written in roff in packaging/man/. The version and the release
# date are filled in here; the pages are compressed with gzip -9n (no name or
# time stamp inside, so the package builds the same every time), as Debian
# installs them.
set(urok_man_src ${CMAKE_CURRENT_SOURCE_DIR}/man)
set(urok_man_out ${CMAKE_CURRENT_BINARY_DIR}/man)
find_program(UROK_GZIP gzip REQUIRED)

# A page per program (programs.cmake): its own, or one that several share
# (the informatics tests: infotest.1.in), filled in with the program's name,
# summary and the sentence of its own (MAN_PAGE). urok(7) refers to them all.
set(urok_man_pages)
set(UROK_SEE_ALSO "")
foreach(PROGRAM ${UROK_PROGRAMS})
  set(page ${UROK_PROGRAM_${PROGRAM}_MAN_PAGE})
  set(SUMMARY "${UROK_PROGRAM_${PROGRAM}_SUMMARY_EN}")
  set(ABOUT "${UROK_PROGRAM_${PROGRAM}_MAN_ABOUT}")
  string(TOUPPER ${PROGRAM} PAGE_NAME)
  configure_file(${urok_man_src}/${page}.1.in ${urok_man_out}/man1/${PROGRAM}.1 @ONLY)
  list(APPEND urok_man_pages man1/${PROGRAM}.1)
  string(REPLACE "-" "\\-" name "${PROGRAM}")
  string(APPEND UROK_SEE_ALSO ".BR ${name} (1),\n")
endforeach()
# The lab sitting's server, when this build has it: a command of its own
# outside the list of programs.
set(urok_man_programs ${UROK_PROGRAMS})
if(TARGET urok-lab)
  set(PROGRAM urok-lab)
  configure_file(${urok_man_src}/urok-lab.1.in ${urok_man_out}/man1/urok-lab.1 @ONLY)
  list(APPEND urok_man_pages man1/urok-lab.1)
  list(APPEND urok_man_programs urok-lab)
  string(APPEND UROK_SEE_ALSO ".BR urok\\-lab (1),\n")
endif()
string(REGEX REPLACE ",\n$" "" UROK_SEE_ALSO "${UROK_SEE_ALSO}")
configure_file(${urok_man_src}/urok.7.in ${urok_man_out}/man7/urok.7 @ONLY)
list(APPEND urok_man_pages man7/urok.7)

set(urok_man_gz)
foreach(page ${urok_man_pages})
  add_custom_command(OUTPUT ${urok_man_out}/${page}.gz
                     COMMAND ${UROK_GZIP} -9n -c ${urok_man_out}/${page} > ${urok_man_out}/${page}.gz
                     DEPENDS ${urok_man_out}/${page}
                     COMMENT "Compressing the manual page ${page}" VERBATIM)
  list(APPEND urok_man_gz ${urok_man_out}/${page}.gz)
  get_filename_component(dir ${page} DIRECTORY)
  install(FILES ${urok_man_out}/${page}.gz DESTINATION share/man/${dir})
endforeach()
add_custom_target(urok_man_pages ALL DEPENDS ${urok_man_gz})

# Every page renders without a warning (man-db and groff).
add_test(NAME man_pages
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/man_test.sh ${urok_man_out} ${urok_man_programs})
set_tests_properties(man_pages PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
