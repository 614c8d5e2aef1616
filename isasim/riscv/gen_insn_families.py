#!/usr/bin/env python3
"""Writes, for every instruction family named in the instruction table
(riscv/insn_list.h, the sixth column), the list of the family's rows:

  riscv/instructions/family_<family>_rows.h
      the #include of each row's body and INSN_FAMILY_ROWS(X), one
      X(name, extension column) per row in table order.

A file is rewritten only when its content changes, so that editing one row
rebuilds only the family that holds it.

usage: gen_insn_families.py <insn_list.h> <output dir> <family>..."""
import os
import re
import sys

ROW = re.compile(r'^DEFINE_INSN\((\w+), (0x[0-9a-f]+), (0x[0-9a-f]+), (.*), (\w+), (\w+)\)$')


def read_rows(path):
    rows = []
    for n, line in enumerate(open(path), 1):
        line = line.strip()
        if not line.startswith('DEFINE_INSN('):
            continue
        m = ROW.match(line)
        if not m:
            sys.exit(f'{path}:{n}: a row that cannot be read: {line}')
        rows.append((m.group(1), m.group(4), m.group(6)))
    return rows


def write_if_changed(path, text):
    try:
        with open(path) as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    tmp = path + '.tmp'
    with open(tmp, 'w') as f:
        f.write(text)
    os.replace(tmp, path)


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    table, out_dir, families = sys.argv[1], sys.argv[2], sys.argv[3:]
    rows = read_rows(table)
    unknown = sorted({fam for _, _, fam in rows} - set(families))
    if unknown:
        sys.exit(f'{table}: rows of families without a translation unit: {" ".join(unknown)}')
    os.makedirs(os.path.join(out_dir, 'riscv', 'instructions'), exist_ok=True)
    for fam in families:
        mine = [(name, ext) for name, ext, f in rows if f == fam]
        lines = [f'// The rows of instruction family "{fam}", generated from riscv/insn_list.h.',
                 '#pragma once', '']
        lines += [f'#include "riscv/instructions/{name}.h"' for name, _ in mine]
        lines += ['', '#define INSN_FAMILY_ROWS(X) \\']
        lines += [f'  X({name}, {ext}) \\' for name, ext in mine]
        lines += ['', '']
        write_if_changed(os.path.join(out_dir, 'riscv', 'instructions', f'family_{fam}_rows.h'),
                         '\n'.join(lines))


if __name__ == '__main__':
    main()
