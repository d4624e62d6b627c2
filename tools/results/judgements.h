// File: judgements.h
//
// The judgement of every model the demonstration identified (judgement.h),
// for the report and the figures: the console programs' models judged on the records they ran
// on (each program's RecordsIn of its folder), Korvane's three methods on the
// dialog's defaults the demonstration runs, and Lumisk's two models re-run on
// the signal files its folder holds, in a temporary folder. With each, the
// conditions of the run in sentences: the records and the testsignal command
// that made each (the "prepared FILE: ARGS" lines of the part in demo.log).

#ifndef SYSID_TOOLS_RESULTS_JUDGEMENTS_H_
#define SYSID_TOOLS_RESULTS_JUDGEMENTS_H_

#include <filesystem>
#include <string>
#include <vector>

#include "judgement.h"
#include "text.h"

namespace sysid::results {

struct ProgramJudgement {
  std::vector<ModelJudgement> models;  // none for a program that estimates no model
  std::vector<std::string> conditions; // sentences
  std::vector<std::string> commands;   // the testsignal commands that made its records
  std::string failure;                 // why its models could not be judged; empty when they were
};

// Whether `name` identifies a model that the report judges.
[[nodiscard]] bool JudgesModels(const std::string& name);

// The judgement of the models of program `name` from the demonstration
// folder `folder`, whose file names are in `encoding`.
[[nodiscard]] ProgramJudgement JudgeProgram(const std::filesystem::path& folder,
                                            const std::string& name, Encoding encoding);

// The encoding of the demonstration in `folder`, as its demo-parts.tsv names
// it (GBK when it names none).
[[nodiscard]] Encoding DemoEncoding(const std::filesystem::path& folder);

// "testsignal mseq m.txt --register 10", ... : the records the part `name`
// prepared, as its section of `demo_log` names them.
[[nodiscard]] std::vector<std::string> PreparedCommands(const std::string& demo_log,
                                                        const std::string& name);

}  // namespace sysid::results

#endif  // SYSID_TOOLS_RESULTS_JUDGEMENTS_H_
