#!/usr/bin/env python3
"""Checks that every quoted include points down the layer stack.

    check_layers.py MANIFEST

MANIFEST is the build's layers.txt (written by cmake/KyvLayers.cmake): per
layer its folders, the headers it owns elsewhere and the layers it depends on.
A file belongs to the layer that owns it, else to the layer with the deepest
folder holding it. For every '#include "NAME"' in a layer's files, each file
of that name (matched by its trailing path) must belong to the layer itself
or to one it depends on, directly or through others. Names found nowhere
(system headers, files generated later) are skipped. A header name held by two
layers, or a file in a folder that two layers share and neither owns, is an
error too: either would make the answer depend on the include order.
A layer's code stands in its own folders: a source file that one layer owns
in a folder of another is a fault (owned files elsewhere are headers).

Operating-system headers (unistd.h, sys/..., windows.h ...) belong to the
platform stand-in: a layer marked "platform" in the manifest may include them,
any other layer including one is a fault.

Prints each fault and exits 1 when there is one.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
ANY_INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
HEADERS = ('.h', '.hpp', '.inc')
SOURCES = HEADERS + ('.c', '.cpp')

# The headers through which code reaches the operating system rather than the
# C and C++ libraries: POSIX and Linux interfaces and the Windows API.
OS_HEADERS = {
    'aio.h', 'csignal', 'dirent.h', 'dlfcn.h', 'elf.h', 'execinfo.h', 'fcntl.h', 'fnmatch.h', 'ftw.h',
    'glob.h', 'grp.h', 'ifaddrs.h', 'libgen.h', 'link.h', 'mqueue.h', 'netdb.h', 'poll.h', 'pthread.h',
    'pwd.h', 'sched.h', 'semaphore.h', 'signal.h', 'spawn.h', 'syslog.h', 'termios.h', 'ucontext.h',
    'unistd.h', 'utime.h', 'utmp.h', 'wordexp.h',
    'direct.h', 'io.h', 'process.h', 'shellapi.h', 'shlobj.h', 'windows.h', 'winsock.h', 'winsock2.h',
    'ws2tcpip.h', 'mmsystem.h',
}
OS_FOLDERS = ('sys/', 'netinet/', 'arpa/', 'net/', 'linux/', 'asm/', 'bits/', 'netpacket/')


def is_os_header(name):
    name = name.lower()
    return name in OS_HEADERS or name.startswith(OS_FOLDERS)


class Layer:
    def __init__(self, name):
        self.name = name
        self.folders = []
        self.owns = []
        self.depends = []
        self.platform = False


def read_manifest(path):
    layers = {}
    current = None
    base = os.path.dirname(os.path.abspath(path))  # for relative paths
    with open(path) as f:
        for number, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith('#'):
                continue
            word, _, value = line.partition(' ')
            if word == 'layer':
                current = layers.setdefault(value, Layer(value))
            elif current is None:
                sys.exit('%s:%d: "%s" before any layer' % (path, number, word))
            elif word == 'folder':
                current.folders.append(os.path.normpath(os.path.join(base, value)))
            elif word == 'owns':
                current.owns.append(os.path.normpath(os.path.join(base, value)))
            elif word == 'depends':
                current.depends.append(value)
            elif word == 'platform':
                current.platform = True
            else:
                sys.exit('%s:%d: unknown line "%s"' % (path, number, word))
    return layers


def closure(layers, name, seen=None):
    seen = set() if seen is None else seen
    for dep in layers[name].depends:
        if dep in layers and dep not in seen:
            seen.add(dep)
            closure(layers, dep, seen)
    return seen


def list_files(folder):
    """The source files directly in the folder (subfolders are other layers' or
    the same layer's own folder entries)."""
    try:
        names = sorted(os.listdir(folder))
    except OSError:
        return []
    return [os.path.join(folder, n) for n in names
            if n.endswith(SOURCES) and os.path.isfile(os.path.join(folder, n))]


def check(layers):
    faults = []
    owner = {}  # file -> layer
    folder_claims = {}  # folder -> layers listing it
    for layer in layers.values():
        for file in layer.owns:
            if file in owner and owner[file] != layer.name:
                faults.append('%s is owned by both %s and %s' % (file, owner[file], layer.name))
            owner[file] = layer.name
        for folder in layer.folders:
            folder_claims.setdefault(folder, []).append(layer.name)
    for layer in layers.values():
        for file in layer.owns:
            claims = set(folder_claims.get(os.path.dirname(file), [])) - {layer.name}
            if file.endswith(SOURCES) and not file.endswith(HEADERS) and claims:
                faults.append('%s (%s) lies in a folder of %s: a layer\'s code stands in its own folder'
                              % (file, layer.name, ', '.join(sorted(claims))))
    for folder, claims in folder_claims.items():
        for file in list_files(folder):
            if file in owner:
                continue
            if len(set(claims)) > 1:
                faults.append('%s lies in a folder of %s and no layer owns it' % (file, ', '.join(sorted(set(claims)))))
                continue
            owner[file] = claims[0]

    by_name = {}  # base name -> files
    for file in owner:
        if file.endswith(HEADERS):
            by_name.setdefault(os.path.basename(file), []).append(file)
    for name, files in by_name.items():
        holders = sorted({owner[f] for f in files})
        if len(holders) > 1:
            faults.append('"%s" is a file of %s: one name, one file' % (name, ' and '.join(holders)))

    allowed = {}
    for name in layers:
        below = closure(layers, name)
        if name in below:
            faults.append('%s depends on itself through its dependencies' % name)
        allowed[name] = below | {name}
    for file in sorted(owner):
        layer = owner[file]
        try:
            with open(file, encoding='utf-8', errors='replace') as f:
                text = f.read()
        except OSError:
            continue
        for included in INCLUDE.findall(text):
            target = os.path.normpath(os.path.join(os.path.dirname(file), included))
            candidates = [target] if target in owner else [
                f for f in by_name.get(os.path.basename(included), [])
                if f.endswith(os.sep + os.path.normpath(included))]
            for candidate in candidates:
                if owner[candidate] not in allowed[layer]:
                    faults.append('%s (%s) includes "%s" of %s, which %s does not stand on'
                                  % (file, layer, included, owner[candidate], layer))
        if layers[layer].platform:
            continue
        for included in ANY_INCLUDE.findall(text):
            if is_os_header(included) and not is_tree_file(owner, by_name, file, included):
                faults.append('%s (%s) includes <%s>, an operating-system header: only the platform layers may'
                              % (file, layer, included))
    return faults


def is_tree_file(owner, by_name, file, included):
    """Whether an include names a file of the tree rather than of the system."""
    if os.path.normpath(os.path.join(os.path.dirname(file), included)) in owner:
        return True
    return any(f.endswith(os.sep + os.path.normpath(included)) for f in by_name.get(os.path.basename(included), []))


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    layers = read_manifest(argv[1])
    for layer in layers.values():
        for dep in layer.depends:
            if dep not in layers:
                sys.exit('%s depends on %s, which is no layer' % (layer.name, dep))
    faults = check(layers)
    for fault in faults:
        print(fault)
    if faults:
        print('%d include fault(s) across %d layers' % (len(faults), len(layers)))
        return 1
    print('%d layers, every include points down and only the platform includes the system' % len(layers))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
