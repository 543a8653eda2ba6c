#!/bin/bash
# Checks the shape of the library graph of a configured and built build
# directory, from what CMake declares (cmake --graphviz) and from what the
# archives really use (nm):
#   - no cycle between libraries, neither declared nor by symbol use;
#   - no library uses another one without declaring the link;
#   - no library links a platform back end (sorvel_platform_*) or uses one of
#     its symbols, except the seam itself, platform_ops(), which every
#     program's chosen back end defines. Programs and test programs choose
#     their back end; libraries never do.
# Prints every fault and exits 1 when there is one.
#
#   bash tools/check_libs.sh build/release
set -euo pipefail
build=${1:?usage: check_libs.sh BUILD_DIR}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# ---- What CMake declares ---------------------------------------------------
# Node lines: "node3" [ label = "sorvel_app", shape = octagon ];
# Edge lines: "node3" -> "node7"  // sorvel_app -> sorvel_core
cmake --graphviz="$tmp/graph.dot" "$build" >/dev/null
awk '/\[ label = / {
       match($0, /label = "[^"]*"/); name = substr($0, RSTART + 9, RLENGTH - 10)
       match($0, /shape = [a-z]*/); shape = substr($0, RSTART + 8, RLENGTH - 8)
       print name, shape }' "$tmp/graph.dot" | sort -u >"$tmp/nodes"
awk -F'// ' '/->.*\/\/ / { split($2, e, " -> "); print e[1], e[2] }' "$tmp/graph.dot" |
  sort -u >"$tmp/declared"

# Libraries are the project's static and object libraries; back ends are
# those named sorvel_platform_*.
awk '$1 ~ /^sorvel_/ && ($2 == "octagon" || $2 == "hexagon") { print $1 }' "$tmp/nodes" >"$tmp/libs"
grep -E '^sorvel_(platform_.*|.*_platform)$' "$tmp/libs" >"$tmp/backends" || true

# ---- What the archives and back-end objects use ----------------------------
# Strong global definitions only: weak ones (inline functions, templates) are
# in every archive that uses them.
: >"$tmp/defs"
: >"$tmp/uses"
while read -r lib; do
  files=()
  archive=$(find "$build" -name "lib$lib.a" -not -path '*/googletest/*' | head -n 1)
  if [ -n "$archive" ]; then
    files=("$archive")
  elif [ -f "$build/build.ninja" ]; then
    # An object library's objects as the build names them now: objects of
    # sources it no longer has may linger in its folder.
    mapfile -t files < <(ninja -C "$build" -t query "$lib" | awk -v dir="$build" '/^  input:/ { on = 1; next }
      /^  outputs:/ { on = 0 } on && /\.o$/ { print dir "/" $1 }')
  else
    mapfile -t files < <(find "$build" -path "*/CMakeFiles/$lib.dir/*" -name '*.o' | sort)
  fi
  ((${#files[@]})) || continue
  nm -g -P "${files[@]}" 2>/dev/null |
    awk -v lib="$lib" -v defs="$tmp/defs" -v uses="$tmp/uses" '
      NF < 2 { next }
      $2 ~ /^[TDBRGSi]$/ { print $1, lib >>defs }
      $2 == "U" { print lib, $1 >>uses }'
done <"$tmp/libs"

# user owner symbol, one line per symbol a library takes from another.
awk 'NR == FNR { if (!($1 in owner)) owner[$1] = $2; next }
     ($2 in owner) && owner[$2] != $1 { print $1, owner[$2], $2 }' \
  "$tmp/defs" "$tmp/uses" | sort -u >"$tmp/used"

# ---- The checks -----------------------------------------------------------
faults=0
fault() {
  echo "check_libs: $*" >&2
  faults=$((faults + 1))
}

# A back end linked, or its symbols used, by a library that is not one.
awk 'FILENAME == ARGV[1] { lib[$1] = 1; next }
     FILENAME == ARGV[2] { backend[$1] = 1; next }
     ($1 in lib) && !($1 in backend) && ($2 in backend) { print $1, $2 }' \
  "$tmp/libs" "$tmp/backends" "$tmp/declared" >"$tmp/linked_backends"
while read -r user dep; do
  fault "library $user links the platform back end $dep (only programs choose one)"
done <"$tmp/linked_backends"
awk 'FILENAME == ARGV[1] { backend[$1] = 1; next }
     !($1 in backend) && ($2 in backend) && $3 != "_Z12platform_opsv" { print }' \
  "$tmp/backends" "$tmp/used" >"$tmp/used_backends"
while read -r user owner symbol; do
  fault "library $user uses $(c++filt "$symbol") of the platform back end $owner"
done <"$tmp/used_backends"

# Uses that the declared links do not cover (the back ends' seam aside).
awk 'NR == FNR { dep[$1] = dep[$1] " " $2; next }
     function reaches(a, b,    n, i, list) {
       if (seen[a]++) return 0
       n = split(dep[a], list, " ")
       for (i = 1; i <= n; i++)
         if (list[i] == b || reaches(list[i], b)) return 1
       return 0
     }
     $3 == "_Z12platform_opsv" { next }
     { key = $1 " " $2; if (key in done) next; done[key] = 1
       delete seen
       if (!reaches($1, $2)) print $1, $2, $3 }' "$tmp/declared" "$tmp/used" >"$tmp/undeclared"
while read -r user owner symbol; do
  fault "library $user uses $(c++filt "$symbol") of $owner without linking it"
done <"$tmp/undeclared"

# Cycles, declared and by use. tsort reports a loop on standard error.
cycle_check() {  # what, edges file
  if ! tsort "$2" >/dev/null 2>"$tmp/tsort"; then
    fault "the $1 links form a cycle: $(grep -v 'input contains a loop' "$tmp/tsort" |
      sed 's/^tsort: //' | tr '\n' ' ')"
  fi
}
awk 'NR == FNR { lib[$1] = 1; next } ($1 in lib) && ($2 in lib) { print $1, $2 }' \
  "$tmp/libs" "$tmp/declared" >"$tmp/declared_libs"
cycle_check declared "$tmp/declared_libs"
awk '$3 != "_Z12platform_opsv" { print $1, $2 }' "$tmp/used" | sort -u >"$tmp/used_libs"
cycle_check used "$tmp/used_libs"

if ((faults)); then
  echo "check_libs: $faults fault(s) in the library graph of $build" >&2
  exit 1
fi
echo "check_libs: $(wc -l <"$tmp/libs") libraries, $(wc -l <"$tmp/used_libs") used links: no cycle, no undeclared use, no library on a back end"
