# Run at build time: splits the debug info of INPUT into DEBUG and writes STRIPPED, the program
# without it, which names DEBUG in its debug link; BUILD_ID receives the program's build ID, under
# which a debugger looks the debug info up wherever the program (or a program bound from it) is.
foreach(var OBJCOPY READELF INPUT STRIPPED DEBUG BUILD_ID)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "split_debug.cmake: ${var} is not given")
  endif()
endforeach()

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "split_debug.cmake: ${ARGN} failed (${status}): ${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

run(${READELF} --notes ${INPUT})
if(NOT output MATCHES "Build ID: ([0-9a-f]+)")
  message(FATAL_ERROR "split_debug.cmake: ${INPUT} has no build ID")
endif()
set(id "${CMAKE_MATCH_1}")
run(${OBJCOPY} --only-keep-debug ${INPUT} ${DEBUG})
run(${OBJCOPY} --strip-all --add-gnu-debuglink=${DEBUG} ${INPUT} ${STRIPPED})
file(WRITE ${BUILD_ID} "${id}")
