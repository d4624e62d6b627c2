// File: korvane_cli.h
//
// `korvane --run`: what the dialog's run button does, without a window.
//
//   korvane --run [--method aic|ftest|pureaic] [--length N] [--start p]
//                 [--register n] [--mean m] [--variance v] [--json] [--png FILE]
//
// prints the three pane texts in the encoding setting, or with --json
//
//   {"panes": {"1011": text, "1012": text, "1013": text},
//    "chart": {"control": 1010, "count": c, "series": 1, "mode": 1, "data": [...]}}
//
// (and "warning" when a matrix was singular), or {"message": text} when the
// run shows a message instead of results. Exit status: 0 results, 1 refused
// or ended without results, 2 a wrong command line or what this build
// cannot do.

#ifndef SYSID_GUI_KORVANE_KORVANE_CLI_H_
#define SYSID_GUI_KORVANE_KORVANE_CLI_H_

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace sysid::korvane {

// Runs the command line `args` (without the program name) in `dir`.
int RunKorvaneCommand(const std::vector<std::string>& args, const std::filesystem::path& dir,
                      std::ostream& out, std::ostream& err);

inline constexpr const char* kKorvaneHelp =
    "korvane: identifies the order and the parameters of a fifth-order plant.\n"
    "\n"
    "  korvane --run [--method aic|ftest|pureaic] [--length N] [--start p]\n"
    "                [--register n] [--mean m] [--variance v] [--json] [--png FILE]\n"
    "\n"
    "does in the working directory what the dialog's run button does: it checks\n"
    "that N is below the M-sequence length 2^n - 1, writes MSerials.txt (one\n"
    "period of the M-sequence of register length n) and WhiteNoise2.txt (N values\n"
    "of white noise of mean m and variance v), simulates the plant on them and\n"
    "runs one method:\n"
    "  aic      AIC阶次递推: least squares raised one order at a time while AIC\n"
    "           decreases; the input starts at M-sequence value p + 1;\n"
    "           writes u_aic.txt, e_aic.txt, z_aic.txt and sita_aic.txt\n"
    "  ftest    F检验: orders 1 to 10, the highest whose F statistic exceeds 3;\n"
    "           the input starts at the first M-sequence value (p is not used);\n"
    "           writes u_f.txt, e_f.txt, z_f.txt, t_f.txt and sita_f.txt\n"
    "  pureaic  纯AIC法递推: every pair of orders (na, nb) up to 5, the pair of\n"
    "           least AIC; the input starts at M-sequence value p + 1;\n"
    "           writes aic.txt, u.txt, e.txt, z.txt, aic1.txt and sita.txt\n"
    "Defaults are the dialog's: --method aic --length 600 --start 63 --register 10\n"
    "--mean 0 --variance 0.1.\n"
    "\n"
    "It prints the dialog's three panes: the plant's parameters (模型参数), the\n"
    "estimates (辨识参数) and their absolute errors (辨识误差), for the selected\n"
    "orders. --json prints them instead as UTF-8 JSON with the curve of the chart:\n"
    "  {\"panes\": {\"1011\": ..., \"1012\": ..., \"1013\": ...},\n"
    "   \"chart\": {\"control\": 1010, \"count\": c, \"series\": 1, \"mode\": 1,\n"
    "             \"data\": [c integers]}}\n"
    "The curve is AIC(1) .. AIC(n_last) times 20000 (aic), the losses J(1) ..\n"
    "J(10) times 20000 (ftest), or the square roots of the first na*nb criteria\n"
    "times 50000 (pureaic), truncated toward zero. When a matrix was singular the\n"
    "run completes, says so on standard error, and the JSON carries \"warning\".\n"
    "--png FILE draws the three panes and the curve chart into the PNG file FILE,\n"
    "at the sizes the dialog gives them.\n"
    "\n"
    "A refused run (N not below 2^n - 1, N of 10 or less, a negative p, n outside\n"
    "1 to 13) or a run that ends without results (a signal file cannot be read, a\n"
    "summary file cannot be written) prints its message on standard error, with\n"
    "--json also as {\"message\": text}, and exits with status 1. A wrong command\n"
    "line exits with status 2. Messages and files are in the encoding setting\n"
    "(SYSID_ENCODING: GBK by default, or UTF-8); the JSON is always UTF-8.\n"
    "\n"
    "Without arguments the program opens its dialog.\n";

}  // namespace sysid::korvane

#endif  // SYSID_GUI_KORVANE_KORVANE_CLI_H_
