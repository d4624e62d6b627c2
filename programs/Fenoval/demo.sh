# Fenoval: multi-step least squares, five plant parameters over 651 samples.
demo_section Fenoval "Multi-step least squares on a third-order plant with coloured noise: the impulse
response (h1.txt), then the plant parameters, then the noise filter."
signal mseq M.txt --register 10
signal noise wnoise1.txt --length 651 --variance 0.1
run_program fenoval
printf 'true parameters: a1 a2 a3 b1 b2 = 0.9 0.15 0.02 0.7 -1.5, noise filter d1 d2 = 1.0 0.41\n'
printf 'impulse response: g(0) and g(1) are 0 for this plant, g(2) is b1 = 0.7\n'
show_file h1.txt 4
printf '%s/fenoval.txt (the estimates; no line end after the second line)\n' "$PWD"
sed 's/^/    /' fenoval.txt
printf '\n'
