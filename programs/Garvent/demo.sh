# Garvent: recursive extended least squares.
demo_section Garvent "Recursive extended least squares on a second-order plant driven through
moving-average noise: the noise model (c1, c2) is estimated with the plant, the residuals standing
in for the noise. The recursion stops at the first step whose six estimates all lie within 0.01 of
the truth. On the M-sequence and the suite's white noise that happens only for small noise (variance
about 0.00005 to 0.0004): here variance 0.0004, where it fires at step 194. From variance 0.0005 on,
and without noise at all (c1, c2 then cannot be estimated), it runs all 498 steps."
signal mseq data1.txt --register 10
signal noise data2.txt --length 600 --variance 0.0004
run_program garvent   # it prints nothing
printf 'true parameters:           a1 = -1.5, a2 = 0.7, b1 = 1.0, b2 = 0.5, c1 = -1.0, c2 = 0.2\n'
printf 'last line of Data3.txt:    %s\n' "$(tail -n 1 Data3.txt | tr '\t' ' ')"
show_file Data3.txt 3
