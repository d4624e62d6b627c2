// File: testsignal.h
//
// testsignal: writes the suite's input files with the kit's generators, so
// that every input of a console program is one command:
//
//   testsignal noise whitenoise.txt                  1000 values, mean 0, variance 0.1
//   testsignal noise Gauss2.txt --length 902 --variance 0.05
//   testsignal mseq m.txt                            register length 10: 1023 values
//   testsignal mseq M序列.txt --register 11
//   testsignal random rand.txt                       tessary's random table
//   testsignal trajectory simu.txt --params 40,90,110,45,12
//
// The values and the layout of noise and mseq are exactly those of
// GenerateWhiteNoise and GenerateMSequence; trajectory integrates tessary's
// own model. A file name is taken as typed (UTF-8) and created in the
// encoding setting, like the programs' own Chinese file names.

#ifndef SYSID_TOOLS_TESTSIGNAL_TESTSIGNAL_H_
#define SYSID_TOOLS_TESTSIGNAL_TESTSIGNAL_H_

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

#include "command_line.h"
#include "tessary.h"

namespace sysid::testsignal {

// testsignal's grammar: a command per signal, each with FILE.
const Grammar& TestSignalGrammar();

// Runs the tool with `args` (without the program name) in `dir`; returns the
// exit status: 0 written; 1 a flag's value that its check refuses (FILE is
// not touched), or the file could not be written; 2 a usage error (an
// unknown command or flag, a flag given twice or without its value, no FILE).
int RunTestSignal(const std::vector<std::string>& args, const std::filesystem::path& dir,
                  std::ostream& out, std::ostream& err);

// The default parameters of the measured trajectory (tessary's truth): inside
// the region where tessary's search starts, and away from its centre
// (50, 100, 100, 50, 10).
inline constexpr tessary::Parameters kTrueParameters = {40, 90, 110, 45, 12};

}  // namespace sysid::testsignal

#endif  // SYSID_TOOLS_TESTSIGNAL_TESTSIGNAL_H_
