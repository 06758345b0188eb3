#!/bin/sh
# Screenshots of the weapon shop (two guns), the settings panel and a bought rifle in the
# hunter's hands, drawn by `hunter screenshot` into docs/. The shop opens on arrival as after a
# won mission ("GoingToGun" 1) with a balance of 12000; a click on the gun list picks the gun.
# Needs: the built hunter (build/default), xvfb, sqlite3.
set -eu
cd "$(dirname "$0")/.."
hunter=$(pwd)/build/default/hunter
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# menu OUT SCRIPT-LINES: the main menu opening on the weapon selection, a picture after 30 frames.
menu() {
  dir=$work/$(basename "$1" .png)
  mkdir -p "$dir"
  sqlite3 "$dir/settings.db" "CREATE TABLE kv(key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL CHECK(kind IN (0, 1)), ival INTEGER, sval TEXT) WITHOUT ROWID;
    INSERT INTO kv VALUES('GoingToGun', 0, 1, NULL);
    INSERT INTO kv VALUES('Coins', 0, 12000, NULL);
    INSERT INTO kv VALUES('Weapons2', 0, 1, NULL);"
  printf "$2" > "$dir/script.txt"
  xvfb-run -a -s "-screen 0 1280x720x24" "$hunter" screenshot --data-dir "$dir" --scene mainMenu \
    --script "$dir/script.txt" --frames 30 "$1" >/dev/null 2>&1
  echo "wrote $1"
}
menu docs/shop_ranch_hand.png ''
# Longbow .338, the seventh entry of the list.
menu docs/shop_longbow.png 'frame 20 click 170 259\n'
# The settings: back to the main panel, then its SETTINGS button.
menu docs/settings.png 'frame 5 click 108 678\nframe 10 click 640 260\n'

# The Valley King in the hunter's hands on level 2, the hunt started.
printf 'frame 5 click 640 90\n' > "$work/start.txt"
xvfb-run -a -s "-screen 0 1280x720x24" "$hunter" screenshot --data-dir "$work/hands" --level 2 --gun 9 \
  --script "$work/start.txt" --frames 200 docs/rifle_in_hand.png >/dev/null 2>&1
echo "wrote docs/rifle_in_hand.png"
