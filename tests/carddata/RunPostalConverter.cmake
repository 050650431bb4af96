# Runs the postal index converter on the test slice and compares its output with the index
# the dictionary tests read. Like the test programs, it works in a folder of its own (below
# TMPDIR, or /tmp when it is not set) that is also its home and temporary folder, and that goes
# when it ends, whatever it found. Every path is quoted: the temporary folder's may hold a ";",
# which would split it.
if(DEFINED ENV{TMPDIR} AND NOT "$ENV{TMPDIR}" STREQUAL "")
  set(base "$ENV{TMPDIR}")
else()
  set(base "/tmp")
endif()
execute_process(COMMAND mktemp -d "${base}/quorvi-postal-XXXXXX"
  OUTPUT_VARIABLE root OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR NOT IS_DIRECTORY "${root}")
  message(FATAL_ERROR "no folder of its own below ${base}")
endif()
foreach(place HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME TMPDIR)
  set(ENV{${place}} "${root}")
endforeach()
set(ENV{PYTHONDONTWRITEBYTECODE} 1)
set(OUT "${root}/ZIPCODE.IDX")

function(check)
  execute_process(
    COMMAND "${PYTHON}" "${TOOL}" --master "${MASTER}" --business "${MASTER}/business.json"
            --out "${OUT}" --no-compress
    RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    set(failure "converter failed: ${rc}" PARENT_SCOPE)
    return()
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUT}" "${EXPECTED}"
    RESULT_VARIABLE diff)
  if(NOT diff EQUAL 0)
    set(failure "converter output differs from ${EXPECTED}" PARENT_SCOPE)
    return()
  endif()
  # The compressed form of the same slice is smaller and starts with the same header fields.
  execute_process(
    COMMAND "${PYTHON}" "${TOOL}" --master "${MASTER}" --business "${MASTER}/business.json"
            --out "${OUT}.z"
    RESULT_VARIABLE rc)
  # (Read as hexadecimal: a text read may take more than the four bytes asked for.)
  file(READ "${OUT}.z" head LIMIT 4 HEX)
  if(NOT rc EQUAL 0 OR NOT head STREQUAL "515a4958")
    set(failure "compressed index not written" PARENT_SCOPE)
    return()
  endif()
  # A business in a city the master does not know is refused, and nothing is written.
  execute_process(
    COMMAND "${PYTHON}" "${TOOL}" --master "${MASTER}" --business "${MASTER}/bad_business.json"
            --out "${OUT}.bad"
    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
  if(rc EQUAL 0 OR EXISTS "${OUT}.bad")
    set(failure "a business of an unknown city was accepted" PARENT_SCOPE)
  endif()
endfunction()

set(failure "")
check()
file(REMOVE_RECURSE "${root}")
if(failure)
  message(FATAL_ERROR "${failure}")
endif()
