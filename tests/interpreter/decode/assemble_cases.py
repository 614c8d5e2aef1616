#!/usr/bin/env python3
"""Assembles the instruction of every decode case and writes the encodings.

Input: the case table (one case a line, lines starting with '#' are
comments, fields separated by '|', the first
field the assembly text, prefixed with "llvm:" when binutils cannot assemble
it).  Output: the same table with the encoding prepended to every case as
"<hex word>|<length in bytes>|".  Mnemonics starting with "c." are
assembled as compressed instructions, everything else with compression off.
"""
import argparse
import os
import subprocess
import sys

GAS_MARCH = ("rv64gcvh_zba_zbb_zbc_zbs_zbkb_zbkx_zknd_zkne_zknh_zksed_zksh"
             "_zicbom_zicboz_zihintpause_zawrs_zfh_svinval")
LLVM_MARCH = ("rv64gcvh_zba_zbb_zbc_zbs_zbkb_zbkx_zknd_zkne_zknh_zksed_zksh"
              "_zicbom_zicboz_zihintpause_zawrs_zfh_svinval_zfa_zicond_zcb"
              "_zimop_zcmop_zacas1p0_zvbb1p0_zvfh")


def parse(path):
    cases = []
    with open(path) as f:
        for lineno, line in enumerate(f, 1):
            text = line.rstrip()
            if not text.strip() or text.lstrip().startswith('#'):
                continue
            fields = text.split('|')
            asm = fields[0].strip()
            tool = 'gas'
            if asm.startswith('llvm:'):
                tool, asm = 'llvm', asm[len('llvm:'):].strip()
            cases.append((lineno, tool, asm, '|'.join(f.strip() for f in fields[1:])))
    return cases


def source(cases, tool):
    lines = ['.option norelax']
    for _, t, asm, _ in cases:
        if t != tool:
            continue
        if asm.split()[0].startswith('c.'):
            lines.append('.option rvc')
            if tool == 'llvm':
                lines.append('.option arch, +zcb, +zcmop')
        else:
            lines.append('.option norvc')
        lines.append(asm)
    return '\n'.join(lines) + '\n'


def assemble(args, tool, text, workdir):
    src = os.path.join(workdir, 'cases-%s.S' % tool)
    obj, elf, binary = src[:-2] + '.o', src[:-2] + '.elf', src[:-2] + '.bin'
    with open(src, 'w') as f:
        f.write(text)
    if tool == 'gas':
        subprocess.run([args.gas, '-march=' + GAS_MARCH, '-mno-relax', '-o', obj, src],
                       check=True)
        subprocess.run([args.ld, '--no-relax', '-Ttext=0', '-e', '0', '-o', elf, obj],
                       check=True)
    else:
        subprocess.run([args.clang, '--target=riscv64', '-march=' + LLVM_MARCH,
                        '-menable-experimental-extensions', '-mno-relax', '-c',
                        '-o', obj, src], check=True)
        subprocess.run([args.lld, '--no-relax', '-Ttext=0', '-e', '0', '-o', elf, obj],
                       check=True)
    subprocess.run([args.objcopy, '-O', 'binary', '-j', '.text', elf, binary], check=True)
    with open(binary, 'rb') as f:
        return f.read()


def main():
    p = argparse.ArgumentParser()
    for tool in ('gas', 'ld', 'objcopy', 'clang', 'lld'):
        p.add_argument('--' + tool, required=True)
    p.add_argument('cases')
    p.add_argument('output')
    args = p.parse_args()

    cases = parse(args.cases)
    workdir = os.path.dirname(os.path.abspath(args.output))
    blobs = {}
    for tool in ('gas', 'llvm'):
        if any(c[1] == tool for c in cases):
            blobs[tool] = [assemble(args, tool, source(cases, tool), workdir), 0]

    out = []
    for lineno, tool, asm, rest in cases:
        blob = blobs[tool]
        data, pos = blob
        if pos + 2 > len(data):
            sys.exit('%s:%d: no encoding produced for "%s"' % (args.cases, lineno, asm))
        length = 4 if data[pos] & 3 == 3 else 2
        word = int.from_bytes(data[pos:pos + length], 'little')
        blob[1] = pos + length
        out.append('%08x|%d|%d|%s|%s\n' % (word, length, lineno, asm, rest))
    for tool, (data, pos) in blobs.items():
        if pos != len(data):
            sys.exit('%s: encodings left over for %s cases' % (args.cases, tool))
    with open(args.output, 'w') as f:
        f.writelines(out)


if __name__ == '__main__':
    main()
