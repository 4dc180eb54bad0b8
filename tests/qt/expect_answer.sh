#!/bin/sh
# expect_answer.sh STATUS FIRST-LINE PROGRAM [ARGUMENT...]: runs the program and fails unless
# it ends with STATUS and its first line of output, standard output and error together, is
# FIRST-LINE. An answer that should be one line must be one line: a second line fails too
# unless the status is 0 (help runs on).
expected_status=$1
expected_line=$2
shift 2
output=$("$@" 2>&1)
status=$?
first=$(printf '%s\n' "$output" | head -n 1)
lines=$(printf '%s\n' "$output" | wc -l)
if [ "$status" -ne "$expected_status" ] || [ "$first" != "$expected_line" ]; then
  printf 'status %s, expected %s; output:\n%s\n' "$status" "$expected_status" "$output"
  exit 1
fi
if [ "$expected_status" -eq 1 ] && [ "$lines" -ne 1 ]; then
  printf 'expected one line; output:\n%s\n' "$output"
  exit 1
fi
exit 0
