#!/usr/bin/env python3
"""Generates a Lua binding module with the installed tolua++ 5.1 generator.

    gen_tolua.py OUTDIR PACKAGE [FILE...]

Runs tolua++ on PACKAGE (the files after it are the packages it pulls in with
$pfile, listed only so the build knows them) in the package's own folder,
writing OUTDIR/<package name>.cpp with the open function
tolua_<package name>_open. Then two edits, so the output is the same on every
build and every number argument goes through ScriptToInt32 (truncation
toward zero, held at the ends of the 32-bit range) instead of a bare cast:
  - the generator's time stamp is dropped;
  - "((int)  tolua_tonumber(ARGS))" becomes "ScriptToInt32(tolua_tonumber(ARGS))".
"""
import os
import re
import shutil
import subprocess
import sys

TOLUA = shutil.which('tolua++5.1') or shutil.which('tolua++') or '/usr/bin/tolua++5.1'


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    outdir, package = sys.argv[1], os.path.abspath(sys.argv[2])
    name = os.path.splitext(os.path.basename(package))[0]
    raw = os.path.join(outdir, name + '.raw.cpp')
    result = subprocess.run([TOLUA, '-n', name, '-o', os.path.abspath(raw), os.path.basename(package)],
                            cwd=os.path.dirname(package), capture_output=True, text=True)
    if result.returncode != 0 or not os.path.exists(raw):
        sys.stderr.write(result.stdout + result.stderr)
        sys.exit('gen_tolua.py: %s failed on %s' % (TOLUA, package))
    with open(raw) as f:
        code = f.read()
    os.remove(raw)
    code = re.sub(r'(Generated automatically by tolua\+\+-[0-9.]+) on [^\n]*', r'\1.', code)
    code, count = re.subn(r'\(\(int\)\s*tolua_tonumber\(([^()]*)\)\)', r'ScriptToInt32(tolua_tonumber(\1))', code)
    if count == 0 or re.search(r'\(int\)\s*tolua_tonumber', code):
        sys.exit('gen_tolua.py: the number conversions of %s did not take the expected form' % package)
    with open(os.path.join(outdir, name + '.cpp'), 'w') as f:
        f.write(code)


if __name__ == '__main__':
    main()
