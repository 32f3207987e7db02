#!/usr/bin/env python3
"""Checks that records are read through their declarations.

    check_record_reads.py [--char-words] FOLDER [KNOWN]

Every record a window reads is declared once, by its owner, with its fields by
name; a window that reads a record at a byte or word offset written in the
window itself shows a wrong number without an error when the record and the
window disagree. This check reads every .h and .cpp under FOLDER and reports:

- a byte-image read whose offset is not taken from a declaration:
  RecordInt(record, OFFSET), RecordText(record, OFFSET, SIZE) or a reader
  of a word at an offset (...WordAt(record, OFFSET), ...BlockWord(block,
  OFFSET)) with an OFFSET that is not built from offsetof(...);
- pointer arithmetic at a constant offset into a record buffer: a cast to a
  byte pointer (uint8_t, char, std::byte, unsigned char) followed by
  "+ NUMBER" or "+ kNameOffset", or a cast of "pointer + NUMBER";
- a record's word array read at a literal index (dwValues[3]) or through an
  index constant that is not a field name (dwValues[kFieldState],
  dwValues[CSomeSpec::kFieldState]);
- the same through a local reference or pointer bound to the array
  (const auto& v = entry.dwValues; v[6]; auto* p = rec.dwValues; p[2]), within
  the block that declares it;
- a one-line reader of a word at an index its caller passes
  (uint32_t Field(const Entry& e, size_t i) { return e.dwValues[i]; });
- a read of a placeholder (record.dwUnplaced12, record->szUnplaced25): the
  words that no description places, which a window never reads;
- a word of the character record (CHAR_DATA) addressed by its number: a
  GetWordAt or SetWordAt whose index is a literal, or a constant defined as
  a number, instead of a word taken from the record's names
  (CHAR_DATA::WordOf(offsetof(CHAR_DATA, nLevel))), or a variable; and a
  constant named after a word or a field of it (kWordLevel, kFieldState)
  defined as a number in a file that uses the record, outside the record's
  own header: the record's words have one name each, the record's.

With --char-words only the last kind is checked: the shared module's own
code decodes the records it owns at their words, but reads the character
record like everyone else, by name.

KNOWN, when given, lists reads that are known and not yet moved onto names,
one "path: count" a line (path relative to FOLDER); a file may hold
at most that many. A file not listed may hold none.

Prints each fault and exits 1 when there is one.
"""
import os
import re
import sys

SOURCES = ('.h', '.cpp')

CALL = re.compile(r'\b(RecordInt|RecordText|\w*WordAt|\w*BlockWord)\s*\(')
BYTE_CAST = re.compile(
    r'(?:reinterpret_cast|static_cast)\s*<\s*(?:const\s+)?(?:uint8_t|char|std::byte|unsigned\s+char)\s*\*\s*>\s*\(')
CAST_OF_SUM = re.compile(
    r'(?:reinterpret_cast|static_cast)\s*<[^<>;]*\*\s*>\s*\(\s*[A-Za-z_][\w.>-]*\s*\+\s*(?:\d+|k\w*Offset)\b')
CONSTANT_STEP = re.compile(r'\s*\+\s*(\d+|k\w*Offset)\b')
WORDS = r'(?:dw|n)\w*Values\w*|dwWords'
# A literal, or a constant named k... (maybe qualified) that is not a field.
INDEX = r'\d+|(?:\w+::)*k[A-Z]\w*'
WORD_INDEX = re.compile(r'\b(?:%s)\s*\[\s*(%s)\s*\]' % (WORDS, INDEX))
# What stands before the name of an array being declared, not read.
DECLARED = re.compile(r'\b(?:u?int(?:8|16|32|64)_t|char|int|unsigned|float|DWORD)\s+$')
# A local name bound to a record's word array: a reference or a copy of it, a
# pointer to its first word.
ALIAS = re.compile(
    r'(?:\bauto|\b[\w:]+(?:\s*<[^;=<>]*>)?)\s*(?:const\s*)?[&*]?\s*(\w+)\s*=\s*(?:&\s*)?'
    r'[\w.\->()\[\]\s]*?(?:\.|->)\s*(?:%s)\b\s*(?:\.\s*data\s*\(\s*\)|\[\s*0\s*\])?\s*;' % WORDS)
# A reader whose body is nothing but a word of a record at its parameter.
INDEX_READER = re.compile(
    r'\(\s*[^()]*\b(?:size_t|u?int(?:8|16|32|64)_t|int|unsigned)\s+(\w+)\s*\)\s*(?:const\s*)?'
    r'\{\s*return\s+[\w.\->()\s]*?(?:\.|->)\s*(?:%s)\s*\[\s*\1\s*\]\s*;\s*\}' % WORDS)
PLACEHOLDER = re.compile(r'(?:\.|->)\s*((?:dw|sz|w|by|n)Unplaced\w*)')
COMMENT = re.compile(r'//[^\n]*|/\*.*?\*/', re.S)
# A word of the character record read or written by index.
CHAR_WORD_CALL = re.compile(r'(?:\.|->)\s*(GetWordAt|SetWordAt)\s*\(')
# A constant defined in a source: its name and what it is defined as.
CONSTANT = re.compile(r'\bconstexpr\s+[\w:]+\s+(k[A-Z]\w*)\s*=\s*([^;{}]+);')
NUMBER = re.compile(r'\b\d+[uU]?\b')
# A constant named after a word or a field of a record (not a count or a
# size of them).
WORD_NAME = re.compile(r'k\w*(?:Word|Field)\w*')
NOT_A_WORD = re.compile(r'(?:Count|Size|Words|Fields\w*)$')
# The character record's own header, where its words are named.
RECORD_HEADER = 'CharData.h'


def strip_comments(text):
    # Keep the line count so that line numbers stay right.
    return COMMENT.sub(lambda m: '\n' * m.group(0).count('\n'), text)


def arguments(text, start):
    """The top-level arguments of the call whose '(' is at text[start - 1]."""
    depth, args, current = 1, [], []
    i = start
    while i < len(text) and depth:
        c = text[i]
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
            if not depth:
                break
        if c == ',' and depth == 1:
            args.append(''.join(current).strip())
            current = []
        else:
            current.append(c)
        i += 1
    args.append(''.join(current).strip())
    return args, i


def line_of(text, index):
    return text.count('\n', 0, index) + 1


def index_fault(index):
    if index.isdigit():
        return 'a record word read at a literal index'
    return 'a record word read through the index constant %s, not a declared field' % index


def block_end(text, start):
    """The end of the brace block that holds text[start]."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == '{':
            depth += 1
        elif text[i] == '}':
            if not depth:
                return i
            depth -= 1
    return len(text)


def constants_in(text):
    """The constants a source defines: name -> definition."""
    return {m.group(1): m.group(2).strip() for m in CONSTANT.finditer(strip_comments(text))}


def without_record_names(expression):
    """The expression without the word numbers the record's names give."""
    return re.sub(r'\b(?:CHAR_DATA::)?(?:WordOf|UpdateEventOf)\s*\(\s*offsetof\s*\([^()]*\)\s*\)', 'w',
                  expression)


def char_word_faults(path, text, constants):
    found = []
    for m in CHAR_WORD_CALL.finditer(text):
        args, _ = arguments(text, m.end())
        index = args[0]
        bare = without_record_names(index)
        if 'offsetof(' in bare:
            continue
        number = NUMBER.search(bare)
        if number:
            found.append((line_of(text, m.start()), '%s addresses character-record word "%s" by its number, '
                          'not through the record\'s name' % (m.group(1), index)))
            continue
        for name in re.findall(r'(?:\w+::)*(k[A-Z]\w*)', bare):
            defined = constants.get(name)
            if defined is None or 'offsetof(' in defined:
                continue
            found.append((line_of(text, m.start()), '%s addresses character-record word "%s" through the '
                          'constant %s = %s, not through the record\'s name' % (m.group(1), index, name, defined)))
    if os.path.basename(path) != RECORD_HEADER and 'CHAR_DATA' in text:
        for m in CONSTANT.finditer(text):
            name, defined = m.group(1), m.group(2).strip()
            if WORD_NAME.fullmatch(name) and not NOT_A_WORD.search(name) and NUMBER.fullmatch(defined):
                found.append((line_of(text, m.start()), 'the constant %s = %s numbers a character-record word '
                              'outside the record' % (name, defined)))
    return found


def faults_in(path, text, constants=None, char_words_only=False):
    # The file's own constants before those of the others.
    own = constants_in(text)
    text = strip_comments(text)
    constants = dict(constants or {}, **own)
    found = char_word_faults(path, text, constants)
    if char_words_only:
        return sorted(found)
    for m in CALL.finditer(text):
        # The character record's own word access is checked above.
        if m.group(1) in ('GetWordAt', 'SetWordAt'):
            continue
        # The definitions of the readers themselves take the offset as a parameter.
        before = text[max(0, m.start() - 40):m.start()]
        if re.search(r'\b(?:u?int(?:8|16|32|64)_t|std::string_view|inline|float)\s+$', before):
            continue
        args, _ = arguments(text, m.end())
        wanted = 3 if m.group(1) == 'RecordText' else 2
        if len(args) != wanted:
            continue
        offset = args[1]
        # An offset taken from the declaration (offsetof), maybe with an index
        # into one of its arrays, is read by name.
        if 'offsetof(' in offset and not re.search(r'[-+]\s*\d', offset):
            continue
        found.append((line_of(text, m.start()), '%s reads a record at offset "%s", not through a declared field'
                      % (m.group(1), offset)))
    for m in BYTE_CAST.finditer(text):
        _, end = arguments(text, m.end())
        step = CONSTANT_STEP.match(text, end + 1)
        if step:
            found.append((line_of(text, m.start()), 'a byte pointer into a record moved by the constant %s'
                          % step.group(1)))
    for m in CAST_OF_SUM.finditer(text):
        found.append((line_of(text, m.start()), 'a cast of a record pointer at a constant offset'))
    for m in WORD_INDEX.finditer(text):
        if DECLARED.search(text, max(0, m.start() - 20), m.start()):
            continue
        found.append((line_of(text, m.start()), '%s: %s' % (index_fault(m.group(1)), m.group(0))))
    for m in ALIAS.finditer(text):
        name = m.group(1)
        use = re.compile(r'(?<![\w.>])%s\s*\[\s*(%s)\s*\]' % (re.escape(name), INDEX))
        for u in use.finditer(text, m.end(), block_end(text, m.end())):
            found.append((line_of(text, u.start()), '%s through %s: %s'
                          % (index_fault(u.group(1)), name, u.group(0))))
    for m in INDEX_READER.finditer(text):
        found.append((line_of(text, m.start()), 'a record word read at the index %s its caller passes'
                      % m.group(1)))
    for m in PLACEHOLDER.finditer(text):
        found.append((line_of(text, m.start()), 'a read of %s, which no description places' % m.group(1)))
    return sorted(found)


def read_known(path):
    known = {}
    if not path:
        return known
    with open(path, encoding='utf-8') as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            if line:
                name, count = line.rsplit(':', 1)
                known[name.strip()] = int(count)
    return known


def main(argv):
    char_words_only = '--char-words' in argv[1:]
    argv = [a for a in argv if a != '--char-words']
    if len(argv) not in (2, 3):
        print(__doc__.strip().splitlines()[2].strip())
        return 2
    folder = os.path.normpath(argv[1])
    known = read_known(argv[2] if len(argv) == 3 else None)
    base = folder
    faults = 0
    files = 0
    sources = []
    for root, dirs, names in os.walk(folder):
        dirs.sort()
        for name in sorted(names):
            if name.endswith(SOURCES):
                path = os.path.join(root, name)
                with open(path, encoding='utf-8', errors='replace') as f:
                    sources.append((os.path.relpath(path, base).replace(os.sep, '/'), f.read()))
    # A constant may be defined in one file and used in another.
    constants = {}
    for _, text in sources:
        constants.update(constants_in(text))
    for rel, text in sources:
        found = faults_in(rel, text, constants, char_words_only)
        files += 1
        allowed = known.get(rel, 0)
        if len(found) > allowed:
            for line, what in found:
                print('%s:%d: %s' % (rel, line, what))
                faults += 1
    if faults:
        if char_words_only:
            print('%d character-record word%s addressed by number' % (faults, '' if faults == 1 else 's'))
        else:
            print('%d literal-offset record read%s' % (faults, '' if faults == 1 else 's'))
        return 1
    if char_words_only:
        print('%d files checked: every character-record word is addressed through the record\'s names' % files)
    else:
        print('%d files checked: no literal-offset record read beyond the %d known in %d files'
              % (files, sum(known.values()), len(known)))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
