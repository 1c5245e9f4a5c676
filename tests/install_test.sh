#!/usr/bin/env bash
# Installs into a scratch prefix and checks what a desktop needs: both programs, a valid desktop
# entry, the icon, and the .sdk file type mapped to Numquill.
#
#   tests/install_test.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
DESTDIR="" cmake --install "$build" --prefix "$prefix" > /dev/null
fail() {
  echo "FAIL: $*"
  exit 1
}
for f in bin/numquill bin/numquill-cli share/applications/numquill.desktop \
  share/icons/hicolor/scalable/apps/numquill.svg share/mime/packages/numquill.xml; do
  [ -e "$prefix/$f" ] || fail "$f not installed"
done
if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$prefix/share/applications/numquill.desktop" || fail "desktop entry"
fi
grep -q '^MimeType=application/x-numquill-puzzle;' "$prefix/share/applications/numquill.desktop" ||
  fail "desktop entry does not take .sdk files"
if command -v update-mime-database > /dev/null; then
  # The install refreshed the MIME cache: *.sdk must map to our type.
  grep -q 'application/x-numquill-puzzle:\*\.sdk' "$prefix/share/mime/globs2" ||
    fail "*.sdk is not application/x-numquill-puzzle"
fi
"$prefix/bin/numquill-cli" --help > /dev/null || fail "installed numquill-cli does not run"
echo "install: all checks passed"
