#!/bin/sh
# The checked-in tables are what their scripts make: the code pages from
# glibc's iconv, the naming model from Debian's word lists.
set -eu
source_dir=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
status=0
/usr/bin/python3 "$source_dir/scripts/make-code-pages.py" "$out/CodePageTables.h"
cmp "$out/CodePageTables.h" "$source_dir/conversion/CodePageTables.h" || status=1
/usr/bin/python3 "$source_dir/scripts/train-name-model.py" "$out/NameModelTables.cpp" 2>/dev/null
cmp "$out/NameModelTables.cpp" "$source_dir/conversion/NameModelTables.cpp" || status=1
[ $status -eq 0 ] && echo "1 passed, 0 failed" || echo "0 passed, 1 failed"
exit $status
