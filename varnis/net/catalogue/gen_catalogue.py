#!/usr/bin/env python3
"""Turns the message tables (*.msg) into message classes and payload records.

Usage: gen_catalogue.py OUTDIR TABLE.msg...

For every table NAME.msg it writes OUTDIR/NAME.h and OUTDIR/NAME.cpp, and for
all tables together OUTDIR/NetCatalogueTable.cpp (id, class, direction and a
decoder per received class). The table format is described in README.md beside
this script. Any error stops the build with the table's file name and line.

A NAME.layout input describes the records and classes written by hand in the
tables' words (README.md); it makes no code. With all tables it goes into
OUTDIR/NetCatalogueLayouts.h and .cpp: every record and message by field
name and type word, for the tools that build and read messages by name.
"""

import os
import re
import sys

SCALARS = {
    "u8": ("uint8_t", 1), "i8": ("int8_t", 1), "char": ("char", 1),
    "u16": ("uint16_t", 2), "i16": ("int16_t", 2),
    "u32": ("uint32_t", 4), "i32": ("int32_t", 4),
    "f32": ("float", 4), "float": ("float", 4),
    "u64": ("uint64_t", 8), "i64": ("int64_t", 8),
}
DIRECTIONS = {"sent": "Sent", "recv": "Received", "both": "Both"}


class TableError(Exception):
    pass


class Type:
    """One type word: kind is scalar, str, carray, run, vector or record."""

    def __init__(self, word):
        self.word = word
        m_vec = re.fullmatch(r"vector<(\w+)>", word)
        m_arr = re.fullmatch(r"(\w+)\[(\d+)\]", word)
        m_run = re.fullmatch(r"(\w+)x(\d+)", word)
        if word in SCALARS:
            self.kind, self.elem, self.count = "scalar", None, 1
        elif word == "str":
            self.kind, self.elem, self.count = "str", None, 0
        elif m_vec:
            self.kind, self.elem, self.count = "vector", Type(m_vec.group(1)), 0
        elif m_arr:
            self.kind, self.elem, self.count = "carray", Type(m_arr.group(1)), int(m_arr.group(2))
        elif m_run and (m_run.group(1) in SCALARS or m_run.group(1)[0].isupper()):
            self.kind, self.elem, self.count = "run", Type(m_run.group(1)), int(m_run.group(2))
        elif re.fullmatch(r"[A-Z_]\w*", word):
            self.kind, self.elem, self.count = "record", None, 1
        else:
            raise TableError("unknown type word '%s'" % word)
        if self.kind in ("carray", "run") and not 0 < self.count <= 0xFFFF:
            raise TableError("bad element count in '%s'" % word)

    def cpp(self):
        if self.kind == "scalar":
            return SCALARS[self.word][0]
        if self.kind == "str":
            return "std::string"
        if self.kind == "vector":
            return "std::vector<%s>" % self.elem.cpp()
        if self.kind == "run":
            return "std::array<%s, %d>" % (self.elem.cpp(), self.count)
        if self.kind == "record":
            return self.word
        raise TableError("no plain C++ type for '%s'" % self.word)

    def declare(self, name):
        if self.kind == "carray":
            return "%s %s[%d]" % (self.elem.cpp(), name, self.count)
        return "%s %s" % (self.cpp(), name)

    def min_size(self):
        """The C++ expression of the smallest encoding."""
        if self.kind == "scalar":
            return str(SCALARS[self.word][1])
        if self.kind in ("str", "vector", "carray"):
            return "2"
        if self.kind == "run":
            if self.elem.kind == "scalar":
                return str(self.count * SCALARS[self.elem.word][1])
            return "%d * Codec::WireMinSize<%s>::value" % (self.count, self.elem.cpp())
        return "Codec::WireMinSize<%s>::value" % self.word

    def image_size(self):
        """Bytes in memory, for record images (scalars and arrays of scalars only)."""
        if self.kind == "scalar":
            return SCALARS[self.word][1]
        if self.kind in ("carray", "run") and self.elem.kind == "scalar":
            return self.count * SCALARS[self.elem.word][1]
        raise TableError("'%s' cannot sit in a record image" % self.word)

    def param(self, name):
        if self.kind == "scalar":
            return "%s %s" % (self.cpp(), name)
        if self.kind == "carray":
            if self.elem.word == "char":
                return "const char* %s" % name
            return "const %s (&%s)[%d]" % (self.elem.cpp(), name, self.count)
        return "const %s& %s" % (self.cpp(), name)


class Field:
    def __init__(self, type_word, name, offset, comment):
        self.type = Type(type_word)
        self.name = name
        self.offset = offset
        self.comment = comment


class LayoutField:
    """A field of a layout file: its type word is kept as written."""

    def __init__(self, type_word, name, comment):
        self.word = type_word
        self.name = name
        self.offset = None
        self.comment = comment


class Item:
    def __init__(self, kind, name, line):
        self.kind = kind  # record, image, message
        self.name = name
        self.line = line
        self.fields = []
        self.doc = []
        self.image_size = None
        self.of = None
        self.msg_id = None
        self.direction = None
        self.capacity = None
        self.wipe = False
        self.keep = False
        self.handwritten = None


class Table:
    def __init__(self, path):
        self.path = path
        self.name = os.path.splitext(os.path.basename(path))[0]
        self.title = []
        self.uses = []
        self.items = []
        self.layout_only = False


# The type words a layout file may use beyond the tables' own (README.md).
LAYOUT_WORD = re.compile(r"^(?:rest|bitmask\((\w+)\)|(\w+)([*?])(\w+))$")


def layout_word_records(word):
    """The record names a layout file's type word refers to; raises on a bad word."""
    m = LAYOUT_WORD.match(word)
    if m:
        if m.group(2):
            return layout_word_records(m.group(2))
        return []
    return type_records(Type(word))


def type_records(t):
    if t.kind == "record":
        return [t.word]
    if t.elem is not None:
        return type_records(t.elem)
    return []


def parse(path):
    table = Table(path)
    layout_only = path.endswith(".layout")
    table.layout_only = layout_only
    current = None
    doc = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for number, raw in enumerate(lines, 1):
        try:
            stripped = raw.strip()
            if stripped.startswith("#"):
                if not table.items and current is None and not table.uses:
                    table.title.append(stripped[1:].strip())
                continue
            if not stripped:
                continue
            if stripped.startswith("//"):
                doc.append(stripped[2:].strip())
                continue
            comment = ""
            if "//" in stripped:
                stripped, comment = [s.strip() for s in stripped.split("//", 1)]
            words = stripped.split()
            if current is not None:
                if words == ["end"]:
                    if current.keep and not kept_lists(current):
                        raise TableError("'%s' is kept but has no list" % current.name)
                    table.items.append(current)
                    current = None
                    continue
                if len(words) not in (2, 3):
                    raise TableError("a field is: type name [@offset]")
                offset = None
                if len(words) == 3:
                    if not words[2].startswith("@"):
                        raise TableError("an offset is written @N")
                    offset = int(words[2][1:])
                if layout_only:
                    if not re.fullmatch(r"[A-Za-z_]\w*", words[1]):
                        raise TableError("'%s' is no member name" % words[1])
                    if words[0] != "zip":
                        layout_word_records(words[0])
                    current.fields.append(LayoutField(words[0], words[1], comment))
                    continue
                if not re.fullmatch(r"[a-z]+[A-Z0-9]\w*", words[1]):
                    raise TableError("member '%s' lacks a type prefix" % words[1])
                current.fields.append(Field(words[0], words[1], offset, comment))
                continue
            head = words[0]
            if layout_only and head in ("use", "image") or layout_only and "handwritten" in words:
                raise TableError("a layout file holds records and messages only")
            if head == "use":
                table.uses.append(words[1])
            elif head == "record":
                current = Item("record", words[1], number)
                if len(words) == 4 and words[2] == "image":
                    current.image_size = int(words[3])
                elif len(words) != 2:
                    raise TableError("record NAME [image SIZE]")
                current.doc, doc = doc, []
            elif head == "image":
                if len(words) != 4 or words[2] != "of":
                    raise TableError("image NAME of RECORD")
                item = Item("image", words[1], number)
                item.of = words[3]
                item.doc, doc = doc, []
                table.items.append(item)
            elif head == "message":
                if len(words) < 4 or words[3] not in DIRECTIONS:
                    raise TableError("message ID CLASS sent|recv|both [options]")
                item = Item("message", words[2], number)
                item.msg_id = int(words[1])
                if not 0 < item.msg_id <= 0xFFFF:
                    raise TableError("message id out of range")
                item.direction = words[3]
                item.doc, doc = doc, []
                options = words[4:]
                while options:
                    option = options.pop(0)
                    if option == "capacity":
                        item.capacity = int(options.pop(0))
                    elif option == "wipe":
                        item.wipe = True
                    elif option == "keep":
                        item.keep = True
                    elif option == "handwritten":
                        item.handwritten = options.pop(0)
                    else:
                        raise TableError("unknown option '%s'" % option)
                if item.keep and (item.handwritten or item.direction == "sent"):
                    raise TableError("keep is for received messages of the table")
                if item.handwritten:
                    table.items.append(item)
                else:
                    current = item
            else:
                raise TableError("unknown line")
        except (TableError, ValueError, IndexError) as e:
            raise TableError("%s:%d: %s" % (path, number, e))
    if current is not None:
        raise TableError("%s:%d: '%s' has no end" % (path, current.line, current.name))
    return table


def check(tables):
    records = {}
    classes = {}
    ids = {}
    for t in tables:
        for item in t.items:
            where = "%s:%d" % (t.path, item.line)
            names = [f.name for f in item.fields]
            if len(set(names)) != len(names):
                raise TableError("%s: a member name repeats in %s" % (where, item.name))
            if item.kind in ("record", "image"):
                if item.name in records:
                    raise TableError("%s: record %s is defined twice" % (where, item.name))
                records[item.name] = item
            else:
                # A hand-written class may stand under a second id (one layout,
                # two meanings told apart by the id alone).
                if item.name in classes and not (item.handwritten and classes[item.name].handwritten):
                    raise TableError("%s: class %s is defined twice" % (where, item.name))
                classes[item.name] = item
                for direction in (("sent",), ("recv",), ("sent", "recv"))[("sent", "recv", "both").index(item.direction)]:
                    key = (item.msg_id, direction)
                    if key in ids:
                        raise TableError("%s: id %d %s is taken by %s" % (where, item.msg_id, direction, ids[key]))
                    ids[key] = item.name
    for t in tables:
        for item in t.items:
            where = "%s:%d" % (t.path, item.line)
            if item.kind == "image":
                rec = records.get(item.of)
                if rec is None or rec.image_size is None:
                    raise TableError("%s: %s is not a record with an image size" % (where, item.of))
            if item.image_size is not None:
                layout(item, where)


def check_layouts(tables, layouts):
    """Every hand-written class has its layout, every layout names one, and every
    record a field refers to is described somewhere."""
    handwritten = {}
    records = set()
    for t in tables:
        for item in t.items:
            if item.kind in ("record", "image"):
                records.add(item.name)
            elif item.handwritten:
                handwritten[(item.msg_id, item.name)] = item
    described = set()
    for t in layouts:
        for item in t.items:
            where = "%s:%d" % (t.path, item.line)
            names = [f.name for f in item.fields if f.word != "zip"]
            if len(set(names)) != len(names):
                raise TableError("%s: a member name repeats in %s" % (where, item.name))
            if item.kind == "record":
                if item.name in records:
                    raise TableError("%s: record %s is described twice" % (where, item.name))
                records.add(item.name)
                continue
            key = (item.msg_id, item.name)
            hand = handwritten.get(key)
            if hand is None:
                raise TableError("%s: no table lists %d %s as handwritten" % (where, item.msg_id, item.name))
            if hand.direction != item.direction:
                raise TableError("%s: %s is %s in its table" % (where, item.name, hand.direction))
            if key in described:
                raise TableError("%s: %d %s is described twice" % (where, item.msg_id, item.name))
            described.add(key)
    for key, hand in sorted(handwritten.items()):
        if key not in described:
            raise TableError("no layout describes the handwritten %d %s" % key)
    for t in tables + layouts:
        for item in t.items:
            where = "%s:%d" % (t.path, item.line)
            if item.kind == "image" and item.of not in records:
                raise TableError("%s: %s is not described" % (where, item.of))
            for i, f in enumerate(item.fields):
                if isinstance(f, LayoutField):
                    if f.word == "zip":
                        if f.name not in [g.name for g in item.fields[:i]]:
                            raise TableError("%s: zip names no earlier field of %s" % (where, item.name))
                        continue
                    used = layout_word_records(f.word)
                    m = LAYOUT_WORD.match(f.word)
                    count = m.group(1) or m.group(4) if m else None
                    if count and count not in [g.name for g in item.fields[:i]]:
                        raise TableError("%s: %s names no earlier field of %s" % (where, f.word, item.name))
                else:
                    used = type_records(f.type)
                for name in used:
                    if name not in records:
                        raise TableError("%s: record %s of %s.%s is not described" % (where, name, item.name, f.name))


def layout(item, where):
    """Natural layout of an image record in a 32-bit Windows build (an 8-byte
    scalar on an 8-byte boundary); checks the offsets the table gives."""
    offset = 0
    result = []
    widest = 4
    for f in item.fields:
        size = f.type.image_size()
        align = SCALARS[f.type.word if f.type.kind == "scalar" else f.type.elem.word][1]
        widest = max(widest, align)
        offset = (offset + align - 1) // align * align
        if f.offset is not None and f.offset != offset:
            raise TableError("%s: %s.%s lands at %d, the table says %d" % (where, item.name, f.name, offset, f.offset))
        result.append((f, offset, size))
        offset += size
    end = (offset + widest - 1) // widest * widest
    if end != item.image_size:
        raise TableError("%s: %s is %d bytes, the table says %d" % (where, item.name, end, item.image_size))
    return result


def header_of(use):
    return use if use.endswith(".h") else "%s.h" % use


def emit_doc(out, doc, indent=""):
    for line in doc:
        out.append("%s// %s" % (indent, line) if line else indent + "//")


def member_line(f):
    line = "    %s = {};" % f.type.declare(f.name)
    if f.comment:
        line += " // " + f.comment
    return line


def kept_lists(item):
    """The list fields a 'keep' message reads into the caller's vectors."""
    return [f for f in item.fields if f.type.kind == "vector"]


def kept_params(item):
    return ", ".join(["CPacketBuffer* pBuffer"] +
                     ["%s& %sInto" % (f.type.cpp(), f.name) for f in kept_lists(item)])


def slot_param(item):
    """The connection slot's parameter name, clear of a field called nSlot."""
    return "nConnectionSlot" if any(f.name == "nSlot" for f in item.fields) else "nSlot"


def gen_header(t):
    out = ["// Generated by gen_catalogue.py from %s.msg; edit the table, not this file." % t.name]
    emit_doc(out, t.title)
    out += ["#pragma once", "", '#include "NetMessage.h"']
    for use in t.uses:
        out.append('#include "%s"' % header_of(use))
    hand = sorted({i.handwritten for i in t.items if i.handwritten})
    for h in hand:
        out.append('#include "%s"' % h)
    out += ["", "#include <array>", "#include <cstddef>", "#include <cstdint>", "#include <string>", "#include <vector>", ""]
    for item in t.items:
        if item.handwritten:
            continue
        emit_doc(out, item.doc)
        if item.kind == "record":
            out.append("struct %s {" % item.name)
            out += [member_line(f) for f in item.fields]
            out.append("    KYV_NET_FIELDS(%s)" % ", ".join(f.name for f in item.fields))
            sizes = [f.type.min_size() for f in item.fields] or ["0"]
            out.append("    static constexpr size_t kWireMinSize = %s;" % " + ".join(sizes))
            out.append("};")
            if item.image_size is not None:
                out.append("static_assert(sizeof(%s) == %d, \"the record's memory image\");" % (item.name, item.image_size))
                for f in item.fields:
                    if f.offset is not None:
                        out.append("static_assert(offsetof(%s, %s) == %d);" % (item.name, f.name, f.offset))
        elif item.kind == "image":
            out.append("struct %s : %s {" % (item.name, item.of))
            out.append("    static constexpr size_t kWireMinSize = sizeof(%s);" % item.of)
            out.append("};")
            out.append("static_assert(sizeof(%s) == sizeof(%s));" % (item.name, item.of))
            out.append("void Put(CPacketBuffer& b, const %s& r);" % item.name)
            out.append("void Get(CPacketBuffer& b, %s& r);" % item.name)
        else:
            c = item.name
            out.append("class %s final : public NetMessage<%s, %d> {" % (c, c, item.msg_id))
            out.append("public:")
            if item.direction in ("sent", "both"):
                params = ", ".join(["int32_t %s" % slot_param(item)] + [f.type.param(f.name) for f in item.fields])
                out.append("    %s%s(%s);" % ("explicit " if not item.fields else "", c, params))
            if item.direction in ("recv", "both"):
                out.append("    explicit %s(CPacketBuffer* pBuffer);" % c)
            if item.keep:
                out.append("    // Reads the lists into the caller's, which keep their room from one")
                out.append("    // message to the next; this message's own lists stay empty.")
                out.append("    %s(%s);" % (c, kept_params(item)))
            if item.wipe:
                out.append("    // Secrets leave no copy behind: the fields and the buffer are wiped.")
                out.append("    ~%s() override;" % c)
            if item.fields:
                out.append("")
            out += [member_line(f) for f in item.fields]
            out.append("    KYV_NET_FIELDS(%s)" % ", ".join(f.name for f in item.fields))
            out.append("};")
        out.append("")
    return "\n".join(out) + "\n"


def gen_source(t):
    out = ["// Generated by gen_catalogue.py from %s.msg; edit the table, not this file." % t.name,
           '#include "%s.h"' % t.name, ""]
    needs_wipe = any(i.wipe for i in t.items)
    needs_image = any(i.kind == "image" for i in t.items)
    if needs_wipe:
        out.append('#include "NetWipe.h"')
    out += ["#include <algorithm>", "#include <bit>", "#include <cstring>", "#include <iterator>", ""]
    if needs_image:
        out.append("static_assert(std::endian::native == std::endian::little, \"record images travel as they lie in memory\");")
        out.append("")
    images = {}
    for item in t.items:
        if item.kind == "record" and item.image_size is not None:
            images[item.name] = item
    for item in t.items:
        if item.kind == "image":
            rec = images.get(item.of)
            if rec is None:
                raise TableError("%s: image %s must sit in the table of %s" % (t.path, item.name, item.of))
            fields = layout(rec, t.path)
            gaps = []
            pos = 0
            for _f, off, size in fields:
                if off > pos:
                    gaps.append((pos, off - pos))
                pos = off + size
            if pos < rec.image_size:
                gaps.append((pos, rec.image_size - pos))
            out.append("void Put(CPacketBuffer& b, const %s& r)" % item.name)
            out.append("{")
            out.append("    // The unused bytes between fields always go out as zeros.")
            out.append("    uint8_t image[sizeof(%s)];" % rec.name)
            out.append("    std::memcpy(image, static_cast<const %s*>(&r), sizeof image);" % rec.name)
            for off, size in gaps:
                out.append("    std::memset(image + %d, 0, %d);" % (off, size))
            out.append("    Codec::PutImage(b, image, sizeof image);")
            out.append("}")
            out.append("void Get(CPacketBuffer& b, %s& r) { Codec::GetImage(b, static_cast<%s*>(&r), sizeof(%s)); }"
                       % (item.name, rec.name, rec.name))
            out.append("")
        if item.kind != "message" or item.handwritten:
            continue
        c = item.name
        cap = "" if item.capacity is None else ", %d" % item.capacity
        if item.direction in ("sent", "both"):
            params = ", ".join(["int32_t %s" % slot_param(item)] + [f.type.param(f.name) for f in item.fields])
            inits = ["NetMessage(%s%s)" % (slot_param(item), cap)]
            body = []
            for f in item.fields:
                if f.type.kind == "carray":
                    if f.type.elem.word == "char":
                        body.append("    Codec::CopyChars(this->%s, %s);" % (f.name, f.name))
                    else:
                        body.append("    std::copy(std::begin(%s), std::end(%s), this->%s);" % (f.name, f.name, f.name))
                else:
                    inits.append("%s(%s)" % (f.name, f.name))
            out.append("%s::%s(%s)" % (c, c, params))
            out.append("    : " + ", ".join(inits))
            out.append("{")
            out += body
            out.append("    WriteAll();")
            out.append("}")
            out.append("")
        if item.direction in ("recv", "both"):
            out.append("%s::%s(CPacketBuffer* pBuffer) : NetMessage(pBuffer) { ReadAll(); }" % (c, c))
            out.append("")
        if item.keep:
            targets = ", ".join(f.name + "Into" if f.type.kind == "vector" else f.name for f in item.fields)
            out.append("%s::%s(%s) : NetMessage(pBuffer) { ReadFields(%s); }" % (c, c, kept_params(item), targets))
            out.append("")
        if item.wipe:
            out.append("%s::~%s()" % (c, c))
            out.append("{")
            for f in item.fields:
                if f.type.kind == "str":
                    out.append("    WipeString(%s);" % f.name)
                else:
                    out.append("    WipeBytes(&%s, sizeof %s);" % (f.name, f.name))
            out.append("    WipeBuffer(m_pBuffer);")
            out.append("}")
            out.append("")
    return "\n".join(out).rstrip() + "\n"


def gen_catalogue(tables):
    out = ["// Generated by gen_catalogue.py from the message tables; edit the tables, not this file.",
           '#include "NetCatalogue.h"', ""]
    for t in tables:
        out.append('#include "%s.h"' % t.name)
    out += ["", "namespace {", "template <class M>",
            "PacketBase* Decode(CPacketBuffer* pBuffer) { return new M(pBuffer); }", "",
            "const NetCatalogueEntry kEntries[] = {"]
    rows = []
    for t in tables:
        for item in t.items:
            if item.kind != "message":
                continue
            decode = "&Decode<%s>" % item.name if item.direction in ("recv", "both") else "nullptr"
            rows.append((item.msg_id, item.name, DIRECTIONS[item.direction], decode, t.name))
    rows.sort()
    for msg_id, name, direction, decode, table in rows:
        out.append('    {%d, "%s", NetDirection::%s, %s, "%s"},' % (msg_id, name, direction, decode, table))
    out += ["};", "} // namespace", "",
            "std::span<const NetCatalogueEntry> NetCatalogue() { return kEntries; }"]
    return "\n".join(out) + "\n"


LAYOUTS_HEADER = """// Generated by gen_catalogue.py; edit the tables, not this file.
// The message tables and the layouts of the hand-written classes by field name
// and type word, for the tools that build and read messages by name (the
// protocol peer). The type words are those of the tables (README.md beside
// them).
#pragma once

#include <cstdint>
#include <span>

enum class NetLayoutKind : uint8_t {
    Record,  // fields in wire order
    Image,   // the memory image of the record szImageOf
    Message, // a message's payload, fields in wire order
};

struct NetLayoutField {
    const char* szType; // the type word; "zip" marks where a compressed tail begins
    const char* szName;
};

struct NetLayoutItem {
    NetLayoutKind eKind;
    const char* szName;
    uint16_t wId;             // messages
    uint8_t nDirection;       // messages: 0 sent, 1 received, 2 both
    uint32_t nImageSize;      // records with a memory image, else 0
    const char* szImageOf;    // images
    const NetLayoutField* pFields;
    uint32_t nFields;
};

std::span<const NetLayoutItem> NetCatalogueLayouts();
"""


def c_string(text):
    return '"%s"' % text.replace("\\", "\\\\").replace('"', '\\"')


def gen_layouts(tables, layouts):
    out = ["// Generated by gen_catalogue.py from the message tables and the layout files; edit them, not this file.",
           '#include "NetCatalogueLayouts.h"', "", "namespace {"]
    rows = []
    directions = {"sent": 0, "recv": 1, "both": 2}
    for t in tables + layouts:
        for item in t.items:
            if item.kind == "message" and item.handwritten:
                continue
            fields = []
            for f in item.fields:
                word = f.word if isinstance(f, LayoutField) else f.type.word
                fields.append((word, f.name))
            array = "nullptr"
            if fields:
                array = "k%s%d" % (item.name, len(rows))
                out.append("const NetLayoutField %s[] = {" % array)
                for word, name in fields:
                    out.append("    {%s, %s}," % (c_string(word), c_string(name)))
                out.append("};")
            rows.append((item, array, len(fields)))
    out.append("")
    out.append("const NetLayoutItem kItems[] = {")
    for item, array, count in rows:
        if item.kind == "message":
            out.append('    {NetLayoutKind::Message, "%s", %d, %d, 0, nullptr, %s, %d},'
                       % (item.name, item.msg_id, directions[item.direction], array, count))
        elif item.kind == "image":
            out.append('    {NetLayoutKind::Image, "%s", 0, 0, 0, "%s", nullptr, 0},' % (item.name, item.of))
        else:
            out.append('    {NetLayoutKind::Record, "%s", 0, 0, %d, nullptr, %s, %d},'
                       % (item.name, item.image_size or 0, array, count))
    out += ["};", "} // namespace", "",
            "std::span<const NetLayoutItem> NetCatalogueLayouts() { return kItems; }"]
    return "\n".join(out) + "\n"


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    outdir = argv[1]
    try:
        parsed = [parse(p) for p in argv[2:]]
        tables = [t for t in parsed if not t.layout_only]
        layouts = [t for t in parsed if t.layout_only]
        check(tables)
        check_layouts(tables, layouts)
        os.makedirs(outdir, exist_ok=True)
        for t in tables:
            write_if_changed(os.path.join(outdir, t.name + ".h"), gen_header(t))
            write_if_changed(os.path.join(outdir, t.name + ".cpp"), gen_source(t))
        write_if_changed(os.path.join(outdir, "NetCatalogueTable.cpp"), gen_catalogue(tables))
        write_if_changed(os.path.join(outdir, "NetCatalogueLayouts.h"), LAYOUTS_HEADER)
        write_if_changed(os.path.join(outdir, "NetCatalogueLayouts.cpp"), gen_layouts(tables, layouts))
    except TableError as e:
        print("gen_catalogue: %s" % e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
