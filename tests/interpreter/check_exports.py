#!/usr/bin/env python3
"""Checks that an interpreter library exports exactly the REF API of its
build (default, bmc or fast): the names listed below and nothing else.

Usage: check_exports.py LIBRARY [BUILD]   (BUILD defaults to default)"""
import subprocess
import sys

COMMON = {
    # every build
    "cosim_init", "cosim_regcpy", "cosim_csrcpy", "cosim_memcpy",
    "cosim_memcpy_init", "cosim_exec", "cosim_guided_exec", "cosim_display",
    "update_dynamic_config", "cosim_uarchstatus_sync",
    "cosim_uarchstatus_cpy", "cosim_store_commit", "cosim_raise_intr",
    "cosim_raise_nmi_intr", "cosim_virtual_interrupt_is_hvictl_inject",
    "cosim_interrupt_delegate", "cosim_non_reg_interrupt_pending",
    "cosim_raise_mhpmevent_overflow", "cosim_raise_critical_error",
    "cosim_get_store_event_other_info", "cosim_sync_aia",
    "cosim_sync_custom_mflushpwr", "cosim_load_flash", "cosim_set_ramsize",
    "cosim_query_ref", "cosim_enable_debug", "cosim_runahead_init",
    "cosim_get_backed_memory",
}
# golden memory and multi-hart support of the default build
GOLDEN = {
    "cosim_put_gmaddr", "cosim_set_mhartid", "cosim_get_vec_load_vdNum",
    "cosim_get_vec_load_dual_goldenmem_reg", "cosim_update_vec_load_pmem",
}
# the store log of the bitmap-check and fast builds
STORE_LOG = {"cosim_store_log_reset", "cosim_store_log_restore"}

EXPECTED = {
    "default": COMMON | GOLDEN,
    "bmc": COMMON | STORE_LOG,
    "fast": COMMON | STORE_LOG,
}


def main():
    build = sys.argv[2] if len(sys.argv) > 2 else "default"
    expected = EXPECTED[build]
    out = subprocess.run(["nm", "-D", "--defined-only", sys.argv[1]],
                         check=True, capture_output=True, text=True,
                         timeout=20).stdout
    names = {line.split()[-1].split("@")[0] for line in out.splitlines()
             if line.strip()}
    missing = sorted(expected - names)
    extra = sorted(names - expected)
    for n in missing:
        print("missing export:", n)
    for n in extra:
        print("unexpected export:", n)
    return 1 if missing or extra else 0


if __name__ == "__main__":
    sys.exit(main())
