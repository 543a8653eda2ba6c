# Sourced by the CI scripts: times each stage and, when the script exits,
# prints them under the heading "== $stage_title".
#   stage_title="..."; source tools/stage_times.sh; ...; stage_done "name"
started=$(date +%s)
stage_start=$started
timings=()
stage_done() {  # name
  local now; now=$(date +%s)
  timings+=("$1 $((now - stage_start)) s")
  stage_start=$now
}
report_times() {
  echo "== $stage_title"
  printf '  %s\n' "${timings[@]}"
  echo "  total $(( $(date +%s) - started )) s"
}
trap report_times EXIT
