# The libraries urok-lab is built with for Windows. Debian packages them for
# Linux only, so they are built here from Debian's own sources, which
# lab/windows/build.sh fetches from the Debian archive into
# UROK_DEBIAN_SOURCES:
#   urok_httplib   the HTTP server, header-only (the package's full header:
#                  Linux's libcpp-httplib-dev splits it into a header and a
#                  shared library)
#   urok_json      nlohmann-json, header-only, from /usr/include
#   urok_qrencode  libqrencode, a static library over its C files
#   urok_csv       libcsv (the results report's CSV reader), likewise; the
#                  report's CSV_INCLUDE_DIR and CSV_LIBRARY are set to it
#   GTest::gtest, GTest::gtest_main   GoogleTest from /usr/src/googletest
include_guard(GLOBAL)

set(UROK_DEBIAN_SOURCES "" CACHE PATH "Debian's source packages, unpacked (lab/windows/build.sh fills it)")
if(NOT IS_DIRECTORY "${UROK_DEBIAN_SOURCES}")
  message(FATAL_ERROR "UROK_DEBIAN_SOURCES (${UROK_DEBIAN_SOURCES}) is not a folder: run lab/windows/build.sh")
endif()

# cpp-httplib: one header, for Windows sockets.
file(GLOB urok_httplib_dir LIST_DIRECTORIES true "${UROK_DEBIAN_SOURCES}/cpp-httplib-*")
if(NOT EXISTS "${urok_httplib_dir}/httplib.h")
  message(FATAL_ERROR "cpp-httplib's source is not in ${UROK_DEBIAN_SOURCES}")
endif()
add_library(urok_httplib INTERFACE)
# SYSTEM: its own warnings are not ours to fix.
target_include_directories(urok_httplib SYSTEM INTERFACE "${urok_httplib_dir}")
target_link_libraries(urok_httplib INTERFACE ws2_32)
# A whole lab connecting at once would overflow the library's short queue of
# connections not yet accepted (Winsock cannot lengthen it afterwards).
target_compile_definitions(urok_httplib INTERFACE CPPHTTPLIB_LISTEN_BACKLOG=SOMAXCONN)

# nlohmann-json: the host's header folder holds much else besides (the C
# library's own headers must not be mixed into a Windows build), so the
# cross build sees a folder with nlohmann/ alone.
set(urok_json_dir "${CMAKE_BINARY_DIR}/json-include")
file(MAKE_DIRECTORY "${urok_json_dir}")
if(NOT EXISTS "/usr/include/nlohmann/json.hpp")
  message(FATAL_ERROR "nlohmann-json is missing (Debian: nlohmann-json3-dev)")
endif()
file(CREATE_LINK /usr/include/nlohmann "${urok_json_dir}/nlohmann" SYMBOLIC)
add_library(urok_json INTERFACE)
target_include_directories(urok_json SYSTEM INTERFACE "${urok_json_dir}")

# libqrencode: its library's C files, as its own build lists them, with the
# definitions its build would give them.
file(GLOB urok_qrencode_dir LIST_DIRECTORIES true "${UROK_DEBIAN_SOURCES}/qrencode-*")
if(NOT EXISTS "${urok_qrencode_dir}/qrencode.h")
  message(FATAL_ERROR "qrencode's source is not in ${UROK_DEBIAN_SOURCES}")
endif()
file(STRINGS "${urok_qrencode_dir}/CMakeLists.txt" urok_qrencode_project REGEX "^project\\(QRencode VERSION")
string(REGEX MATCH "([0-9]+)\\.([0-9]+)\\.([0-9]+)" urok_qrencode_version "${urok_qrencode_project}")
add_library(urok_qrencode STATIC
  ${urok_qrencode_dir}/qrencode.c ${urok_qrencode_dir}/qrinput.c ${urok_qrencode_dir}/bitstream.c
  ${urok_qrencode_dir}/qrspec.c ${urok_qrencode_dir}/rsecc.c ${urok_qrencode_dir}/split.c
  ${urok_qrencode_dir}/mask.c ${urok_qrencode_dir}/mqrspec.c ${urok_qrencode_dir}/mmask.c)
target_compile_definitions(urok_qrencode PRIVATE
  MAJOR_VERSION=${CMAKE_MATCH_1} MINOR_VERSION=${CMAKE_MATCH_2} MICRO_VERSION=${CMAKE_MATCH_3}
  VERSION="${urok_qrencode_version}" HAVE_STRDUP=1 HAVE_LIBPTHREAD=1 STATIC_IN_RELEASE=static)
# Its code is compiled as it is: our warnings are not turned on for it.
target_compile_options(urok_qrencode PRIVATE -w)
target_include_directories(urok_qrencode SYSTEM INTERFACE "${urok_qrencode_dir}")
find_package(Threads REQUIRED)
target_link_libraries(urok_qrencode PUBLIC Threads::Threads)

# libcsv: one C file.
file(GLOB urok_csv_dir LIST_DIRECTORIES true "${UROK_DEBIAN_SOURCES}/libcsv-*")
if(NOT EXISTS "${urok_csv_dir}/libcsv.c")
  message(FATAL_ERROR "libcsv's source is not in ${UROK_DEBIAN_SOURCES}")
endif()
add_library(urok_csv STATIC ${urok_csv_dir}/libcsv.c)
target_compile_options(urok_csv PRIVATE -w)
set(CSV_INCLUDE_DIR "${urok_csv_dir}" CACHE PATH "csv.h's folder" FORCE)
set(CSV_LIBRARY urok_csv CACHE STRING "libcsv" FORCE)

# GoogleTest, built from Debian's source of it.
if(BUILD_TESTING)
  set(urok_gtest_source /usr/src/googletest)
  if(NOT EXISTS "${urok_gtest_source}/CMakeLists.txt")
    message(FATAL_ERROR "GoogleTest's source is missing (Debian: googletest)")
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  # Our warnings are not turned on for its code.
  set(urok_saved_options "")
  get_directory_property(urok_saved_options COMPILE_OPTIONS)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "")
  add_subdirectory(${urok_gtest_source} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set_directory_properties(PROPERTIES COMPILE_OPTIONS "${urok_saved_options}")
  if(NOT TARGET GTest::gtest_main)
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
  if(NOT TARGET GTest::gmock)
    add_library(GTest::gmock ALIAS gmock)
  endif()
  # The tests are listed when ctest runs them (under Wine), not at build time.
  set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
endif()
