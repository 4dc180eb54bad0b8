#!/bin/sh
# check_manual.sh PAGE [PROGRAM]: fails unless PAGE, a built manual page, formats without a
# warning from groff (as lintian runs it) and gives whatis a NAME line, and, with PROGRAM,
# unless every option that `PROGRAM --help` names is one that PAGE's OPTIONS section defines.
page=$1
program=$2
status=0

if [ ! -s "$page" ]; then
  echo "$page is missing or empty"
  exit 1
fi

warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
  man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
if [ -n "$warnings" ]; then
  printf '%s does not format cleanly:\n%s\n' "$page" "$warnings"
  status=1
fi

if ! lexgrog "$page" >/dev/null 2>&1; then
  echo "$page has no NAME line that whatis can read"
  status=1
fi

[ -z "$program" ] && exit $status

help=$("$program" --help) || { echo "$program --help failed"; exit 1; }
# The long options anywhere in the help, and the short ones where an option is listed or used:
# "-o, --output OUT", "-o raw.c3d".
options=$(printf '%s\n' "$help" |
  grep -oE -- '(^|[ [,])(--[a-z][a-z0-9-]*|-[A-Za-z])([ ,=]|$)' |
  sed -E 's/^[ [,]//; s/[ ,=]$//' | sort -u)
if [ -z "$options" ]; then
  echo "$program --help names no option"
  exit 1
fi

# The OPTIONS section of the roff, where each option is defined in bold: \fB--output\fR.
defined=$(sed -n '/^\.SH "*OPTIONS"*$/,/^\.SH /p' "$page")
for option in $options; do
  if ! printf '%s\n' "$defined" | grep -qF -- "\\fB$option\\fR"; then
    echo "$(basename "$page") does not document $option"
    status=1
  fi
done
exit $status
