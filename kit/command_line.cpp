/*
 * Turns a Grammar and a list of arguments into checked values, help text and one-line error
 * messages. The CommandLine constructor lets CLI11 split the arguments and records what the
 * grammar does not allow as a usage problem instead of throwing. Values stay text until a typed
 * reader such as WholeNumber or Number asks for them; a value outside its kind or range then
 * throws a refusal worded by CheckText, which also words the help. RunCommandLine puts the steps
 * in order: help first, then usage problems, then the caller's body with its exceptions turned
 * into exit statuses. A CommandLine points into its grammar, so the grammar must outlive it.
 */
#include "command_line.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <climits>
#include <cctype>
#include <cmath>
#include <limits>
#include <ostream>
#include <system_error>

#include <CLI/CLI.hpp>

#include "text.h"

namespace sysid {
namespace {

// A range end as a person writes it: 1000000, not 1e+06; 0.05.
std::string NumberText(double value) {
  // Whole values below 1e15 are printed in full. The rest take the shortest text that reads back
  // as the same double, which fits easily in the 32 characters.
  if (value == std::floor(value) && std::fabs(value) < 1e15) return StrFormat("%.0f", value);
  std::array<char, 32> text;
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
  return std::string(text.data(), end);
}

bool WholeNumberIn(std::string_view text, long long* value) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  // The whole text must be used up, so "1.5" stops at the point and "0x10" at the x, and both
  // fail. A number too large for long long fails through ec. from_chars also takes no leading
  // blank or plus sign.
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size();
}

bool FiniteNumberIn(std::string_view text, double* value) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), *value);
  // from_chars reads "nan" and "inf" without an error, so the finite test is what refuses them.
  // "1e309" already fails through ec as out of range.
  return !text.empty() && ec == std::errc() && ptr == text.data() + text.size() &&
         std::isfinite(*value);
}

// Empty items are kept: "1,,2" gives three items and an empty text gives one. The number readers
// refuse an empty item, so a stray comma is reported rather than skipped. The views point into the
// given text, which must stay alive while they are used.
std::vector<std::string_view> SplitCommas(std::string_view text) {
  std::vector<std::string_view> items;
  while (true) {
    const std::size_t comma = text.find(',');
    items.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return items;
}

// Messages and help have to come out even when the text has no form in the output encoding or the
// setting cannot be used, so a failed conversion falls back to the UTF-8 text.
std::string OutputOrRaw(const std::string& utf8_text) {
  try {
    return ToOutputText(utf8_text);
  } catch (const EncodingError&) {
    return utf8_text;
  }
}

// A message on one line: line ends inside become blanks, those at its end go.
std::string OneLine(std::string_view text) {
  std::string line(text);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  std::replace(line.begin(), line.end(), '\n', ' ');
  std::replace(line.begin(), line.end(), '\r', ' ');
  return line;
}

// "--runs N", or "--json".
std::string Spelling(const FlagRow& row) {
  return "--" + row.name + (row.value_name.empty() ? "" : " " + row.value_name);
}

// An argument that is a negative number, not a flag.
bool IsNumber(const std::string& arg) {
  double value = 0;
  const auto [ptr, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), value);
  // A number out of range, such as "-1e999", still counts, because it is plainly meant as a
  // number. The end check keeps "-5x" out.
  return !arg.empty() && ptr == arg.data() + arg.size() && ec != std::errc::invalid_argument;
}

FlagCheck Ranged(FlagKind kind, RangeEnd low, RangeEnd high) {
  FlagCheck check;
  check.kind = kind;
  check.low = std::move(low);
  check.high = std::move(high);
  return check;
}

}  // namespace

FlagCheck Switch() { return FlagCheck(); }
FlagCheck WholeNumber(RangeEnd low, RangeEnd high) {
  return Ranged(FlagKind::kWholeNumber, std::move(low), std::move(high));
}
FlagCheck AnyWholeNumber() {
  // The limits are those of int because WholeNumber returns an int. Clearing stated keeps this
  // range out of the help, but a refusal still names it.
  FlagCheck check = WholeNumber({INT_MIN}, {INT_MAX});
  check.stated = false;
  return check;
}
FlagCheck Number(RangeEnd low, RangeEnd high) {
  return Ranged(FlagKind::kNumber, std::move(low), std::move(high));
}
FlagCheck NumberAbove(RangeEnd low, RangeEnd high) {
  FlagCheck check = Number(std::move(low), std::move(high));
  // The low end itself is refused: above 0 and up to 1 is written "(0, 1]" and takes 1 but not 0.
  check.open_low = true;
  return check;
}
FlagCheck AnyNumber() {
  const double most = std::numeric_limits<double>::max();
  FlagCheck check = Number({-most}, {most});
  check.stated = false;
  return check;
}
FlagCheck WholeNumbers(RangeEnd low, RangeEnd high) {
  return Ranged(FlagKind::kWholeNumbers, std::move(low), std::move(high));
}
FlagCheck Numbers(RangeEnd low, RangeEnd high) {
  return Ranged(FlagKind::kNumbers, std::move(low), std::move(high));
}
FlagCheck NumbersAbove(RangeEnd low, RangeEnd high) {
  FlagCheck check = Numbers(std::move(low), std::move(high));
  check.open_low = true;
  return check;
}
FlagCheck FiniteNumbers(int count) {
  // A count above zero makes Numbers check how many items there are instead of their range, so the
  // ends are left empty.
  FlagCheck check = Numbers({}, {});
  check.count = count;
  return check;
}
FlagCheck Seed() { return Ranged(FlagKind::kSeed, {}, {}); }
FlagCheck Choice(std::vector<std::string> words) {
  FlagCheck check = Ranged(FlagKind::kChoice, {}, {});
  check.choices = std::move(words);
  check.stated = false;
  return check;
}
FlagCheck Text() {
  FlagCheck check = Ranged(FlagKind::kText, {}, {});
  check.stated = false;
  return check;
}

std::string CheckText(const FlagCheck& check,
                      const std::function<std::optional<double>(const std::string&)>& flag_value) {
  // Words one end of a range, which may be another flag plus an offset. For an end of --length
  // with offset -1, the help says "--length - 1"; in a refusal, with --length at 50, it says "49".
  // When flag_value has no number to give, the flag is named as in the help.
  const auto end = [&](const RangeEnd& e) {
    if (e.flag.empty()) return NumberText(e.value);
    if (flag_value) {
      if (const std::optional<double> v = flag_value(e.flag)) return NumberText(*v + e.value);
    }
    if (e.value == 0) return "--" + e.flag;
    return "--" + e.flag + (e.value < 0 ? " - " : " + ") + NumberText(std::fabs(e.value));
  };
  const std::string interval =
      (check.open_low ? "(" : "[") + end(check.low) + ", " + end(check.high) + "]";
  switch (check.kind) {
    case FlagKind::kSwitch:
      return "no value";
    case FlagKind::kWholeNumber:
      return "a whole number from " + end(check.low) + " to " + end(check.high);
    case FlagKind::kNumber:
      return check.stated ? "a number in " + interval : "a finite number";
    case FlagKind::kWholeNumbers:
      return "whole numbers from " + end(check.low) + " to " + end(check.high) +
             " separated by commas";
    case FlagKind::kNumbers:
      if (check.count > 0) return std::to_string(check.count) + " finite numbers separated by commas";
      return "numbers in " + interval + " separated by commas";
    case FlagKind::kSeed:
      return "a whole number from 0 to " +
             std::to_string(std::numeric_limits<std::uint64_t>::max());
    case FlagKind::kChoice: {
      std::string words;
      for (std::size_t i = 0; i < check.choices.size(); ++i) {
        // Joins the words as in a sentence: aic, ftest and pureaic become "aic, ftest or pureaic".
        words += i == 0 ? "" : i + 1 == check.choices.size() ? " or " : ", ";
        words += check.choices[i];
      }
      return words;
    }
    case FlagKind::kText:
      return "a file name";
  }
  return "";
}

std::string QuotedValue(std::string_view value) {
  constexpr std::size_t kShown = 40;
  const auto escaped = [](std::string_view text) {
    std::string out;
    for (const char c : text) {
      // The comparison needs the unsigned value. Where char is signed, the bytes of Chinese text
      // would be negative, fall below 0x20 and be escaped as control characters.
      const auto byte = static_cast<unsigned char>(c);
      if (c == '\n') {
        out += "\\n";
      } else if (c == '\r') {
        out += "\\r";
      } else if (c == '\t') {
        out += "\\t";
      } else if (byte < 0x20 || byte == 0x7f) {
        out += StrFormat("\\x%02x", byte);
      } else {
        out += c;
      }
    }
    return out;
  };
  // The cut is made before escaping, so an escape is never split. A value of 40 bytes is shown
  // whole; one of 48 shows its first 40 and then the full length.
  if (value.size() <= kShown) return "\"" + escaped(value) + "\"";
  return "\"" + escaped(value.substr(0, kShown)) + "...\" (" + std::to_string(value.size()) +
         " characters)";
}

namespace {

// The forms of a command after "Usage:": given, or its positionals and flags.
std::vector<std::string> UsageForms(const Grammar& grammar, const Command& command) {
  const std::string name = grammar.tool + (command.name.empty() ? "" : " " + command.name);
  std::vector<std::string> forms;
  if (command.usage.empty()) {
    // The form is built from the grammar, with every flag in brackets. Forms given in the grammar
    // are used as they stand after the name.
    std::string form = name;
    for (const std::string& positional : command.positionals) form += " " + positional;
    for (const FlagRow& row : command.flags) form += " [" + Spelling(row) + "]";
    forms.push_back(form);
  } else {
    for (const std::string& form : command.usage) forms.push_back(name + " " + form);
  }
  return forms;
}

// Each flag of a command with its help, then its check and default.
std::vector<std::pair<std::string, std::string>> FlagEntries(const Command& command) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (const FlagRow& row : command.flags) {
    std::string help = row.help;
    // A stated check and the default share one pair of brackets on a new line, as in "(a whole
    // number from 1 to 10, default 5)". A check that is not stated leaves just the default, if
    // there is one. CheckText gets no flag values here, so an end that depends on a flag shows the
    // flag's name.
    if (row.check.stated && row.check.kind != FlagKind::kSwitch) {
      help += "\n(" + CheckText(row.check);
      if (!row.fallback.empty()) help += ", default " + row.fallback;
      help += ")";
    } else if (!row.fallback.empty()) {
      help += "\n(default " + row.fallback + ")";
    }
    entries.push_back({Spelling(row), help});
  }
  return entries;
}

// Entries lined up in two columns, a continuation line under its first.
std::string Columns(const std::vector<std::pair<std::string, std::string>>& entries) {
  std::size_t width = 0;
  for (const auto& entry : entries) width = std::max(width, entry.first.size());
  // Two blanks stand before the left column and two after its widest entry. With "--runs N" as the
  // widest, 8 characters, a continuation line starts after 2 + 8 + 2 = 12 blanks.
  const std::string indent(2 + width + 2, ' ');
  std::string text;
  for (const auto& [left, right] : entries) {
    text += "  " + left + std::string(width + 2 - left.size(), ' ');
    for (char c : right) {
      text += c;
      if (c == '\n') text += indent;
    }
    text += '\n';
  }
  return text;
}

const std::pair<std::string, std::string> kHelpEntry = {"-h, --help", "print this text and end"};

}  // namespace

std::string HelpText(const Grammar& grammar, const Command* command) {
  // A grammar whose single command has no name is a tool without command words, and its help is
  // that command's help, whichever command the caller passed.
  const bool nameless = grammar.commands.size() == 1 && grammar.commands[0].name.empty();
  if (nameless) command = &grammar.commands[0];
  std::string text;
  const auto usage = [&](const std::string& form) {
    // An empty text means that no form has been written yet, so the first form gets "Usage:" and
    // later ones "or:". Nothing else may be added to text before the forms.
    text += (text.empty() ? "Usage: " : "  or:  ") + form + "\n";
  };
  if (command == nullptr) {
    for (const Command& c : grammar.commands) {
      for (const std::string& form : UsageForms(grammar, c)) usage(form);
    }
    usage(grammar.tool + " " + grammar.command_word + " --help");
    // "EXPERIMENT" heads the list as "Experiments:".
    std::string heading = grammar.command_word;
    // The first letter stays as it is, so the command word must have at least one character. The
    // lambda takes an unsigned char because std::tolower is undefined for negative values.
    std::transform(heading.begin() + 1, heading.end(), heading.begin() + 1,
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    text += "\n" + grammar.description + "\n" + heading + "s:\n";
    std::vector<std::pair<std::string, std::string>> entries;
    for (const Command& c : grammar.commands) entries.push_back({c.name, c.summary});
    text += Columns(entries);
    for (const Command& c : grammar.commands) {
      if (!c.flags.empty()) text += "\nFlags of " + c.name + ":\n" + Columns(FlagEntries(c));
    }
    text += "\nFlags:\n" + Columns({kHelpEntry});
    if (!grammar.epilogue.empty()) text += "\n" + grammar.epilogue;
    return text;
  }
  // A command's help opens with its name and summary, as the tool's list gives them.
  const std::string heading =
      nameless ? "" : grammar.tool + " " + command->name + ": " + command->summary + "\n\n";
  for (const std::string& form : UsageForms(grammar, *command)) usage(form);
  // The heading goes in front after the usage forms are written, because text had to be empty for
  // the first form to get "Usage:".
  text = heading + text + "\n";
  if (!command->description.empty()) text += command->description + "\n";
  std::vector<std::pair<std::string, std::string>> entries = FlagEntries(*command);
  entries.push_back(kHelpEntry);
  text += "Flags:\n" + Columns(entries);
  if (!command->epilogue.empty()) text += "\n" + command->epilogue;
  return text;
}

CommandLine::CommandLine(const Grammar& grammar, const std::vector<std::string>& args)
    : grammar_(grammar) {
  // Help is asked for wherever its flag stands, even beside an unknown flag or as another flag's
  // value. Parsing goes on and may record a usage problem too, which is why RunCommandLine looks
  // at help first.
  help_ = std::any_of(args.begin(), args.end(),
                      [](const std::string& arg) { return arg == "--help" || arg == "-h"; });
  const bool nameless = grammar.commands.size() == 1 && grammar.commands[0].name.empty();

  CLI::App app("", grammar.tool);
  // With no name given, this removes CLI11's own help flag, so that HelpText alone writes the
  // help. allow_extras then collects arguments nothing takes in remaining() instead of throwing,
  // and stray words them below.
  app.set_help_flag();
  app.allow_extras();
  // Ties a command to the CLI11 app that parses it. The flags stand in the order of the command's
  // rows, so one index serves both.
  struct Bound {
    const Command* command;
    CLI::App* app;
    std::vector<CLI::Option*> flags;
    std::vector<CLI::Option*> positionals;
  };
  std::vector<Bound> bound;
  for (const Command& command : grammar.commands) {
    CLI::App* sub = nameless ? &app : app.add_subcommand(command.name);
    sub->set_help_flag();
    sub->allow_extras();
    Bound b{&command, sub, {}, {}};
    for (const FlagRow& row : command.flags) {
      if (row.check.kind == FlagKind::kSwitch) {
        b.flags.push_back(sub->add_flag("--" + row.name));
      } else {
        // All values of all occurrences are kept, because Values needs the last set and Choices
        // needs every one. Whether a flag may be repeated is checked after the parse.
        b.flags.push_back(sub->add_option("--" + row.name)
                              ->expected(row.values)
                              ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll));
      }
    }
    for (const std::string& positional : command.positionals) {
      b.positionals.push_back(sub->add_option(positional));
    }
    bound.push_back(std::move(b));
  }

  // A command is the first argument that names one.
  const auto named_command = [&]() -> const Bound* {
    if (nameless) return &bound[0];
    for (const std::string& arg : args) {
      for (const Bound& b : bound) {
        if (arg == b.command->name) return &b;
      }
    }
    return nullptr;
  };
  const Bound* chosen = named_command();
  command_ = chosen != nullptr ? chosen->command : nullptr;

  // A switch given a value: CLI11 would read "--json=yes" as true.
  for (const std::string& arg : args) {
    if (chosen == nullptr || !arg.starts_with("--")) continue;
    for (const FlagRow& row : chosen->command->flags) {
      if (row.check.kind == FlagKind::kSwitch && arg.starts_with("--" + row.name + "=")) {
        // The whole argument is quoted, giving for example: --json takes no value, not
        // "--json=yes".
        usage_problem_ = "--" + row.name + " takes no value, not " + QuotedValue(arg);
        return;
      }
    }
  }

  // CLI11 takes a vector of arguments in reverse, reading from the back.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  try {
    app.parse(reversed);
  } catch (const CLI::ParseError&) {
    // A flag at the end of the line without its values (or "--runs=").
    usage_problem_ = "the command line cannot be read";
    if (chosen != nullptr) {
      // Searches from the end, where the flag that ran out of values is expected. For "--png" as
      // the last argument the problem becomes "--png needs a value". If no such flag is found, the
      // general message above stands.
      for (std::size_t i = args.size(); i-- > 0;) {
        for (const FlagRow& row : chosen->command->flags) {
          if (row.check.kind != FlagKind::kSwitch &&
              (args[i] == "--" + row.name || args[i] == "--" + row.name + "=")) {
            usage_problem_ = "--" + row.name + " needs " +
                             (row.values == 1 ? "a value" : std::to_string(row.values) + " values");
            return;
          }
        }
      }
    }
    return;
  }

  // The first argument that nothing takes.
  const auto stray = [&](const std::vector<std::string>& extras, bool command_expected) {
    // After "--" every argument is one, whatever it looks like.
    const auto separator = std::find(args.begin(), args.end(), std::string("--"));
    for (const std::string& extra : extras) {
      if (extra == "--") continue;
      // An extra that does not occur before the "--" must have come after it, so it is an
      // unexpected argument even when it starts with a dash.
      const bool after_separator =
          separator != args.end() && std::find(args.begin(), separator, extra) == separator;
      // A lone "-" and a negative number such as "-5" are not called flags; they go on to be
      // reported as a command or an argument.
      if (!after_separator && extra.size() > 1 && extra[0] == '-' && !IsNumber(extra)) {
        std::string spelled = extra;
        for (const std::string& arg : args) {
          // The argument is quoted as the user typed it, with any "=value" part that the extra may
          // lack.
          if (arg == extra || arg.starts_with(extra + "=")) {
            spelled = arg;
            break;
          }
        }
        return "unknown flag " + QuotedValue(spelled);
      }
      if (command_expected) {
        std::string names;
        for (const Command& c : grammar.commands) names += (names.empty() ? "" : ", ") + c.name;
        return "unknown command " + QuotedValue(extra) + " (one of: " + names + ")";
      }
      return "unexpected argument " + QuotedValue(extra);
    }
    // An empty result means nothing was left over. It is written as std::string() because all
    // returns of the lambda must have the same type.
    return std::string();
  };
  // From here the command is the one CLI11 parsed, not the first guess. The guess stays in
  // command_ when no command was parsed, so that messages can still name it.
  chosen = nullptr;
  for (const Bound& b : bound) {
    if (b.app->parsed() || nameless) chosen = &b;
  }
  command_ = chosen != nullptr ? chosen->command : command_;
  usage_problem_ = stray(app.remaining(), !nameless && chosen == nullptr);
  if (!usage_problem_.empty()) return;
  if (chosen == nullptr) {
    usage_problem_ = "no command given";
    return;
  }
  // A tool without command words has the same app for both calls, and its extras were examined in
  // the first, so the list here is empty.
  usage_problem_ = stray(nameless ? std::vector<std::string>{} : chosen->app->remaining(), false);
  if (!usage_problem_.empty()) return;

  // values_ gets one entry per row, in row order, even for flags not given. Has and AllValues find
  // a flag's entry by the position of its row, so no row may be skipped here.
  const std::vector<FlagRow>& rows = chosen->command->flags;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const CLI::Option* option = chosen->flags[i];
    std::vector<std::string> values;
    if (rows[i].check.kind == FlagKind::kSwitch) {
      // A switch has no values, so one empty text is stored for each time it was given. A
      // non-empty list then means "given" for switches and for other flags alike.
      values.assign(option->count(), "");
    } else {
      values = option->results();
      if (values.size() % static_cast<std::size_t>(rows[i].values) != 0) {
        usage_problem_ = "--" + rows[i].name + " needs " + std::to_string(rows[i].values) + " values";
        return;
      }
    }
    // Counts occurrences rather than values: a flag that takes 2 values and holds 4 was given
    // twice.
    const std::size_t times =
        rows[i].check.kind == FlagKind::kSwitch ? values.size()
                                                : values.size() / static_cast<std::size_t>(rows[i].values);
    if (grammar.each_flag_once && !rows[i].repeatable && times > 1) {
      usage_problem_ = "--" + rows[i].name + " given twice";
      return;
    }
    values_.push_back(std::move(values));
  }
  // CLI11 lists a flag once for each value it took.
  const std::vector<CLI::Option*> order = chosen->app->parse_order();
  for (std::size_t i = 0; i < order.size(); ++i) {
    const auto row = std::find(chosen->flags.begin(), chosen->flags.end(), order[i]);
    // parse_order also lists positionals, which have no flag row and are passed over.
    if (row == chosen->flags.end()) continue;
    const FlagRow& flag = rows[static_cast<std::size_t>(row - chosen->flags.begin())];
    given_.push_back(flag.name);
    // For a flag with 2 values CLI11 has two entries. One is skipped here and the loop steps over
    // the other, so the flag is named once per occurrence.
    if (flag.check.kind != FlagKind::kSwitch) i += static_cast<std::size_t>(flag.values) - 1;
  }
  for (std::size_t i = 0; i < chosen->positionals.size(); ++i) {
    if (chosen->positionals[i]->count() == 0) {
      // An absent positional adds no entry, so with optional positionals positionals_ can be
      // shorter than the command's list.
      if (chosen->command->positionals_optional) continue;
      usage_problem_ = "no " + chosen->command->positionals[i] + " given";
      return;
    }
    positionals_.push_back(chosen->positionals[i]->results().front());
  }
}

std::string CommandLine::Name() const {
  if (command_ == nullptr || command_->name.empty()) return grammar_.tool;
  return grammar_.tool + " " + command_->name;
}

// Returns the row inside the command itself, not a copy, because callers subtract flags.data()
// from its address to get the index into values_. Asking for a flag the command does not declare
// is a mistake in the program, not in the input, so it throws std::logic_error, which
// RunCommandLine does not catch.
const FlagRow& CommandLine::Row(std::string_view flag) const {
  if (command_ != nullptr) {
    for (const FlagRow& row : command_->flags) {
      if (row.name == flag) return row;
    }
  }
  throw std::logic_error("no flag --" + std::string(flag) + " in " + Name());
}

bool CommandLine::Has(std::string_view flag) const {
  // A usage problem can stop the constructor before values_ is complete, so nothing counts as
  // given then. A flag given with an empty value does count as given.
  if (!usage_problem_.empty() || values_.empty()) return false;
  const FlagRow& row = Row(flag);
  return !values_[&row - command_->flags.data()].empty();
}

std::vector<std::string> CommandLine::AllValues(std::string_view flag) const {
  const FlagRow& row = Row(flag);
  if (values_.empty()) return {};
  return values_[&row - command_->flags.data()];
}

std::vector<std::string> CommandLine::Values(std::string_view flag) const {
  const FlagRow& row = Row(flag);
  const std::vector<std::string> all = AllValues(flag);
  // An absent flag has no values and gives an empty list. For a flag of 2 values given as 1 2 and
  // then 3 4, the result is 3 4: the last occurrence counts.
  if (all.size() < static_cast<std::size_t>(row.values)) return {};
  return std::vector<std::string>(all.end() - row.values, all.end());
}

std::string CommandLine::Text(std::string_view flag) const {
  const std::vector<std::string> values = Values(flag);
  if (!values.empty()) return values.back();
  const FlagRow& row = Row(flag);
  // An empty fallback means there is no default. Callers have to ask Has first for such a flag, as
  // an absent one is a logic error here.
  if (row.fallback.empty()) throw std::logic_error("--" + row.name + " not given and no default");
  return row.fallback;
}

std::optional<double> CommandLine::EndValue(const std::string& flag) const {
  long long value = 0;
  // Reads the other flag without its range check, so that wording one refusal cannot throw
  // another. Without a whole number, CheckText names the flag instead.
  if (WholeNumberIn(Text(flag), &value)) return static_cast<double>(value);
  return std::nullopt;
}

double CommandLine::Bound(const RangeEnd& end) const {
  if (end.flag.empty()) return end.value;
  // The other flag goes through its own full check, so a bad value there is refused in that flag's
  // name before this one is judged. With --length at 50 and an offset of -1 the end is 49. Flags
  // whose ends refer to each other in a circle would recurse without end.
  return static_cast<double>(WholeNumber(end.flag)) + end.value;
}

CommandLineValueError CommandLine::Refusal(const FlagRow& row, const std::string& value) const {
  return CommandLineValueError(
      "--" + row.name + " must be " +
      CheckText(row.check, [this](const std::string& flag) { return EndValue(flag); }) +
      ", not " + QuotedValue(value));
}

int CommandLine::WholeNumber(std::string_view flag) const {
  const FlagRow& row = Row(flag);
  const std::string text = Text(flag);
  long long value = 0;
  // The value is read as long long so that 2147483648 is seen as a number beyond the range. The
  // cast to int below keeps the value as long as the grammar's range lies within int.
  if (!WholeNumberIn(text, &value) || value < Bound(row.check.low) ||
      value > Bound(row.check.high)) {
    throw Refusal(row, text);
  }
  return static_cast<int>(value);
}

double CommandLine::Number(std::string_view flag) const {
  const FlagRow& row = Row(flag);
  const std::string text = Text(flag);
  double value = 0;
  // The low end is worked out before the text is examined, so if it depends on a flag with a bad
  // value, that flag is refused first.
  const double low = Bound(row.check.low);
  if (!FiniteNumberIn(text, &value) || value < low || value > Bound(row.check.high) ||
      (row.check.open_low && value == low)) {
    throw Refusal(row, text);
  }
  return value;
}

std::vector<int> CommandLine::WholeNumbers(std::string_view flag) const {
  const FlagRow& row = Row(flag);
  const std::string text = Text(flag);
  std::vector<int> values;
  for (const std::string_view item : SplitCommas(text)) {
    long long value = 0;
    if (!WholeNumberIn(item, &value) || value < Bound(row.check.low) ||
        value > Bound(row.check.high)) {
      // The refusal quotes the whole list, not the item that failed.
      throw Refusal(row, text);
    }
    values.push_back(static_cast<int>(value));
  }
  return values;
}

std::vector<double> CommandLine::Numbers(std::string_view flag) const {
  const FlagRow& row = Row(flag);
  const std::string text = Text(flag);
  std::vector<double> values;
  for (const std::string_view item : SplitCommas(text)) {
    double value = 0;
    if (!FiniteNumberIn(item, &value)) throw Refusal(row, text);
    // With a fixed count the items need only be finite, and the number of items is checked after
    // the loop. Without one, each item has to lie in the range.
    if (row.check.count == 0) {
      const double low = Bound(row.check.low);
      if (value < low || value > Bound(row.check.high) || (row.check.open_low && value == low)) {
        throw Refusal(row, text);
      }
    }
    values.push_back(value);
  }
  if (row.check.count > 0 && values.size() != static_cast<std::size_t>(row.check.count)) {
    throw Refusal(row, text);
  }
  return values;
}

std::uint64_t CommandLine::Seed(std::string_view flag) const {
  const FlagRow& row = Row(flag);
  const std::string text = Text(flag);
  std::uint64_t value = 0;
  // Read straight into 64 unsigned bits, since the upper half of the range does not fit in long
  // long. from_chars takes no minus sign for an unsigned type, so "-1" is refused.
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) {
    throw Refusal(row, text);
  }
  return value;
}

int CommandLine::Choice(std::string_view flag) const {
  const FlagRow& row = Row(flag);
  const std::string text = Text(flag);
  const auto found = std::find(row.check.choices.begin(), row.check.choices.end(), text);
  if (found == row.check.choices.end()) throw Refusal(row, text);
  // The result is the position in the grammar's list: of aic, ftest and pureaic, "ftest" gives 1.
  // Reordering the words changes the meaning of the number for callers. The match is exact,
  // including case.
  return static_cast<int>(found - row.check.choices.begin());
}

std::vector<int> CommandLine::Choices(std::string_view flag) const {
  const FlagRow& row = Row(flag);
  std::vector<int> indexes;
  // Goes through every occurrence in the order given, unlike Choice, which sees the last. The
  // default is not used, so an absent flag gives an empty list.
  for (const std::string& text : AllValues(flag)) {
    const auto found = std::find(row.check.choices.begin(), row.check.choices.end(), text);
    if (found == row.check.choices.end()) throw Refusal(row, text);
    indexes.push_back(static_cast<int>(found - row.check.choices.begin()));
  }
  return indexes;
}

std::string CommandLine::CheckedText(std::string_view flag) const {
  const FlagRow& row = Row(flag);
  for (const std::string& value : Values(flag)) {
    // An empty text cannot name a file, so --png "" is refused. If the flag is absent the loop
    // does not run and Text supplies the default.
    if (value.empty()) throw Refusal(row, value);
  }
  return Text(flag);
}

void CommandLine::CheckAll() const {
  if (command_ == nullptr) return;
  for (const FlagRow& row : command_->flags) {
    // A flag neither given nor defaulted has nothing to check, and reading it would throw a logic
    // error. Defaults are checked like given values. The results are dropped; what matters is the
    // refusal thrown for the first bad flag in the order of the rows.
    if (!Has(row.name) && row.fallback.empty()) continue;
    switch (row.check.kind) {
      case FlagKind::kSwitch:
        break;
      case FlagKind::kWholeNumber:
        (void)WholeNumber(row.name);
        break;
      case FlagKind::kNumber:
        (void)Number(row.name);
        break;
      case FlagKind::kWholeNumbers:
        (void)WholeNumbers(row.name);
        break;
      case FlagKind::kNumbers:
        (void)Numbers(row.name);
        break;
      case FlagKind::kSeed:
        (void)Seed(row.name);
        break;
      case FlagKind::kChoice:
        (void)Choice(row.name);
        break;
      case FlagKind::kText:
        (void)CheckedText(row.name);
        break;
    }
  }
}

std::string UsageLine(const CommandLine& line, std::string_view problem) {
  return line.Name() + ": " + OneLine(problem) + " (see " + line.Name() + " --help)";
}

int RunCommandLine(const Grammar& grammar, const std::vector<std::string>& args,
                   std::ostream& out, std::ostream& err,
                   const std::function<int(const CommandLine& line)>& body) {
  const CommandLine line(grammar, args);
  // Help comes before the usage problem, so a wrong command line that also asks for help gets the
  // help and status 0. Without a command the help covers the whole tool.
  if (line.help()) {
    out << OutputOrRaw(HelpText(grammar, line.command())) << std::flush;
    return 0;
  }
  const auto usage = [&](std::string_view problem) {
    err << OutputOrRaw(UsageLine(line, problem)) << '\n' << std::flush;
    return kUsageStatus;
  };
  if (!line.usage_problem().empty()) return usage(line.usage_problem());
  try {
    // The body reads its values from the line, so a refusal thrown by a typed reader ends here as
    // one line on err. Exceptions other than the two kinds below pass on to the caller.
    return body(line);
  } catch (const CommandLineUsageError& e) {
    return usage(e.what());
  } catch (const CommandLineValueError& e) {
    err << OutputOrRaw(line.Name() + ": " + OneLine(e.what())) << '\n' << std::flush;
    return kRefusedStatus;
  }
}

}  // namespace sysid
