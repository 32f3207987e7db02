#!/usr/bin/env python3
"""Turns records.txt into the record structs, the field tables and the
built-in "LocalData" stream definition.

    gen_records.py OUTDIR records.txt

writes OUTDIR/DataRecords.h, OUTDIR/DataRecordLayoutTables.cpp and
OUTDIR/LocalDataDefinition.cpp.

Every number in records.txt is checked against the layout and id rules
before anything is written; a mismatch stops the build with the line at fault.
"""

import os
import struct
import sys

# Field type word -> (definition base type id, entry size, C type).
BASE_TYPES = {
    'char': (32, 1, 'int8_t'),  # one signed byte; texts are char[n]
    'int32': (36, 4, 'int32_t'),
    'uint32': (37, 4, 'uint32_t'),
    'float': (40, 4, 'float'),
}

FIRST_ELEMENT_ID = 259
RECORD_TYPES = 131
LOADED_TABLES = 95
INDEXED_TABLES = 41

CPP_KEYWORDS = set('''
alignas alignof and and_eq asm auto bitand bitor bool break case catch char
char8_t char16_t char32_t class compl concept const consteval constexpr
constinit const_cast continue co_await co_return co_yield decltype default
delete do double dynamic_cast else enum explicit export extern false float for
friend goto if inline int long mutable namespace new noexcept not not_eq
nullptr operator or or_eq private protected public register reinterpret_cast
requires return short signed sizeof static static_assert static_cast struct
switch template this thread_local throw true try typedef typeid typename union
unsigned using virtual void volatile wchar_t while xor xor_eq'''.split())


class LayoutError(Exception):
    pass


class Field:
    def __init__(self, offset, name, type_word, line_no):
        self.offset = offset
        self.name = name
        self.line_no = line_no
        if type_word.startswith('char[') and type_word.endswith(']'):
            self.base = 'char'
            self.count = int(type_word[5:-1])
            self.is_text = True
            if self.count < 2:
                raise LayoutError('line %d: a text field needs at least 2 bytes' % line_no)
        elif type_word in BASE_TYPES:
            self.base = type_word
            self.count = 1
            self.is_text = False
        else:
            raise LayoutError('line %d: unknown field type %r' % (line_no, type_word))
        self.type_id, self.entry_size, self.ctype = BASE_TYPES[self.base]


class Record:
    def __init__(self, name, attrs, line_no):
        self.name = name
        self.line_no = line_no
        self.element_name = attrs['element_name']
        self.element_id = int(attrs['element'])
        self.struct_id = int(attrs['struct'])
        self.array_id = int(attrs['array'])
        self.size = int(attrs['size'])
        self.field_count = int(attrs['fields'])
        self.load = 0 if attrs['load'] == '-' else int(attrs['load'])
        self.key = None if attrs['key'] == '-' else attrs['key']
        self.fields = []


def parse(path):
    records = []
    with open(path, encoding='ascii') as f:
        for line_no, raw in enumerate(f, 1):
            line = raw.split('#', 1)[0].strip()
            if not line:
                continue
            try:
                parse_line(records, line.split(), line_no)
            except ValueError as e:
                raise LayoutError('line %d: %s' % (line_no, e))
    return records


def parse_line(records, words, line_no):
    if words[0] == 'record':
        if len(words) < 3:
            raise LayoutError('line %d: record needs a type and an element name' % line_no)
        attrs = {'element_name': words[2]}
        for w in words[3:]:
            k, sep, v = w.partition('=')
            if not sep:
                raise LayoutError('line %d: expected key=value, got %r' % (line_no, w))
            attrs[k] = v
        for k in ('element', 'struct', 'array', 'size', 'fields', 'load', 'key'):
            if k not in attrs:
                raise LayoutError('line %d: record lacks %s=' % (line_no, k))
        records.append(Record(words[1], attrs, line_no))
    else:
        if not records:
            raise LayoutError('line %d: field outside a record' % line_no)
        if len(words) != 3:
            raise LayoutError('line %d: expected <offset> <name> <type>' % line_no)
        records[-1].fields.append(Field(int(words[0]), words[1], words[2], line_no))


def align_field(running, entry_size):
    # The definition language's rule: align to min(entry size, 4); a field that
    # is not aligned moves to the next multiple of 4 below plus 4.
    a = min(entry_size, 4)
    if running % a == 0:
        return running
    return running - (running % a) + 4


def check(records):
    # Each record on its own first, so that a fault names its line.
    seen_names = set()
    loads = {}
    for k, rec in enumerate(records, 1):
        where = 'line %d (%s)' % (rec.line_no, rec.name)
        if rec.name in seen_names:
            raise LayoutError('%s: record type defined twice' % where)
        seen_names.add(rec.name)
        if rec.element_name != 'g_' + rec.name:
            raise LayoutError('%s: element name must be g_%s' % (where, rec.name))
        # Each record type takes three ids: structure, array, element.
        expected_id = FIRST_ELEMENT_ID + 3 * (k - 1)
        if rec.element_id != expected_id:
            raise LayoutError('%s: record %d must have element id %d' % (where, k, expected_id))
        if rec.struct_id != rec.element_id - 2 or rec.array_id != rec.element_id - 1:
            raise LayoutError('%s: structure and array ids must precede the element id' % where)
        if len(rec.fields) != rec.field_count:
            raise LayoutError('%s: %d fields listed, %d declared' % (where, len(rec.fields), rec.field_count))
        running = 0
        names = set()
        for f in rec.fields:
            if f.name in names:
                raise LayoutError('line %d: field %s repeated' % (f.line_no, f.name))
            if f.name in CPP_KEYWORDS:
                raise LayoutError('line %d: field name %s is a C++ keyword' % (f.line_no, f.name))
            names.add(f.name)
            at = align_field(running, f.entry_size)
            if at != f.offset:
                raise LayoutError('line %d: %s.%s lies at %d, not %d' % (f.line_no, rec.name, f.name, at, f.offset))
            running = at + f.count * f.entry_size
        size = (running + 3) & ~3
        if size != rec.size:
            raise LayoutError('%s: entry size is %d, not %d' % (where, size, rec.size))
        if rec.key is not None:
            key = next((f for f in rec.fields if f.name == rec.key), None)
            if key is None or key.base not in ('int32', 'uint32'):
                raise LayoutError('%s: index key %s is not a 32-bit integer field' % (where, rec.key))
            if rec.load == 0:
                raise LayoutError('%s: an indexed table must be loaded' % where)
        if rec.load:
            if rec.load in loads:
                raise LayoutError('%s: load position %d taken by %s' % (where, rec.load, loads[rec.load]))
            loads[rec.load] = rec.name
    if len(records) != RECORD_TYPES:
        raise LayoutError('%d record types, expected %d' % (len(records), RECORD_TYPES))
    if sorted(loads) != list(range(1, LOADED_TABLES + 1)):
        raise LayoutError('load positions must run from 1 to %d' % LOADED_TABLES)
    indexed = [r for r in records if r.key is not None]
    if len(indexed) != INDEXED_TABLES:
        raise LayoutError('%d indexed tables, expected %d' % (len(indexed), INDEXED_TABLES))
    # Lists load first, then the indexed tables.
    if any(r.load <= LOADED_TABLES - INDEXED_TABLES for r in indexed):
        raise LayoutError('indexed tables must load after every list table')


# ---------------------------------------------------------------------------
# Definition bytes


def short_string(text):
    data = text.encode('ascii')
    if len(data) > 255:
        raise LayoutError('name too long for a definition: %s' % text)
    return bytes([len(data)]) + data


def definition_record(code, payload):
    if len(payload) > 0xFFFF:
        raise LayoutError('definition record of %d bytes' % len(payload))
    return struct.pack('<HH', code, len(payload)) + payload


def build_definition(records):
    out = bytearray(b'XDS!0300' + struct.pack('<I', 66668))
    out += definition_record(2, short_string('LocalData'))
    out += definition_record(3, short_string('LocalData') + struct.pack('<HB', 256, 2))
    for k, rec in enumerate(records, 1):
        fields = bytearray()
        for f in rec.fields:
            fields += short_string(f.name) + struct.pack('<HH', f.type_id, f.count)
        out += definition_record(4, short_string(rec.name) + struct.pack('<HHH', rec.struct_id, 23, len(rec.fields)) + fields)
        out += definition_record(4, short_string('_xdsType%d' % k) + struct.pack('<HHBH', rec.array_id, 22, 2, rec.struct_id))
        out += definition_record(5, short_string(rec.element_name) + struct.pack('<HHH', rec.element_id, rec.array_id, 0))
    out += struct.pack('<H', 0)
    return bytes(out)


# ---------------------------------------------------------------------------
# Outputs

BANNER = '// Generated by gen_records.py from records.txt. Do not edit.\n'


def write_header(records, path):
    o = [BANNER,
         '// The data-table records, laid out as the table files hold them: natural\n'
         '// 32-bit alignment, fixed-width fields, texts as zero-terminated GBK.\n',
         '#pragma once\n\n#include <cstddef>\n#include <cstdint>\n']
    for rec in records:
        o.append('\n// element %s (id %d), %d bytes\n' % (rec.element_name, rec.element_id, rec.size))
        o.append('struct %s\n{\n' % rec.name)
        end = 0
        for f in rec.fields:
            if f.is_text:
                o.append('    char %s[%d];\n' % (f.name, f.count))
            else:
                o.append('    %s %s;\n' % (f.ctype, f.name))
            end = f.offset + f.count * f.entry_size
        if end != rec.size and all(f.entry_size == 1 for f in rec.fields):
            # Only text: no 32-bit member to round the size up for us.
            o.append('    char _pad[%d];\n' % (rec.size - end))
        o.append('};\n')
        o.append('static_assert(sizeof(%s) == %d);\n' % (rec.name, rec.size))
        for f in rec.fields:
            o.append('static_assert(offsetof(%s, %s) == %d);\n' % (rec.name, f.name, f.offset))
    with open(path, 'w') as fh:
        fh.write(''.join(o))


def write_layouts(records, path):
    o = [BANNER, '#include "DataRecordLayouts.h"\n\nnamespace {\n\n']
    for rec in records:
        o.append('const DataRecordField k%sFields[] = {\n' % rec.name)
        for f in rec.fields:
            o.append('    {"%s", %d, DataFieldType(%d), %d},\n' % (f.name, f.offset, f.type_id, f.count))
        o.append('};\n\n')
    o.append('} // namespace\n\nconst DataRecordLayout g_DataRecordLayouts[kDataRecordLayoutCount] = {\n')
    for rec in records:
        key = next((i for i, f in enumerate(rec.fields) if f.name == rec.key), -1)
        o.append('    {"%s", "%s", %d, %d, %d, %d, %d, k%sFields},\n'
                 % (rec.name, rec.element_name, rec.element_id, rec.size, len(rec.fields),
                    rec.load, key, rec.name))
    o.append('};\n')
    with open(path, 'w') as fh:
        fh.write(''.join(o))


def write_definition(data, path):
    o = [BANNER, '#include "LocalDataDefinition.h"\n\n',
         'const uint8_t g_LocalDataDefinition[] = {\n']
    for i in range(0, len(data), 24):
        o.append('    ' + ','.join('%d' % b for b in data[i:i + 24]) + ',\n')
    o.append('};\n\nconst uint32_t g_LocalDataDefinitionSize = sizeof(g_LocalDataDefinition);\n')
    with open(path, 'w') as fh:
        fh.write(''.join(o))


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    outdir, source = argv[1], argv[2]
    try:
        records = parse(source)
        check(records)
        definition = build_definition(records)
    except LayoutError as e:
        sys.stderr.write('%s: %s\n' % (source, e))
        return 1
    write_header(records, os.path.join(outdir, 'DataRecords.h'))
    write_layouts(records, os.path.join(outdir, 'DataRecordLayoutTables.cpp'))
    write_definition(definition, os.path.join(outdir, 'LocalDataDefinition.cpp'))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
