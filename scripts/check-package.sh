#!/usr/bin/env bash
# Installs the package into a scratch root (dpkg-deb -x, no system change) and runs the
# installed programs from there: korva-suitedb makes a database, korva-report writes it to a
# PDF. Fails when anything the programs need is missing from the package.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(scripts/package.sh)
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
echo "Package: $(basename "$deb")"
dpkg-deb -f "$deb" Depends | sed 's/^/Depends: /'
for program in korva-host korva-report korva-sql korva-suitedb; do
  "$root/usr/bin/$program" --version >/dev/null
  [ -f "$root/usr/share/man/man1/$program.1.gz" ] || { echo "no manual page for $program"; exit 1; }
done
# Nothing may come from the build tree: the installed module and libraries only.
libs=$(ldd "$root/usr/bin/korva-report" | grep -c "$PWD/build" || true)
[ "$libs" -eq 0 ] || { echo "korva-report links libraries of the build tree"; exit 1; }
"$root/usr/bin/korva-suitedb" create "$root/demo.db" >/dev/null
KORVA_HOST_PASSWORD=demo KORVA_ROLE_PASSWORD=korva "$root/usr/bin/korva-report" --quiet \
  --database "$root/demo.db" --from 01/01/2024 --to 31/12/2024 --output "$root/relatorio.pdf"
head -c 5 "$root/relatorio.pdf" | grep -q '%PDF-'
pdftotext "$root/relatorio.pdf" - | grep -q 'Valor Total'
echo "The installed korva-suitedb and korva-report wrote a report from the package."
