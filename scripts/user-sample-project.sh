#!/usr/bin/env bash
# The user's own copy of the sample project, ~/Documents/Calvora/<name>:
# copied from the template beside the program (which every build may write
# again) the first time, created with its folder when missing, and never
# overwritten afterwards, since the user's meters are saved in it. Prints the
# copy's path.
#
#   scripts/user-sample-project.sh TEMPLATE
set -euo pipefail

template=$1
folder=${HOME:?}/Documents/Calvora
copy=$folder/$(basename "$template")

if [[ ! -e $copy && ! -L $copy ]]; then
  [[ -f $template ]] || {
    echo "run.sh: the sample project $template is missing" >&2
    exit 1
  }
  mkdir -p "$folder"
  # Copied aside, then linked in place: the link fails rather than replace a
  # copy another start made meanwhile.
  staged=$(mktemp "$copy.copying-XXXXXX")
  trap 'rm -f "$staged"' EXIT
  cat "$template" >"$staged"
  chmod u+rw,go+r "$staged"
  if ln "$staged" "$copy" 2>/dev/null; then
    echo "run.sh: your copy of the sample project is $copy" >&2
  fi
fi
printf '%s\n' "$copy"
