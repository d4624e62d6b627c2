# Elvaris: recursive instrumental variables.
demo_section Elvaris "Recursive instrumental variables on a second-order plant driven through coloured
noise e(k) = w(k) - w(k-1) + 0.2 w(k-2), white noise w of variance 0.01; the instruments come
from an auxiliary model driven by the same input. 600 steps, each written to IV.txt."
signal mseq m.txt --register 10
signal noise wnoise.txt --length 607 --variance 0.01
run_program elvaris
printf 'true parameters: a1 = -1.5, a2 = 0.7, b1 = 1.0, b2 = 0.5 (printed above in this order)\n'
show_file IV.txt 3
show_file result.txt 4
