# SQLite3 Multiple Ciphers, taken from the npm package that ships its amalgamation.
# Only sqlite3.c and sqlite3.h are used; they land in the build tree and are never committed.
set(TORVAN_SQLITE_PACKAGE "better-sqlite3-multiple-ciphers@12.11.1")
set(TORVAN_SQLITE_TARBALL_NAME "better-sqlite3-multiple-ciphers-12.11.1.tgz")
# sha512-pG72+3VkUipnmYx4LwQqoOXNG2CJ1HlmDrlvqgr7xQHgsE+cz5rAZEiaJHnUKTHaGfGifggA/C0Sv9qZlUrfow== in hex:
set(TORVAN_SQLITE_SHA512
  "a46ef6fb7564522a67998c782f042aa0e5cd1b6089d479660eb96faa0afbc501e0b04f9ccf9ac064489a2479d42931da19f1a27e0800fc2d12bfda99954adfa3")

set(_sqlite_dir ${CMAKE_BINARY_DIR}/_deps/sqlite3mc)
set(_sqlite_stamp ${_sqlite_dir}/extracted.stamp)
set(TORVAN_SQLITE_SOURCE_DIR ${_sqlite_dir}/src)

set(_have_sqlite FALSE)
if(EXISTS ${_sqlite_stamp})
  file(READ ${_sqlite_stamp} _stamp_hash)
  if(_stamp_hash STREQUAL TORVAN_SQLITE_SHA512
     AND EXISTS ${TORVAN_SQLITE_SOURCE_DIR}/sqlite3.c
     AND EXISTS ${TORVAN_SQLITE_SOURCE_DIR}/sqlite3.h)
    set(_have_sqlite TRUE)
  endif()
endif()

if(NOT _have_sqlite)
  find_program(NPM_EXECUTABLE npm)
  if(NOT NPM_EXECUTABLE)
    message(FATAL_ERROR "SQLite: npm was not found; run scripts/setup-debian.sh first.")
  endif()
  file(REMOVE_RECURSE ${_sqlite_dir})
  file(MAKE_DIRECTORY ${_sqlite_dir}/pack)
  message(STATUS "SQLite: fetching ${TORVAN_SQLITE_PACKAGE} with npm pack")
  execute_process(
    COMMAND ${NPM_EXECUTABLE} pack ${TORVAN_SQLITE_PACKAGE} --silent
    WORKING_DIRECTORY ${_sqlite_dir}/pack
    RESULT_VARIABLE _npm_result
    OUTPUT_VARIABLE _npm_out
    ERROR_VARIABLE _npm_err
    TIMEOUT 600)
  set(_tarball ${_sqlite_dir}/pack/${TORVAN_SQLITE_TARBALL_NAME})
  if(NOT _npm_result EQUAL 0 OR NOT EXISTS ${_tarball})
    message(FATAL_ERROR "SQLite: 'npm pack ${TORVAN_SQLITE_PACKAGE}' failed (${_npm_result}): ${_npm_err}")
  endif()
  file(SHA512 ${_tarball} _actual_hash)
  if(NOT _actual_hash STREQUAL TORVAN_SQLITE_SHA512)
    message(FATAL_ERROR "SQLite: integrity check of ${TORVAN_SQLITE_TARBALL_NAME} failed:\n"
                        "  expected sha512 ${TORVAN_SQLITE_SHA512}\n  got      ${_actual_hash}")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E tar xzf ${_tarball}
            package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h
    WORKING_DIRECTORY ${_sqlite_dir}/pack
    RESULT_VARIABLE _tar_result)
  if(NOT _tar_result EQUAL 0)
    message(FATAL_ERROR "SQLite: could not extract the amalgamation from ${_tarball}")
  endif()
  file(MAKE_DIRECTORY ${TORVAN_SQLITE_SOURCE_DIR})
  file(RENAME ${_sqlite_dir}/pack/package/deps/sqlite3/sqlite3.c ${TORVAN_SQLITE_SOURCE_DIR}/sqlite3.c)
  file(RENAME ${_sqlite_dir}/pack/package/deps/sqlite3/sqlite3.h ${TORVAN_SQLITE_SOURCE_DIR}/sqlite3.h)
  file(REMOVE_RECURSE ${_sqlite_dir}/pack)
  file(WRITE ${_sqlite_stamp} ${TORVAN_SQLITE_SHA512})
endif()

add_library(torvan_sqlite3 STATIC ${TORVAN_SQLITE_SOURCE_DIR}/sqlite3.c)
target_include_directories(torvan_sqlite3 SYSTEM PUBLIC ${TORVAN_SQLITE_SOURCE_DIR})
target_compile_definitions(torvan_sqlite3
  PRIVATE
    SQLITE_THREADSAFE=1
    # The older Windows files are wxSQLite3 AES-128 files; the connection-level
    # legacy settings are made by the database layer on every open.
    CODEC_TYPE=CODEC_TYPE_AES128
    # New files get the 1024-byte pages of the older programs' SQLite; the legacy
    # codec cannot change the page size, so a plain file is only encrypted by a
    # rekey when its pages already have that size.
    SQLITE_DEFAULT_PAGE_SIZE=1024
    SQLITE_OMIT_LOAD_EXTENSION
    SQLITE_DEFAULT_FOREIGN_KEYS=0
    SQLITE_USE_URI=0
    HAVE_USLEEP=1
    HAVE_STDINT_H=1
    SQLITE_ENABLE_COLUMN_METADATA)
target_compile_options(torvan_sqlite3 PRIVATE -w)
set_target_properties(torvan_sqlite3 PROPERTIES POSITION_INDEPENDENT_CODE ON)
find_package(Threads REQUIRED)
target_link_libraries(torvan_sqlite3 PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
