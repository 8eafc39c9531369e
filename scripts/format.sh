#!/usr/bin/env bash
# Formats the C and C++ files given (any other file is left alone), or every
# one the repository tracks, with the house .clang-format. With --check it changes nothing and lists the files
# that are not formatted, exiting 1 when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."

formatter=${CLANG_FORMAT:-clang-format-14}
command -v "$formatter" >/dev/null || { echo "$formatter is not installed (scripts/install-deps.sh)" >&2; exit 2; }
check=0
if [[ ${1:-} == --check ]]; then
  check=1
  shift
fi

if (($#)); then
  # Only C and C++: clang-format would take a Markdown or any other file for
  # C++ and mangle it.
  files=()
  for file in "$@"; do
    case $file in
      *.c | *.cc | *.cpp | *.h | *.hpp) files+=("$file") ;;
      *) echo "not formatted (not C or C++): $file" >&2 ;;
    esac
  done
else
  mapfile -t files < <(git ls-files -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
  # Files not yet added to git are formatted and checked too.
  mapfile -t -O "${#files[@]}" files < <(git ls-files --others --exclude-standard -- '*.c' '*.cc' '*.cpp' '*.h' '*.hpp')
fi
((${#files[@]})) || exit 0

if ((check)); then
  # Each violation is reported as "file:line:col: error: ..."; keep the file names.
  mapfile -t unformatted < <(printf '%s\0' "${files[@]}" |
    xargs -0 -P "$(nproc)" -n 16 "$formatter" --dry-run -Werror 2>&1 |
    sed -n 's/^\(.*\):[0-9]*:[0-9]*: error: .*clang-format-violations.*/\1/p' | sort -u)
  if ((${#unformatted[@]})); then
    echo "These files are not formatted (run scripts/format.sh):" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
  fi
  exit 0
fi

printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 16 "$formatter" -i
