// The REF adapter and the REF API exports of the ISA-simulator library.
#include "cosim/cosim_ref.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <vector>

#include "cosim/kestin_exports.h"
#include "disasm/disasm.h"
#include "riscv/memlayout.h"
#include "riscv/mmu.h"
#include "riscv/processor.h"

namespace {

// Keeps one CosimRef behind the C exports of the REF API. cosim_set_ramsize and cosim_set_mhartid
// only record values, and cosim_init builds the machine from them, so they must come before it.
// Every other export that needs the machine first calls initialised(); without a machine it prints
// one line and returns without acting. The CosimRef constructor builds a configuration, the RAM, a
// flash ROM preset with a jump to the RAM, and then the simulator, and keeps its one hart and that
// hart's state. Register, memory, flash and interrupt calls then act directly on that state or
// step the simulator.
CosimRef* ref = nullptr;
// Read only by cosim_init, so changing it after a machine exists has no effect until the next
// cosim_init.
uint64_t overrided_mhartid = 0;
// 0 selects DEFAULT_RAM_SIZE in create_cfg. cosim_init aborts on any value that is not a multiple
// of the page size.
uint64_t overrided_mem_size = 0;

debug_module_config_t make_dm_config() {
  debug_module_config_t c;
  c.progbufsize = 2;
  c.max_sba_data_width = 0;
  c.require_authentication = false;
  c.abstract_rti = 0;
  c.support_hasel = true;
  c.support_abstract_csr_access = true;
  c.support_abstract_fpr_access = true;
  c.support_haltgroups = true;
  c.support_impebreak = false;
  return c;
}
const debug_module_config_t cosim_dm_config = make_dm_config();

// The flash until the host installs its image: jump to the RAM.
const uint32_t FLASH_PRESET[] = {
    0x0010029b,  // addiw t0, zero, 1
    0x01f29293,  // slli t0, t0, 31
    0x00028067,  // jr t0
};

// Interrupts cosim_raise_intr raises by setting their mip bit for the one
// step: supervisor, virtual-supervisor and machine timer (5, 6, 7) and
// external (9, 10, 11) interrupts and the supervisor guest external
// interrupt (12).  Other causes must already be pending to be taken.
constexpr uint64_t INJECTABLE_CAUSES =
    (1u << 5) | (1u << 6) | (1u << 7) | (1u << 9) | (1u << 10) | (1u << 11) | (1u << 12);

// raise_intr clears this bit, so a cause number arrives the same with or without it: 7 and (1 <<
// 63) | 7 both give cause 7.
constexpr uint64_t INTERRUPT_FLAG = uint64_t(1) << 63;

// call is the caller's __func__, so the message names the export that was ignored.
bool initialised(const char* call) {
  if (ref) return true;
  fprintf(stderr, "%s: the REF is not initialised (call cosim_init first); call ignored\n", call);
  return false;
}

}  // namespace

// ---- flash ------------------------------------------------------------------

bool custom_rom_device_t::store(reg_t, size_t len, const uint8_t* bytes) {
  // addr is ignored: any store, at any offset, replaces the whole image.
  const char* p = reinterpret_cast<const char*>(bytes);
  // The new image is exactly the stored bytes, so its size becomes len: a 256-byte store leaves a
  // 256-byte ROM. Assigning through the base reference replaces only the rom_device_t part, and
  // the object keeps its type.
  static_cast<rom_device_t&>(*this) = rom_device_t(std::vector<char>(p, p + len));
  return true;
}

// ---- the adapter --------------------------------------------------------------

cfg_t* CosimRef::create_cfg(uint64_t hart_id, uint64_t mem_size) {
  // The configuration is owned by CosimRef and deleted in its destructor, after the simulator.
  cfg_t* c = new cfg_t();
  c->initrd_range = {0, 0};
  c->bootargs = nullptr;
  c->isa = "rv64imaczicsr_zifencei";
  c->priv = "MSU";
  c->misaligned = false;
  c->endianness = endianness_little;
  c->pmpregions = 0;
  // A single RAM region at RAM_BASE; a mem_size of 0 gives DEFAULT_RAM_SIZE bytes.
  c->mem_layout = {mem_cfg_t(RAM_BASE, mem_size ? mem_size : DEFAULT_RAM_SIZE)};
  c->hartids = {hart_id};
  c->real_time_clint = false;
  c->num_triggers = 0;
  c->always_update_vtype = true;
  return c;
}

void CosimRef::create_devices() {
  // A zero-filled FLASH_SIZE image whose first words are the preset jump.
  std::vector<char> image(FLASH_SIZE, 0);
  memcpy(image.data(), FLASH_PRESET, sizeof FLASH_PRESET);
  // The raw pointer is held only until create_sim hands it to a shared_ptr, so the destructor does
  // not delete devices.
  devices = {{FLASH_BASE, new custom_rom_device_t(std::move(image))}};
}

sim_t* CosimRef::create_sim(const cfg_t* c) {
  sim_t* s =
      new sim_t(c, false, mems, {}, {}, cosim_dm_config, nullptr, false, nullptr, false, nullptr);
  // From this point the simulator shares ownership of each device.
  for (auto& [base, dev] : devices) s->add_device(base, std::shared_ptr<abstract_device_t>(dev));
  return s;
}

// The order matters: mems is made from cfg's layout, and create_sim adds the devices, so both must
// exist before the simulator. hart is core 0, the only hart in cfg->hartids.
CosimRef::CosimRef(uint64_t hart_id, uint64_t mem_size) {
  cfg = create_cfg(hart_id, mem_size);
  mems = make_mems(cfg->mem_layout);
  create_devices();
  sim = create_sim(cfg);
  hart = sim->get_core(0);
  state = hart->get_state();
  hart->get_mmu()->set_cache_blocksz(64);
}

CosimRef::~CosimRef() {
  // The simulator first: its harts hold the configuration and the memories.
  delete sim;
  // The memories come from make_mems as raw pointers that CosimRef owns.
  for (auto& [base, mem] : mems) delete mem;
  delete cfg;
}

// Accounts for an instruction the DUT retired without the REF executing it. For example, with
// wdest 40 the pc still advances and minstret still counts the instruction; only the register
// write is dropped.
void CosimRef::skip_one(bool is_rvc, bool wen, uint32_t wdest, uint64_t wdata) {
  state->pc += is_rvc ? 2 : 4;
  if (wdest >= NXPR)
    fprintf(stderr, "cosim_skip_one: there is no register x%" PRIu32 "; no register written\n",
            wdest);
  else if (wen && wdest != 0)
    state->xpr[wdest] = wdata;
  // The counter stores one less while it counts, so this advances it by one.
  state->minstret->write(state->minstret->read() + 2);
}

// gpr[0] is always reported as 0, whatever xpr[0] holds. The CSR words are read in block order
// from the plain, non-virtual CSR objects.
void CosimRef::get_regs(diff_context_t* ctx) {
  for (int i = 0; i < NXPR; i++) ctx->gpr[i] = i ? state->xpr[i] : 0;
  ctx->mode = state->prv;
#define DIFF_CONTEXT_GET(word, field, member) ctx->field = state->member->read();
  DIFF_CONTEXT_CSRS(DIFF_CONTEXT_GET)
#undef DIFF_CONTEXT_GET
  ctx->pc = state->pc;
}

bool CosimRef::set_regs(const diff_context_t* ctx, bool on_demand) {
  // A mode or pc the hart cannot hold would stop the next step without a
  // word: such a block is refused whole and the hart keeps its state.
  const uint64_t mode = ctx->mode;
  // Machine mode is always accepted; supervisor and user mode are accepted only if the hart has
  // that extension.
  const bool mode_ok = mode == PRV_M || (mode == PRV_S && hart->extension_enabled('S')) ||
                       (mode == PRV_U && hart->extension_enabled('U'));
  if (!mode_ok) {
    fprintf(stderr,
            "cosim_regcpy: privilege mode %" PRIu64
            " does not exist on the REF's hart; the registers are unchanged\n",
            mode);
    return false;
  }
  const uint64_t pc = ctx->pc;
  const char* bad_pc = nullptr;
  // The checks are tried in order, and the first that fails names the problem. For example, on a
  // 32-bit hart pc 0x80000000 is refused because its sign extension is 0xffffffff80000000, while
  // 0xffffffff80000000 itself is accepted.
  if (pc & 1)
    bad_pc = "is odd";
  else if ((pc & 2) && !hart->extension_enabled('C'))
    bad_pc = "is not 4-byte aligned on a hart without compressed instructions";
  else if (hart->get_xlen() == 32 && pc != uint64_t(int64_t(int32_t(pc))))
    bad_pc = "does not fit the hart's 32-bit pc";
  if (bad_pc) {
    fprintf(stderr, "cosim_regcpy: pc 0x%" PRIx64 " %s; the registers are unchanged\n", pc, bad_pc);
    return false;
  }

  // x0 is never written. With on_demand, only values that differ are written, so registers that
  // match keep their state untouched.
  for (int i = 1; i < NXPR; i++)
    if (!on_demand || state->xpr[i] != ctx->gpr[i]) state->xpr[i] = ctx->gpr[i];
  if (!on_demand || state->pc != ctx->pc) state->pc = ctx->pc;

  // The order of the writes matters: each CSR applies its own masks and
  // side effects.  stval goes through its virtualised front object.
  const std::pair<uint64_t, csr_t*> writes[] = {
      {ctx->mstatus, state->mstatus.get()},
      {ctx->mcause, state->mcause.get()},
      {ctx->mepc, state->mepc.get()},
      {ctx->sstatus, state->nonvirtual_sstatus.get()},
      {ctx->scause, state->nonvirtual_scause.get()},
      {ctx->sepc, state->nonvirtual_sepc.get()},
      {ctx->satp, state->nonvirtual_satp.get()},
      {ctx->mip, state->mip.get()},
      {ctx->mie, state->mie.get()},
      {ctx->mscratch, state->mscratch.get()},
      {ctx->sscratch, state->nonvirtual_sscratch.get()},
      {ctx->mideleg, state->mideleg.get()},
      {ctx->medeleg, state->medeleg.get()},
      {ctx->mtval, state->mtval.get()},
      {ctx->stval, state->stval.get()},
      {ctx->mtvec, state->mtvec.get()},
      {ctx->stvec, state->nonvirtual_stvec.get()},
  };
  // With on_demand, a CSR whose read already equals the block's value gets no write, so its write
  // side effects do not run.
  for (const auto& [value, csr] : writes)
    if (!on_demand || csr->read() != value) csr->write(value);

  // The mode is set last, after every CSR write.
  if (!on_demand || state->prv != ctx->mode) state->prv = ctx->mode;
  return true;
}

bool CosimRef::memcpy_from_dut(reg_t addr, const void* buf, size_t n) {
  // An empty copy succeeds even at an address with no RAM, because it returns before the RAM
  // check.
  if (n == 0) return true;
  // The whole range must be RAM (so it cannot wrap either), checked from
  // the bus before any page of it is made; then each 4 KiB piece goes
  // through its host pointer.
  if (sim->ram_extent(addr) < n) return false;
  const char* src = static_cast<const char*>(buf);
  // The loop tests the offset a - addr and not a itself.
  for (reg_t a = addr; a - addr < n;) {
    // The first address of the next page. For example, with 4096-byte pages and a = 0x80000ff0 it
    // is 0x80001000, so the first piece is 16 bytes and later pieces are whole pages until the
    // tail.
    const reg_t page_end = (a | (mem_t::PAGE_SIZE - 1)) + 1;
    const size_t len = size_t(std::min<reg_t>(page_end - a, n - (a - addr)));
    memcpy(sim->addr_to_mem(a), src, len);
    src += len;
    a += len;
  }
  return true;
}

void CosimRef::flash_cpy_from_dut(const void* data, size_t len) {
  // The store replaces the whole flash image, and the instruction cache is flushed so that no
  // instruction cached from the old image is executed.
  sim->set_mmio(FLASH_BASE, len, static_cast<const uint8_t*>(data));
  hart->get_mmu()->flush_icache();
}

// Runs one step with an interrupt made visible to the hart; interrupt_window is set only for that
// step. For example, no = (1 << 63) | 7 gives cause 7 and bit 0x80. If mip already holds 0x80, the
// step runs with mip unchanged and the bit stays pending afterwards. A cause of 64 or more, or one
// outside INJECTABLE_CAUSES, also just steps.
void CosimRef::raise_intr(uint64_t no) {
  if (no == 12) {
    // A halt request: the step of no instruction changes nothing.
    hart->pending_halt = processor_t::HR_REGULAR;
    sim->step(0);
    hart->pending_halt = processor_t::HR_NONE;
    return;
  }
  const uint64_t cause = no & ~INTERRUPT_FLAG;
  const reg_t mip = state->mip->read();
  hart->interrupt_window = true;
  if (cause < 64 && (INJECTABLE_CAUSES >> cause & 1) && !(mip >> cause & 1)) {
    const reg_t bit = reg_t(1) << cause;
    state->mip->backdoor_write_with_mask(bit, bit);
    sim->step(1);
    state->mip->backdoor_write_with_mask(bit, ~bit);
  } else {
    sim->step(1);
  }
  hart->interrupt_window = false;
}

// Only reads the flag; it is not cleared here.
bool CosimRef::raise_critical_error() { return state->critical_error; }

void CosimRef::dirty_fsvs(uint64_t bits) {
  // Only a field that is on can be made Dirty.
  if (state->sstatus->enabled(bits)) state->sstatus->dirty(bits);
}

// Only MTIP is taken from pending: true sets the bit and false clears it, and no other mip bit is
// touched.
void CosimRef::update_mip(const NonRegInterruptPending* pending) {
  state->mip->backdoor_write_with_mask(csr_bits::MIP_MTIP,
                                       pending->platform_irp_mtip ? csr_bits::MIP_MTIP : 0);
}

// Prints four registers per line. A floating-point register shows its low 64 bits only when its
// upper 64 bits are all ones; otherwise a fixed word is printed.
void CosimRef::display() {
  for (int i = 0; i < NXPR; i++) {
    printf("%4s: 0x%016" PRIx64 " ", xpr_name[i], state->xpr[i]);
    if (i % 4 == 3) printf("\n");
  }
  for (int i = 0; i < NFPR; i++) {
    const float128_t& f = state->fpr[i];
    printf("%4s: 0x%016" PRIx64 " ", fpr_name[i],
           f.v[1] == ~uint64_t(0) ? f.v[0] : 0x7ff8000000000000);
    if (i % 4 == 3) printf("\n");
  }
  printf("pc: 0x%016" PRIx64 " mstatus: 0x%016" PRIx64 " mcause: 0x%016" PRIx64
         " mepc: 0x%016" PRIx64 "\n",
         state->pc, state->mstatus->read(), state->mcause->read(), state->mepc->read());
  printf("%22s sstatus: 0x%016" PRIx64 " scause: 0x%016" PRIx64 " sepc: 0x%016" PRIx64 "\n", "",
         state->sstatus->read(), state->scause->read(), state->sepc->read());
  printf("satp: 0x%016" PRIx64 "\n", state->satp->read());
  printf("mip: 0x%016" PRIx64 " mie: 0x%016" PRIx64 " mscratch: 0x%016" PRIx64
         " sscratch: 0x%016" PRIx64 "\n",
         state->mip->read(), state->mie->read(), state->csr_map.at(csr_num::mscratch)->read(),
         state->csr_map.at(csr_num::sscratch)->read());
  printf("mideleg: 0x%016" PRIx64 " medeleg: 0x%016" PRIx64 "\n", state->mideleg->read(),
         state->medeleg->read());
  printf("mtval: 0x%016" PRIx64 " stval: 0x%016" PRIx64 " mtvec: 0x%016" PRIx64
         " stvec: 0x%016" PRIx64 "\n",
         state->mtval->read(), state->stval->read(), state->mtvec->read(), state->stvec->read());
  printf("privilege mode:%ld\n", long(state->prv));
  fflush(stdout);
}

// Returns 1 if a fetch or a page-table walk was flagged, else the satp_changed_after_walk flag as
// 0 or 1. All three flags are cleared, so each call reports only what happened since the previous
// call.
int CosimRef::disambiguation_state() {
  diff_trace_t& t = *sim;
  const int result =
      (t.fetch_tracker.hit || t.ptw_tracker.hit) ? 1 : int(t.satp_changed_after_walk);
  t.fetch_tracker.hit = false;
  t.ptw_tracker.hit = false;
  t.satp_changed_after_walk = false;
  return result;
}

// ---- the REF API --------------------------------------------------------------

extern "C" {

void cosim_set_ramsize(uint64_t size) { overrided_mem_size = size; }

// The id is sign-extended: -1 becomes 0xffffffffffffffff.
void cosim_set_mhartid(int32_t hartid) { overrided_mhartid = uint64_t(int64_t(hartid)); }

void cosim_init(void) {
  // A second call replaces the machine: the first one is released.
  delete ref;
  ref = nullptr;
  // Checked before the new machine is built. 0 passes and selects the default size, while 0x1800
  // aborts.
  if (overrided_mem_size % mem_t::PAGE_SIZE != 0) {
    fprintf(stderr, "cosim_init: the RAM size 0x%" PRIx64 " is not a multiple of 4096 bytes\n",
            overrided_mem_size);
    abort();
  }
  // Any standard exception thrown while the machine is built ends the process; ref stays null
  // until then.
  try {
    ref = new CosimRef(overrided_mhartid, overrided_mem_size);
  } catch (const std::exception& e) {
    fprintf(stderr, "cosim_init: %s\n", e.what());
    abort();
  }
}

// A second call deletes a null pointer and does nothing.
void cosim_close(void) {
  delete ref;
  ref = nullptr;
}

// The result of set_regs is dropped; a refused block has already been reported on standard error.
void cosim_regcpy(void* dut, bool direction, bool on_demand) {
  if (!initialised(__func__)) return;
  if (direction == COSIM_TO_REF)
    ref->set_regs(static_cast<const diff_context_t*>(dut), on_demand);
  else
    ref->get_regs(static_cast<diff_context_t*>(dut));
}

// Accepted and ignored: these calls change nothing.
void cosim_csrcpy(void*, bool) {}
void cosim_pmpcpy(void*, bool) {}
void cosim_pmp_cfg_cpy(void*, bool) {}
void debug_mem_sync(uint64_t, void*, size_t) {}

void cosim_memcpy(uint64_t addr, void* buf, uint64_t n, bool direction) {
  // This check runs before the initialisation check, so the direction aborts even without a
  // machine.
  if (direction == COSIM_TO_DUT) {
    printf("cosim_memcpy with COSIM_TO_DUT is not supported yet\n");
    fflush(stdout);
    abort();
  }
  // An empty copy returns with no message, even without a machine.
  if (n == 0 || !initialised(__func__)) return;
  if (!ref->memcpy_from_dut(addr, buf, n))
    fprintf(stderr,
            "cosim_memcpy: [0x%" PRIx64 ", 0x%" PRIx64
            ") is not all RAM of the REF; nothing copied\n",
            addr, addr + n);
}

void cosim_uarchstatus_sync(SyncState* sync) {
  if (!initialised(__func__)) return;
  // Only ever sets force_sc_failure; a false lrscValid leaves it as it was.
  if (sync->lrscValid) ref->get_sim()->force_sc_failure = true;
}

void update_dynamic_config(DynamicConfig* config) {
  if (!initialised(__func__)) return;
  // Tracing follows debug_cosim on every call, in both directions.
  ref->get_sim()->trace_enabled = config->debug_cosim;
}

void cosim_exec(uint64_t n) {
  if (initialised(__func__)) ref->step(n);
}

// The guide is ignored: this is one plain step.
void cosim_guided_exec(ExecutionGuide*) {
  if (initialised(__func__)) ref->step(1);
}

void cosim_skip_one(bool is_rvc, bool wen, uint32_t dest, uint64_t data) {
  if (initialised(__func__)) ref->skip_one(is_rvc, wen, dest, data);
}

void cosim_raise_intr(uint64_t no) {
  if (initialised(__func__)) ref->raise_intr(no);
}

bool cosim_raise_critical_error(void) {
  // false when no machine exists.
  return initialised(__func__) && ref->raise_critical_error();
}

void cosim_dirty_fsvs(uint64_t bits) {
  if (initialised(__func__)) ref->dirty_fsvs(bits);
}

void cosim_non_reg_interrupt_pending(NonRegInterruptPending* pending) {
  if (initialised(__func__)) ref->update_mip(pending);
}

void cosim_display(void) {
  if (initialised(__func__)) ref->display();
}

void isa_reg_display(void) {
  if (initialised(__func__)) ref->display();
}

int32_t cosim_store_commit(uint64_t* saddr, uint64_t* sdata, uint8_t* smask) {
  // -1 when no machine exists; otherwise the simulator's own result.
  if (!initialised(__func__)) return -1;
  return ref->store_commit(saddr, sdata, smask);
}

namespace {

// A flash image larger than the window would run into the RAM: refused.
bool flash_size_fits(const char* call, uint64_t size) {
  // The window is RAM_BASE - FLASH_BASE, 0x40000000 bytes; an image of exactly that size is
  // accepted.
  if (size <= CosimRef::FLASH_WINDOW) return true;
  fprintf(stderr,
          "%s: a flash image of 0x%" PRIx64 " bytes does not fit the flash, 0x%" PRIx64
          " bytes at 0x%" PRIx64 "; the flash is unchanged\n",
          call, size, CosimRef::FLASH_WINDOW, uint64_t(CosimRef::FLASH_BASE));
  return false;
}

}  // namespace

void cosim_load_flash_v2(const void* bytes, uint64_t size) {
  if (initialised(__func__) && flash_size_fits(__func__, size))
    ref->flash_cpy_from_dut(bytes, size);
}

void cosim_load_flash(const char* path, uint64_t size) {
  // A null path returns silently, while a file that cannot be opened aborts.
  if (!path || !initialised(__func__) || !flash_size_fits(__func__, size)) return;
  FILE* fp = fopen(path, "rb");
  if (!fp) {
    printf("Error loading flash file %s\n", path);
    fflush(stdout);
    abort();
  }
  // The file is closed on every way out of the function, the caught allocation failure included.
  std::unique_ptr<FILE, int (*)(FILE*)> file(fp, fclose);
  try {
    // size may be up to the whole window, so the allocation can fail; that failure is caught below
    // and the flash is left as it was.
    std::vector<char> image(size, 0);
    size_t got = fread(image.data(), 1, size, fp);
    (void)got;  // a shorter file leaves the rest zero
    ref->flash_cpy_from_dut(image.data(), size);
  } catch (const std::bad_alloc&) {
    fprintf(stderr,
            "cosim_load_flash: no host memory for a flash image of 0x%" PRIx64
            " bytes; the flash is unchanged\n",
            size);
  }
}

int32_t cosim_disambiguation_state(void) {
  // 0 when no machine exists.
  if (!initialised(__func__)) return 0;
  return ref->disambiguation_state();
}

}  // extern "C"
