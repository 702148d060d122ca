# The fit of time against the calls and the chart of the bench's results.
#   cmake -DGNUPLOT=... -DRESULTS=build-bench/bench -DSCRIPT=bench/results.gp -P cmake/bench_chart.cmake
cmake_minimum_required(VERSION 3.20)
file(READ "${RESULTS}/machine.txt" machine)
string(STRIP "${machine}" machine)
execute_process(COMMAND "${GNUPLOT}" -e "csv='${RESULTS}/results.csv'; svg='${RESULTS}/results.svg'; machine='${machine}'"
    "${SCRIPT}"
  COMMAND_ERROR_IS_FATAL ANY)
message("bench: chart in ${RESULTS}/results.svg")
