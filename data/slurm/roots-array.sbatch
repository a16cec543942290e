#!/bin/bash
#SBATCH --job-name=roots
#SBATCH --output=roots-%A_%a.log
#SBATCH --requeue
# roots-cli --batch on one input as a Slurm array job, for sites where work
# goes through the scheduler rather than ssh. The input is cut into chunks of
# whole lines, each array task runs one roots-cli --batch on its chunk with
# --jobs $SLURM_CPUS_PER_TASK, and a last job, which starts only when every
# task has succeeded, joins their outputs in input order into one file,
# byte for byte that of one direct run.
#
#   roots-array.sbatch submit [--cpus N] [--cli ROOTS-CLI] [-- ROOTS-CLI-OPTION...] INPUT OUTPUT TASKS
#       (run it, do not sbatch it) cuts INPUT into TASKS chunks of about the
#       same number of lines in OUTPUT.parts/, then submits the array job
#       (sbatch --array=0-<TASKS-1> --cpus-per-task=N, 1 by default) and the
#       joining job, and prints their job ids. OUTPUT.parts/ must be on a
#       file system that every node sees. Options after -- go to each
#       roots-cli (--format tsv, --separator ,).
#   sbatch --array=0-<N-1> --cpus-per-task=C roots-array.sbatch task DIR [ROOTS-CLI-OPTION...]
#       one task: DIR/part.<task> to DIR/out.<task> (written whole or not at all)
#   sbatch --dependency=afterok:<array job> --kill-on-invalid-dep=yes roots-array.sbatch join DIR OUTPUT
#       checks that every chunk has its output with one line per input line,
#       then writes OUTPUT (a temporary file, then a rename) and removes DIR
#
# A task whose node fails is requeued (--requeue) and runs again elsewhere;
# Slurm holds it back for two minutes first. When a task fails (roots-cli
# fails, or a requeued task is cancelled), the joining job is
# cancelled instead of started (--kill-on-invalid-dep), OUTPUT is not
# written, and DIR keeps the chunks and the outputs of the tasks that
# succeeded: rerun the failed tasks (sbatch --array=<ids> ... task DIR), then
# the join. The logs are roots-<job>_<task>.log and roots-join-<job>.log in
# the directory sbatch ran in. ROOTS_CLI names the roots-cli the tasks run
# (default roots-cli, on each node's PATH); sbatch passes the environment on.
set -euo pipefail
me=roots-array.sbatch

die() {
  echo "$me: $*" >&2
  exit 1
}

# The input lines of a file: each line feed ends one, and so does the end of a
# non-empty file without one.
lines_of() {
  local count last
  count=$(wc -l <"$1")
  last=$(tail -c 1 "$1" | od -An -tx1 | tr -d ' \n')
  [ -z "$last" ] || [ "$last" = 0a ] || count=$((count + 1))
  echo "$count"
}

submit() {
  local cpus=1 cli_options=()
  while [ $# -gt 0 ]; do
    case $1 in
      --cpus) cpus=$2; shift 2 ;;
      --cli) export ROOTS_CLI=$2; shift 2 ;;
      --) shift; break ;;
      *) break ;;
    esac
  done
  # ROOTS-CLI-OPTIONs, then INPUT OUTPUT TASKS: the last three.
  [ $# -ge 3 ] || die "submit needs INPUT OUTPUT TASKS"
  cli_options=("${@:1:$#-3}")
  local input=${*: -3:1} output=${*: -2:1} tasks=${*: -1:1}
  [[ $tasks =~ ^[1-9][0-9]{0,4}$ ]] || die "TASKS must be a whole number from 1, not '$tasks'"
  [ -f "$input" ] || die "$input: not a regular file"
  local dir
  dir=$(realpath -m -- "$output.parts")
  [ ! -e "$dir" ] || die "$dir exists: remove it, or join it (see the comments of $me)"
  mkdir -p "$dir"
  local lines per_task
  lines=$(lines_of "$input")
  per_task=$(((lines + tasks - 1) / tasks))
  [ "$per_task" -gt 0 ] || per_task=1
  split -l "$per_task" -d -a 5 -- "$input" "$dir/part."
  local count
  count=$(find "$dir" -name 'part.*' | wc -l)
  [ "$count" -gt 0 ] || : >"$dir/part.00000"
  count=$(find "$dir" -name 'part.*' | wc -l)
  local self array join
  self=$(realpath -- "$0")
  array=$(sbatch --parsable --array="0-$((count - 1))" --cpus-per-task="$cpus" "$self" task "$dir" "${cli_options[@]}")
  array=${array%%;*}
  join=$(sbatch --parsable --dependency="afterok:$array" --kill-on-invalid-dep=yes --job-name=roots-join \
    --output=roots-join-%j.log "$self" join "$dir" "$(realpath -m -- "$output")")
  join=${join%%;*}
  echo "$me: $count chunks of up to $per_task lines in $dir; array job $array, joining job $join"
}

task() {
  local dir=$1
  shift
  local n
  n=$(printf '%05d' "${SLURM_ARRAY_TASK_ID:?not an array task}")
  local jobs=${SLURM_CPUS_PER_TASK:-1}
  "${ROOTS_CLI:-roots-cli}" --batch --jobs "$jobs" "$@" <"$dir/part.$n" >"$dir/.out.$n.tmp"
  mv -f -- "$dir/.out.$n.tmp" "$dir/out.$n"
}

join() {
  local dir=$1 output=$2 part n missing=0
  for part in "$dir"/part.*; do
    n=${part##*.}
    if [ ! -f "$dir/out.$n" ]; then
      echo "$me: chunk $n has no output" >&2
      missing=$((missing + 1))
    elif [ "$(wc -l <"$dir/out.$n")" != "$(lines_of "$part")" ]; then
      echo "$me: chunk $n: $(wc -l <"$dir/out.$n") result lines for $(lines_of "$part") input lines" >&2
      missing=$((missing + 1))
    fi
  done
  [ "$missing" -eq 0 ] || die "$missing chunks are not whole: $output was not written"
  local temp
  temp=$(mktemp "$(dirname -- "$output")/.$(basename -- "$output").XXXXXX")
  # split named the chunks so that their order is the order of their names.
  if ! cat "$dir"/out.* >"$temp"; then
    rm -f "$temp"
    die "cannot write $output"
  fi
  chmod "$(printf '%o' $((0666 & ~$(umask))))" "$temp"
  mv -f -- "$temp" "$output"
  rm -rf -- "$dir"
}

mode=${1:-}
[ $# -gt 0 ] && shift
case $mode in
  submit) submit "$@" ;;
  task) task "$@" ;;
  join) join "$@" ;;
  *) die "usage: $me submit|task|join ... (see the comments at its top)" ;;
esac
