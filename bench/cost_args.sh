# Sourced by the side-by-side cost scripts for their common arguments,
# [build dir...] [core]: `builds` (absolute; default $default_build, else
# build) and `core` (default 0), and a work folder `work` that goes at exit.
core=0
builds=()
for a in "$@"; do
  if [[ $a =~ ^[0-9]+$ ]]; then core=$a; else builds+=("$(cd "$a" && pwd)"); fi
done
(( ${#builds[@]} )) || builds=("$(cd "${default_build:-build}" && pwd)")
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 1; }
work=$(mktemp -d /tmp/sorvel-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT
