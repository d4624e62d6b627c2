// File: lumisk_cli.h
//
// `lumisk` without a window: the dialog's three buttons run from the command
// line in the working directory, in the order given, with the dialog's fields
// as options, and the panes and chart of a run printed as text or JSON.

#ifndef SYSID_GUI_LUMISK_LUMISK_CLI_H_
#define SYSID_GUI_LUMISK_LUMISK_CLI_H_

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "lumisk.h"

namespace sysid::lumisk {

// Runs `lumisk` with `args` (without the program name) in `dir` and returns
// the exit status: 0 done; 1 a message was shown, a file could not be read or
// created, or the encoding setting is unknown; 2 the command line is wrong,
// names no action (the program without arguments is the dialog's) or asks
// for what this build cannot do.
int RunLumisk(const std::vector<std::string>& args, const std::filesystem::path& dir,
              std::ostream& out, std::ostream& err);

// The JSON of a presented run (UTF-8, one line):
// {"panes": {"1009": ..., "1011": ..., "1012": ...}, "chart": {"control": 1010,
// "count": N, "series": 3, "mode": 1, "data": [3N integers]}}, with "warning"
// when the run set one.
[[nodiscard]] std::string RunJson(const EstimationResult& result);
// {"message": text}
[[nodiscard]] std::string MessageJson(const std::string& utf8_text);

inline constexpr const char* kLumiskHelp =
    "lumisk: one-shot extended least squares with order recursion and AIC (Akaike's\n"
    "information criterion): the Lumisk dialog's buttons, run without a window.\n"
    "\n"
    "  lumisk [--noise] [--mseq] [--run] [--model 1|2] [--length N] [--start p]\n"
    "         [--register n] [--mean m] [--variance v] [--json] [--png FILE]\n"
    "\n"
    "Actions, run in the working directory in the order given:\n"
    "  --noise   \"生成白噪声\": N values of white noise of mean m and variance v\n"
    "            into WhiteNoise2.txt.\n"
    "  --mseq    \"生成M序列\": one period of the M-sequence of register length n,\n"
    "            Mlen = 2^n - 1 values of +1 and -1, into MSerials.txt; prints Mlen.\n"
    "  --run     \"算法执行\": checks Mlen - p >= N, else shows the message\n"
    "            \"所取M序列长度小于白噪声长度，请重新输入!\"; reads N + p values of\n"
    "            MSerials.txt (the first p skipped) and N of WhiteNoise2.txt,\n"
    "            simulates the plant, fits the CAR model (lags of -y, u) and then\n"
    "            the CARMA model (lags of -y, u and the CAR residuals as noise\n"
    "            estimate), raising the order while AIC falls (10 at most). Writes\n"
    "            u.txt, z.txt, e_CAR.txt, e_CARMA.txt, ZZZ.txt and the results\n"
    "            files sita_模型一_CAR.txt, sita_模型一_CARMA.txt (模型二 for model\n"
    "            two), and prints the three panes: 模型参数： (the true\n"
    "            coefficients), 辨识参数： (the estimates of the selected order)\n"
    "            and 辨识误差： (their absolute errors).\n"
    "Without arguments the program opens its dialog.\n"
    "\n"
    "The dialog's fields (they hold for every action, wherever they stand):\n"
    "  --model 1|2     the plant: 1 \"模型一\", second order (the default);\n"
    "                  2 \"模型二\", fifth order\n"
    "  --length N      record length, also the white-noise length (default 600);\n"
    "                  a run needs N > 10\n"
    "  --start p       start position in the M-sequence (default 103), not negative\n"
    "  --register n    M-sequence register length, 1 to 13 (default 10); Mlen\n"
    "                  follows as 2^n - 1 (1023)\n"
    "  --mean m        white-noise mean (default 0)\n"
    "  --variance v    white-noise variance (default 0.1)\n"
    "\n"
    "Output:\n"
    "  --json          print each run instead as one line of JSON (UTF-8):\n"
    "                  {\"panes\": {\"1009\": text, \"1011\": text, \"1012\": text},\n"
    "                   \"chart\": {\"control\": 1010, \"count\": N, \"series\": 3,\n"
    "                   \"mode\": 1, \"data\": [3N integers]}}\n"
    "                  data holds the chart row by row: (output, CAR fit, CARMA fit)\n"
    "                  in chart units, (int)(10 value), times 4 for model two.\n"
    "                  \"warning\" is added when a singular matrix makes the estimates\n"
    "                  meaningless; a message shown instead of results prints\n"
    "                  {\"message\": text}.\n"
    "  --png FILE      draw the panes and the output chart of the run into the\n"
    "                  PNG file FILE, as the dialog shows them (needs --run)\n"
    "\n"
    "Messages and warnings go to standard error (with --json a message goes to\n"
    "standard output as {\"message\": text}). Text is in the encoding setting\n"
    "(SYSID_ENCODING: GBK by default, or UTF-8); JSON is always UTF-8.\n"
    "Exit status: 0 done (a warning included); 1 a message was shown, or a file\n"
    "could not be read or created (the actions after it do not run); 2 the\n"
    "command line is wrong or names no action.\n";

}  // namespace sysid::lumisk

#endif  // SYSID_GUI_LUMISK_LUMISK_CLI_H_
