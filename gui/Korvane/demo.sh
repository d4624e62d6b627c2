# Korvane: order and parameters of a fifth-order plant by three methods, run
# without the dialog.
demo_section Korvane "Each run does what the dialog's run button does with its defaults (N = 600, p = 63,
n = 10, mean 0, variance 0.1): it writes MSerials.txt and WhiteNoise2.txt, simulates the plant
  A = 1 - 1.185 q^-1 + 0.814 q^-2 - 0.518 q^-3 + 0.349 q^-4 - 0.117 q^-5
  B = 1.08 q^-1 - 0.745 q^-2 + 0.475 q^-3 - 0.253 q^-4 + 0.123 q^-5
and selects the order. Its three panes are shown side by side: the plant's coefficients up to
the selected order, the estimates and their absolute errors."

# korvane prints its panes one after the other; this shows them as columns.
panes_side_by_side() {
  awk 'BEGIN { pane = 0 }
       NR == 1 { print; next }
       /^$/ { pane++; row = 0; next }
       { if (row > 0) cell[pane, row] = $0; row++; if (row > rows) rows = row }
       END {
         printf "  %-12s %-15s %s\n", "plant", "estimate", "|error|"
         for (r = 1; r < rows; r++) printf "  %-12s %-15s %s\n", cell[0, r], cell[1, r], cell[2, r]
       }'
}

printf '\nAIC order recursion: the order is raised while AIC decreases.\n'
run_program korvane --run --method aic --png korvane-aic.png | panes_side_by_side
show_file sita_aic.txt 20
printf '%sthe panes and the AIC curve of this run, as the dialog shows them: %s%s\n' \
  "$bold" "$out/Korvane/korvane-aic.png" "$plain"

printf '\nF-test: all orders 1 to 10; the highest whose statistic t exceeds 3 (t1 tests order 2 against 1).\n'
run_program korvane --run --method ftest | panes_side_by_side
show_file sita_f.txt 21

printf '\nPure AIC search: every pair (na, nb) up to 5; the table up to the selected pair.\n'
run_program korvane --run --method pureaic | panes_side_by_side
show_file aic1.txt 9
printf '\n'
