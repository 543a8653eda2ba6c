#!/bin/bash
# Checks the house layout of every tracked C++ file:
#   - each is as clang-format 14 leaves it under .clang-format (other
#     versions lay some lines out differently, so another one is refused);
#   - no const stands in front of the type it qualifies, also where
#     clang-format's own pass leaves it (before a template parameter or a
#     qualified name: "const T&", "const std::string").
# Prints every fault and exits 1 when there is one. Fix a file with
# "clang-format -i <file>", or what you changed with "git clang-format".
#
#   bash tools/check_format.sh
set -euo pipefail
cd "$(dirname "$0")/.."

format=clang-format-14
command -v "$format" >/dev/null || format=clang-format
version=$("$format" --version 2>/dev/null || true)
if [[ $version != *"version 14."* ]]; then
  echo "check_format: needs clang-format 14 (found: ${version:-none})" >&2
  exit 1
fi

status=0
report=$(mktemp)
trap 'rm -f "$report"' EXIT
# clang-format names each file it would change, with the lines, on stderr.
if ! git ls-files -z '*.cpp' '*.h' | xargs -0 -P "$(nproc)" -n 16 "$format" --dry-run --Werror 2>"$report"; then
  grep -oE '^[^:]+\.(cpp|h)' "$report" | sort -u | sed 's/^/check_format: not formatted: /'
  status=1
fi

# Lines that open with const, or have it right after "(", "," or "<" or after
# a specifier, put it before its type. Comment lines are left out.
if git grep -nE '(^\s*|[(,<]\s*|\b(static|inline|extern|thread_local|mutable|constexpr) )const [A-Za-z_]' \
  -- '*.cpp' '*.h' | grep -vE '^[^:]+:[0-9]+:\s*(//|/?\*)' | sed 's/^/check_format: const before its type: /'; then
  status=1
fi

if ((status == 0)); then
  echo "check_format: $(git ls-files '*.cpp' '*.h' | wc -l) files formatted, const after the type everywhere"
fi
exit $status
