# Tessary: random-search estimation of a nonlinear state model.
demo_section Tessary "Random search for the five parameters of a seven-state nonlinear model:
50 iterations of 101 trials around a centre that starts at (50, 100, 100, 50, 10), in a region
that shrinks. The measured trajectory is the model simulated with (40, 90, 110, 45, 12)."
signal random rand.txt
signal trajectory simu.txt   # the default parameters, tessary's truth
tessary_output=$(run_program tessary)
printf '%s\n' "$tessary_output"
printf 'true parameters beside the estimates:\n    \ttrue\testimate\n'
paste <(printf '    p%d\n' 0 1 2 3 4) <(printf '%s\n' 40 90 110 45 12) \
  <(printf '%s\n' "$tessary_output" | sed -n '1,5p')
