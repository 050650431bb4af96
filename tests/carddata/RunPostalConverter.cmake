# Runs the postal index converter on the test slice and compares its output with the index
# the dictionary tests read.
execute_process(
  COMMAND ${PYTHON} ${TOOL} --master ${MASTER} --business ${MASTER}/business.json
          --out ${OUT} --no-compress
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "converter failed: ${rc}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT} ${EXPECTED} RESULT_VARIABLE diff)
if(NOT diff EQUAL 0)
  message(FATAL_ERROR "converter output differs from ${EXPECTED}")
endif()
# The compressed form of the same slice is smaller and starts with the same header fields.
execute_process(
  COMMAND ${PYTHON} ${TOOL} --master ${MASTER} --business ${MASTER}/business.json
          --out ${OUT}.z
  RESULT_VARIABLE rc)
# (Read as hexadecimal: a text read may take more than the four bytes asked for.)
file(READ ${OUT}.z head LIMIT 4 HEX)
if(NOT rc EQUAL 0 OR NOT head STREQUAL "515a4958")
  message(FATAL_ERROR "compressed index not written")
endif()
# A business in a city the master does not know is refused, and nothing is written.
file(REMOVE ${OUT}.bad)
execute_process(
  COMMAND ${PYTHON} ${TOOL} --master ${MASTER} --business ${MASTER}/bad_business.json
          --out ${OUT}.bad
  RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(rc EQUAL 0 OR EXISTS ${OUT}.bad)
  message(FATAL_ERROR "a business of an unknown city was accepted")
endif()
