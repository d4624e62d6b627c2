# Installing the suite as any Linux program is installed (cmake --install,
# GNUInstallDirs): each program in bin under its own name with a manual page
# made from its --help, the dialog programs' desktop entries, and the shared
# data under share/sysid-suite. packaging/ adds the icons, sysid-demo and the
# Debian package.
#
# A program is installed by one line beside the one that defines it:
#   suite_install_program(<exe> SUMMARY "<what it does, one line>"
#                         [DESKTOP <file.desktop>])
# (suite_program does it itself from its SUMMARY). Shared data is installed by
#   suite_install_data(<files...> [DESTINATION <folder under share/sysid-suite>])

# The suite's version in its manual pages and its package: the one that the
# dialogs' about boxes name ("Korvane 1.0 版").
set(SYSID_VERSION 1.0)
set(SYSID_PACKAGE sysid-suite)
if(NOT CMAKE_INSTALL_DOCDIR)
  # Named after the package, not after the CMake project.
  set(CMAKE_INSTALL_DOCDIR share/doc/${SYSID_PACKAGE})
endif()
include(GNUInstallDirs)
set(SYSID_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/${SYSID_PACKAGE})

# No path of the source or build folder is compiled into the programs: debug
# information and file names name the suite's files relative to its root, as
# Debian's own builds do. The build folder, the more specific, comes last,
# which wins. The link takes them too, for the code that link-time
# optimisation compiles there.
set(prefix_maps -ffile-prefix-map=${CMAKE_SOURCE_DIR}=. -ffile-prefix-map=${CMAKE_BINARY_DIR}=.)
add_compile_options(${prefix_maps})
add_link_options(${prefix_maps})

# The manual pages are help2man's reading of each program's --help
# (packaging/man-page).
find_program(SYSID_HELP2MAN help2man)
find_program(SYSID_GZIP gzip)
if(NOT SYSID_HELP2MAN OR NOT SYSID_GZIP)
  message(FATAL_ERROR "help2man and gzip make the manual pages; scripts/install-deps installs them "
                      "(Debian packages help2man, gzip)")
endif()
set(SYSID_MAN_PAGE ${CMAKE_SOURCE_DIR}/packaging/man-page)
set(SYSID_MAN_INCLUDE ${CMAKE_SOURCE_DIR}/packaging/man-common.h2m)
# The pages that every other page points to under SEE ALSO, and what each is for.
set(SYSID_MAN_SEE_ALSO
  "sysid-demo|runs every program of the suite on the inputs of its demonstration"
  "testsignal|prepares input files: white noise, M-sequences and the tables of tessary")

# suite_install_man_page(<name> <command> SUMMARY <text>): the manual page of
# <name> in section 1, from what <command> --help prints.
function(suite_install_man_page name command)
  cmake_parse_arguments(ARG "" "SUMMARY" "DEPENDS" ${ARGN})
  set(page ${CMAKE_BINARY_DIR}/man/${name}.1)
  # SEE ALSO: the other pages of SYSID_MAN_SEE_ALSO, not the page itself.
  set(see_also)
  foreach(entry IN LISTS SYSID_MAN_SEE_ALSO)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 other)
    list(GET entry 1 what)
    if(NOT other STREQUAL name)
      list(APPEND see_also ".BR ${other} (1)\n${what}")
    endif()
  endforeach()
  list(JOIN see_also ";\n" see_also)
  set(include ${CMAKE_BINARY_DIR}/man/${name}.h2m)
  file(CONFIGURE OUTPUT ${include} CONTENT "[SEE ALSO]\n${see_also}.\n" @ONLY)
  add_custom_command(OUTPUT ${page}.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
    COMMAND ${CMAKE_COMMAND} -E env HELP2MAN=${SYSID_HELP2MAN} GZIP_COMMAND=${SYSID_GZIP}
      ${SYSID_MAN_PAGE} ${page} ${command} ${SYSID_VERSION} ${ARG_SUMMARY}
        ${SYSID_MAN_INCLUDE} ${include}
    DEPENDS ${ARG_DEPENDS} ${SYSID_MAN_PAGE} ${SYSID_MAN_INCLUDE} ${include}
    COMMENT "Manual page ${name}(1)"
    VERBATIM)
  add_custom_target(${name}_man ALL DEPENDS ${page}.gz)
  install(FILES ${page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  set_property(GLOBAL APPEND PROPERTY SYSID_INSTALLED_FILES
    ${CMAKE_INSTALL_BINDIR}/${name} ${CMAKE_INSTALL_MANDIR}/man1/${name}.1.gz)
endfunction()

# suite_install_program(<exe> SUMMARY <text> [DESKTOP <file.desktop>]): the
# program <exe> into bin, its manual page, its desktop entry (a file beside
# its CMakeLists.txt, for a dialog program), and its part of the
# demonstration (demo.sh, where its folder has one).
function(suite_install_program target)
  cmake_parse_arguments(ARG "" "SUMMARY;DESKTOP" "" ${ARGN})
  if(NOT ARG_SUMMARY)
    message(FATAL_ERROR "suite_install_program(${target}): SUMMARY, the one line of its manual page's NAME, is required")
  endif()
  # The suite installs no shared library of its own, so an installed program
  # searches no folder beside it for one (qt_standard_project_setup would
  # have it look in $ORIGIN and $ORIGIN/../lib).
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "")
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  suite_install_man_page(${target} $<TARGET_FILE:${target}> SUMMARY ${ARG_SUMMARY} DEPENDS ${target})
  set_property(GLOBAL APPEND PROPERTY SYSID_INSTALLED_PROGRAMS ${target})
  if(ARG_DESKTOP)
    install(FILES ${ARG_DESKTOP} DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    get_filename_component(desktop_name ${ARG_DESKTOP} NAME)
    set_property(GLOBAL APPEND PROPERTY SYSID_INSTALLED_FILES ${CMAKE_INSTALL_DATADIR}/applications/${desktop_name})
  endif()
  # The demonstration's parts keep their places relative to the suite's root,
  # so scripts/run-demo finds them installed as in the source tree.
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/demo.sh)
    file(RELATIVE_PATH part ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    suite_install_data(demo.sh DESTINATION ${part})
  endif()
endfunction()

# suite_install_window_program(<target> <file name> FOR <program>): the window
# program of a dialog program (its dialog, linking Qt), named <file name>,
# into the suite's private folder libexec/sysid-suite, where <program> finds
# it; built with <program>.
function(suite_install_window_program target file_name)
  cmake_parse_arguments(ARG "" "FOR" "" ${ARGN})
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${file_name} INSTALL_RPATH "")
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/${SYSID_PACKAGE})
  set_property(GLOBAL APPEND PROPERTY SYSID_INSTALLED_FILES
    ${CMAKE_INSTALL_LIBEXECDIR}/${SYSID_PACKAGE}/${file_name})
  add_dependencies(${ARG_FOR} ${target})
endfunction()

# suite_install_data(<files...> [DESTINATION <folder>]): shared data of the
# suite into share/sysid-suite/<folder>.
function(suite_install_data)
  cmake_parse_arguments(ARG "" "DESTINATION" "" ${ARGN})
  set(folder ${SYSID_INSTALL_DATADIR})
  if(ARG_DESTINATION)
    string(APPEND folder /${ARG_DESTINATION})
  endif()
  install(FILES ${ARG_UNPARSED_ARGUMENTS} DESTINATION ${folder})
  foreach(file IN LISTS ARG_UNPARSED_ARGUMENTS)
    get_filename_component(name ${file} NAME)
    set_property(GLOBAL APPEND PROPERTY SYSID_INSTALLED_FILES ${folder}/${name})
  endforeach()
endfunction()

# suite_installed_file(<path under the prefix>...): files installed otherwise
# that the installation checks look for.
function(suite_installed_file)
  set_property(GLOBAL APPEND PROPERTY SYSID_INSTALLED_FILES ${ARGN})
endfunction()

# When the whole project is read: install-expected.txt lists every file the
# installation must hold (paths under the prefix), installed-programs.txt
# every program; scripts/check-install and scripts/check-package read them.
function(suite_write_install_lists)
  get_property(files GLOBAL PROPERTY SYSID_INSTALLED_FILES)
  get_property(programs GLOBAL PROPERTY SYSID_INSTALLED_PROGRAMS)
  list(SORT files)
  list(JOIN files "\n" files)
  list(JOIN programs "\n" programs)
  file(WRITE ${CMAKE_BINARY_DIR}/install-expected.txt "${files}\n")
  file(WRITE ${CMAKE_BINARY_DIR}/installed-programs.txt "${programs}\n")
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL suite_write_install_lists)
