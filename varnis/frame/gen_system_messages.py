"""Turns the built-in system message table (SystemMessages.txt: code, tab,
UTF-8 text) into a C++ table of {code, GBK text} in table order.

    gen_system_messages.py OUTDIR SystemMessages.txt

writes OUTDIR/SystemMessageTable.inc.
"""
import os
import sys


def c_bytes(data: bytes) -> str:
    out = []
    for b in data:
        if b in (0x22, 0x5C) or b < 0x20 or b >= 0x7F or b == 0x3F:
            out.append('\\%03o' % b)
        else:
            out.append(chr(b))
    return '"' + ''.join(out) + '"'


def main(source: str, target: str) -> None:
    rows = []
    seen = set()
    with open(source, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line or line.startswith('#'):
                continue
            code, sep, text = line.partition('\t')
            if not sep:
                sys.exit(f'{source}:{number}: no tab')
            code = int(code)
            if code in seen:
                sys.exit(f'{source}:{number}: code {code} twice')
            seen.add(code)
            rows.append((code, text.encode('gbk')))
    with open(target, 'w', encoding='ascii') as out:
        out.write('// Generated from SystemMessages.txt by gen_system_messages.py.\n')
        for code, text in rows:
            out.write(f'{{{code}, {c_bytes(text)}}},\n')


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[2], os.path.join(sys.argv[1], 'SystemMessageTable.inc'))
