#!/usr/bin/env python3
"""The texts check: no text that the user can see stands as a string literal in window code.

Window code is every file of the window floor of src/ (docs/architecture.md). A literal counts
as a text the user could see when it holds a word with a blank beside it or a capitalised word
("Settings", "&Help", "not connected"); the system's texts live in text/ and the core and are
used by name. The few literals of window code that look like texts and are not (toolkit names,
key names, file patterns) are listed in allowed.txt beside this script, each with its reason.
Prints one line per literal found, naming file, line and literal, and fails when there is any.

    tests/texts/check_texts.py [SRC_DIR] [ALLOWED_FILE]
"""
import os
import re
import sys

WINDOW = ("app", "frame", "view", "schema", "dialogs", "resources")
# A letter beside a blank, a capitalised word, a mnemonic ("E&xit"), or a word in capitals alone
# ("SAVE", "OK").
LOOKS_LIKE_TEXT = re.compile(
    r"[A-Za-z][ \t]|[ \t][A-Za-z]|(?<![A-Za-z0-9_])[A-Z][a-z]|&[A-Za-z]|^[A-Z]{2,}$")


def literals(source):
    """(line, text) of each string literal outside comments, preprocessor lines included
    except #include."""
    i, n, line = 0, len(source), 1
    while i < n:
        c = source[i]
        if c == "\n":
            line += 1
            i += 1
        elif source.startswith("//", i):
            i = source.find("\n", i)
            i = n if i < 0 else i
        elif source.startswith("/*", i):
            end = source.find("*/", i + 2)
            end = n if end < 0 else end + 2
            line += source.count("\n", i, end)
            i = end
        elif source.startswith("#include", i) or source.startswith("# include", i):
            i = source.find("\n", i)
            i = n if i < 0 else i
        elif c == "R" and source.startswith('R"', i) and (i == 0 or not (source[i - 1].isalnum() or source[i - 1] == "_") or source[i - 1] in "u8LU"):
            open_paren = source.find("(", i + 2)
            delim = source[i + 2:open_paren]
            close = source.find(")" + delim + '"', open_paren)
            close = n if close < 0 else close
            yield line, source[open_paren + 1:close]
            end = close + len(delim) + 2
            line += source.count("\n", i, end)
            i = end
        elif c == "'":
            # A character literal, or a digit separator (1'000), which has a digit before it.
            if i > 0 and source[i - 1].isalnum():
                i += 1
                continue
            j = i + 1
            while j < n and source[j] != "'":
                j += 2 if source[j] == "\\" else 1
            i = j + 1
        elif c == '"':
            j = i + 1
            while j < n and source[j] != '"':
                j += 2 if source[j] == "\\" else 1
            yield line, source[i + 1:j]
            i = j + 1
        else:
            i += 1


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "src")
    allowed_path = sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "allowed.txt")
    if not os.path.isdir(src):
        print(f"no such folder: {src}", file=sys.stderr)
        return 2
    # Each line of the allow-list: file (from src/) | literal as written | reason.
    allowed = set()
    with open(allowed_path, encoding="utf-8") as f:
        for number, entry in enumerate(f, 1):
            entry = entry.rstrip("\n")
            if not entry.strip() or entry.lstrip().startswith("#"):
                continue
            parts = entry.split(" | ")
            if len(parts) != 3 or not parts[2].strip():
                print(f"{allowed_path}:{number}: not 'file | literal | reason'", file=sys.stderr)
                return 2
            allowed.add((parts[0].strip(), parts[1]))
    found = 0
    for folder in WINDOW:
        for root, _, files in os.walk(os.path.join(src, folder)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(root, name)
                rel = os.path.relpath(path, src)
                with open(path, encoding="utf-8") as f:
                    source = f.read()
                for line, text in literals(source):
                    if LOOKS_LIKE_TEXT.search(text) and (rel, text) not in allowed:
                        print(f'src/{rel}:{line}: "{text}"')
                        found += 1
    if found:
        print(f"{found} text(s) of the user stand in window code; give each a name in text/ "
              "(or, when it is no text of the user, a line in tests/texts/allowed.txt)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
