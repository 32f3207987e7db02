#!/usr/bin/env python3
"""Turns classes.txt into the module's class and property definitions.

    gen_classes.py OUTDIR classes.txt

writes OUTDIR/ClassCatalogue.cpp.

The class numbers, parents and property counts are checked before anything
is written; a mismatch stops the build with the line at fault. Property names
and texts are written as GBK bytes in octal escapes, so the source never
carries text in any other encoding.
"""

import os
import shlex
import struct
import sys

CLASS_COUNT = 82

PROP_TYPES = {
    'text': 'PT_STRING',
    'vector': 'PT_VECTOR',
    'colour': 'PT_COLOR',
    'real': 'PT_REAL',
    'bool': 'PT_BOOL',
    'int': 'PT_LONGINT',
    'rotation': 'PT_ROTATION',
}


class CatalogueError(Exception):
    pass


def c_string(text):
    """A C string literal of the text's GBK bytes."""
    out = ['"']
    for byte in text.encode('gbk'):
        ch = chr(byte)
        if byte < 0x20 or byte >= 0x7f or ch in '"\\?':
            out.append('\\%03o' % byte)
        else:
            out.append(ch)
    out.append('"')
    return ''.join(out)


def c_float(value):
    # Single precision is what the record holds; write the rounded value back
    # exactly so that the compiler makes the same float.
    single = struct.unpack('<f', struct.pack('<f', value))[0]
    text = repr(single)
    if 'e' not in text and '.' not in text and 'inf' not in text:
        text += '.0'
    return text + 'f'


def parse_number(word, line_no):
    try:
        return float(word)
    except ValueError:
        raise CatalogueError('line %d: %r is not a number' % (line_no, word))


class Prop:
    def __init__(self, words, line_no):
        if len(words) < 2:
            raise CatalogueError('line %d: a property needs a name and a type' % line_no)
        self.name = words[0]
        self.type_word = words[1]
        if self.type_word not in PROP_TYPES:
            raise CatalogueError('line %d: unknown property type %r' % (line_no, self.type_word))
        rest = words[2:]
        self.flags = 0
        if rest and rest[-1].startswith('[') and rest[-1].endswith(']'):
            self.flags = int(rest[-1][1:-1], 16)
            rest = rest[:-1]
        self.vector = None
        self.real = 0.0
        self.text = None
        if self.type_word == 'text':
            if len(rest) != 1:
                raise CatalogueError('line %d: a text property needs one default' % line_no)
            self.text = None if rest[0] == '-' else rest[0]
        elif self.type_word in ('vector', 'colour'):
            if len(rest) != 3:
                raise CatalogueError('line %d: a vector default needs three numbers' % line_no)
            self.vector = [parse_number(w, line_no) for w in rest]
        elif self.type_word == 'rotation':
            if rest:
                raise CatalogueError('line %d: rotations have no default' % line_no)
        else:
            if len(rest) != 1:
                raise CatalogueError('line %d: one default expected' % line_no)
            self.real = parse_number(rest[0], line_no)
            if self.type_word == 'bool' and self.real not in (0.0, 1.0):
                raise CatalogueError('line %d: a bool default is 0 or 1' % line_no)


class ClassEntry:
    def __init__(self, words, line_no):
        self.line_no = line_no
        try:
            self.number = int(words[1])
            self.name = words[2]
            keys = dict(w.split('=', 1) for w in words[3:])
            self.parent = keys['parent']
            self.flags = int(keys['flags'], 16)
            self.plugin = keys['plugin']
            self.prop_count = int(keys['props'])
            self.impl = keys.get('impl')
        except (IndexError, KeyError, ValueError) as error:
            raise CatalogueError('line %d: bad class line (%s)' % (line_no, error))
        self.props = []


def parse(path):
    classes = []
    with open(path, encoding='utf-8') as source:
        for line_no, line in enumerate(source, 1):
            stripped = line.strip()
            if not stripped or stripped.startswith('#'):
                continue
            words = shlex.split(stripped, posix=True)
            if words[0] == 'class':
                classes.append(ClassEntry(words, line_no))
            elif classes:
                classes[-1].props.append(Prop(words, line_no))
            else:
                raise CatalogueError('line %d: property before any class' % line_no)
    return classes


def check(classes):
    if len(classes) != CLASS_COUNT:
        raise CatalogueError('%d classes, %d expected' % (len(classes), CLASS_COUNT))
    names = {}
    for index, entry in enumerate(classes):
        if entry.number != index + 1:
            raise CatalogueError('line %d: class number %d out of order' % (entry.line_no, entry.number))
        if entry.name in names:
            raise CatalogueError('line %d: class %s twice' % (entry.line_no, entry.name))
        names[entry.name] = index
        if len(entry.props) != entry.prop_count:
            raise CatalogueError('line %d: %s has %d properties, props=%d' %
                                 (entry.line_no, entry.name, len(entry.props), entry.prop_count))
    for entry in classes:
        if entry.parent == '-':
            if entry.number != 1:
                raise CatalogueError('line %d: only BaseClass has no parent' % entry.line_no)
        elif entry.parent not in names:
            raise CatalogueError('line %d: unknown parent %s' % (entry.line_no, entry.parent))
    if classes[0].impl is None:
        raise CatalogueError('the first class needs an implementation')
    return names


def builder_of(entry, classes, names):
    """The C++ class that builds objects of this class."""
    while entry.impl is None:
        entry = classes[names[entry.parent]]
    return entry.impl


def generate(classes, names, out_path):
    out = []
    emit = out.append
    emit('// Generated by gen_classes.py from classes.txt. Do not edit.')
    emit('#include "ClassCatalogue.h"')
    emit('')
    emit('#include "ObjectClasses.h"')
    emit('')
    emit('namespace {')
    emit('')
    emit('template <typename T>')
    emit('ILTBaseClass* ConstructObject(void* memory)')
    emit('{')
    emit('    return new (memory) T();')
    emit('}')
    emit('')
    emit('// The memory is the engine\'s: only the destructor runs here.')
    emit('void DestructObject(ILTBaseClass* object)')
    emit('{')
    emit('    if (object)')
    emit('        object->~ILTBaseClass();')
    emit('}')
    emit('')
    plugins = sorted({e.plugin for e in classes if e.plugin != '-'})
    for plugin in plugins:
        emit('IObjectPlugin* Create%s()' % plugin)
        emit('{')
        emit('    return new %s();' % plugin)
        emit('}')
        emit('')
    for entry in classes:
        if not entry.props:
            continue
        emit('PropDef g_Props%d[%d] = {' % (entry.number, len(entry.props)))
        for prop in entry.props:
            text = c_string(prop.text) if prop.text is not None else 'nullptr'
            emit('    {%s, %s, {}, %s, %s, 0x%xu, {0, 0}},' %
                 (c_string(prop.name), PROP_TYPES[prop.type_word], c_float(prop.real), text, prop.flags))
        emit('};')
    emit('')
    emit('} // namespace')
    emit('')
    emit('ClassDef g_KyvClassDefs[%d] = {' % len(classes))
    for entry in classes:
        parent = 'nullptr' if entry.parent == '-' else '&g_KyvClassDefs[%d]' % names[entry.parent]
        builder = builder_of(entry, classes, names)
        plugin = 'nullptr' if entry.plugin == '-' else '&Create%s' % entry.plugin
        props = 'g_Props%d' % entry.number if entry.props else 'nullptr'
        emit('    {%s, %s, 0x%xu, &ConstructObject<%s>, &DestructObject, %s, %d, %s,' %
             (c_string(entry.name), parent, entry.flags, builder, plugin, len(entry.props), props))
        emit('     static_cast<int32_t>(sizeof(%s)), {nullptr, nullptr}},' % builder)
    emit('};')
    emit('')
    emit('void KyvFillClassDefaults(int32_t index)')
    emit('{')
    emit('    switch (index) {')
    for index, entry in enumerate(classes):
        vectors = [(i, p) for i, p in enumerate(entry.props) if p.vector is not None]
        if not vectors:
            continue
        emit('    case %d:' % index)
        for i, prop in vectors:
            emit('        g_Props%d[%d].m_DefaultValueVector = LTVector(%s);' %
                 (entry.number, i, ', '.join(c_float(v) for v in prop.vector)))
        emit('        break;')
    emit('    default:')
    emit('        break;')
    emit('    }')
    emit('}')
    emit('')
    with open(out_path, 'w', encoding='ascii') as target:
        target.write('\n'.join(out))


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    outdir, source = argv[1], argv[2]
    try:
        classes = parse(source)
        names = check(classes)
    except CatalogueError as error:
        sys.stderr.write('%s: %s\n' % (source, error))
        return 1
    generate(classes, names, os.path.join(outdir, 'ClassCatalogue.cpp'))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
