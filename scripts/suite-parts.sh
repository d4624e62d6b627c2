# shellcheck shell=bash disable=SC2004,SC2178
# (The arrays are reached through namerefs, to which shellcheck gives no type.)
# The suite's parts as the scripts see them, read from suite-parts.txt beside
# this file (its format is described there). Sourced by scripts/run-demo,
# scripts/check-demo, scripts/check-fidelity and scripts/run-lab; installed
# with run-demo under share/sysid-suite/scripts.
#
#   suite_programs                the programs' names, in the demonstration's order
#   suite_program_folder[NAME]    its part, FOLDER/demo.sh ("programs/Dumarel")
#   suite_program_executable[NAME]
#   suite_program_dialog[NAME]    1 for a dialog program (built only with SYSID_GUI), else 0
#   suite_program_method[NAME], suite_program_estimates[NAME], suite_program_explanation[NAME]
#   suite_program_results[NAME]   the files it writes, a line "FILE LINES FIELDS VALUES" each
#   suite_program_inputs[NAME]    the checked inputs of its part, in the same form
#   suite_experiments             the experiments of sysid-lab, in the report's order
#   suite_experiment_summary[NAME], suite_experiment_question[NAME]
#   suite_experiment_writes[NAME] the files it writes, separated by spaces

# suite_parts_read FILE: reads the manifest FILE into the arrays above; a line
# it cannot read is named on standard error, and it fails.
suite_parts_read() {
  local file=$1 line key value number=0 kind='' name='' last='' keys
  suite_programs=()
  suite_experiments=()
  declare -gA suite_program_folder=() suite_program_executable=() suite_program_dialog=() \
    suite_program_method=() suite_program_estimates=() suite_program_explanation=() \
    suite_program_results=() suite_program_inputs=() \
    suite_experiment_summary=() suite_experiment_question=() suite_experiment_writes=()
  while IFS= read -r line || [[ -n $line ]]; do
    number=$((number + 1))
    [[ $line == '#'* || $line =~ ^[[:space:]]*$ ]] && continue
    if [[ $line == [[:space:]]* ]]; then
      # The text of the field above goes on.
      [[ -n $last ]] || { suite_parts_error "a continued line follows no text"; return 1; }
      read -r value <<<"$line"
      local -n text=$last
      text[$name]+=" $value"
      unset -n text
      continue
    fi
    read -r key value <<<"$line"
    last=
    if [[ $key == program || $key == experiment ]]; then
      kind=$key name=$value
      [[ -n $name ]] || { suite_parts_error "$kind without a name"; return 1; }
      local -n names=suite_${kind}s
      if [[ " ${names[*]} " == *" $name "* ]]; then
        suite_parts_error "a second $kind $name"
        return 1
      fi
      names+=("$name")
      unset -n names
      [[ $kind == experiment ]] || suite_program_dialog[$name]=0
      continue
    fi
    case $kind:$key in
      program:folder | program:executable | experiment:writes) ;;
      program:dialog)
        [[ -z $value ]] || { suite_parts_error "dialog takes no value"; return 1; }
        value=1
        ;;
      program:method | program:estimates | program:explanation | experiment:summary | experiment:question)
        last=suite_${kind}_$key
        ;;
      program:result | program:input)
        # FILE LINES FIELDS VALUES, each count a number or "-".
        if ! [[ $value =~ ^[^[:space:]]+([[:space:]]+([0-9]+|-)){3}$ ]]; then
          suite_parts_error "$key \"$value\" is not FILE LINES FIELDS VALUES"
          return 1
        fi
        local counts
        read -r -a counts <<<"$value"
        local -n files=suite_program_${key}s
        files[$name]+="${counts[*]}"$'\n'
        unset -n files
        continue
        ;;
      :*)
        suite_parts_error "\"$key\" before the first program or experiment"
        return 1
        ;;
      *)
        suite_parts_error "\"$key\" is not a field of $kind $name"
        return 1
        ;;
    esac
    local -n field=suite_${kind}_$key
    field[$name]=$value
    unset -n field
  done <"$file"
  # Every entry has each of its fields (but the flag dialog and the file lists).
  for kind in program experiment; do
    local -n names=suite_${kind}s
    for name in "${names[@]}"; do
      if [[ $kind == program ]]; then keys=(folder executable method estimates explanation); else keys=(summary question writes); fi
      for key in "${keys[@]}"; do
        local -n field=suite_${kind}_$key
        if [[ -z ${field[$name]:-} ]]; then
          printf '%s: %s %s has no %s\n' "$file" "$kind" "$name" "$key" >&2
          return 1
        fi
        unset -n field
      done
    done
    unset -n names
  done
}

# suite_parts_error TEXT: what is wrong with line $number of $file.
suite_parts_error() {
  printf '%s:%d: %s\n' "$file" "$number" "$1" >&2
}

# part_skipped OPTIONS_DIR NAME: prints why the build (or installation) whose
# suite-options.txt lies in OPTIONS_DIR has no program NAME and succeeds;
# fails when it has it. The dialog programs are built only with SYSID_GUI on.
part_skipped() {
  local options=$1 name=$2
  if [[ ${suite_program_dialog[$name]:-0} == 1 ]] && grep -qx 'SYSID_GUI=OFF' "$options/suite-options.txt" 2>/dev/null; then
    printf 'this build has no dialog programs (SYSID_GUI=OFF)\n'
    return 0
  fi
  return 1
}

suite_parts_read "$(dirname "${BASH_SOURCE[0]}")/suite-parts.txt"
