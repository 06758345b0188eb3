#!/bin/sh
# Screenshots of the consent screen, the splash and the main menu with its promotion icon, taken
# from the game in a real window (on its own Xvfb display) with ImageMagick's import, into docs/;
# and the view from the stand by day, at dawn and at dusk (levels 2, 3 and 4), the scope, thermal
# vision and the bullet camera, drawn by `hunter screenshot` (the last three on level 2 with the
# built-in hunter aiming; it fires at about frame 95); a wanted hunt's briefing with its poster;
# level 29 at Low and at High quality side by side; and on level 10, aimed by the mouse as a
# player would, the scope on a boar and a bear charging the stand.
# The main menu's icons come from the icon cache: two icons drawn here with ImageMagick and a
# saved catalogue naming them, so no network is needed.
# Needs: the built hunter (build/default), xvfb, imagemagick, sqlite3, fonts-dejavu-core.
set -eu
cd "$(dirname "$0")/.."
hunter=$(pwd)/build/default/hunter
convert=/usr/bin/convert
[ -x "$convert" ] || convert=convert
bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# shot DATA_DIR SCRIPT SECONDS OUT: the game from scene 0, a picture of the screen SECONDS later.
shot() {
  xvfb-run -a -s "-screen 0 1280x720x24" sh -c "
    '$hunter' --data-dir '$1' --script '$2' --frames 100000 & game=\$!
    sleep $3; import -window root '$4'; kill \$game; wait \$game || true" >/dev/null 2>&1
  echo "wrote $4"
}

# The consent screen: tick the box (bottom left) after a second.
printf 'frame 60 click 107 50\n' > "$work/tick.txt"
shot "$work/consent" "$work/tick.txt" 3 docs/consent.png
# Tick, accept (bottom right), and the splash.
printf 'frame 60 click 107 50\nframe 90 click 1090 50\n' > "$work/accept.txt"
shot "$work/splash" "$work/accept.txt" 4 docs/splash.png

mkdir -p "$work/menu"
icon() {
  "$convert" -size 256x256 xc:none -fill "$2" -draw 'roundrectangle 8,8 248,248 40,40' \
    -fill '#ffffff' -draw "$3" -font "$bold" -pointsize 40 -fill '#ffffff' -gravity south -annotate +0+22 "$4" \
    "$work/menu/$1.png"
}
icon com.hunter.fishing '#1f6f9c' 'ellipse 128,112 70,34 0,360 polygon 190,112 236,80 236,144' 'FISHING'
icon com.hunter.ducks '#7a5a1c' 'ellipse 118,120 62,40 0,360 circle 176,82 176,58 polygon 196,80 232,88 196,96' 'DUCKS'
catalogue='{"icons": ["https://promo.example/icons/com.hunter.fishing.png", "https://promo.example/icons/com.hunter.ducks.png"]}'
sqlite3 "$work/menu/settings.db" "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL CHECK(kind IN (0, 1)), ival INTEGER, sval TEXT) WITHOUT ROWID;
  INSERT INTO kv VALUES('Consenttttt', 0, 1, NULL);
  INSERT INTO kv VALUES('ConsentAd', 0, 1, NULL);
  INSERT INTO kv VALUES('PromoCatalogueUrl', 1, NULL, 'http://127.0.0.1:9/catalogue.json');
  INSERT INTO kv VALUES('PromoCatalogue', 1, NULL, '$catalogue');"
: > "$work/none.txt"
shot "$work/menu" "$work/none.txt" 10 docs/main_menu_promo.png

# view OUT FRAMES SCRIPT-LINES: level 2 with the built-in hunter, a picture after FRAMES frames.
view() {
  printf "$3" > "$work/view.txt"
  xvfb-run -a -s "-screen 0 1280x720x24" "$hunter" screenshot --data-dir "$work/view$2" --level 2 --bot \
    --script "$work/view.txt" --frames "$2" "$1" >/dev/null 2>&1
  echo "wrote $1"
}
start='frame 3 click 640 90\n'
# The view from the stand: level 2 is played by day, 3 at dawn and 4 at dusk.
stand() {
  xvfb-run -a -s "-screen 0 1280x720x24" "$hunter" screenshot --data-dir "$work/stand$2" --level "$2" --bot \
    --script "$work/start.txt" --frames 40 "$1" >/dev/null 2>&1
  echo "wrote $1"
}
printf "$start" > "$work/start.txt"
stand docs/normal.png 2
stand docs/dawn.png 3
stand docs/dusk.png 4
# The scope (its button, then the zoom slider pushed up) on the deer the hunter is aiming at.
view docs/scope.png 80 "${start}frame 12 click 990 80\nframe 20 touch 1 began 30 250\nframe 22 touch 1 moved 30 300\nframe 24 touch 1 moved 30 330\nframe 26 touch 1 ended 30 330\n"
# Thermal vision (T) through the scope, zoomed as for the scope picture.
view docs/thermal.png 88 "${start}frame 40 key t down\nframe 41 key t up\nframe 45 click 990 80\n\
frame 52 touch 1 began 30 250\nframe 54 touch 1 moved 30 300\nframe 56 touch 1 moved 30 350\nframe 58 touch 1 ended 30 350\n"
# The bullet camera riding beside the shot.
view docs/bullet_camera.png 250 "$start"

# The briefing of a wanted hunt: the poster of the stag "Twelve Points" (wanted target 6).
xvfb-run -a -s "-screen 0 1280x720x24" "$hunter" screenshot --data-dir "$work/wanted" --level 0 --wanted 6 \
  --frames 30 docs/wanted.png >/dev/null 2>&1
echo "wrote docs/wanted.png"

# Level 29 from the stand at Low (left) and High (right) quality, side by side: the graphics
# level is the saved "Settings" value, as the settings panel saves it.
for q in 0 2; do
  mkdir -p "$work/quality$q"
  sqlite3 "$work/quality$q/settings.db" "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL CHECK(kind IN (0, 1)), ival INTEGER, sval TEXT) WITHOUT ROWID;
    INSERT INTO kv VALUES('Settings', 0, $q, NULL);"
  printf 'frame 30 click 640 90\n' > "$work/quality.txt"
  xvfb-run -a -s "-screen 0 1280x720x24" "$hunter" screenshot --data-dir "$work/quality$q" --level 29 \
    --script "$work/quality.txt" --frames 150 "$work/quality$q.png" >/dev/null 2>&1
done
"$convert" "$work/quality0.png" -size 16x720 xc:black "$work/quality2.png" +append docs/quality_low_high.png
echo "wrote docs/quality_low_high.png"

# aimed OUT GUN FRAMES SCRIPT-LINES: level 10 with GUN, aimed by SCRIPT-LINES (no bot).
# The hunt locks the pointer once started, so each "mouse move" turns the view by its distance
# from the last one: 0.08 degrees a pixel in the open view and 0.05 in the scope divided by the
# zoom slider's value.
# The slider's track runs from y 170 (weakest) to 470 (strongest); the right button opens the
# scope, the left one fires. (Scripts have no wheel event, so the zoom is dragged.)
aimed() {
  printf "$4" > "$work/aimed.txt"
  xvfb-run -a -s "-screen 0 1280x720x24" "$hunter" screenshot --data-dir "$work/aimed$3" --level 10 \
    --gun "$2" --script "$work/aimed.txt" --frames "$3" "$1" >/dev/null 2>&1
  echo "wrote $1"
}
# Start with the mouse at the centre; the turn to the right over the river finds the boar.
turn='frame 1 mouse move 640 360\nframe 3 click 640 90\n'
# The scope on a boar: the Valley King (gun 9), the scope at about 5x, re-aimed on the boar
# walking by the river, then zoomed to about 16x and re-aimed once more.
aimed docs/scope_boar.png 9 80 "${turn}frame 10 mouse move 952 360\nframe 12 mouse move 952 220\n\
frame 20 mouse 1 down\nframe 21 mouse 1 up\n\
frame 30 touch 1 began 30 250\nframe 32 touch 1 moved 30 300\nframe 34 touch 1 moved 30 376\nframe 36 touch 1 ended 30 376\n\
frame 62 mouse move 871 220\n\
frame 64 touch 2 began 30 376\nframe 66 touch 2 moved 30 420\nframe 68 touch 2 moved 30 458\nframe 70 touch 2 ended 30 458\n\
frame 72 mouse move 731 202\n"
# A charging bear: a shot into the meadow at frame 20 sets the bear on the stand; the scope
# (the Ranch Hand near its strongest zoom, the readout clear of the slider's handle) follows it
# in from about 50 m to 15 m.
aimed docs/charging_bear.png 0 510 "${turn}frame 10 mouse move 900 360\nframe 12 mouse move 900 300\n\
frame 20 mouse 0 down\nframe 21 mouse 0 up\n\
frame 355 mouse move 879 180\nframe 358 mouse 1 down\nframe 359 mouse 1 up\n\
frame 365 touch 1 began 30 250\nframe 367 touch 1 moved 30 350\nframe 369 touch 1 moved 30 458\nframe 371 touch 1 ended 30 458\n\
frame 470 mouse move 879 -249\n"
