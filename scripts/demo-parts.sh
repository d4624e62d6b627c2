# The parts of the demonstration and which of them a build holds. Sourced by
# scripts/run-demo, scripts/check-demo and scripts/check-fidelity.

# One part per program folder, in the order of the method descriptions; its
# demo.sh runs the program in a folder named after it (programs/Dumarel in
# Dumarel/).
demo_parts=(
  programs/Dumarel
  programs/Brevane
  programs/Garvent
  programs/Elvaris
  programs/Corvath
  programs/Fenoval
  programs/Hollane
  programs/Tessary
  programs/Isvarde
  programs/Jorvick
  gui/Korvane
  gui/Lumisk
)

# part_skipped BUILD_DIR PART: prints why the build in BUILD_DIR has no
# programs for PART and succeeds; fails when it has them. The dialog programs
# are built only with SYSID_GUI on, which the build records in
# suite-options.txt.
part_skipped() {
  local build=$1 part=$2
  if [[ $part == gui/* ]] && grep -qx 'SYSID_GUI=OFF' "$build/suite-options.txt" 2>/dev/null; then
    printf 'this build has no dialog programs (SYSID_GUI=OFF)\n'
    return 0
  fi
  return 1
}
