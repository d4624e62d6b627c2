# The suite's parts for the C++ tools: scripts/suite-parts.txt (the programs in
# the demonstration's order and the experiments of sysid-lab, which the
# scripts read as well) made into the header suite_parts.h, behind the
# INTERFACE target suite_parts:
#   target_link_libraries(<target> PRIVATE suite_parts)   #include "suite_parts.h"
# The header's tables and how to use them are described in
# cmake/suite_parts.h.in. SUITE_PARTS_EXECUTABLES lists the programs'
# executables for the areas' CMake files. A line of the manifest that cannot
# be read stops the configuration with its number.
#
# Also usable as a script, which writes the header of any manifest:
#   cmake -DSUITE_PARTS_MANIFEST=<file> -DSUITE_PARTS_HEADER=<file> -P cmake/SuiteParts.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()

# suite_parts_literal(<var> <text>): <text> as a C++ string literal.
function(suite_parts_literal var text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  set(${var} "\"${text}\"" PARENT_SCOPE)
endfunction()

# suite_parts_count(<var> <word>): a count of a result file ("-" where the
# program does not fix it) as a std::optional<int>.
function(suite_parts_count var word)
  if(word STREQUAL "-")
    set(${var} "std::nullopt" PARENT_SCOPE)
  else()
    set(${var} "${word}" PARENT_SCOPE)
  endif()
endfunction()

# suite_parts_close_entry(): the entry just read (program or experiment)
# into the C++ text of suite_parts_header, which it shares.
macro(suite_parts_close_entry)
  if(kind STREQUAL "program")
    foreach(required folder executable method estimates explanation)
      if(field_${required} STREQUAL "")
        message(FATAL_ERROR "${manifest}: program ${name} has no ${required}")
      endif()
    endforeach()
    foreach(list results inputs)
      string(APPEND detail
        "inline constexpr std::array<DemoFile, ${${list}_count}> kProgram${program_count}_${list}{{${${list}}}};\n")
    endforeach()
    suite_parts_literal(name_text "${name}")
    suite_parts_literal(folder_text "${field_folder}")
    suite_parts_literal(executable_text "${field_executable}")
    suite_parts_literal(method_text "${field_method}")
    suite_parts_literal(estimates_text "${field_estimates}")
    suite_parts_literal(explanation_text "${field_explanation}")
    string(APPEND programs
      "    {${name_text}, ${folder_text}, ${executable_text}, ${dialog},\n"
      "     ${method_text},\n"
      "     ${estimates_text},\n"
      "     ${explanation_text},\n"
      "     kProgram${program_count}_results, kProgram${program_count}_inputs},\n")
    math(EXPR program_count "${program_count} + 1")
    list(APPEND executables "${field_executable}")
  elseif(kind STREQUAL "experiment")
    foreach(required summary question writes)
      if(field_${required} STREQUAL "")
        message(FATAL_ERROR "${manifest}: experiment ${name} has no ${required}")
      endif()
    endforeach()
    string(REGEX REPLACE "[ \t]+" ";" files "${field_writes}")
    set(files_text "")
    set(files_count 0)
    foreach(file IN LISTS files)
      suite_parts_literal(file_text "${file}")
      string(APPEND files_text "${file_text}, ")
      math(EXPR files_count "${files_count} + 1")
    endforeach()
    string(APPEND detail
      "inline constexpr std::array<std::string_view, ${files_count}> kExperiment${experiment_count}_writes{${files_text}};\n")
    suite_parts_literal(name_text "${name}")
    suite_parts_literal(summary_text "${field_summary}")
    suite_parts_literal(question_text "${field_question}")
    string(APPEND experiments
      "    {${name_text},\n"
      "     ${summary_text},\n"
      "     ${question_text},\n"
      "     kExperiment${experiment_count}_writes},\n")
    math(EXPR experiment_count "${experiment_count} + 1")
  endif()
endmacro()

# suite_parts_header(<manifest> <header> <template>): reads the manifest and
# writes the header from the template; SUITE_PARTS_EXECUTABLES lists the
# programs' executables.
function(suite_parts_header manifest header template)
  file(READ "${manifest}" content)
  string(APPEND content "\n")
  # The entries' C++ text: the file lists (detail), the programs and the
  # experiments. Every field is handled as one string, never as a CMake list,
  # so that a text may hold ";".
  set(detail "")
  set(programs "")
  set(experiments "")
  set(program_names " ")
  set(experiment_names " ")
  set(program_count 0)
  set(experiment_count 0)
  set(kind "")
  set(number 0)
  set(last "")
  set(executables "")
  while(NOT content STREQUAL "")
    string(FIND "${content}" "\n" line_end)
    string(SUBSTRING "${content}" 0 ${line_end} line)
    math(EXPR next "${line_end} + 1")
    string(SUBSTRING "${content}" ${next} -1 content)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^#" OR line MATCHES "^[ \t]*$")
      continue()
    endif()
    if(line MATCHES "^[ \t]+(.*[^ \t])[ \t]*$")
      # The text of the field above goes on.
      if(last STREQUAL "")
        message(FATAL_ERROR "${manifest}:${number}: a continued line follows no text")
      endif()
      string(APPEND field_${last} " ${CMAKE_MATCH_1}")
      continue()
    endif()
    set(last "")
    if(line MATCHES "^([^ \t]+)[ \t]*(.*[^ \t])?[ \t]*$")
      set(key "${CMAKE_MATCH_1}")
      set(value "${CMAKE_MATCH_2}")
    endif()
    if(key STREQUAL "program" OR key STREQUAL "experiment")
      if(value STREQUAL "")
        message(FATAL_ERROR "${manifest}:${number}: ${key} without a name")
      endif()
      string(FIND "${${key}_names}" " ${value} " seen)
      if(NOT seen EQUAL -1)
        message(FATAL_ERROR "${manifest}:${number}: a second ${key} ${value}")
      endif()
      string(APPEND ${key}_names "${value} ")
      suite_parts_close_entry()
      set(kind "${key}")
      set(name "${value}")
      foreach(field folder executable method estimates explanation summary question writes)
        set(field_${field} "")
      endforeach()
      set(dialog false)
      set(results "")
      set(results_count 0)
      set(inputs "")
      set(inputs_count 0)
      continue()
    endif()
    if(kind STREQUAL "")
      message(FATAL_ERROR "${manifest}:${number}: \"${key}\" before the first program or experiment")
    endif()
    set(fields_program folder executable dialog method estimates explanation result input)
    set(fields_experiment summary question writes)
    if(NOT key IN_LIST fields_${kind})
      message(FATAL_ERROR "${manifest}:${number}: \"${key}\" is not a field of ${kind} ${name}")
    endif()
    if(key STREQUAL "dialog")
      if(NOT value STREQUAL "")
        message(FATAL_ERROR "${manifest}:${number}: dialog takes no value")
      endif()
      set(dialog true)
    elseif(key STREQUAL "result" OR key STREQUAL "input")
      # FILE LINES FIELDS VALUES, each count a number or "-".
      set(count "([0-9]+|-)")
      if(NOT value MATCHES "^([^ \t]+)[ \t]+${count}[ \t]+${count}[ \t]+${count}$")
        message(FATAL_ERROR "${manifest}:${number}: ${key} \"${value}\" is not FILE LINES FIELDS VALUES")
      endif()
      suite_parts_literal(file_text "${CMAKE_MATCH_1}")
      suite_parts_count(lines "${CMAKE_MATCH_2}")
      suite_parts_count(fields "${CMAKE_MATCH_3}")
      suite_parts_count(values "${CMAKE_MATCH_4}")
      string(APPEND ${key}s "\n    {${file_text}, ${lines}, ${fields}, ${values}},")
      math(EXPR ${key}s_count "${${key}s_count} + 1")
    else()
      set(field_${key} "${value}")
      if(key MATCHES "^(method|estimates|explanation|summary|question)$")
        set(last "${key}")
      endif()
    endif()
  endwhile()
  suite_parts_close_entry()
  set(SUITE_PARTS_DETAIL "${detail}")
  set(SUITE_PARTS_PROGRAMS "${programs}")
  set(SUITE_PARTS_EXPERIMENTS "${experiments}")
  set(SUITE_PARTS_PROGRAM_COUNT ${program_count})
  set(SUITE_PARTS_EXPERIMENT_COUNT ${experiment_count})
  configure_file("${template}" "${header}" @ONLY)
  set(SUITE_PARTS_EXECUTABLES "${executables}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
  suite_parts_header("${SUITE_PARTS_MANIFEST}" "${SUITE_PARTS_HEADER}"
    "${CMAKE_CURRENT_LIST_DIR}/suite_parts.h.in")
  return()
endif()

set(SUITE_PARTS_MANIFEST ${CMAKE_SOURCE_DIR}/scripts/suite-parts.txt)
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${SUITE_PARTS_MANIFEST} ${CMAKE_CURRENT_LIST_DIR}/suite_parts.h.in)
suite_parts_header(${SUITE_PARTS_MANIFEST} ${CMAKE_BINARY_DIR}/generated/suite_parts.h
  ${CMAKE_CURRENT_LIST_DIR}/suite_parts.h.in)
add_library(suite_parts INTERFACE)
target_include_directories(suite_parts INTERFACE ${CMAKE_BINARY_DIR}/generated)

if(BUILD_TESTING)
  # The manifest against the tree: the header and the scripts' reading of the
  # manifest agree, every part has its demo.sh, every program its CMake
  # target, every experiment is one that sysid-lab runs.
  suite_test(NAME suite_parts_test SOURCES cmake/suite_parts_test.cpp LIBS suite_parts)
  # Which program targets the build has, and the names of their files.
  set(targets "")
  foreach(name IN ITEMS ${SUITE_PARTS_EXECUTABLES})
    string(APPEND targets "${name} $<TARGET_EXISTS:${name}> $<$<TARGET_EXISTS:${name}>:$<TARGET_FILE_NAME:${name}>>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/generated/suite-targets.txt CONTENT "${targets}")
  target_compile_definitions(suite_parts_test PRIVATE
    SUITE_PARTS_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    SUITE_PARTS_TARGETS="${CMAKE_BINARY_DIR}/generated/suite-targets.txt"
    SUITE_PARTS_GUI=$<BOOL:${SYSID_GUI}>
    SUITE_PARTS_LAB="$<TARGET_FILE:sysid-lab>"
    SUITE_PARTS_CMAKE="${CMAKE_COMMAND}")
endif()
