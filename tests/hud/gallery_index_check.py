#!/usr/bin/env python3
"""The gallery's index shows the road's picture of a window beside its layout.

    gallery_index_check.py SCRIPTS_FOLDER

Writes a small gallery in a temporary folder (a game folder with four
layouts, the renderer's report on them, a coverage table and the road's
pictures with their list), runs gallery_index.py on it as gallery.sh does and
reads index.html back: the window the road opens is shown beside the picture
of the step that opens it (not an earlier step of the same window), a window
shown from the world's entry beside the entry's picture, a window the road
does not open and a panel alone; the entry's picture heads the index. Without
the road's pictures the index says how to get them. Exits 0 and prints
"gallery index: ok" when every check holds.
"""

import os
import re
import subprocess
import sys
import tempfile


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as f:
        f.write(text)


def figures(index):
    """{layout: [image sources]} of the index's figures, and the sources of
    the figures of no layout."""
    layouts, others = {}, []
    for figure in re.findall(r'<figure[^>]*>(.*?)</figure>', index, re.S):
        sources = re.findall(r'<img src="([^"]+)"', figure)
        name = re.search(r'<figcaption><b>([^<]+\.xml)</b>', figure)
        if name:
            layouts[name.group(1)] = sources
        else:
            others.append(sources)
    return layouts, others


def main(argv):
    script = os.path.join(argv[1], 'gallery_index.py')
    faults = []
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, 'gallery')
        road = os.path.join(out, 'world')
        game = os.path.join(tmp, 'game')
        for name, root in (('DlgAlpha', 'HUDDialog'), ('DlgBeta', 'HUDDialog'), ('DlgGamma', 'HUDDialog'),
                           ('PnlAlpha', 'HUDPanel')):
            write(os.path.join(game, 'HUD', name + '.xml'),
                  '<?xml version="1.0"?>\n<%s id="1" name="%s"><Rect x="0" y="0" width="8" height="8"/></%s>\n' %
                  (root, name, root))
            write(os.path.join(out, name + '.png'), 'picture')
        report = os.path.join(tmp, 'report.txt')
        write(report, ''.join('%s.xml\t0\t%s.xml: 64 pixels painted, 3 colours\n' % (n, n)
                              for n in ('DlgAlpha', 'DlgBeta', 'DlgGamma', 'PnlAlpha')))
        coverage = os.path.join(tmp, 'coverage.txt')
        write(coverage, '# windows\nDlgAlpha road: open with the A key\nDlgBeta start: the beta bar\n'
                        'DlgGamma none: nobody opens it\n')
        steps = [('00-entry.png', '-', 'the world screen as the player enters it'),
                 ('01-DlgAlpha.png', 'DlgAlpha', 'shows the server\'s alpha'),
                 ('02-DlgAlpha.png', 'DlgAlpha', 'open with the A key'),
                 ('03-DlgGamma.png', 'DlgGamma', 'looked at')]
        write(os.path.join(road, 'steps.txt'), ''.join('%s\t%s\t%s\n' % step for step in steps))
        for step in steps:
            write(os.path.join(road, step[0]), 'picture')

        run = subprocess.run([sys.executable, script, report, out, game, '--coverage', coverage, '--road', road],
                             capture_output=True, text=True)
        if run.returncode != 0:
            faults.append('the index script failed: %s%s' % (run.stdout, run.stderr))
        index = open(os.path.join(out, 'index.html'), encoding='utf-8').read()
        layouts, others = figures(index)
        expected = {'DlgAlpha.xml': ['DlgAlpha.png', 'world/02-DlgAlpha.png'],
                    'DlgBeta.xml': ['DlgBeta.png', 'world/00-entry.png'],
                    'DlgGamma.xml': ['DlgGamma.png'],
                    'PnlAlpha.xml': ['PnlAlpha.png']}
        for layout, sources in expected.items():
            if layouts.get(layout) != sources:
                faults.append('%s shows %s, not %s' % (layout, layouts.get(layout), sources))
        if others[:1] != [['world/00-entry.png']]:
            faults.append('the index is not headed by the entry picture: %s' % others)
        if '2 beside the road' not in run.stdout:
            faults.append('the summary does not count the pictures beside the road\'s: %s' % run.stdout)

        # Without the road's pictures: the layouts alone, and how to get them.
        os.remove(os.path.join(road, 'steps.txt'))
        run = subprocess.run([sys.executable, script, report, out, game, '--coverage', coverage, '--road', road],
                             capture_output=True, text=True)
        index = open(os.path.join(out, 'index.html'), encoding='utf-8').read()
        layouts, others = figures(index)
        if run.returncode != 0 or any(len(sources) != 1 for sources in layouts.values()) or others:
            faults.append('without the road the index shows %s and %s' % (layouts, others))
        if 'bash scripts/run.sh' not in index:
            faults.append('without the road the index does not say how to paint it')

    for fault in faults:
        print('gallery index: ' + fault)
    if faults:
        return 1
    print('gallery index: ok')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
