# Converts the bundled sample FileBase in a fresh scratch directory, shows
# what the converter wrote there, and removes the directory again (whether
# the run worked or not).
#
#   cmake -DCONVERTER=... -DSAMPLE=... -DSCRATCH=... -P cmake/demo.cmake   (make demo)
cmake_minimum_required(VERSION 3.20)
# The directory file shown in full; its entries wrap to several lines.
set(shown_area UTIL)

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
file(COPY "${SAMPLE}" DESTINATION "${SCRATCH}")
get_filename_component(sample_name "${SAMPLE}" NAME)
# The converter takes the screen for its banner and progress lines.
execute_process(COMMAND "${CONVERTER}" "${sample_name}" WORKING_DIRECTORY "${SCRATCH}" RESULT_VARIABLE status)

message("\nFiles in ${SCRATCH} (bytes, name):")
file(GLOB written RELATIVE "${SCRATCH}" "${SCRATCH}/*")
list(SORT written)
foreach(name IN LISTS written)
  file(SIZE "${SCRATCH}/${name}" size)
  string(LENGTH "${size}" digits)
  math(EXPR padding "10 - ${digits}")
  string(REPEAT " " ${padding} pad)
  message("${pad}${size}  ${name}")
endforeach()

set(shown "${SCRATCH}/${shown_area}.")
set(found FALSE)
if(EXISTS "${shown}")
  set(found TRUE)
  message("\n${shown_area}. (cat -v: ^M is the CR of each CR LF line end):")
  execute_process(COMMAND cat -v -- "${shown}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
if(NOT status EQUAL 0 OR NOT found)
  message(FATAL_ERROR "demo: the converter ended with ${status} and wrote no ${shown_area}. file")
endif()
message("demo: the scratch directory ${SCRATCH} is removed; the converter is ${CONVERTER}")
