#!/usr/bin/env python3
"""Builds the sample game folder from the readable sources beside this script.

    gen_game_folder.py OUTDIR INPUT...

The inputs are, in any order:

- records.txt (the data record layouts, with gen_records.py beside it, whose
  parser and checks this script reuses): every table the data template loads
  is written as OUTDIR/<Record>_table.xds, a binary table stream against the
  built-in "LocalData" definition, with the rows of tables/<Record>.json when
  that source exists and empty otherwise;
- tables/<Record>.json: a list of rows, each an object of field names and
  values (numbers as numbers or "0x..." texts, texts as UTF-8 that is stored
  as GBK); a field left out is 0 or empty; keys starting with "_" are notes;
  or tables/<Record>.tsv, tab-separated, the first line naming the fields;
- built.txt: the binary files built from a line each (textures, the map files,
  a copied system font), described in that file;
- art/<Source>.txt: pictures drawn as letters on a grid of cells, which
  built.txt's icon lines paint into textures (not copied themselves);
- any other file: copied into OUTDIR under its path relative to this script's
  folder (attribute files, HUD resources).

Every value is checked against its field; a fault stops the build with the
file and row at fault, and nothing is left half written.
"""

import importlib.util
import json
import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))

# The record that holds each table's element: "LocalData", id 256, 16-bit length.
LOCAL_DATA_RECORD = 256
HEADER = b'XDS!0300' + struct.pack('<I', 66668)


class SampleError(Exception):
    pass


def load_layout_module(records_path):
    path = os.path.join(os.path.dirname(records_path), 'gen_records.py')
    spec = importlib.util.spec_from_file_location('kyv_gen_records', path)
    module = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(module)
    return module


# ---------------------------------------------------------------------------
# Tables


def number(value, where):
    if isinstance(value, bool):
        return int(value)
    if isinstance(value, (int, float)):
        return value
    if isinstance(value, str):
        for parse in (lambda t: int(t, 0), float):
            try:
                return parse(value)
            except ValueError:
                pass
    raise SampleError('%s: %r is not a number' % (where, value))


def pack_field(field, value, where):
    if field.is_text:
        if not isinstance(value, str):
            raise SampleError('%s: a text is expected' % where)
        try:
            data = value.encode('gbk')
        except UnicodeEncodeError:
            raise SampleError('%s: %r has characters GBK cannot hold' % (where, value))
        if len(data) >= field.count:
            raise SampleError('%s: %d bytes do not fit in %d with the zero' % (where, len(data), field.count))
        return data + bytes(field.count - len(data))
    v = number(value, where)
    if field.base == 'float':
        return struct.pack('<f', float(v))
    if isinstance(v, float):
        if v != int(v):
            raise SampleError('%s: %r is not a whole number' % (where, value))
        v = int(v)
    ranges = {'char': (-128, 255), 'int32': (-2 ** 31, 2 ** 31 - 1), 'uint32': (0, 2 ** 32 - 1)}
    low, high = ranges[field.base]
    if field.base == 'int32' and isinstance(value, str) and value.lower().startswith('0x'):
        high = 2 ** 32 - 1  # a bit pattern, such as a colour
    if not low <= v <= high:
        raise SampleError('%s: %d is outside %s' % (where, v, field.base))
    if field.base == 'char':
        return struct.pack('<B', v & 0xFF)
    return struct.pack('<I', v & 0xFFFFFFFF)


def pack_row(record, row, where):
    if not isinstance(row, dict):
        raise SampleError('%s: a row is an object of field names and values' % where)
    by_name = {f.name: f for f in record.fields}
    entry = bytearray(record.size)
    for name, value in row.items():
        if name.startswith('_'):
            continue
        field = by_name.get(name)
        if field is None:
            raise SampleError('%s: %s has no field %s' % (where, record.name, name))
        data = pack_field(field, value, '%s, %s' % (where, name))
        entry[field.offset:field.offset + len(data)] = data
    if record.key is not None and record.key not in row:
        raise SampleError('%s: the index key %s is missing' % (where, record.key))
    return bytes(entry)


def read_json(path):
    with open(path, encoding='utf-8') as f:
        try:
            return json.load(f)
        except json.JSONDecodeError as e:
            raise SampleError('%s: %s' % (path, e))


def read_tsv(path):
    # Tab-separated: the first line names the fields, each further line is a
    # row; an empty cell leaves the field 0 or empty; "#" starts a comment line.
    rows, names = [], None
    with open(path, encoding='utf-8') as f:
        for line_no, raw in enumerate(f, 1):
            line = raw.rstrip('\r\n')
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            cells = line.split('\t')
            if names is None:
                names = [c.strip() for c in cells]
                continue
            if len(cells) > len(names):
                raise SampleError('%s:%d: %d cells under %d field names' % (path, line_no, len(cells), len(names)))
            rows.append({n: c for n, c in zip(names, cells) if c != ''})
    return rows


def table_stream(record, entries, definition):
    """The table file: header, signature, the record LocalData holding the
    element (u16 id, u16 entry count, the entries), the end code."""
    if len(entries) > 0xFFFF:
        raise SampleError('%s: %d rows do not fit a 16-bit count' % (record.name, len(entries)))
    element = struct.pack('<HH', record.element_id, len(entries)) + b''.join(entries)
    if len(element) > 0xFFFF:
        raise SampleError('%s: %d bytes of rows do not fit the record\'s 16-bit length' % (record.name, len(element)))
    signature = struct.pack('<HHIII', 7, 12, len(definition), zlib.crc32(definition) & 0xFFFFFFFF, 0)
    return (HEADER + signature + struct.pack('<HH', LOCAL_DATA_RECORD, len(element)) + element +
            struct.pack('<H', 0))


def build_tables(records_path, sources, out):
    layouts = load_layout_module(records_path)
    try:
        records = layouts.parse(records_path)
        layouts.check(records)
        definition = layouts.build_definition(records)
    except layouts.LayoutError as e:
        raise SampleError('%s: %s' % (records_path, e))
    loaded = {r.name: r for r in records if r.load}
    rows = {}
    for path in sources:
        name = os.path.splitext(os.path.basename(path))[0]
        record = loaded.get(name)
        if record is None:
            raise SampleError('%s: no loaded table is named %s' % (path, name))
        data = read_tsv(path) if path.endswith('.tsv') else read_json(path)
        if not isinstance(data, list):
            raise SampleError('%s: the file holds a list of rows' % path)
        if name in rows:
            raise SampleError('%s: a second source of %s' % (path, name))
        entries = [pack_row(record, row, '%s row %d' % (path, i + 1)) for i, row in enumerate(data)]
        if record.key is not None:
            key = next(f for f in record.fields if f.name == record.key)
            keys = [entry[key.offset:key.offset + 4] for entry in entries]
            if len(set(keys)) != len(keys):
                raise SampleError('%s: the index key %s repeats' % (path, record.key))
        rows[name] = entries
    for name, record in loaded.items():
        out['%s_table.xds' % name] = table_stream(record, rows.get(name, []), definition)


# ---------------------------------------------------------------------------
# Built files

# An art source's pictures are this many cells a side.
ART_CELLS = 16


def png(width, height, pixels):
    """An 8-bit RGBA PNG of rows of (r, g, b, a) tuples."""
    raw = b''.join(b'\0' + bytes(c for px in row for c in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 6, 0, 0, 0)) +
            chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def colour(text, where):
    if len(text) != 8:
        raise SampleError('%s: a colour is AARRGGBB' % where)
    v = int(text, 16)
    return ((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF, v >> 24)


def texture(args, where):
    # png WIDTH HEIGHT FILL [BORDER EDGE]: a fill colour, optionally framed by
    # a border of EDGE pixels.
    if len(args) not in (3, 5):
        raise SampleError('%s: png WIDTH HEIGHT FILL [BORDER EDGE]' % where)
    width, height = int(args[0]), int(args[1])
    fill = colour(args[2], where)
    border, edge = (colour(args[3], where), int(args[4])) if len(args) == 5 else (fill, 0)
    if not (0 < width <= 1024 and 0 < height <= 1024):
        raise SampleError('%s: a texture of 1 to 1024 pixels a side' % where)

    def at(x, y):
        inside = edge <= x < width - edge and edge <= y < height - edge
        return fill if inside else border
    return png(width, height, [[at(x, y) for x in range(width)] for y in range(height)])


def bitmap_header(width, height, bits, palette_entries, image_size):
    offset = 14 + 40 + 4 * palette_entries
    return (b'BM' + struct.pack('<IHHI', offset + image_size, 0, 0, offset) +
            struct.pack('<IiiHHIIiiII', 40, width, height, 1, bits, 0, image_size, 2835, 2835,
                        palette_entries, palette_entries))


def height_map(args, where):
    # heightmap TOP BASE LEVEL HILL: 1024 x 1024 16-bit samples; the ground
    # lies at LEVEL (0 to 1 of the range from BASE to TOP) with a round hill
    # of HILL more in the middle; the two floats TOP and BASE follow the
    # samples.
    if len(args) != 4:
        raise SampleError('%s: heightmap TOP BASE LEVEL HILL' % where)
    top, base, level, hill = (float(a) for a in args)
    side = 1024
    if not (0.0 <= level and 0.0 <= hill and level + hill < 1.0):
        raise SampleError('%s: LEVEL and HILL are parts of the range, together below 1' % where)
    wave = [0.5 - 0.5 * math.cos(2.0 * math.pi * i / (side - 1)) for i in range(side)]
    rows = []
    for row in range(side):
        lift = hill * wave[row]
        rows.append(struct.pack('<%dH' % side, *[int((level + lift * w) * 65535.0) for w in wave]))
    samples = b''.join(rows)
    return bitmap_header(side, side, 16, 0, len(samples)) + samples + struct.pack('<ff', top, base)


def walk_map(args, where):
    # walkmap WIDTH HEIGHT EDGE: a 4-bit bitmap, one pixel a cell of the
    # walk grid: walkable (palette entry 1, red 255) but for a blocked border
    # of EDGE cells (entry 0).
    if len(args) != 3:
        raise SampleError('%s: walkmap WIDTH HEIGHT EDGE' % where)
    width, height, edge = (int(a) for a in args)
    if not (0 < width <= 4096 and 0 < height <= 4096) or width % 8:
        raise SampleError('%s: a walk map of 8 to 4096 cells a side, its width a multiple of 8' % where)
    palette = struct.pack('<4B', 0, 0, 0, 0) + struct.pack('<4B', 255, 255, 255, 0) + bytes(4 * 14)
    rows = []
    for y in range(height):
        cells = [1 if edge <= x < width - edge and edge <= y < height - edge else 0 for x in range(width)]
        rows.append(bytes((cells[i] << 4) | cells[i + 1] for i in range(0, width, 2)))
    image = b''.join(rows)
    return bitmap_header(width, height, 4, 16, len(image)) + palette + image


def tune(args, where):
    # wav SECONDS HZ...: a soft chord of the given tones, 16-bit mono PCM at
    # 22050 samples a second, fading in and out.
    if len(args) < 2:
        raise SampleError('%s: wav SECONDS HZ...' % where)
    seconds, tones = float(args[0]), [float(a) for a in args[1:]]
    rate = 22050
    count = int(seconds * rate)
    if not 0 < count <= 10 * rate:
        raise SampleError('%s: a tune of up to 10 seconds' % where)
    fade = rate // 4
    samples = []
    for i in range(count):
        t = i / rate
        envelope = min(1.0, i / fade, (count - 1 - i) / fade)
        value = sum(math.sin(2.0 * math.pi * f * t) for f in tones) / len(tones)
        samples.append(int(6000 * envelope * value))
    data = struct.pack('<%dh' % count, *samples)
    return (b'RIFF' + struct.pack('<I', 36 + len(data)) + b'WAVEfmt ' +
            struct.pack('<IHHIIHH', 16, 1, 1, rate, rate * 2, 2, 16) + b'data' + struct.pack('<I', len(data)) + data)


def copy_file(args, where):
    # copy SOURCE: a file of the machine, such as a font of a system package.
    if len(args) != 1:
        raise SampleError('%s: copy SOURCE' % where)
    try:
        with open(args[0], 'rb') as f:
            return f.read()
    except OSError as e:
        raise SampleError('%s: %s' % (where, e))


def sprite(args, where):
    # sprite MILLISECONDS FRAME...: an animated image as the engine reads it,
    # a text of lines: the length of one pass in milliseconds, then the file
    # of each frame.
    if len(args) < 2:
        raise SampleError('%s: sprite MILLISECONDS FRAME...' % where)
    int(args[0])
    return ('\r\n'.join(args) + '\r\n').encode('ascii')


def read_art(path, text):
    """The pictures of an art source: {name: rows of (r, g, b, a)}."""
    palette, pictures, name, rows = {}, {}, None, []

    def close(line_no):
        if name is None:
            return
        if len(rows) != ART_CELLS:
            raise SampleError('%s:%d: %s has %d rows, not %d' % (path, line_no, name, len(rows), ART_CELLS))
        pictures[name] = rows

    for line_no, raw in enumerate(text.splitlines(), 1):
        line = raw.rstrip()
        words = line.split()
        if not words or words[0].startswith('#'):
            continue
        where = '%s:%d' % (path, line_no)
        if words[0] == 'colour':
            if len(words) != 3 or len(words[1]) != 1:
                raise SampleError('%s: colour LETTER AARRGGBB' % where)
            palette[words[1]] = colour(words[2], where)
        elif words[0] == 'picture':
            close(line_no)
            if len(words) != 2 or words[1] in pictures:
                raise SampleError('%s: picture NAME, a name of its own' % where)
            name, rows = words[1], []
        elif name is not None and len(words) == 1:
            row = words[0]
            if len(row) != ART_CELLS or len(rows) == ART_CELLS:
                raise SampleError('%s: %s: a picture is %d rows of %d letters' % (where, name, ART_CELLS, ART_CELLS))
            missing = sorted(set(row) - set(palette))
            if missing:
                raise SampleError('%s: %s: no colour for %s' % (where, name, ' '.join(missing)))
            rows.append([palette[c] for c in row])
        else:
            raise SampleError('%s: a colour, a picture or a row of its cells' % where)
    close(len(text.splitlines()))
    return pictures


def icon(args, where, art):
    # icon SOURCE NAME SCALE: the picture NAME of the art source SOURCE (a
    # file under art/), each cell drawn SCALE pixels a side.
    if len(args) != 3:
        raise SampleError('%s: icon SOURCE NAME SCALE' % where)
    source, name, scale = args[0], args[1], int(args[2])
    if source not in art:
        raise SampleError('%s: no art source %s among the inputs' % (where, source))
    if name not in art[source]:
        raise SampleError('%s: %s has no picture %s' % (where, source, name))
    if not 1 <= scale <= 8:
        raise SampleError('%s: a scale of 1 to 8' % where)
    rows = art[source][name]
    return png(ART_CELLS * scale, ART_CELLS * scale,
               [[rows[y // scale][x // scale] for x in range(ART_CELLS * scale)] for y in range(ART_CELLS * scale)])


BUILDERS = {
    'png': texture,
    'sprite': sprite,
    'heightmap': height_map,
    'walkmap': walk_map,
    'wav': tune,
    'empty': lambda args, where: b'',
    'copy': copy_file,
}


def build_files(path, out, art):
    kinds = sorted(list(BUILDERS) + ['icon'])
    with open(path, encoding='utf-8') as f:
        for line_no, raw in enumerate(f, 1):
            words = raw.split('#', 1)[0].split()
            if not words:
                continue
            where = '%s:%d' % (path, line_no)
            if len(words) < 2 or words[0] not in kinds:
                raise SampleError('%s: KIND PATH ARGS..., KIND one of %s' % (where, ', '.join(kinds)))
            try:
                if words[0] == 'icon':
                    out[words[1]] = icon(words[2:], where, art)
                else:
                    out[words[1]] = BUILDERS[words[0]](words[2:], where)
            except ValueError as e:
                raise SampleError('%s: %s' % (where, e))


# ---------------------------------------------------------------------------


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    outdir = argv[1]
    out = {}
    records, tables, copies, built, art = None, [], [], None, {}
    try:
        for path in argv[2:]:
            rel = os.path.relpath(os.path.abspath(path), HERE)
            if os.path.basename(path) == 'records.txt':
                records = path
            elif os.path.basename(path) == 'gen_records.py':
                pass  # read through records.txt
            elif os.path.basename(os.path.dirname(path)) == 'tables' and path.endswith(('.json', '.tsv')):
                tables.append(path)
            elif rel == 'built.txt':
                built = path
            elif rel.startswith('..'):
                raise SampleError('%s lies outside the sample folder' % path)
            elif rel.replace(os.sep, '/').startswith('art/'):
                rel = rel.replace(os.sep, '/')
                with open(path, encoding='utf-8') as f:
                    art[rel] = read_art(rel, f.read())
            else:
                copies.append((rel, path))
        if records is None:
            raise SampleError('records.txt is not among the inputs')
        if built is not None:
            build_files(built, out, art)
        build_tables(records, tables, out)
        for rel, path in copies:
            rel = rel.replace(os.sep, '/')
            if rel in out:
                raise SampleError('%s is built from built.txt and kept as a file too' % rel)
            with open(path, 'rb') as f:
                out[rel] = f.read()
    except SampleError as e:
        sys.stderr.write('gen_game_folder.py: %s\n' % e)
        return 1
    for rel, data in out.items():
        target = os.path.join(outdir, rel)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target + '.part', 'wb') as f:
            f.write(data)
        os.replace(target + '.part', target)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
