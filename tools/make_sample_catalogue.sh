#!/bin/sh
# Draws the sample catalogue and packs it into data/: the clip-art in data/ILLUST (illust.idx,
# MISVIEW.MV1 per album), the backgrounds and decorative frames in data/FRAME (bkg.idx and
# BKGVIEW.MV1, FRAME.idx and FRMVIEW.MV1).
#   tools/make_sample_catalogue.sh BUILD-FOLDER      (quorvi_pack built there)
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build}
pack=$build/tools/quorvi_pack
[ -x "$pack" ] || cmake --build "$build" --target quorvi_pack
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/make_sample_catalogue.py" "$work"
rm -rf "$root/data/ILLUST" "$root/data/FRAME"
cp -r "$work/ILLUST" "$work/FRAME" "$root/data/"
"$pack" "$root/data/ILLUST" illust.idx MISVIEW.MV1 "$work/illust-albums.txt" 120
"$pack" "$root/data/FRAME" bkg.idx BKGVIEW.MV1 "$work/bkg-albums.txt" 120
"$pack" "$root/data/FRAME" FRAME.idx FRMVIEW.MV1 "$work/frame-albums.txt" 120
