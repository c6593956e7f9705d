#!/bin/sh
# The usual command-line conventions: --help prints the usage on standard output and exits 0;
# no arguments or an unknown command print it on standard error and exit 2.
cli="$1"
tmp=$(mktemp -d) || exit 1
trap 'rm -rf "$tmp"' EXIT
fail() { echo "usage check: $*" >&2; exit 1; }
out=$("$cli" --help 2>/dev/null) || fail "--help did not exit 0"
echo "$out" | grep -q -- "--ignore-case" || fail "--help printed no usage on standard output"
out=$("$cli" compare --help 2>/dev/null) || fail "compare --help did not exit 0"
echo "$out" | grep -q "usage:" || fail "compare --help printed no usage"
for args in "" "bogus" ; do
    # shellcheck disable=SC2086
    "$cli" $args >"$tmp/out" 2>"$tmp/err"
    status=$?
    [ "$status" -eq 2 ] || fail "'$args' exited $status, not 2"
    [ -s "$tmp/out" ] && fail "'$args' wrote to standard output"
    grep -q "usage:" "$tmp/err" || fail "'$args' printed no usage on standard error"
done
out=$("$cli" --help 2>/dev/null) || fail "--help did not exit 0"
echo "$out" | grep -q -- "veltrana-cli diff --old FILE --new FILE" || fail "--help does not tell of diff"
"$cli" diff >"$tmp/out" 2>"$tmp/err"
[ "$?" -eq 2 ] || fail "diff without arguments did not exit 2"
grep -q "usage: veltrana-cli diff" "$tmp/err" || fail "diff without arguments printed no usage"
