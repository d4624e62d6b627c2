# Hollane: multi-step least squares, six plant parameters over 851 samples.
demo_section Hollane "The method of Fenoval fitting six plant parameters (a1 a2 a3 b1 b2 b3) over 851
samples. The plant has no b3; its estimate is judged against 0. With the extra
parameter stage 2 is far more sensitive to the coloured noise than in Fenoval."
signal mseq M.txt --register 10
signal noise wnoise2.txt --length 851 --variance 0.1
run_program hollane
printf 'true parameters: a1 a2 a3 b1 b2 b3 = 0.9 0.15 0.02 0.7 -1.5 0, noise filter d1 d2 = 1.0 0.41\n'
show_file h2.txt 4
printf '%s/hollane.txt (the estimates; no line end after the second line)\n' "$PWD"
sed 's/^/    /' hollane.txt
printf '\n'
