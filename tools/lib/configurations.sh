# Sourced by tools/test-all (and by its test): builds and tests configurations
# through their CMake presets and counts what passed and failed, going on
# after a failure so that one broken configuration hides none behind it.
#   run_preset NAME [--source DIR] [--no-test] [--package]
#       configures, builds, tests (unless --no-test) and packages (with
#       --package) the preset NAME of DIR (default $root), in DIR/build/NAME
#   run_check GROUP COMMAND...
#       one check outside CTest, counted with GROUP: passed if COMMAND succeeds
#   print_summary
#       per configuration and in total; fails if anything failed
# A configuration that does not build counts as one failure; so does a test
# run that fails without saying how many of its tests did.

jobs=${jobs:-$(nproc)}
summary_groups=()
declare -A summary_passed=() summary_failed=() summary_notes=()

# count GROUP PASSED FAILED [NOTE]
count() {
  local group=$1
  if [ -z "${summary_passed[$group]+set}" ]; then
    summary_groups+=("$group")
    summary_passed[$group]=0
    summary_failed[$group]=0
    summary_notes[$group]=
  fi
  summary_passed[$group]=$((summary_passed[$group] + $2))
  summary_failed[$group]=$((summary_failed[$group] + $3))
  if [ -n "${4:-}" ]; then
    summary_notes[$group]+="${summary_notes[$group]:+; }$4"
  fi
}

run_preset() {
  local name=$1 source=$root tests=yes package=no
  shift
  while [ $# -gt 0 ]; do
    case $1 in
      --source) source=$2; shift ;;
      --no-test) tests=no ;;
      --package) package=yes ;;
      *) echo "run_preset: unknown option $1" >&2; return 2 ;;
    esac
    shift
  done
  local binary=$source/build/$name
  echo "=== build $name"
  count "$name" 0 0
  if ! (cd "$source" && cmake --preset "$name" >/dev/null && cmake --build --preset "$name" -j "$jobs"); then
    echo "FAIL: $name did not build" >&2
    count "$name" 0 1 "the build failed"
    return 1
  fi
  local status=0
  if [ "$tests" = yes ]; then
    echo "=== test $name"
    local log=$binary/ctest-summary.txt
    (cd "$source" && ctest --preset "$name" -j "$jobs") | tee "$log"
    local ctest_status=${PIPESTATUS[0]}
    # "100% tests passed, 0 tests failed out of 87"
    local counts
    counts=$(sed -n 's/^[0-9]*% tests passed, \([0-9]*\) tests\{0,1\} failed out of \([0-9]*\)$/\1 \2/p' "$log")
    if [ -n "$counts" ]; then
      set -- $counts
      count "$name" $(($2 - $1)) "$1"
      [ "$1" -eq 0 ] || status=1
    fi
    if [ "$ctest_status" -ne 0 ] && [ "$status" -eq 0 ]; then
      count "$name" 0 1 "ctest failed (status $ctest_status)"
      status=1
    fi
  fi
  if [ "$package" = yes ]; then
    echo "=== package $name"
    rm -rf "$binary/deb"
    if ! (cd "$source" && cpack --preset "$name" >/dev/null); then
      echo "FAIL: $name's package was not made" >&2
      count "$name" 0 1 "the package failed"
      status=1
    fi
  fi
  return $status
}

run_check() {
  local group=$1
  shift
  if "$@"; then
    count "$group" 1 0
  else
    count "$group" 0 1 "$1 failed"
    return 1
  fi
}

print_summary() {
  local group passed=0 failed=0 note
  for group in "${summary_groups[@]}"; do
    note=${summary_notes[$group]}
    echo "$group: ${summary_passed[$group]} passed, ${summary_failed[$group]} failed${note:+ ($note)}"
    passed=$((passed + summary_passed[$group]))
    failed=$((failed + summary_failed[$group]))
  done
  echo "all builds: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}
