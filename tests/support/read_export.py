#!/usr/bin/env python3
"""Reads an exported CSV or TSV file with Python's csv module and compares it with a reference
that this program did not write:

  read_export.py sqlite DB STATEMENT FILE SEPARATOR
      the rows Python's sqlite3 module reads for STATEMENT, in the text the export writes for
      each kind of value (NULL empty, integers in decimal, reals by value, blobs as 0x and
      upper-case hex)
  read_export.py files FILE SEPARATOR REFERENCE REFERENCE_SEPARATOR
      the rows of REFERENCE (a file the peer's own client wrote)

SEPARATOR is "comma" or "tab". Prints "rows N" when every row and field agrees, else the first
differences, and exits 1.
"""
import csv
import sqlite3
import sys


def read(path, separator):
    delimiter = "," if separator == "comma" else "\t"
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.reader(f, delimiter=delimiter, strict=True))


def sqlite_rows(db, statement):
    connection = sqlite3.connect(db)
    connection.text_factory = lambda b: b.decode("utf-8", errors="replace")
    cursor = connection.execute(statement)
    header = [d[0] for d in cursor.description]
    return header, cursor.fetchall()


def same_value(field, value):
    if value is None:
        return field == ""
    if isinstance(value, bytes):
        return field == "0x" + value.hex().upper()
    if isinstance(value, float):
        try:
            return float(field) == value
        except ValueError:
            return False
    return field == str(value)


def report(differences, rows):
    if differences:
        for d in differences[:10]:
            print(d)
        print("%d differences" % len(differences))
        sys.exit(1)
    print("rows %d" % rows)


def main():
    mode = sys.argv[1]
    differences = []
    if mode == "sqlite":
        db, statement, path, separator = sys.argv[2:6]
        header, expected = sqlite_rows(db, statement)
        got = read(path, separator)
        if got[0] != header:
            differences.append("header %r != %r" % (got[0], header))
        body = got[1:]
        if len(body) != len(expected):
            differences.append("%d rows, expected %d" % (len(body), len(expected)))
        for i, (fields, values) in enumerate(zip(body, expected)):
            if len(fields) != len(values) or not all(
                same_value(f, v) for f, v in zip(fields, values)
            ):
                differences.append("row %d: %r != %r" % (i + 1, fields, values))
        report(differences, len(body))
    elif mode == "files":
        path, separator, reference, reference_separator = sys.argv[2:6]
        got = read(path, separator)
        expected = read(reference, reference_separator)
        if len(got) != len(expected):
            differences.append("%d lines, expected %d" % (len(got), len(expected)))
        for i, (a, b) in enumerate(zip(got, expected)):
            if a != b:
                differences.append("line %d: %r != %r" % (i + 1, a, b))
        report(differences, len(got) - 1)
    else:
        print("unknown mode " + mode)
        sys.exit(2)


main()
