# The manual pages: one per installed program (section 1) and urok(7) for the
# whole suite, written in roff in packaging/man/. The version and the release
# date are filled in here; the pages are compressed with gzip -9n (no name or
# time stamp inside, so the package builds the same every time), as Debian
# installs them.
set(urok_man_src ${CMAKE_CURRENT_SOURCE_DIR}/man)
set(urok_man_out ${CMAKE_CURRENT_BINARY_DIR}/man)
find_program(UROK_GZIP gzip REQUIRED)

# The six informatics tests share one page: program|what its edition is.
set(urok_infotest_pages
  "infotest_a|Informatics test 2004-2005, variant A|the first-semester test of the 2004\\(en2005 school year, variant A, with its own order of the questions."
  "infotest_b|Informatics test 2004-2005, variant B|the first-semester test of the 2004\\(en2005 school year, variant B, with its own order of the questions."
  "infotest_c|Informatics test 2004-2005, variant C|the first-semester test of the 2004\\(en2005 school year, variant C, with its own order of the questions."
  "infotest_d|Informatics test 2004-2005, variant D|the reworked first-semester test of the 2004\\(en2005 school year, with two changed questions."
  "infotest_e|Informatics test 2004-2005, variant E|a variant of the 2004\\(en2005 first-semester test with its own question set."
  "infotest_2002|Informatics test 2002-2003|the first-semester test of the 2002\\(en2003 school year."
)
set(urok_man_pages)
foreach(entry ${urok_infotest_pages})
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 PROGRAM)
  list(GET fields 1 SUMMARY)
  list(GET fields 2 ABOUT)
  string(TOUPPER ${PROGRAM} PAGE_NAME)
  configure_file(${urok_man_src}/infotest.1.in ${urok_man_out}/man1/${PROGRAM}.1 @ONLY)
  list(APPEND urok_man_pages man1/${PROGRAM}.1)
endforeach()
foreach(page pedtest.1 ticketdraw.1 pcpicture.1 rings.1 urok-results.1 urok.7)
  string(REGEX REPLACE ".*\\.([0-9])$" "\\1" section ${page})
  configure_file(${urok_man_src}/${page}.in ${urok_man_out}/man${section}/${page} @ONLY)
  list(APPEND urok_man_pages man${section}/${page})
endforeach()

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
         COMMAND ${CMAKE_CURRENT_SOURCE_DIR}/tests/man_test.sh ${urok_man_out})
set_tests_properties(man_pages PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
