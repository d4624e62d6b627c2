# Corvath: the model order chosen by F-statistics.
demo_section Corvath "Least-squares fits of orders 1 to 6 to a fifth-order plant, each order from the
one below by order recursion. The loss v falls until order 5; t6 is small. One period
of a register-length-8 M-sequence (255 values) is continued with period 255."
signal mseq mxulie1.txt --register 8
signal noise baizaosheng1.txt --length 620 --variance 0.1
run_program corvath
printf '%s/z.txt  (%s numbers, no line end)\n    %s ...\n' "$PWD" "$(wc -w <z.txt | tr -d ' ')" \
  "$(cut -c1-72 z.txt)"
show_file shuchu.txt 4
printf 'the fifth-order model (closing section of shuchu.txt) beside the plant:\n'
paste <(printf '    %s\n' a1 b1 a2 b2 a3 b3 a4 b4 a5 b5) \
  <(awk '/^ -?[0-9]/ {print $1}' "$(encoded shuchu.txt)") \
  <(printf '%s\n' -1.185 1.08 0.814 -0.745 -0.518 0.475 0.349 -0.253 -0.117 0.123)
