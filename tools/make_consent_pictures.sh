#!/bin/sh
# Draws the two pictures of the consent and splash screen with ImageMagick and writes them to
# assets/hunter/ (the folder the start-up "GameId" value "hunter/" names):
#   ConsentS2.jpg  - the advert-consent text shown on the ticked consent panel (what to press
#                    next is a label of the panel, drawn over it)
#   UserSplash.jpg - the splash picture shown for six seconds before the loader
# Needs ImageMagick's convert (Debian: imagemagick) and the DejaVu fonts (fonts-dejavu-core).
set -eu
cd "$(dirname "$0")/.."
out=assets/hunter
mkdir -p "$out"
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf

"$convert" -size 1280x720 gradient:'#f3efe2'-'#e2dcc6' \
  -fill '#2f4a2a' -draw 'rectangle 0,0 1280,96' \
  -font "$bold" -pointsize 44 -fill '#f3efe2' -annotate +60+66 'Your privacy' \
  -font "$bold" -pointsize 30 -fill '#2f4a2a' -annotate +80+170 'Adverts in Hunter' \
  -font "$font" -pointsize 26 -fill '#333326' \
  -annotate +80+225 'Hunter is free to play. Short videos and small adverts pay for it.' \
  -annotate +80+270 'With your consent, our advert partners may use an advertising identifier' \
  -annotate +80+310 'of this device to choose adverts that suit you and to count how often' \
  -annotate +80+350 'they are shown. Without it you still see adverts, just not chosen for you.' \
  -font "$bold" -pointsize 30 -fill '#2f4a2a' -annotate +80+425 'What stays on this device' \
  -font "$font" -pointsize 26 -fill '#333326' \
  -annotate +80+475 'Your progress, coins and guns are saved only on this device. You can' \
  -annotate +80+515 'withdraw or give your consent again at any time under Settings.' \
  -quality 88 "$out/ConsentS2.jpg"

"$convert" -size 1280x720 gradient:'#f6b36a'-'#3b2a4a' \
  -fill '#ffe2a8' -draw 'circle 900,430 900,360' \
  -fill '#3d3a45' -draw 'polygon 0,470 160,400 330,450 520,360 700,440 880,380 1080,450 1280,390 1280,720 0,720' \
  -fill '#26262c' -draw 'polygon 0,560 200,500 420,545 640,490 860,540 1060,500 1280,540 1280,720 0,720' \
  -fill '#141416' -draw 'polygon 0,640 260,600 520,630 760,595 1000,625 1280,600 1280,720 0,720' \
  -fill '#141416' \
  -draw 'polygon 250,600 262,520 274,600' -draw 'polygon 232,610 262,470 292,610' \
  -draw 'polygon 1060,610 1078,500 1096,610' -draw 'polygon 1040,620 1078,450 1116,620' \
  -draw 'ellipse 690,560 70,30 0,360' \
  -draw 'rectangle 640,575 650,625' -draw 'rectangle 660,578 670,628' \
  -draw 'rectangle 712,578 722,628' -draw 'rectangle 732,575 742,625' \
  -draw 'polygon 745,548 790,500 802,508 770,560' \
  -draw 'ellipse 800,500 18,11 0,360' \
  -stroke '#141416' -strokewidth 5 \
  -draw 'line 795,492 780,455' -draw 'line 782,462 766,450' -draw 'line 784,470 800,452' \
  -draw 'line 805,490 822,456' -draw 'line 818,464 836,452' -draw 'line 816,470 806,450' \
  -stroke none \
  -font "$bold" -pointsize 150 -fill '#00000060' -gravity north -annotate +6+126 'HUNTER' \
  -fill '#fff4dc' -annotate +0+120 'HUNTER' \
  -font "$font" -pointsize 34 -fill '#fff4dc' -annotate +0+290 'The valley is waiting' \
  -quality 88 "$out/UserSplash.jpg"
echo "wrote $out/ConsentS2.jpg and $out/UserSplash.jpg"
