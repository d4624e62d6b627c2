# Jorvick: the bilinear transform on the console only.
demo_section Jorvick "The same transform back, from z to s: (z + 1)/(2z) with T = 2. Typed:
N = 1, T = 2, p = 0, then the numerator 1 1 and the denominator 2 0. Jorvick writes no file."
run_program --input $'1\n2\n0\n1 1 2 0\n' jorvick
printf 'that is 2/(2s + 2) = 1/(s + 1), the function Isvarde started from\n'
