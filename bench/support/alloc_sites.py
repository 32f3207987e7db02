#!/usr/bin/env python3
"""Names the allocation sites a benchmark printed under KYV_BENCH_ALLOC_SITES=1.

    KYV_BENCH_ALLOC_SITES=1 build-rel/bench/world/bench_world 2> sites.txt
    python3 bench/support/alloc_sites.py build-rel/bench/world/bench_world sites.txt
"""
import re
import subprocess
import sys


def main():
    program, report = sys.argv[1], sys.argv[2]
    frame = re.compile(r"^(\S+)\(\+(0x[0-9a-f]+)\)\[")
    blocks, current = [], None
    with open(report, errors="replace") as lines:
        for line in lines:
            if line.startswith("--- "):
                current = [line.strip(), []]
                blocks.append(current)
            elif current is not None:
                match = frame.match(line)
                if match:
                    current[1].append((match.group(1), match.group(2)))
    for head, frames in blocks:
        print(head)
        offsets = [offset for module, offset in frames if module.endswith(program.split("/")[-1])]
        if not offsets:
            continue
        names = subprocess.run(["addr2line", "-f", "-C", "-s", "-e", program] + offsets,
                               capture_output=True, text=True).stdout.splitlines()
        for i in range(0, len(names) - 1, 2):
            print("    %s  %s" % (names[i][:110], names[i + 1]))


if __name__ == "__main__":
    main()
