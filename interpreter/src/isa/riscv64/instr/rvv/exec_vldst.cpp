// Vector loads and stores: unit-stride, strided, indexed and segment forms,
// mask loads and stores, whole-register loads and stores and fault-only-first
// loads.  Every element access goes through the virtual access path with the
// data-trigger check and leaves the memory-event record.
//
// A trap in the middle of an access leaves vstart at the trapping element:
// every earlier element is complete and the instruction resumes there when it
// is executed again.  A load reads every field of an element before it
// writes any of them, so the trapping element of a load changes nothing.
//
// Loads of the builds with golden memory (CONFIG_MULTICORE_DIFF) keep the
// golden-memory record of the last load (the destination as golden memory
// would have filled it, and the list of physical accesses) that the REF API
// hands to the host.
#include "vector.h"
#include "cpu/cpu.h"
#include "memory/paddr.h"
#include "memory/vec_golden.h"
#include "mmu.h"
#include "trigger.h"

namespace {

#ifdef CONFIG_MULTICORE_DIFF
constexpr bool kGoldenRecord = true;
#else
constexpr bool kGoldenRecord = false;
#endif

uint64_t vec_load_cosim_buf[8];

inline int vd_field(const Decode *s) { return (int)BITS(get_instr(s), 11, 7); }
inline int rs1_field(const Decode *s) { return (int)BITS(get_instr(s), 19, 15); }
inline int nfields(const Decode *s) { return s->v_nf + 1; }
inline int width_code(int bytes) { return bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : 3; }
inline void set_vstart(word_t v) { csr_array[CSR_VSTART] = v; }
inline bool element_active(const Decode *s, int i) { return s->vm || get_mask(0, i); }
inline uint64_t width_ones(int bytes) { return bytes == 8 ? ~0ull : BITMASK(8 * bytes); }

inline void strict_access_end() {
#ifdef CONFIG_STRICT_REF
  cpu.vec_mem_access = 0;
#endif
}

// log2 of the data EMUL of a unit-stride, strided or mask form (the checks
// have already proven it lies in -3..3).
int data_emul_log2(const Decode *s, int mode) {
  if (mode == MODE_MASK) return 0;
  const int eew_log2 = width_code(s->v_width) + 3;
  const int sew_log2 = vtype_now().vsew + 3;
  int lmul_log2;
  switch (vtype_now().vlmul) {
    case 5: lmul_log2 = -3; break;
    case 6: lmul_log2 = -2; break;
    case 7: lmul_log2 = -1; break;
    default: lmul_log2 = (int)vtype_now().vlmul; break;
  }
  return eew_log2 - sew_log2 + lmul_log2;
}

/* ---- golden-memory record ---------------------------------------------- */

void set_vec_dual_cosim_reg_idx(int reg, int idx, uint64_t value, int vsew) {
  if (vsew > 3) panic("vsew should be less than 4\n");
  const int per_reg = VLEN >> (3 + vsew);
  VectorReg &r = vec_dual_cosim_reg[reg + idx / per_reg];
  const int k = idx % per_reg;
  switch (vsew) {
    case 0: r._8[k] = (uint8_t)value; break;
    case 1: r._16[k] = (uint16_t)value; break;
    case 2: r._32[k] = (uint32_t)value; break;
    default: r._64[k] = value; break;
  }
}

void init_vec_load_cosim_info(int mul, int vd) {
  if (!kGoldenRecord) return;
  vec_laod_mul = mul;
  for (int i = 0; i < mul && i < 8 && vd + i < 32; i++) vec_dual_cosim_reg[i] = cpu.vr[vd + i];
  vec_load_cosim_info_queue_cnt = 0;
}

// Golden value of field fn of the element just read.  A read that reached a
// device instead of guest RAM did not consume the request: its own value is
// the record, and no memory entry is queued (there is no RAM word to update).
void set_vec_load_cosim_info(int fn, int len, uint64_t loaded) {
  if (!kGoldenRecord) return;
  if (need_read_golden_mem) {
    need_read_golden_mem = false;
    vec_load_cosim_buf[fn] = loaded;
    return;
  }
  vec_load_cosim_buf[fn] = vec_read_golden_mem_data;
  int &n = vec_load_cosim_info_queue_cnt;
  if (n >= VEC_LOAD_COSIM_QUEUE_SIZE) return;
  vec_load_cosim_addr_queue[n] = vec_read_golden_mem_addr;
  vec_load_cosim_data_queue[n] = vec_read_golden_mem_data;
  vec_load_cosim_len_queue[n] = len;
  n++;
}

// Element idx of field group `first` (counted from the destination register)
// in the record; registers beyond the recorded ones are not kept.
void record_element(int first, int idx, uint64_t value, int vsew) {
  if (!kGoldenRecord) return;
  const int per_reg = VLEN >> (3 + vsew);
  if (first + idx / per_reg >= 8) return;
  set_vec_dual_cosim_reg_idx(first, idx, value, vsew);
}

/* ---- one element access ------------------------------------------------ */

uint64_t load_element(Decode *s, vaddr_t addr, int len, int fn, int mmu_mode) {
  trigger_handler(TRIG_TYPE_MCONTROL6, check_triggers_mcontrol6(cpu.TM, TRIG_OP_LOAD, addr, 0),
                  addr);
  isa_vec_misalign_data_addr_check(addr, len, 1);
  if (kGoldenRecord) need_read_golden_mem = true;
  uint64_t v;
  try {
    v = vaddr_read(s, addr, len, mmu_mode) & width_ones(len);
  } catch (...) {
    need_read_golden_mem = false;
    throw;
  }
  set_vec_load_cosim_info(fn, len, v);
  record_mem_event(addr, true);
  return v;
}

void store_element(Decode *s, vaddr_t addr, int len, uint64_t data, int mmu_mode) {
  trigger_handler(TRIG_TYPE_MCONTROL6, check_triggers_mcontrol6(cpu.TM, TRIG_OP_STORE, addr, 0),
                  addr);
  isa_vec_misalign_data_addr_check(addr, len, 2);
  vaddr_write(s, addr, len, data, mmu_mode);
  record_mem_event(addr, false);
}

// Fills element i of every field group (and of the record) with ones.
void fill_ones(int vd, int regs, int nf, int i, int eew_code) {
  for (int f = 0; f < nf; f++) {
    set_vreg(vd + f * regs, i, ~0ull, eew_code, 0, 0);
    record_element(f * regs, i, ~0ull, eew_code);
  }
}

void tail_ones(int vd, int regs, int nf, int from, int to, int eew_code) {
  for (int i = from; i < to; i++) fill_ones(vd, regs, nf, i, eew_code);
}

/* ---- engines -------------------------------------------------------------- */

void vld(Decode *s, int mode, int mmu_mode) {
  vstore_check(mode, s);
  require_vm(s);
  if (check_vstart_ignore(s)) {
    strict_access_end();
    return;
  }
  const int vd = vd_field(s), nf = nfields(s), eew = s->v_width;
  const int eew_code = width_code(eew);
  const int emul_log2 = data_emul_log2(s, mode);
  const int regs = 1 << (emul_log2 > 0 ? emul_log2 : 0);
  const vaddr_t base = gpr(rs1_field(s));
  const word_t stride = mode == MODE_STRIDED ? s->src2.val : 0;
  const int count = mode == MODE_MASK ? (int)((vl_now() + 7) / 8) : (int)vl_now();
#ifdef CONFIG_STRICT_REF
  if (mode == MODE_MASK && (int)vstart_now() >= count) {
    vstart_reset();
    vp_set_dirty();
    strict_access_end();
    return;
  }
#endif
  init_vec_load_cosim_info(regs, vd);
  const vtype_t vt = vtype_now();
  uint64_t vals[8];
  for (int i = (int)vstart_now(); i < count; i++) {
    if (element_active(s, i)) {
      for (int f = 0; f < nf; f++) {
        const vaddr_t a = mode == MODE_STRIDED ? base + (word_t)i * stride + (word_t)(eew * f)
                                               : base + (word_t)eew * (word_t)(f + i * nf);
        vals[f] = load_element(s, a, eew, f, mmu_mode);
      }
      for (int f = 0; f < nf; f++) {
        set_vreg(vd + f * regs, i, vals[f], eew_code, 0, 0);
        record_element(f * regs, i, vec_load_cosim_buf[f], eew_code);
      }
    } else if (vt.vma) {
      fill_ones(vd, regs, nf, i, eew_code);
    }
    set_vstart((word_t)i + 1);
  }
  if (mode == MODE_MASK)
    tail_ones(vd, 1, 1, count, VLENB, 0);
  else if (vt.vta)
    tail_ones(vd, regs, nf, (int)vl_now(), get_vlen_max(eew_code, emul_log2 > 0 ? emul_log2 : 0, 0),
              eew_code);
  vstart_reset();
  vp_set_dirty();
  strict_access_end();
}

// The register-group checks and the early end that indexed loads and
// stores share; false when the instruction has nothing to do. `regs` is the
// data register group size.
bool indexed_access_begins(Decode *s, int *regs) {
  *regs = lmul_regs() < 1 ? 1 : lmul_regs();
  if (vtype_now().vlmul == 4 || nfields(s) * *regs > 8) vector_illegal(s);
  if (check_vstart_ignore(s)) {
    strict_access_end();
    return false;
  }
  return true;
}

void vldx(Decode *s, int mmu_mode) {
  index_vload_check(s);
  const vtype_t vt = vtype_now();
  int regs;
  if (!indexed_access_begins(s, &regs)) return;
  const int vd = vd_field(s), nf = nfields(s), sew_code = vt.vsew;
  const int sew_bytes = 1 << sew_code, icode = width_code(s->v_width);
  const vaddr_t base = gpr(rs1_field(s));
  init_vec_load_cosim_info(regs, vd);
  uint64_t vals[8];
  for (int i = (int)vstart_now(); i < (int)vl_now(); i++) {
    if (element_active(s, i)) {
      rtlreg_t off;
      get_vreg(vs2_of(s), i, &off, icode, 0, 0, 0);
      for (int f = 0; f < nf; f++)
        vals[f] = load_element(s, base + off + (word_t)(f * sew_bytes), sew_bytes, f, mmu_mode);
      for (int f = 0; f < nf; f++) {
        set_vreg(vd + f * regs, i, vals[f], sew_code, 0, 0);
        record_element(f * regs, i, vec_load_cosim_buf[f], sew_code);
      }
    } else if (vt.vma) {
      fill_ones(vd, regs, nf, i, sew_code);
    }
    set_vstart((word_t)i + 1);
  }
  if (vt.vta) tail_ones(vd, regs, nf, (int)vl_now(), get_vlen_max(sew_code, vt.vlmul, 0), sew_code);
  vstart_reset();
  vp_set_dirty();
  strict_access_end();
}

// Whole-register loads ignore vl, masks and tails: they always move
// (NF + 1) registers, resuming at vstart.
void vlr(Decode *s, int mmu_mode) {
  vwhole_check(s);
  const int n = nfields(s), vd = vd_field(s);
  init_vec_load_cosim_info(n, vd);
  const int eew = s->v_width, code = width_code(eew);
  const int per_reg = VLEN / (8 * eew);
  const vaddr_t base = gpr(rs1_field(s));
  for (int e = (int)vstart_now(); e < n * per_reg; e++) {
    const uint64_t v = load_element(s, base + (word_t)e * eew, eew, 0, mmu_mode);
    set_vreg(vd, e, v, code, 0, 0);
    record_element(0, e, vec_load_cosim_buf[0], code);
    set_vstart((word_t)e + 1);
  }
  vstart_reset();
  vp_set_dirty();
  strict_access_end();
}

int fofvl = 0;
word_t vstvaltmp, stvaltmp, mtvaltmp;

// Fault-only-first: a fault past element 0 shortens vl to the faulting
// element instead of trapping.
void vldff(Decode *s, int mode, int mmu_mode) {
  fofvl = 0;
  vstore_check(mode, s);
  require_vm(s);
  if (check_vstart_ignore(s)) {
    strict_access_end();
    return;
  }
  const int vd = vd_field(s), nf = nfields(s), eew = s->v_width;
  const int eew_code = width_code(eew);
  const int emul_log2 = data_emul_log2(s, mode);
  const int regs = 1 << (emul_log2 > 0 ? emul_log2 : 0);
  const vaddr_t base = gpr(rs1_field(s));
  const int count = mode == MODE_MASK ? (int)((vl_now() + 7) / 8) : (int)vl_now();
  const int start = (int)vstart_now();
  const vtype_t vt = vtype_now();
  init_vec_load_cosim_info(regs, vd);
  const int cause = run_in_context([&] {
    uint64_t vals[8];
    for (int i = start; i < count; i++) {
      fofvl = i;
      vstvaltmp = csr_array[CSR_VSTVAL];
      stvaltmp = csr_array[CSR_STVAL];
      mtvaltmp = csr_array[CSR_MTVAL];
      if (element_active(s, i)) {
        for (int f = 0; f < nf; f++) {
          const vaddr_t a = base + (word_t)eew * (word_t)(f + i * nf);
          vals[f] = load_element(s, a, eew, f, mmu_mode);
          if (i != 0) {
            set_vreg(vd + f * regs, i, vals[f], eew_code, 0, 0);
            record_element(f * regs, i, vec_load_cosim_buf[f], eew_code);
          }
        }
        if (i == 0) {
          for (int f = 0; f < nf; f++) {
            set_vreg(vd + f * regs, i, vals[f], eew_code, 0, 0);
            record_element(f * regs, i, vec_load_cosim_buf[f], eew_code);
          }
        }
      } else if (vt.vma) {
        fill_ones(vd, regs, nf, i, eew_code);
      }
    }
  });
  const int tail_to =
      mode == MODE_MASK ? VLENB : get_vlen_max(eew_code, emul_log2 > 0 ? emul_log2 : 0, 0);
  if (cause != 0) {
    if (fofvl == 0) {
      strict_access_end();
      longjmp_exception(cause);
    }
    csr_array[CSR_VL] = (word_t)fofvl;
    csr_array[CSR_VSTVAL] = vstvaltmp;
    csr_array[CSR_STVAL] = stvaltmp;
    csr_array[CSR_MTVAL] = mtvaltmp;
#ifdef CONFIG_STRICT_REF
    // The fast build also settles the elements the shortened load skipped.
    if (!s->vm && vt.vma)
      for (int i = fofvl; i < count; i++)
        if (!get_mask(0, i)) fill_ones(vd, regs, nf, i, eew_code);
    if (start < count && (mode == MODE_MASK || vt.vta))
      tail_ones(vd, mode == MODE_MASK ? 1 : regs, mode == MODE_MASK ? 1 : nf, count, tail_to,
                eew_code);
#endif
  } else if (mode == MODE_MASK || vt.vta) {
    tail_ones(vd, mode == MODE_MASK ? 1 : regs, mode == MODE_MASK ? 1 : nf, count, tail_to,
              eew_code);
  }
  vstart_reset();
  fofvl = 0;
  vp_set_dirty();
  strict_access_end();
}

void vst(Decode *s, int mode, int mmu_mode) {
  vstore_check(mode, s);
  if (check_vstart_ignore(s)) {
    strict_access_end();
    return;
  }
  g_nr_vst++;
  if (mode != MODE_STRIDED) g_nr_vst_unit++;
  const int vs3 = vd_field(s), nf = nfields(s), eew = s->v_width;
  const int eew_code = width_code(eew);
  const int emul_log2 = data_emul_log2(s, mode);
  const int regs = 1 << (emul_log2 > 0 ? emul_log2 : 0);
  const vaddr_t base = gpr(rs1_field(s));
  const word_t stride = mode == MODE_STRIDED ? s->src2.val : 0;
  const int count = mode == MODE_MASK ? (int)((vl_now() + 7) / 8) : (int)vl_now();
  for (int i = (int)vstart_now(); i < count; i++) {
    if (element_active(s, i)) {
      for (int f = 0; f < nf; f++) {
        rtlreg_t data;
        get_vreg(vs3 + f * regs, i, &data, eew_code, 0, 0, 0);
        const vaddr_t a = mode == MODE_STRIDED ? base + (word_t)i * stride + (word_t)(eew * f)
                                               : base + (word_t)eew * (word_t)(f + i * nf);
        store_element(s, a, eew, data, mmu_mode);
      }
    }
    set_vstart((word_t)i + 1);
  }
  vstart_reset();
  vp_set_dirty();
  strict_access_end();
}

void vstx(Decode *s, int mmu_mode) {
  index_vstore_check(s);
  const vtype_t vt = vtype_now();
  int regs;
  if (!indexed_access_begins(s, &regs)) return;
  const int vs3 = vd_field(s), nf = nfields(s), sew_code = vt.vsew;
  const int sew_bytes = 1 << sew_code, icode = width_code(s->v_width);
  const vaddr_t base = gpr(rs1_field(s));
  for (int i = (int)vstart_now(); i < (int)vl_now(); i++) {
    if (element_active(s, i)) {
      for (int f = 0; f < nf; f++) {
        rtlreg_t off, data;
        get_vreg(vs2_of(s), i, &off, icode, 0, 0, 0);
        get_vreg(vs3 + f * regs, i, &data, sew_code, 0, 0, 0);
        store_element(s, base + off + (word_t)(f * sew_bytes), sew_bytes, data, mmu_mode);
      }
    }
    set_vstart((word_t)i + 1);
  }
  vstart_reset();
  vp_set_dirty();
  strict_access_end();
}

void vsr(Decode *s, int mmu_mode) {
  vwhole_check(s);
  const int n = nfields(s), vs3 = vd_field(s);
  const vaddr_t base = gpr(rs1_field(s));
  for (int b = (int)vstart_now(); b < n * VLENB; b++) {
    store_element(s, base + (word_t)b, 1, cpu.vr[vs3 + b / VLENB]._8[b % VLENB], mmu_mode);
    set_vstart((word_t)b + 1);
  }
  vstart_reset();
  vp_set_dirty();
  strict_access_end();
}

}  // namespace

// Decode fields of every vector load and store.
void predecode_vls(Decode *s) {
  const uint32_t w = get_instr(s);
#ifdef CONFIG_STRICT_REF
  cpu.vec_mem_access = 1;
#endif
  s->vm = BITS(w, 25, 25);
  switch (BITS(w, 14, 12)) {
    case 0: s->v_width = 1; break;
    case 5: s->v_width = 2; break;
    case 6: s->v_width = 4; break;
    case 7: s->v_width = 8; break;
    default: strict_access_end(); vector_illegal(s);
  }
  s->v_nf = (int32_t)BITS(w, 31, 29);
  s->v_lsumop = (int32_t)BITS(w, 24, 20);
  s->dest.reg = (uint8_t)BITS(w, 11, 7);  // vd, or vs3 of a store
}

namespace {

// Strided and indexed forms: src2 names the register in bits 24:20 and holds
// x of that number (the stride of the strided forms).
void set_src2_field(Decode *s) {
  s->src2.reg = (uint8_t)BITS(get_instr(s), 24, 20);
  s->src2.val = gpr(s->src2.reg);
}

// The legality steps shared by every handler before its engine.
void vls_entry(Decode *s, bool whole) {
  predecode_vls(s);
  try {
    require_vector(s, !whole);
  } catch (...) {
    strict_access_end();
    throw;
  }
}

}  // namespace

#define VLS_HANDLER(name, whole, body) \
  void exec_##name(Decode *s) { \
    constexpr int mmu = 0; \
    vls_entry(s, whole); \
    body; \
  } \
  void exec_##name##_mmu(Decode *s) { \
    constexpr int mmu = 1; \
    vls_entry(s, whole); \
    body; \
  }

VLS_HANDLER(vle, false, vld(s, MODE_UNIT, mmu))
VLS_HANDLER(vlm, false, vld(s, MODE_MASK, mmu))
VLS_HANDLER(vlse, false, (set_src2_field(s), vld(s, MODE_STRIDED, mmu)))
VLS_HANDLER(vlxe, false, (set_src2_field(s), vldx(s, mmu)))
VLS_HANDLER(vleff, false, vldff(s, MODE_UNIT, mmu))
VLS_HANDLER(vlr, true, vlr(s, mmu))
VLS_HANDLER(vse, false, vst(s, MODE_UNIT, mmu))
VLS_HANDLER(vsm, false, vst(s, MODE_MASK, mmu))
VLS_HANDLER(vsse, false, (set_src2_field(s), vst(s, MODE_STRIDED, mmu)))
VLS_HANDLER(vsxe, false, (set_src2_field(s), vstx(s, mmu)))
VLS_HANDLER(vsr, true, vsr(s, mmu))

#undef VLS_HANDLER
