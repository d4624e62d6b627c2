# Isvarde: the bilinear transform, with its result file.
demo_section Isvarde "The bilinear transform s = (2/T)(z - 1)/(z + 1): 1/(s + 1) with T = 2,
from s to z. The answers are typed on standard input: N = 1, T = 2, p = 1, then the
numerator 0 1 and the denominator 1 1."
run_program --input $'1\n2\n1\n0 1 1 1\n' isvarde
printf 'that is (z + 1)/(2z)\n'
show_file result1.txt 6
