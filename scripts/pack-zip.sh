#!/usr/bin/env bash
# Zips every file under FOLDER into ZIP so that the same files always give
# the same bytes: the entries in sorted order, each dated SOURCE_DATE_EPOCH
# (in UTC, as zip stores local time), with the permissions 755 or 644 as
# the file is executable or not, no directory entries and no Unix extra
# fields (owners, exact times). Tarballs are stored as they are, not
# compressed again (zip's -9 would compress them all the same, so -8).
# The files' dates and permissions under FOLDER change.
# usage: SOURCE_DATE_EPOCH=SECONDS pack-zip.sh FOLDER ZIP
set -euo pipefail
folder=$1
zip=$(realpath -m "$2")
: "${SOURCE_DATE_EPOCH:?pack-zip: set SOURCE_DATE_EPOCH to the date of the files}"

cd "$folder"
find . -type f -perm /111 -exec chmod 755 {} +
find . -type f ! -perm /111 -exec chmod 644 {} +
find . -type f -exec touch -d "@$SOURCE_DATE_EPOCH" {} +
rm -f "$zip"
find . -type f | sed 's|^\./||' | LC_ALL=C sort |
  TZ=UTC zip -q -X -D -8 -n .gz:.xz:.bz2:.zip -@ "$zip"
