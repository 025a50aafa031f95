# Reads the list of programs (programs.cmake at the top of the tree) into
# variables, and writes it as a C++ header on request. Included by the top
# CMakeLists.txt and by the browser edition's.
#
#   UROK_PROGRAMS                 every program, in the order of the list
#   UROK_MENU_PROGRAMS            those with a menu entry and a place on the web page
#   UROK_PROGRAM_<name>_<FIELD>   KIND FAMILY TITLE_UK TITLE_EN SUMMARY_UK
#                                 SUMMARY_EN DESCRIPTION_UK DESCRIPTION_EN
#                                 COMMAND SETTINGS EXITS MAN_PAGE MAN_ABOUT
#   UROK_EXITS, UROK_EXIT_<id>_<FIELD>   CONSTANT UK EN PLUS_SIGNAL
include_guard(GLOBAL)

set(UROK_PROGRAMS_FILE ${CMAKE_CURRENT_LIST_DIR}/../programs.cmake)
get_filename_component(UROK_PROGRAMS_FILE ${UROK_PROGRAMS_FILE} ABSOLUTE)
set(UROK_PROGRAMS)
set(UROK_MENU_PROGRAMS)
set(UROK_EXITS)

function(urok_exit id constant uk en)
  cmake_parse_arguments(PARSE_ARGV 4 arg "PLUS_SIGNAL" "" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "urok_exit(${id}): unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  set(UROK_EXITS ${UROK_EXITS} ${id} PARENT_SCOPE)
  set(UROK_EXIT_${id}_CONSTANT ${constant} PARENT_SCOPE)
  set(UROK_EXIT_${id}_UK "${uk}" PARENT_SCOPE)
  set(UROK_EXIT_${id}_EN "${en}" PARENT_SCOPE)
  set(UROK_EXIT_${id}_PLUS_SIGNAL ${arg_PLUS_SIGNAL} PARENT_SCOPE)
endfunction()

function(urok_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "COMMAND" "KIND;FAMILY"
                        "TITLE;SUMMARY;DESCRIPTION;SETTINGS;EXITS;MAN_PAGE")
  set(where "programs.cmake, ${name}")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "${where}: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT arg_KIND MATCHES "^(text|graphics)$")
    message(FATAL_ERROR "${where}: KIND is text or graphics, not '${arg_KIND}'")
  endif()
  if(NOT arg_FAMILY MATCHES "^[A-Z][A-Za-z0-9]*$")
    message(FATAL_ERROR "${where}: FAMILY is a name like InformaticsTest, not '${arg_FAMILY}'")
  endif()
  if(NOT arg_SUMMARY)
    set(arg_SUMMARY ${arg_TITLE})
  endif()
  if(NOT arg_TITLE)
    set(arg_TITLE ${arg_SUMMARY})
  endif()
  foreach(pair TITLE SUMMARY DESCRIPTION)
    list(LENGTH arg_${pair} n)
    if(NOT n EQUAL 2 AND NOT (pair STREQUAL "DESCRIPTION" AND arg_COMMAND AND n EQUAL 0))
      message(FATAL_ERROR "${where}: ${pair} takes the Ukrainian and the English text")
    endif()
  endforeach()
  foreach(id ${arg_EXITS})
    if(NOT DEFINED UROK_EXIT_${id}_CONSTANT)
      message(FATAL_ERROR "${where}: no urok_exit(${id})")
    endif()
  endforeach()
  set(p UROK_PROGRAM_${name})
  set(${p}_KIND ${arg_KIND} PARENT_SCOPE)
  set(${p}_FAMILY ${arg_FAMILY} PARENT_SCOPE)
  list(GET arg_TITLE 0 uk)
  list(GET arg_TITLE 1 en)
  set(${p}_TITLE_UK "${uk}" PARENT_SCOPE)
  set(${p}_TITLE_EN "${en}" PARENT_SCOPE)
  list(GET arg_SUMMARY 0 uk)
  list(GET arg_SUMMARY 1 en)
  set(${p}_SUMMARY_UK "${uk}" PARENT_SCOPE)
  set(${p}_SUMMARY_EN "${en}" PARENT_SCOPE)
  set(uk "")
  set(en "")
  if(arg_DESCRIPTION)
    list(GET arg_DESCRIPTION 0 uk)
    list(GET arg_DESCRIPTION 1 en)
  endif()
  set(${p}_DESCRIPTION_UK "${uk}" PARENT_SCOPE)
  set(${p}_DESCRIPTION_EN "${en}" PARENT_SCOPE)
  set(${p}_COMMAND ${arg_COMMAND} PARENT_SCOPE)
  set(${p}_SETTINGS ${arg_SETTINGS} PARENT_SCOPE)
  set(${p}_EXITS ${arg_EXITS} PARENT_SCOPE)
  set(page ${name})
  set(about "")
  if(arg_MAN_PAGE)
    list(GET arg_MAN_PAGE 0 page)
    list(GET arg_MAN_PAGE 1 about)
  endif()
  set(${p}_MAN_PAGE ${page} PARENT_SCOPE)
  set(${p}_MAN_ABOUT "${about}" PARENT_SCOPE)
  set(UROK_PROGRAMS ${UROK_PROGRAMS} ${name} PARENT_SCOPE)
  if(NOT arg_COMMAND)
    set(UROK_MENU_PROGRAMS ${UROK_MENU_PROGRAMS} ${name} PARENT_SCOPE)
  endif()
endfunction()

include(${UROK_PROGRAMS_FILE})

# `text` as a C++ string literal.
function(_urok_cxx_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${out} "\"${text}\"" PARENT_SCOPE)
endfunction()

# Writes the list as a C++ header at `path`: the enum ProgramFamily and the
# table kProgramTable of ProgramDescription (platform/command_line.h). The
# file is rewritten only when its text changes, so nothing is rebuilt for
# nothing.
function(urok_write_program_header path)
  set(families)
  foreach(name ${UROK_PROGRAMS})
    list(APPEND families ${UROK_PROGRAM_${name}_FAMILY})
  endforeach()
  list(REMOVE_DUPLICATES families)
  list(TRANSFORM families PREPEND "k")
  list(JOIN families ", " families)
  set(lists "")
  set(rows "")
  foreach(name ${UROK_PROGRAMS})
    set(p UROK_PROGRAM_${name})
    string(MAKE_C_IDENTIFIER ${name} id)
    set(settings "{}")
    if(${p}_SETTINGS)
      set(items ${${p}_SETTINGS})
      list(JOIN items "\", \"" items)
      set(items "\"${items}\"")
      string(APPEND lists "inline constexpr std::string_view kSettingsOf_${id}[] = {${items}};\n")
      set(settings "kSettingsOf_${id}")
    endif()
    set(exits "{}")
    if(${p}_EXITS)
      set(items "")
      foreach(e ${${p}_EXITS})
        _urok_cxx_string(uk "${UROK_EXIT_${e}_UK}")
        _urok_cxx_string(en "${UROK_EXIT_${e}_EN}")
        set(plus false)
        if(UROK_EXIT_${e}_PLUS_SIGNAL)
          set(plus true)
        endif()
        string(APPEND items "    {${UROK_EXIT_${e}_CONSTANT}, ${plus}, ${uk},\n     ${en}},\n")
      endforeach()
      string(APPEND lists "inline constexpr ExitRow kExitsOf_${id}[] = {\n${items}};\n")
      set(exits "kExitsOf_${id}")
    endif()
    set(kind kText)
    if(${p}_KIND STREQUAL "graphics")
      set(kind kGraphics)
    endif()
    set(menu true)
    if(${p}_COMMAND)
      set(menu false)
    endif()
    set(texts "")
    foreach(field TITLE_UK TITLE_EN SUMMARY_UK SUMMARY_EN DESCRIPTION_UK DESCRIPTION_EN)
      _urok_cxx_string(s "${${p}_${field}}")
      string(APPEND texts "     ${s},\n")
    endforeach()
    string(APPEND rows "    {\"${name}\", ProgramKind::${kind}, ProgramFamily::k${${p}_FAMILY},\n${texts}"
                       "     ${menu}, manifest::${settings}, manifest::${exits}},\n")
  endforeach()
  string(REPLACE "manifest::{}" "{}" rows "${rows}")
  set(text "// The programs of the suite, written by cmake/UrokPrograms.cmake from
// programs.cmake: change that list, not this file.
#pragma once

#include <string_view>

#include \"platform/command_line.h\"
#include \"platform/exit.h\"

namespace urok {

enum class ProgramFamily : int { ${families} };

namespace manifest {
${lists}}  // namespace manifest

inline constexpr ProgramDescription kProgramTable[] = {
${rows}};

}  // namespace urok
")
  file(WRITE ${path}.new "${text}")
  configure_file(${path}.new ${path} COPYONLY)
  file(REMOVE ${path}.new)
endfunction()
