# Sanitizer and fuzzing builds. Included after the SQLite library is defined, so that
# under ASan and UBSan the amalgamation stays uninstrumented: it is third-party code we do
# not test and by far the longest compile (about 95 s plain against 260 s instrumented),
# and leaving it out is sound for these two checkers (ASan intercepts malloc and free
# process-wide, so our misuse of SQLite's buffers is still caught; UBSan's checks are
# local to instrumented code). Under TSan it is instrumented like everything else, since
# TSan only sees the memory accesses and synchronisation of instrumented code.
#
#   -DTORVAN_SANITIZE=address,undefined   unit tests under ASan + UBSan (UBSan aborts)
#   -DTORVAN_SANITIZE=thread              unit tests under TSan
#   -DTORVAN_FUZZ=ON                      the libFuzzer targets in fuzz/ (clang only),
#                                         with ASan + UBSan; only what they need is built

set(TORVAN_SANITIZE "" CACHE STRING "Sanitizers to build with (-fsanitize=<value>: address,undefined or thread), empty for none")
option(TORVAN_FUZZ "Build the libFuzzer targets in fuzz/ (needs clang)" OFF)

set(_san_flags "")

if(TORVAN_SANITIZE)
  string(REPLACE "," ";" _san_list "${TORVAN_SANITIZE}")
  foreach(_s IN LISTS _san_list)
    if(NOT _s MATCHES "^(address|undefined|leak|thread)$")
      message(FATAL_ERROR "TORVAN_SANITIZE: unknown sanitizer '${_s}' (address, undefined, leak, thread)")
    endif()
  endforeach()
  if("thread" IN_LIST _san_list AND ("address" IN_LIST _san_list OR "leak" IN_LIST _san_list))
    message(FATAL_ERROR "TORVAN_SANITIZE: thread cannot be combined with address or leak")
  endif()
  list(APPEND _san_flags "-fsanitize=${TORVAN_SANITIZE}")
  if("undefined" IN_LIST _san_list)
    list(APPEND _san_flags -fno-sanitize-recover=all)
  endif()
endif()

if(TORVAN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "TORVAN_FUZZ needs clang: configure with -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(TORVAN_SANITIZE)
    message(FATAL_ERROR "TORVAN_FUZZ brings its own sanitizers; leave TORVAN_SANITIZE empty")
  endif()
  # Coverage for every library the targets link; the fuzzer's main only in the targets.
  list(APPEND _san_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all)
endif()

if(_san_flags)
  list(APPEND _san_flags -fno-omit-frame-pointer)
  add_compile_options(${_san_flags})
  list(FILTER _san_flags EXCLUDE REGEX "fuzzer-no-link")
  if(TORVAN_FUZZ)
    list(APPEND _san_flags -fsanitize=address,undefined)
  endif()
  add_link_options(${_san_flags})
  if("thread" IN_LIST _san_list)
    target_compile_options(torvan_sqlite3 PRIVATE ${_san_flags})
  endif()
  message(STATUS "Sanitizer flags: ${_san_flags}")
endif()

if(TORVAN_FUZZ)
  # Built only when a fuzz target links it.
  set_target_properties(torvan_sqlite3 PROPERTIES EXCLUDE_FROM_ALL ON)
endif()
