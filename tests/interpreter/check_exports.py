#!/usr/bin/env python3
"""Checks that the interpreter library exports exactly the REF API of its
build: the names listed below and nothing else."""
import subprocess
import sys

EXPECTED = {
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
    # golden memory and multi-hart support of the default build
    "cosim_put_gmaddr", "cosim_set_mhartid", "cosim_get_vec_load_vdNum",
    "cosim_get_vec_load_dual_goldenmem_reg", "cosim_update_vec_load_pmem",
}


def main():
    out = subprocess.run(["nm", "-D", "--defined-only", sys.argv[1]],
                         check=True, capture_output=True, text=True,
                         timeout=20).stdout
    names = {line.split()[-1].split("@")[0] for line in out.splitlines()
             if line.strip()}
    missing = sorted(EXPECTED - names)
    extra = sorted(names - EXPECTED)
    for n in missing:
        print("missing export:", n)
    for n in extra:
        print("unexpected export:", n)
    return 1 if missing or extra else 0


if __name__ == "__main__":
    sys.exit(main())
