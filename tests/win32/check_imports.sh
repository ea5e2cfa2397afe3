#!/usr/bin/env bash
# Passes when the executable imports only DLLs that every Windows has: no C++ runtime,
# no libgcc, no winpthread beside the program.
set -euo pipefail
exe=$1
system='^(kernel32|user32|gdi32|comctl32|ole32|oleaut32|shell32|advapi32|msvcrt|windowscodecs|ucrtbase|api-ms-win-.*)\.dll$'
imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p')
[ -n "$imports" ] || { echo "no imports read from $exe"; exit 1; }
status=0
while read -r dll; do
    if ! echo "$dll" | tr 'A-Z' 'a-z' | grep -Eq "$system"; then
        echo "not a system DLL: $dll"
        status=1
    fi
done <<< "$imports"
echo "imports: $(echo $imports)"
exit $status
