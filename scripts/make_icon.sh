#!/usr/bin/env bash
# Draws the console's Windows icon (assets/korvane_admin.ico, committed): a navy title-bar
# gradient in a raised silver bevel with a white "K", at 16, 24, 32, 48 and 256 pixels.
# Needs ImageMagick 6 and fonts-noto-core.
set -euo pipefail
cd "$(dirname "$0")/.."
FONT=/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# /usr/bin by full path: another convert may come first on PATH.
/usr/bin/convert -size 256x256 xc:'#c0c0c0' \
  \( -size 224x224 gradient:'#000080-#1084d0' -rotate -90 \) -geometry +16+16 -composite \
  -fill white -draw 'rectangle 0,0 255,7' -draw 'rectangle 0,0 7,255' \
  -fill black -draw 'rectangle 0,248 255,255' -draw 'rectangle 248,0 255,255' \
  -fill '#808080' -draw 'rectangle 8,240 247,247' -draw 'rectangle 240,8 247,247' \
  -font "$FONT" -pointsize 190 -fill white -gravity center -annotate +0+6 K \
  -depth 8 "PNG32:$WORK/icon-256.png"
for s in 16 24 32 48; do
  /usr/bin/convert "$WORK/icon-256.png" -filter Lanczos -resize ${s}x${s} -depth 8 "PNG32:$WORK/icon-$s.png"
done
/usr/bin/convert "$WORK/icon-16.png" "$WORK/icon-24.png" "$WORK/icon-32.png" "$WORK/icon-48.png" \
  "$WORK/icon-256.png" -depth 8 assets/korvane_admin.ico
