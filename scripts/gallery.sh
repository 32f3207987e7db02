#!/usr/bin/env bash
# Paints every layout of a game folder (the sample game folder that the
# build writes, build/generated/data, unless another is given) with the
# layout renderer: one picture per dialog, panel and menu layout of its HUD
# folder in build/gallery/<layout>.png, and build/gallery/index.html showing
# each picture with its layout's name, the window class that loads it and
# what the renderer said. A layout that fails to load or paints one flat
# colour is listed there with the reason.
#
#     bash scripts/gallery.sh [GAME_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
game=${1:-build/generated/data}
out=build/gallery
mkdir -p build "$out"
echo "gallery.sh: building the layout renderer (log: build/gallery.log)"
if ! KYV_BUILD_TARGET=kyvlayoutrender bash scripts/build.sh build >build/gallery.log 2>&1; then
    tail -n 40 build/gallery.log
    echo "gallery.sh: the build failed" >&2
    exit 1
fi
[ -d "$game/HUD" ] || { echo "gallery.sh: no HUD folder in $game" >&2; exit 1; }

# One line per layout: name, exit code, what the renderer printed.
report=$(mktemp)
trap 'rm -f "$report"' EXIT
rm -f "$out"/*.png
for file in "$game"/HUD/*.xml; do
    layout=$(basename "$file")
    root=$(python3 -c '
import sys, xml.etree.ElementTree as ET
try:
    print(ET.parse(sys.argv[1]).getroot().tag)
except Exception:
    print("")' "$file")
    case "$root" in
    HUDDialog | HUDPanel | ChildMenu) ;;
    *) continue ;; # style sheets, string tables, trees
    esac
    set +e
    said=$(./build/tests/support/kyvlayoutrender --game-folder "$game" "$layout" "$out/${layout%.xml}.png" 2>&1)
    code=$?
    set -e
    printf '%s\t%s\t%s\n' "$layout" "$code" "${said//$'\n'/ }" >>"$report"
done

python3 - "$report" "$out" <<'EOF'
import glob, html, os, re, sys

report, out = sys.argv[1], sys.argv[2]

# The class that loads each layout: the world screen's table, the loaders
# named in the client's code, else the window whose source names the file.
classes = {}
for line in open('quenlo/GuiInterfaces/WorldDialogs.txt', encoding='utf-8'):
    words = line.split()
    if len(words) >= 3 and not line.startswith('#'):
        classes[words[1]] = words[2]
classes.setdefault('DlgShortcutBar_8X6.xml', classes.get('DlgShortcutBar.xml', 'DlgShortcutBar'))
sources = {}
for path in glob.glob('quenlo/**/*.cpp', recursive=True) + glob.glob('quenlo/**/*.h', recursive=True):
    sources[path] = open(path, encoding='utf-8', errors='replace').read()
for text in sources.values():
    for cls, name in re.findall(r'Load(?:Ui|PanelUi)<(\w+)>\(\s*"([\w.]+\.xml)"', text):
        classes.setdefault(name, cls)
    for name in re.findall(r'LoadPlainDialog\(\s*"([\w.]+\.xml)"', text):
        classes.setdefault(name, 'CHUDDialog (plain)')


def loader(layout):
    if layout in classes:
        return classes[layout]
    stem = layout[:-4]
    for base in (stem, re.sub(r'_8X6$', '', stem)):
        for path, text in sorted(sources.items()):
            if '"%s.xml"' % base in text or '"%s"' % base in text:
                owner = os.path.splitext(os.path.basename(path))[0]
                kind = 'menu of ' if layout.startswith('Menu') else ''
                return kind + owner
    return '-'


rows, failures = [], []
for line in open(report, encoding='utf-8'):
    layout, code, said = line.rstrip('\n').split('\t', 2)
    painted = re.search(r'(\d+) pixels painted, (\d+) colours', said)
    if code != '0':
        failures.append((layout, loader(layout), said or 'exit code %s' % code))
    elif not painted or int(painted.group(2)) < 2:
        failures.append((layout, loader(layout), 'paints one flat colour: ' + said))
    else:
        note = said.split(': ', 1)[-1]
        if int(painted.group(1)) == 0:
            note += ' (the window paints nothing at start: only its place is shaded)'
        rows.append((layout, loader(layout), note))

with open(os.path.join(out, 'index.html'), 'w', encoding='utf-8') as f:
    f.write('<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>Layouts</title>\n<style>'
            'body{font-family:sans-serif;background:#111;color:#ddd}'
            'figure{display:inline-block;margin:8px;vertical-align:top;width:520px}'
            'img{width:512px;border:1px solid #555}figcaption{font-size:13px}'
            'td,th{padding:2px 8px;text-align:left}</style></head><body>\n')
    f.write('<h1>%d layouts, %d painted</h1>\n' % (len(rows) + len(failures), len(rows)))
    if failures:
        f.write('<h2>Not painted</h2>\n<table><tr><th>layout</th><th>class</th><th>reason</th></tr>\n')
        for layout, cls, why in failures:
            f.write('<tr><td>%s</td><td>%s</td><td>%s</td></tr>\n' %
                    (html.escape(layout), html.escape(cls), html.escape(why)))
        f.write('</table>\n')
    for layout, cls, note in rows:
        picture = html.escape(layout[:-4] + '.png')
        f.write('<figure><a href="%s"><img src="%s" alt="%s"></a><figcaption><b>%s</b> &mdash; %s<br>%s'
                '</figcaption></figure>\n' % (picture, picture, html.escape(layout), html.escape(layout),
                                            html.escape(cls), html.escape(note)))
    f.write('</body></html>\n')
print('gallery.sh: %d layouts painted into %s, %d not (see %s)' %
      (len(rows), out, len(failures), os.path.join(out, 'index.html')))
for layout, cls, why in failures:
    print('  %s (%s): %s' % (layout, cls, why))
sys.exit(1 if failures else 0)
EOF
