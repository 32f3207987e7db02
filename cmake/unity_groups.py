#!/usr/bin/env python3
"""Sorts each target's sources into unity batches that can share a unit.

    unity_groups.py BATCH_SIZE SOURCE_ROOT MANIFEST OUTPUT

MANIFEST has one line "TARGET<TAB>SOURCE" per C++ source. OUTPUT gets one
line "TARGET<TAB>SOURCE<TAB>GROUP" per source placed in a batch; a source left
out compiles on its own.

Files of one target are joined in their listed order, a batch at a time, but
never with a file that defines a file-scope name (a helper function, constant,
type or macro, usually in an anonymous namespace) that a file already in the
batch defines too: in one unit the two would collide. Names are found by a
plain scan of lines that start at column 0, which is how this tree writes its
file-scope definitions. A file with file-scope "using namespace" directives
(other than std's) shares a batch only with files that have the same ones: a
directive stays in force for the rest of the unit, and a file that has it too
already sees those names beside its own. One marked "// unity: alone" anywhere
stays out of every batch. Generated sources (outside SOURCE_ROOT) are batched
among themselves.
"""
import os
import re
import sys
from collections import OrderedDict

TYPE = re.compile(r'^(?:template\s*<[^>]*>\s*)?(?:struct|class|union|enum(?:\s+class)?|typedef)\s+([A-Za-z_]\w*)')
MACRO = re.compile(r'^#\s*define\s+([A-Za-z_]\w*)')
# A declarator at column 0: some type words, then the name, then "(", "=",
# "[", "{" or ";".
DECL = re.compile(r'^(?:[A-Za-z_][\w:<>,]*[\s\*&]+)+\**&?([A-Za-z_]\w*)\s*(?:\(|=|\[|\{|;)')
KEYWORDS = {'return', 'if', 'for', 'while', 'switch', 'case', 'default', 'namespace', 'extern', 'operator',
            'public', 'private', 'protected', 'else', 'do', 'delete', 'new', 'template', 'TEST', 'TEST_F',
            'TEST_P', 'INSTANTIATE_TEST_SUITE_P', 'BENCHMARK', 'BENCHMARK_MAIN', 'static_assert', 'main'}


ALIAS = '\x00'  # joins a using-declaration's name to what it names
USING_NAMESPACE = '\x01'  # starts a file-scope "using namespace" directive


def directives(names):
    return frozenset(n for n in names if n.startswith(USING_NAMESPACE))


def clash(a, b):
    """Whether two sets of file-scope names collide in one unit: a name both
    define, or a name one defines and the other declares by "using", or two
    "using" declarations of one name for different things."""
    if directives(a) != directives(b):
        return True
    plain_a = {n for n in a if ALIAS not in n and not n.startswith(USING_NAMESPACE)}
    plain_b = {n for n in b if ALIAS not in n and not n.startswith(USING_NAMESPACE)}
    if plain_a & plain_b:
        return True
    alias_a = dict(n.split(ALIAS, 1) for n in a if ALIAS in n)
    alias_b = dict(n.split(ALIAS, 1) for n in b if ALIAS in n)
    if plain_a & alias_b.keys() or plain_b & alias_a.keys():
        return True
    return any(alias_a[n] != alias_b[n] for n in alias_a.keys() & alias_b.keys())


def file_scope_names(path):
    names = set()
    with open(path, encoding='utf-8', errors='replace') as f:
        text = f.read()
    if '// unity: alone' in text:
        return None
    for line in text.splitlines():
        if not line or line[0] in ' \t}{/*':
            continue
        m = MACRO.match(line)
        if m:
            names.add('#' + m.group(1))
            continue
        if line.startswith('#'):
            continue
        if line.startswith('using namespace') and not line.startswith('using namespace std'):
            # Names pulled in for the rest of the unit may clash with any
            # file after it that lacks the same directive.
            names.add(USING_NAMESPACE + re.sub(r'\s+', ' ', line.split(';')[0].strip()))
            continue
        if line.startswith('using ') and not line.startswith('using namespace'):
            # "using a::b::Name;" or "using Name = ...;": the same declaration
            # may stand in two files of one unit, another one of the name not.
            m = re.match(r'using\s+([\w:]+)\s*(=\s*(.*))?;\s*$', line)
            if m:
                name = m.group(1).split('::')[-1]
                target = m.group(3) if m.group(2) else m.group(1)
                names.add(name + ALIAS + re.sub(r'\s+', '', target))
                continue
            m = re.match(r'using\s+([\w:]+)', line)
            if m:
                names.add(m.group(1).split('::')[-1])
            continue
        m = re.match(r'namespace\s+([A-Za-z_]\w*)\s*=\s*([^;]+);', line)
        if m:
            # A namespace alias, like a using-declaration, may stand twice.
            names.add(m.group(1) + ALIAS + re.sub(r'\s+', '', m.group(2)))
            continue
        if re.match(r'(?:inline\s+)?namespace\b', line):
            continue  # opening a named namespace again defines nothing
        m = TYPE.match(line)
        if m:
            names.add(m.group(1))
            continue
        head = re.split(r'[\s\*&]+', line.split('(')[0].split('=')[0].strip())[-1]
        if '::' in head:
            continue  # a member or a qualified definition
        if re.search(r'\boperator\b', line.split('(')[0]) and '::' not in line.split('(')[0]:
            # An operator for some types: the same signature twice collides.
            names.add(re.sub(r'\s+', '', line.split(')')[0]))
            continue
        m = DECL.match(line)
        if m and m.group(1) not in KEYWORDS:
            names.add(m.group(1))
    return names


def main():
    batch_size = int(sys.argv[1])
    root = os.path.join(os.path.abspath(sys.argv[2]), '')
    targets = OrderedDict()
    with open(sys.argv[3], encoding='utf-8') as f:
        for line in f:
            line = line.rstrip('\n')
            if line:
                target, source = line.split('\t')
                targets.setdefault(target, []).append(source)
    out = []
    for target, sources in targets.items():
        groups = []  # [names, count, generated]
        for source in sources:
            generated = not os.path.abspath(source).startswith(root)
            names = file_scope_names(source) if os.path.exists(source) else set()
            if names is None:
                continue
            chosen = None
            for index, group in enumerate(groups):
                g_names, count, g_generated = group
                if count >= batch_size or g_generated != generated:
                    continue
                if clash(names, g_names):
                    continue
                chosen = index
                break
            if chosen is None:
                groups.append([set(), 0, generated])
                chosen = len(groups) - 1
            groups[chosen][0] |= names
            groups[chosen][1] += 1
            out.append(f'{target}\t{source}\t{target}_{chosen}')
    with open(sys.argv[4], 'w', encoding='utf-8') as f:
        f.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
