#!/usr/bin/env python3
"""Writes the gallery's index (scripts/gallery.sh runs it).

    gallery_index.py REPORT OUT GAME_FOLDER [--coverage FILE] [--road FOLDER]

REPORT holds one line per layout the renderer painted: its file name, the
renderer's exit code and what it printed, tab-separated. OUT is the folder of
the layouts' pictures, where index.html is written. Each layout is shown with
its name, the window class that loads it and what the renderer said; a layout
that did not load or paints one flat colour is listed apart with the reason
(and the exit code is 1).

A layout alone lacks what its window's code sets (captions, texts, icons):
beside the picture of each window's layout the index shows the road's picture
of that window, as a player sees it. The coverage table (--coverage, by
default tests/specs/WorldRoadCoverage.txt) names the step that opens each
window of the world ("<window> road: <action>") or says that it shows from
the world's entry ("<window> start: ..."); the road's pictures and their
list ("steps.txt", "<file>\\t<window>\\t<action>" a line) are those the run
command paints (--road, by default OUT/world). The world screen at entry
heads the index.
"""

import glob
import html
import os
import re
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ENTRY_WINDOW = '-'


def window_classes():
    """The class that loads each layout: the world screen's table, the
    loaders named in the client's code, else the window whose source names
    the file."""
    classes = {}
    for line in open(os.path.join(ROOT, 'quenlo/GuiInterfaces/WorldDialogs.txt'), encoding='utf-8'):
        words = line.split()
        if len(words) >= 3 and not line.startswith('#'):
            classes[words[1]] = words[2]
    classes.setdefault('DlgShortcutBar_8X6.xml', classes.get('DlgShortcutBar.xml', 'DlgShortcutBar'))
    sources = {}
    for path in glob.glob(os.path.join(ROOT, 'quenlo/**/*.cpp'), recursive=True) + \
            glob.glob(os.path.join(ROOT, 'quenlo/**/*.h'), recursive=True):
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
    return loader


def window_name(game, layout):
    """The window name a dialog layout gives its root, or ''."""
    try:
        root = ET.parse(os.path.join(game, 'HUD', layout)).getroot()
    except (OSError, ET.ParseError):
        return ''
    return root.get('name', '') if root.tag == 'HUDDialog' else ''


def read_coverage(path):
    """{window: (kind, how)} of the coverage table's rows."""
    rows = {}
    if not os.path.exists(path):
        return rows
    for line in open(path, encoding='utf-8'):
        m = re.match(r'^(\S+) (\w+): (.+)$', line.rstrip('\n'))
        if m and not line.startswith('#'):
            rows[m.group(1)] = (m.group(2), m.group(3))
    return rows


def read_steps(folder):
    """The road's pictures in order: (file, window, action)."""
    path = os.path.join(folder, 'steps.txt')
    if not os.path.exists(path):
        return []
    steps = []
    for line in open(path, encoding='utf-8'):
        fields = line.rstrip('\n').split('\t')
        if len(fields) == 3 and os.path.exists(os.path.join(folder, fields[0])):
            steps.append(tuple(fields))
    return steps


def road_picture(window, coverage, steps):
    """The road's picture of the window where the road opens it (or of the
    entry, for a window shown from it): (file, what it shows), or None."""
    kind, how = coverage.get(window, ('', ''))
    for file, step_window, action in steps:
        if kind == 'road' and step_window == window and action == how:
            return file, '%s: %s' % (window, action)
        if kind == 'start' and step_window == ENTRY_WINDOW:
            return file, '%s at the world\'s entry: %s' % (window, how)
    return None


def main(argv):
    args, options = [], {}
    i = 1
    while i < len(argv):
        if argv[i] in ('--coverage', '--road') and i + 1 < len(argv):
            options[argv[i]] = argv[i + 1]
            i += 2
        else:
            args.append(argv[i])
            i += 1
    if len(args) != 3:
        sys.stderr.write(__doc__)
        return 2
    report, out, game = args
    coverage = read_coverage(options.get('--coverage', os.path.join(ROOT, 'tests/specs/WorldRoadCoverage.txt')))
    road = options.get('--road', os.path.join(out, 'world'))
    steps = read_steps(road)
    road_link = os.path.relpath(road, out)
    loader = window_classes()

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
            rows.append((layout, loader(layout), note, road_picture(window_name(game, layout), coverage, steps)))

    def image(src, alt):
        src = html.escape(src.replace(os.sep, '/'))
        return '<a href="%s"><img src="%s" alt="%s"></a>' % (src, src, html.escape(alt))

    beside = sum(1 for row in rows if row[3])
    with open(os.path.join(out, 'index.html'), 'w', encoding='utf-8') as f:
        f.write('<!DOCTYPE html>\n<html><head><meta charset="utf-8"><title>Layouts</title>\n<style>'
                'body{font-family:sans-serif;background:#111;color:#ddd}'
                'figure{display:inline-block;margin:8px;vertical-align:top}'
                'img{width:512px;border:1px solid #555;margin-right:4px}figcaption{font-size:13px;width:512px}'
                'figure.road figcaption{width:1040px}'
                'td,th{padding:2px 8px;text-align:left}</style></head><body>\n')
        f.write('<h1>%d layouts, %d painted, %d beside the road\'s picture of their window</h1>\n' %
                (len(rows) + len(failures), len(rows), beside))
        entry = [file for file, window, _ in steps if window == ENTRY_WINDOW]
        if entry:
            f.write('<figure class="road">%s<figcaption><b>The world screen as the player enters it</b>'
                    '</figcaption></figure>\n' % image(os.path.join(road_link, entry[0]), 'the world at entry'))
        else:
            f.write('<p>No pictures of the road in %s: <code>bash scripts/run.sh</code> paints them.</p>\n' %
                    html.escape(road))
        if failures:
            f.write('<h2>Not painted</h2>\n<table><tr><th>layout</th><th>class</th><th>reason</th></tr>\n')
            for layout, cls, why in failures:
                f.write('<tr><td>%s</td><td>%s</td><td>%s</td></tr>\n' %
                        (html.escape(layout), html.escape(cls), html.escape(why)))
            f.write('</table>\n')
        for layout, cls, note, seen in rows:
            pictures = image(layout[:-4] + '.png', layout)
            caption = '<b>%s</b> &mdash; %s<br>%s' % (html.escape(layout), html.escape(cls), html.escape(note))
            if seen:
                pictures += image(os.path.join(road_link, seen[0]), seen[1])
                caption += '<br>beside it, on the road: %s (%s)' % (html.escape(seen[1]), html.escape(seen[0]))
            f.write('<figure%s>%s<figcaption>%s</figcaption></figure>\n' %
                    (' class="road"' if seen else '', pictures, caption))
        f.write('</body></html>\n')
    print('gallery.sh: %d layouts painted into %s, %d not, %d beside the road\'s picture (see %s)' %
          (len(rows), out, len(failures), beside, os.path.join(out, 'index.html')))
    for layout, cls, why in failures:
        print('  %s (%s): %s' % (layout, cls, why))
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
