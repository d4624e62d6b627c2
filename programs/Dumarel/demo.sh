# Dumarel: forgetting-factor recursive least squares on a plant that switches.
demo_section Dumarel "Recursive least squares with forgetting factor 0.99. The plant switches from
(a, b) = (0.8, 0.5) to (0.6, 0.3) at sample 300; the estimates follow it."
signal mseq m.txt --register 10
signal noise whitenoise.txt --length 1000 --variance 0.1
run_program dumarel
printf 'true parameters at the end: a = 0.6, b = 0.3 (the printed errors are against these)\n'
show_file 递推结果.txt 3
