#!/usr/bin/env bash
# The floors of src/ and the one rule between them: a file includes only headers of its own
# floor or of a floor below it, and the core (every floor under the window) includes no toolkit
# header. Prints one line per include that breaks the rule, naming the file and the include, and
# fails when there is any. docs/architecture.md explains the floors.
#
#   tests/layers/check_includes.sh [SRC_DIR]     (default: the project's src/)
set -euo pipefail

src=${1:-"$(dirname "$0")/../../src"}
src=${src%/}
if [ ! -d "$src" ]; then
  echo "no such folder: $src" >&2
  exit 2
fi

# folder  level  floor. A higher level stands above a lower one; folders of one level may
# include each other. Within the window, app/ stands over frame/, frame/ over the view, the
# table tree and the dialogs, and all of them over resources/.
floors='
app            8 window
frame          7 window
view           6 window
schema         6 window
dialogs        6 window
resources      5 window
session        4 behaviour
authoring      4 behaviour
files          4 behaviour
query          3 results
ado/providers  2 data-access
ado            2 data-access
sql            1 ground
platform       1 ground
text           1 ground
'
# The highest level of the core: below it no file may include a toolkit header.
core_top=4

find "$src" -type f \( -name '*.h' -o -name '*.cpp' \) -print | LC_ALL=C sort |
  while IFS= read -r file; do
    rel=${file#"$src"/}
    printf '%s\t' "$rel"
    # Each include on a line of its own: "quoted path" or <system path>.
    sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*\(["<][^">]*[">]\).*/\1/p' "$file" |
      tr '\n' '\t'
    printf '\n'
  done |
  awk -v floors="$floors" -v core_top="$core_top" -v src="$src" '
    BEGIN {
      FS = "\t"
      n = split(floors, lines, "\n")
      count = 0
      for (i = 1; i <= n; i++) {
        if (split(lines[i], f, " ") < 3) continue
        count++
        folder[count] = f[1]; level[f[1]] = f[2] + 0; floor[f[1]] = f[3]; gsub(/-/, " ", floor[f[1]])
      }
      bad = 0
    }
    # The folder of a path inside src/: the longest listed folder it starts with.
    function folder_of(path,    i, best) {
      best = ""
      for (i = 1; i <= count; i++) {
        if (index(path, folder[i] "/") == 1 && length(folder[i]) > length(best)) best = folder[i]
      }
      return best
    }
    function report(text) { print text; bad++ }
    {
      file = $1
      from = folder_of(file)
      if (from == "") {
        report("src/" file ": the folder has no floor; give it one in tests/layers/check_includes.sh and docs/architecture.md")
        next
      }
      dir = file; sub(/\/[^\/]*$/, "", dir)
      for (k = 2; k <= NF; k++) {
        inc = $k
        if (inc == "") continue
        name = substr(inc, 2, length(inc) - 2)
        if (substr(inc, 1, 1) == "<") {
          if (level[from] <= core_top && (index(name, "wx/") == 1 || name ~ /^(gtk|gdk|glib)/)) {
            report("src/" file ": #include " inc ": " from "/ (" floor[from] ") is core and includes the window toolkit")
          }
          continue
        }
        # A quoted include is a path from src/, or one beside the file.
        target = name
        if (folder_of(target) == "" && (getline line < (src "/" dir "/" name)) >= 0) {
          close(src "/" dir "/" name)
          target = dir "/" name
        }
        to = folder_of(target)
        if (to == "") {
          report("src/" file ": #include " inc ": not a header of a folder with a floor")
          continue
        }
        if (level[to] > level[from]) {
          if (floor[to] == floor[from]) {
            report("src/" file ": #include " inc ": " from "/ reaches up to " to "/ within the " floor[from] " floor")
          } else {
            report("src/" file ": #include " inc ": " from "/ (" floor[from] ") reaches up to " to "/ (" floor[to] ")")
          }
        }
      }
    }
    END {
      if (bad > 0) {
        print bad " include(s) run up a floor; see docs/architecture.md"
        exit 1
      }
    }'
