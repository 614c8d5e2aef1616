// The frame of the vector loads and stores: the shape checks, the
// configuration entry, the element loop that sets vstart to each element
// before its accesses (so a trap leaves vstart at the faulting element and a
// re-execution resumes there), one access per field of a segment, and vstart
// reset to 0 at the end.
//
// Every access goes through the memory unit's plain load/store: the TLB fast
// path (aligned address, tag hit: host access and trace line or store-trace
// entry), otherwise the slow path with translation, PMP, triggers,
// misalignment handling and every trap; the commit-log memory records come
// from there too.
//
// Build sharing as in vector_frame.h: each body is a thin template around a
// worker per element width, shared by the eight builds.
#pragma once

#include <vector>

#include "riscv/instructions/vector_frame.h"
#include "riscv/mmu.h"
#include "riscv/triggers.h"

// The address pattern of a load or store.
enum class vmem_mode_t {
  unit,     // field f of element i at base + (i * NF + f) * EEW/8
  mask,     // ceil(vl / 8) bytes of a mask register, unmasked, one field
  strided,  // field f of element i at base + i * x[rs2] + f * EEW/8
};

namespace vmem {

inline unsigned nf(const vframe_t& f) { return unsigned((f.bits >> 29) & 7) + 1; }

// The checks and the configuration entry of a unit-stride, mask or strided
// access of element type T; answers the registers per field.
template <class T, bool STORE, vmem_mode_t MODE>
reg_t checks(const vframe_t& f) {
  const reg_t eew = sizeof(T) * 8;
  f.require(f.vu.VLEN != 0);
  f.require(f.s.sstatus->enabled(MSTATUS_VS));
  f.require(!f.vu.vill);
  f.config_entry();
  const unsigned fields = nf(f);
  reg_t r = 1;
  if constexpr (MODE == vmem_mode_t::mask) {
    f.require(f.vd + fields <= 32);
    f.require(f.vu.ELEN != 0);
  } else {
    const float emul = float(eew) / float(f.vu.vsew) * f.lmul();
    f.require(emul <= 8.0f);
    f.require(emul >= 0.125f);
    f.require(vframe_t::aligned(f.vd, reg_t(emul)));
    r = reg_t(std::max(1.0f, emul));
    f.require(fields * r <= 8);
    f.require(f.vd + fields * r <= 32);
    f.require(f.vu.ELEN >= eew);
  }
  if constexpr (!STORE) f.require(f.vm || f.vd != 0);
  return r;
}

// One access of field `fld` of element i at address a: a load writes the
// element after the access, a store reads it before.
template <class T, bool STORE>
inline void access(const vframe_t& f, mmu_t* mmu, reg_t a, reg_t reg, reg_t i) {
  if constexpr (STORE) {
    const T v = f.vu.elt<T>(reg, i);
    mmu->store<T>(a, v);
  } else {
    const T v = mmu->load<T>(a);
    f.vu.elt<T>(reg, i, true) = v;
  }
}

// Unit-stride (segment), mask and strided loads and stores.
template <class T, bool STORE, vmem_mode_t MODE>
[[gnu::noinline]] void work(vframe_t& f) {
  constexpr reg_t len = sizeof(T);
  const reg_t r = checks<T, STORE, MODE>(f);
  const reg_t vl = f.vu.vl->read();
  const reg_t base = f.x(f.rs1);
  reg_t stride = 0;
  if constexpr (MODE == vmem_mode_t::strided) stride = f.x(f.vs2);
  const unsigned fields = MODE == vmem_mode_t::mask ? 1 : nf(f);
  const reg_t count = MODE == vmem_mode_t::mask ? (vl + 7) / 8 : vl;
  mmu_t* mmu = f.p->get_mmu();
  for (reg_t i = 0; i < count; ++i) {
    if (i < f.vu.vstart->read()) continue;
    if (MODE != vmem_mode_t::mask && !f.active(i)) continue;
    f.vu.vstart->write(i);
    for (unsigned fld = 0; fld < fields; ++fld) {
      const reg_t a = MODE == vmem_mode_t::strided ? base + i * stride + fld * len
                                                   : base + (i * fields + fld) * len;
      access<T, STORE>(f, mmu, a, f.vd + fld * r, i);
    }
  }
  f.epilogue();
}

// Whole-register loads (element type T) and stores (bytes): NREG = nf + 1
// registers from vd on, independent of the vector configuration; vstart
// counts the elements moved.
template <class T, bool STORE>
[[gnu::noinline]] void work_whole(vframe_t& f) {
  constexpr reg_t len = sizeof(T);
  f.require(f.vu.VLEN != 0);
  f.require(f.s.sstatus->enabled(MSTATUS_VS));
  f.config_entry();
  if constexpr (!STORE) f.require(f.vu.ELEN >= len * 8);
  const reg_t base = f.x(f.rs1);
  const reg_t nreg = nf(f);
  f.require(vframe_t::aligned(f.vd, nreg));
  const reg_t epr = f.vu.vlenb / len;
  const reg_t n = nreg * epr;
  mmu_t* mmu = f.p->get_mmu();
  // The loop counts on its own: vstart holds at most VLEN - 1, so writing
  // the count past the last element (n may be VLEN) would wrap it to 0.
  for (reg_t k = f.vu.vstart->read(); k < n; ++k) {
    f.vu.vstart->write(k);
    access<T, STORE>(f, mmu, base + k * len, f.vd + k / epr, k % epr);
  }
  f.epilogue();
}

// Fault-only-first unit-stride (segment) loads: a fault on element 0 traps;
// a fault on a later element cuts vl to that element and the instruction
// completes.  vstart keeps its value during the loop.
template <class T>
[[gnu::noinline]] void work_fault_first(vframe_t& f) {
  constexpr reg_t len = sizeof(T);
  const reg_t r = checks<T, false, vmem_mode_t::unit>(f);
  const reg_t vl = f.vu.vl->read();
  const reg_t base = f.x(f.rs1);
  const unsigned fields = nf(f);
  mmu_t* mmu = f.p->get_mmu();
  for (reg_t i = f.vu.vstart->read(); i < vl; ++i) {
    if (!f.active(i)) continue;
    bool cut = false;
    for (unsigned fld = 0; fld < fields && !cut; ++fld) {
      try {
        access<T, false>(f, mmu, base + (i * fields + fld) * len, f.vd + fld * r, i);
      } catch (trap_t&) {
        if (i == 0) throw;
        cut = true;
      } catch (triggers::matched_t&) {
        if (i == 0) throw;
        cut = true;
      }
    }
    if (cut) {
      f.vu.vl->write_raw(i);
      break;
    }
  }
  f.epilogue();
}

// Indexed (gather/scatter, segment) loads and stores with index elements of
// type I: field s of element i at x[rs1] + index[i] + s * SEW/8, data at SEW.
// Ordered and unordered forms share this code: every access is made in
// ascending element and field order.
template <class I, bool STORE>
[[gnu::noinline]] void work_indexed(vframe_t& f) {
  const reg_t eew = sizeof(I) * 8;
  f.require(f.vu.VLEN != 0);
  f.require(f.s.sstatus->enabled(MSTATUS_VS));
  f.require(!f.vu.vill);
  f.config_entry();
  f.require(f.vu.ELEN >= eew);
  const float iemul = float(eew) / float(f.vu.vsew) * f.lmul();
  f.require(iemul <= 8.0f);
  f.require(iemul >= 0.125f);
  f.require(vframe_t::aligned(f.vd, f.lmul_int()));
  f.require(vframe_t::aligned(f.vs2, reg_t(iemul)));
  const unsigned fields = nf(f);
  const reg_t gd = std::max<reg_t>(1, f.lmul_int());
  const reg_t gi = std::max<reg_t>(1, reg_t(iemul));
  f.require(fields * gd <= 8);
  f.require(f.vd + fields * gd <= 32);
  if constexpr (!STORE) {
    for (unsigned s = 0; s < fields; ++s) {
      const reg_t ds = f.vd + s * gd;
      if (!vframe_t::overlap(ds, gd, f.vs2, gi)) continue;
      if (fields > 1) f.illegal();
      if (f.vu.vsew < eew) f.require(ds == f.vs2);
      if (f.vu.vsew > eew) f.require(iemul >= 1.0f && f.vs2 > ds && f.vs2 + gi >= ds + gd);
    }
    f.require(f.vm || f.vd != 0);
  }
  const reg_t vl = f.vu.vl->read();
  const reg_t base = f.x(f.rs1);
  if (vl == 0) {
    f.epilogue();
    return;
  }
  // Every index is read before the first access: a load into an allowed
  // overlap of the data and index groups never changes an index of this
  // execution.  Up to 256 entries on the stack, beyond that on the heap.
  const reg_t vlmax = f.vu.vlmax;
  uint64_t local[256];
  std::vector<uint64_t> heap;
  uint64_t* index = local;
  if (vlmax > 256) {
    heap.resize(vlmax);
    index = heap.data();
  }
  for (reg_t i = 0; i < vlmax; ++i) index[i] = f.vu.elt<I>(f.vs2, i);
  mmu_t* mmu = f.p->get_mmu();
  by_sew<false>(f.vu.vsew, [&](auto tag) {
    using T = decltype(tag);
    for (reg_t i = 0; i < vl; ++i) {
      if (i < f.vu.vstart->read()) continue;
      if (!f.active(i)) continue;
      f.vu.vstart->write(i);
      for (unsigned s = 0; s < fields; ++s)
        access<T, STORE>(f, mmu, base + index[i] + s * sizeof(T), f.vd + s * gd, i);
    }
  });
  f.epilogue();
}

}  // namespace vmem
