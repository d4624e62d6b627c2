# Brevane: least squares over a sliding window of 200 samples.
demo_section Brevane "Least squares over a sliding window of 200 samples (limited memory). The plant
switches from (a, b) = (0.8, 0.5) to (0.6, 0.3) at sample 300; the window steps stop as soon as
both estimates lie within 1 percent of (0.6, 0.3). Noise of variance 0.01 delays that well past
step 497, where a noise-free window would already hold only samples after the change."
signal mseq M序列.txt --register 10
signal noise Gauss2.txt --length 902 --variance 0.01
# The console writes the two estimates of a window step without a separator;
# mdata.txt keeps them apart with tabs. The last line is the step count k - 400.
run_program brevane | awk '{ line[NR] = $0 }
  END { for (i = 1; i <= NR; i++) if (i <= 5 || i > NR - 3) print line[i];
        else if (i == 6) printf "... (%d more lines)\n", NR - 8 }'
printf 'true parameters: 0.8  0.5 up to sample 299, 0.6  0.3 from sample 300 on (tdata.txt)\n'
printf 'last window step in mdata.txt: %s\n' "$(tail -n 1 mdata.txt)"
show_file tdata.txt 2
show_file mdata.txt 3
