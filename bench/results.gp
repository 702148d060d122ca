# The fit and the chart of make bench's results (the target bench-run runs it):
# the fit and the drawing are gnuplot's; written here are the columns and
# the model, time linear in the reads and the writes.
#
#   gnuplot -e "csv='results.csv'; svg='results.svg'; machine='...'" bench/results.gp
#
# Time against the calls: least squares of t = c + a reads + b writes over
# every non-empty size, with the error of each taken as proportional to its
# time, so that every size counts by its relative error; for the converter
# (column 5) and for the floor (column 6). Then the chart of time against
# the records read, R x (n + 1) (column 3), both axes logarithmic.
set datafile separator ","
set fit quiet
set fit logfile "/dev/null"

array names[2] = ["Converter", "Floor"]
array columns[2] = [5, 6]
do for [k = 1:2] {
  col = columns[k]
  c = 1; a = 1e-6; b = 1e-6
  fit c + a * x + b * y csv every ::1 using ($3 > 0 ? $3 : NaN):4:col:col zerror via c, a, b
  stats csv every ::1 using ($3 > 0 ? abs(c + a * $3 + b * $4 - column(col)) / column(col) : NaN) nooutput
  print sprintf("%-9s time = %.2f ms + %.1f ns x reads + %.1f ns x writes; largest deviation from it %.1f%%", \
    names[k], c, a * 1e6, b * 1e6, 100 * STATS_max)
}

# The line of time proportional to the reads, through the floor of the
# largest run: points of a linear cost lie on or parallel to it.
stats csv every ::1 using 3 nooutput
largest = STATS_max
stats csv every ::1 using ($3 == largest ? $6 : NaN) nooutput
slope = STATS_max / largest

set terminal svg size 970, 490 font "sans-serif,12" background "white"
set output svg
set title "Time of a run against the records read, R x (n + 1)\n{/*0.9 " . machine . "; medians}"
set logscale xy
set format x "1e%T"
set format y "%g ms"
set xlabel "records read, R x (n + 1)"
set grid
set key outside right top
plot csv every ::1 using 3:5 with points pt 7 lc rgb "#1f77b4" title "converter", \
     csv every ::1 using 3:8 with points pt 7 lc rgb "#2ca02c" title "converter on a terminal", \
     csv every ::1 using 3:6 with points pt 7 lc rgb "#d62728" title "floor (system calls alone)", \
     slope * x with lines dt 2 lc rgb "#888888" title sprintf("%.0f ns x reads (largest floor run)", slope * 1e6)
