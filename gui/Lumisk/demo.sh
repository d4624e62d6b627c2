# Lumisk: one-shot extended least squares with order recursion and AIC, the
# dialog's three buttons run without a window.
demo_section Lumisk "One-shot extended least squares over the whole record: a CAR fit (lags of -y, u)
whose residuals estimate the noise, then a CARMA fit (lags of -y, u, e), the order
raised from 1 while AIC falls. The dialog's defaults: N = 600, p = 103, n = 10
(Mlen = 1023), white noise of mean 0 and variance 0.1. The three panes of the
dialog are shown side by side: true coefficients, estimates of the selected
order, absolute errors."

# The three panes of lumisk's output as one table, a row per coefficient; what
# comes before the panes stays as it is.
lumisk_panes() {
  awk -v colon="$(encoded '：')" '
    index($0, colon) > 0 { label[++panes] = $0; next }
    panes == 0 { print; next }
    NF == 0 { next }
    {
      split($0, part, /[=:] */)
      value[panes, part[1]] = part[2]
      seen[part[1]] = 1
    }
    END {
      printf "      "
      for (p = 1; p <= panes; p++) printf "%s      ", label[p]
      print ""
      for (k = 1; k <= 3; k++) {
        for (j = 1; j <= 10; j++) {
          name = substr("abc", k, 1) j
          if (!(name in seen)) continue
          printf "%-6s", name
          for (p = 1; p <= panes; p++) printf "%-16s", value[p, name]
          print ""
        }
      }
      print ""
    }'
}

# selected_orders MODEL TRUE_ORDER: the orders in both results files.
selected_orders() {
  local car carma
  car=$(sed -n 's/^na=//p' "$(encoded "sita_$1_CAR.txt")")
  carma=$(sed -n 's/^na=//p' "$(encoded "sita_$1_CARMA.txt")")
  printf 'selected orders: CAR pass %s, CARMA pass %s; the true order is %s\n' "$car" "$carma" "$2"
}

run_program lumisk --noise --mseq --run | lumisk_panes
selected_orders 模型一 2
show_file sita_模型一_CARMA.txt 14

printf '\nModel two, fifth order, on the same signal files. AIC stops the CARMA pass at the\nfirst order that does not lower it, here well below the true order:\n'
run_program lumisk --model 2 --run --png lumisk-model2.png | lumisk_panes
selected_orders 模型二 5
show_file sita_模型二_CAR.txt 16
printf '%sthe panes and the output chart of this run, as the dialog shows them: %s%s\n' \
  "$bold" "$out/Lumisk/lumisk-model2.png" "$plain"
