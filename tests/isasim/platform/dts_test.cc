// Device-tree text of the platform, the dtc round trip, and the readers on
// generated and malformed blobs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

extern "C" {
#include <libfdt.h>
}

#include "platform_fixture.h"
#include "riscv/devices.h"
#include "riscv/dts.h"

namespace {

// Minimal one-hart configuration; each test changes only the fields it is about.
cfg_t plain_cfg() {
  cfg_t c;
  c.isa = "rv64imac";
  c.priv = "MSU";
  c.pmpregions = 16;
  c.pmpgranularity = 4;
  c.hartids = {0};
  return c;
}

// Exact output for plain_cfg, one memory region and the soc text "    NODES\n". make_dts copies
// that text unchanged into the soc node, so its position is checked too. The timebase is the clock
// divided by the first argument: 1000000000 / 100 = 10000000.
const char* const kOneHartText =
    "/dts-v1/;\n"
    "\n"
    "/ {\n"
    "  #address-cells = <2>;\n"
    "  #size-cells = <2>;\n"
    "  compatible = \"tervan,kestin-bare-dev\";\n"
    "  model = \"tervan,kestin-bare\";\n"
    "  chosen {\n"
    "    stdout-path = &SERIAL0;\n"
    "    bootargs = \"console=ttyS0 earlycon\";\n"
    "  };\n"
    "  cpus {\n"
    "    #address-cells = <1>;\n"
    "    #size-cells = <0>;\n"
    "    timebase-frequency = <10000000>;\n"
    "    CPU0: cpu@0 {\n"
    "      device_type = \"cpu\";\n"
    "      reg = <0>;\n"
    "      status = \"okay\";\n"
    "      compatible = \"riscv\";\n"
    "      riscv,isa = \"rv64imac\";\n"
    "      mmu-type = \"riscv,sv57\";\n"
    "      riscv,pmpregions = <16>;\n"
    "      riscv,pmpgranularity = <4>;\n"
    "      clock-frequency = <1000000000>;\n"
    "      CPU0_intc: interrupt-controller {\n"
    "        #address-cells = <2>;\n"
    "        #interrupt-cells = <1>;\n"
    "        interrupt-controller;\n"
    "        compatible = \"riscv,cpu-intc\";\n"
    "      };\n"
    "    };\n"
    "  };\n"
    "  memory@80000000 {\n"
    "    device_type = \"memory\";\n"
    "    reg = <0x0 0x80000000 0x0 0x80000000>;\n"
    "  };\n"
    "  soc {\n"
    "    #address-cells = <2>;\n"
    "    #size-cells = <2>;\n"
    "    compatible = \"tervan,kestin-bare-soc\", \"simple-bus\";\n"
    "    ranges;\n"
    "    NODES\n"
    "  };\n"
    "  htif {\n"
    "    compatible = \"orvek,htif0\";\n"
    "  };\n"
    "};\n";

TEST(MakeDts, OneHartNoInitrdIsTheWholeText) {
  cfg_t cfg = plain_cfg();
  mem_t ram(0x80000000);
  // Memory at 0x80000000 of size 0x80000000 is written as two 64-bit values, each split into a
  // high and a low cell.
  EXPECT_EQ(make_dts(100, 1000000000, &cfg, {{0x80000000, &ram}}, "    NODES\n"), kOneHartText);
}

TEST(MakeDts, TwoHartsInitrdHighMemoryAndRv32) {
  cfg_t cfg = plain_cfg();
  // The ISA comes out in lower case, and an RV32 ISA gives the sv32 MMU type.
  cfg.isa = "RV32IMAC";
  cfg.pmpregions = 0;
  cfg.pmpgranularity = 8;
  // With hart ids 3 and 1, the nodes are named by position, CPU0 and CPU1. reg carries the ids in
  // the order given.
  cfg.hartids = {3, 1};
  // The initrd range is printed in decimal: 0x84000000 as 2214592512 and 0x84100000 as 2215641088.
  // It also adds a root=/dev/ram prefix to the default bootargs.
  cfg.initrd_range = {0x84000000, 0x84100000};
  mem_t low(0x1000), high(0x3000);
  // The timebase 100 / 7 truncates to 14. The region at 0x123456000 lies above 4 GiB and gives the
  // cells 0x1 0x23456000.
  const std::string text = make_dts(7, 100, &cfg, {{0x1000, &low}, {0x123456000, &high}}, "");
  const std::string cpus =
      "  cpus {\n"
      "    #address-cells = <1>;\n"
      "    #size-cells = <0>;\n"
      "    timebase-frequency = <14>;\n"
      "    CPU0: cpu@0 {\n"
      "      device_type = \"cpu\";\n"
      "      reg = <3>;\n"
      "      status = \"okay\";\n"
      "      compatible = \"riscv\";\n"
      "      riscv,isa = \"rv32imac\";\n"
      "      mmu-type = \"riscv,sv32\";\n"
      "      riscv,pmpregions = <0>;\n"
      "      riscv,pmpgranularity = <8>;\n"
      "      clock-frequency = <100>;\n"
      "      CPU0_intc: interrupt-controller {\n"
      "        #address-cells = <2>;\n"
      "        #interrupt-cells = <1>;\n"
      "        interrupt-controller;\n"
      "        compatible = \"riscv,cpu-intc\";\n"
      "      };\n"
      "    };\n"
      "    CPU1: cpu@1 {\n"
      "      device_type = \"cpu\";\n"
      "      reg = <1>;\n";
  EXPECT_NE(text.find(cpus), std::string::npos) << text;
  EXPECT_NE(text.find("  chosen {\n"
                      "    stdout-path = &SERIAL0;\n"
                      "    linux,initrd-start = <2214592512>;\n"
                      "    linux,initrd-end = <2215641088>;\n"
                      "    bootargs = \"root=/dev/ram console=ttyS0 earlycon\";\n"
                      "  };\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("  memory@1000 {\n"
                      "    device_type = \"memory\";\n"
                      "    reg = <0x0 0x1000 0x0 0x1000>;\n"
                      "  };\n"
                      "  memory@123456000 {\n"
                      "    device_type = \"memory\";\n"
                      "    reg = <0x1 0x23456000 0x0 0x3000>;\n"
                      "  };\n"
                      "  soc {\n"),
            std::string::npos)
      << text;
}

// A null bootargs gives the default line. An initrd is printed only when start is below end, so
// equal or reversed bounds print none. Given bootargs are used as they are, with no prefix even
// when an initrd is present. Quotes and backslashes are escaped with a backslash.
TEST(MakeDts, BootArgumentsAndTheEmptyInitrd) {
  struct {
    const char* bootargs;
    std::pair<reg_t, reg_t> initrd;
    const char* line;
  } cases[] = {
      {nullptr, {0x1000, 0x1000}, "    bootargs = \"console=ttyS0 earlycon\";\n"},
      {nullptr, {0x2000, 0x1000}, "    bootargs = \"console=ttyS0 earlycon\";\n"},
      {"quiet", {0x1000, 0x2000}, "    bootargs = \"quiet\";\n"},
      {"a=\"b c\"", {0, 0}, "    bootargs = \"a=\\\"b c\\\"\";\n"},
      {"dir=C:\\x \\\"", {0, 0}, "    bootargs = \"dir=C:\\\\x \\\\\\\"\";\n"},
  };
  for (const auto& c : cases) {
    cfg_t cfg = plain_cfg();
    cfg.bootargs = c.bootargs;
    cfg.initrd_range = c.initrd;
    const std::string text = make_dts(100, 1000000000, &cfg, {}, "");
    EXPECT_NE(text.find(c.line), std::string::npos) << text;
    // The initrd lines appear exactly when first < second.
    EXPECT_EQ(text.find("initrd") == std::string::npos, !(c.initrd.first < c.initrd.second));
  }
}

// The factories' nodes for two harts.
TEST(FactoryNodes, TextForTwoHarts) {
  // With two harts, each device lists two interrupt entries per hart in hart order, each referring
  // to that hart's intc label.
  platform_t p({{0}, {1}});
  const sim_t* sim = p.sim.as_sim();
  EXPECT_EQ(clint_factory->generate_dts(sim, {}),
            "    clint@2000000 {\n"
            "      compatible = \"riscv,clint0\";\n"
            "      interrupts-extended = <&CPU0_intc 3 &CPU0_intc 7 &CPU1_intc 3 &CPU1_intc 7 >;\n"
            "      reg = <0x0 0x2000000 0x0 0xc0000>;\n"
            "    };\n");
  EXPECT_EQ(plic_factory->generate_dts(sim, {}),
            "    PLIC: plic@c000000 {\n"
            "      compatible = \"riscv,plic0\";\n"
            "      #address-cells = <2>;\n"
            "      interrupts-extended = <&CPU0_intc 11 &CPU0_intc 9 &CPU1_intc 11 &CPU1_intc 9 >;\n"
            "      reg = <0x0 0xc000000 0x0 0x1000000>;\n"
            "      riscv,ndev = <0x1f>;\n"
            "      riscv,max-priority = <0xf>;\n"
            "      #interrupt-cells = <1>;\n"
            "      interrupt-controller;\n"
            "    };\n");
  EXPECT_EQ(ns16550_factory->generate_dts(sim, {}),
            "    SERIAL0: ns16550@10000000 {\n"
            "      compatible = \"ns16550a\";\n"
            "      clock-frequency = <10000000>;\n"
            "      interrupt-parent = <&PLIC>;\n"
            "      interrupts = <1>;\n"
            "      reg = <0x0 0x10000000 0x0 0x100>;\n"
            "      reg-shift = <0x0>;\n"
            "      reg-io-width = <0x1>;\n"
            "    };\n");
}

TEST(FactoryRegistry, BuiltInsAreRegisteredByName) {
  // The built-in factories are found by name in the device map.
  EXPECT_EQ(mmio_device_map().at("clint"), clint_factory);
  EXPECT_EQ(mmio_device_map().at("plic"), plic_factory);
  EXPECT_EQ(mmio_device_map().at("ns16550"), ns16550_factory);
}

// The whole platform text, compiled by dtc: the readers see what the text
// says, and the blob survives a trip back to text and again to a blob.
class PlatformBlob : public ::testing::Test {
 protected:
  // Builds a config with PMP values and bootargs holding quotes and a backslash, adds the three
  // factory nodes and one RAM region, and compiles it with dtc. A bad header stops the test before
  // any reader runs.
  void SetUp() override {
    p.cfg.pmpregions = 16;
    p.cfg.pmpgranularity = 4;
    p.cfg.bootargs = "say=\"hi\" path=a\\b";
    const sim_t* sim = p.sim.as_sim();
    nodes = clint_factory->generate_dts(sim, {}) + plic_factory->generate_dts(sim, {}) +
            ns16550_factory->generate_dts(sim, {});
    text = make_dts(100, 1000000000, &p.cfg, {{0x80000000, &ram}}, nodes);
    blob = dts_to_dtb(text);
    ASSERT_EQ(fdt_check_header(blob.data()), 0);
  }
  const void* fdt() const { return blob.data(); }

  // Two harts: id 0 with the defaults, and id 7 given rv32imac and MU.
  platform_t p{{{0}, {7, "rv32imac", "MU"}}};
  mem_t ram{0x80000000};
  std::string nodes, text, blob;
};

TEST_F(PlatformBlob, RoundTripThroughText) {
  const std::string back = dtb_to_dts(blob);
  EXPECT_NE(back.find("compatible = \"ns16550a\";"), std::string::npos) << back;
  // Recompiling the text that dtc produced gives the same bytes.
  EXPECT_EQ(dts_to_dtb(back), blob);
}

TEST_F(PlatformBlob, BootArgumentsComeBackUnchanged) {
  const int chosen = fdt_get_offset(fdt(), "/chosen");
  ASSERT_GE(chosen, 0);
  // dtc undoes the escaping done by make_dts, so the string matches the original bootargs byte for
  // byte.
  EXPECT_STREQ(static_cast<const char*>(fdt_getprop(fdt(), chosen, "bootargs", nullptr)),
               "say=\"hi\" path=a\\b");
}

TEST_F(PlatformBlob, CpuNodes) {
  const int cpus = fdt_get_offset(fdt(), "/cpus");
  ASSERT_GE(cpus, 0);
  // The cpus node has exactly two children, one per hart.
  const int cpu0 = fdt_get_first_subnode(fdt(), cpus);
  const int cpu1 = fdt_get_next_subnode(fdt(), cpu0);
  ASSERT_GE(cpu0, 0);
  ASSERT_GE(cpu1, 0);
  EXPECT_LT(fdt_get_next_subnode(fdt(), cpu1), 0);

  const char* isa = nullptr;
  const char* mmu = nullptr;
  uint32_t id = 99;
  reg_t num = 99, align = 99;
  EXPECT_EQ(fdt_parse_isa(fdt(), cpu1, &isa), 0);
  EXPECT_STREQ(isa, "rv64imac");  // every cpu node carries the configured ISA
  EXPECT_EQ(fdt_parse_mmu_type(fdt(), cpu0, &mmu), 0);
  EXPECT_STREQ(mmu, "riscv,sv57");
  EXPECT_EQ(fdt_parse_hartid(fdt(), cpu1, &id), 0);
  // The second cpu node carries hart id 7.
  EXPECT_EQ(id, 7u);
  EXPECT_EQ(fdt_parse_pmp_num(fdt(), cpu0, &num), 0);
  EXPECT_EQ(num, 16u);
  EXPECT_EQ(fdt_parse_pmp_alignment(fdt(), cpu0, &align), 0);
  EXPECT_EQ(align, 4u);
  // A null output pointer makes the reader report UNREADABLE.
  EXPECT_EQ(fdt_parse_pmp_num(fdt(), cpu0, nullptr), FDT_READ_UNREADABLE);
}

TEST_F(PlatformBlob, DeviceNodesAndMemory) {
  reg_t base = 0, size = 0;
  uint32_t ndev = 0, shift = 9, width = 9, irq = 9;
  // Each device reader finds its node by compatible string and returns the base from reg.
  EXPECT_EQ(fdt_parse_clint(fdt(), &base, "riscv,clint0"), 0);
  EXPECT_EQ(base, 0x2000000u);
  EXPECT_EQ(fdt_parse_plic(fdt(), &base, &ndev, "riscv,plic0"), 0);
  EXPECT_EQ(base, 0xc000000u);
  // ndev reads back as 31, the 0x1f that was generated.
  EXPECT_EQ(ndev, 31u);
  EXPECT_EQ(fdt_parse_ns16550(fdt(), &base, &shift, &width, &irq, "ns16550a"), 0);
  EXPECT_EQ(base, 0x10000000u);
  EXPECT_EQ(shift, 0u);
  EXPECT_EQ(width, 1u);
  EXPECT_EQ(irq, 1u);
  // Asking for a compatible string that no node carries gives -FDT_ERR_NOTFOUND.
  EXPECT_EQ(fdt_parse_clint(fdt(), &base, "sifive,clint0"), -FDT_ERR_NOTFOUND);

  const int mem = fdt_get_offset(fdt(), "/memory@80000000");
  ASSERT_GE(mem, 0);
  EXPECT_EQ(fdt_get_node_addr_size(fdt(), mem, &base, &size, "reg"), 0);
  EXPECT_EQ(base, 0x80000000u);
  EXPECT_EQ(size, 0x80000000u);
  // A null or absent property name gives UNREADABLE.
  EXPECT_EQ(fdt_get_node_addr_size(fdt(), mem, &base, &size, nullptr), FDT_READ_UNREADABLE);
  EXPECT_EQ(fdt_get_node_addr_size(fdt(), mem, &base, &size, "no-such"), FDT_READ_UNREADABLE);
  EXPECT_LT(fdt_get_node_addr_size(fdt(), 0, &base, &size, "reg"), 0);  // the root has no parent
}

// The factories build their devices from the blob.
TEST_F(PlatformBlob, FactoriesBuildTheDevices) {
  reg_t base = 0;
  // parse_from_fdt hands back a new device, owned here, and writes its base.
  std::unique_ptr<abstract_device_t> clint(clint_factory->parse_from_fdt(fdt(), p.sim.as_sim(), &base, {}));
  ASSERT_NE(dynamic_cast<clint_t*>(clint.get()), nullptr);
  EXPECT_EQ(base, 0x2000000u);
  std::unique_ptr<abstract_device_t> plic(plic_factory->parse_from_fdt(fdt(), p.sim.as_sim(), &base, {}));
  auto* pl = dynamic_cast<plic_t*>(plic.get());
  ASSERT_NE(pl, nullptr);
  EXPECT_EQ(base, 0xc000000u);
  // The PLIC reports one id more than ndev 31.
  EXPECT_EQ(pl->get_num_ids(), 32u);
  EXPECT_EQ(pl->num_contexts(), 3u);  // hart 0 machine and supervisor, hart 7 (no S) machine
  // The UART is built only after the PLIC is installed as intctrl. TreesThePlatformCannotServe
  // shows a UART refused when no PLIC is installed.
  p.sim.intctrl = pl;
  std::unique_ptr<abstract_device_t> uart(ns16550_factory->parse_from_fdt(fdt(), p.sim.as_sim(), &base, {}));
  ASSERT_NE(dynamic_cast<ns16550_t*>(uart.get()), nullptr);
  EXPECT_EQ(base, 0x10000000u);
}

TEST(FactoryFromFdt, NoNodeGivesNoDevice) {
  platform_t p;
  // A tree with only the root node.
  const std::string blob = dts_to_dtb("/dts-v1/;\n/ { #address-cells = <2>; #size-cells = <2>; };\n");
  reg_t base = 0x55;
  EXPECT_EQ(clint_factory->parse_from_fdt(blob.data(), p.sim.as_sim(), &base, {}), nullptr);
  EXPECT_EQ(plic_factory->parse_from_fdt(blob.data(), p.sim.as_sim(), &base, {}), nullptr);
  EXPECT_EQ(ns16550_factory->parse_from_fdt(blob.data(), p.sim.as_sim(), &base, {}), nullptr);
  // A factory that finds no node returns null and leaves base untouched.
  EXPECT_EQ(base, 0x55u);
}

TEST(FactoryFromFdt, OtherCompatibleStringsAreAccepted) {
  platform_t p;
  const std::string blob = dts_to_dtb(
      "/dts-v1/;\n/ { #address-cells = <2>; #size-cells = <2>;\n"
      "  c@3000000 { compatible = \"sifive,clint0\"; reg = <0x0 0x3000000 0x0 0xc0000>; };\n"
      "  p@4000000 { compatible = \"sifive,plic-1.0.0\"; reg = <0x0 0x4000000 0x0 0x1000000>;"
      " riscv,ndev = <1023>; };\n};\n");
  reg_t base = 0;
  std::unique_ptr<abstract_device_t> clint(clint_factory->parse_from_fdt(blob.data(), p.sim.as_sim(), &base, {}));
  EXPECT_NE(clint, nullptr);
  EXPECT_EQ(base, 0x3000000u);
  std::unique_ptr<abstract_device_t> plic(plic_factory->parse_from_fdt(blob.data(), p.sim.as_sim(), &base, {}));
  ASSERT_NE(plic, nullptr);
  EXPECT_EQ(base, 0x4000000u);
  // ndev 1023 is accepted, and the PLIC built from it reports 32 here; 1024 is rejected in the
  // next test.
  EXPECT_EQ(static_cast<plic_t*>(plic.get())->get_num_ids_word(), 32u);
}

// Configuration errors of a tree: one line and status 1.
TEST(FactoryFromFdt, TreesThePlatformCannotServe) {
  platform_t p;
  const std::string big_plic = dts_to_dtb(
      "/dts-v1/;\n/ { #address-cells = <2>; #size-cells = <2>;\n"
      "  p@c000000 { compatible = \"riscv,plic0\"; reg = <0x0 0xc000000 0x0 0x1000000>;"
      " riscv,ndev = <1024>; };\n};\n");
  // run_in_child runs the parse in a child process and reports how it ended and what it wrote to
  // stderr, so an exit does not end the test.
  auto r = run_in_child([&] {
    reg_t base;
    plic_factory->parse_from_fdt(big_plic.data(), p.sim.as_sim(), &base, {});
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 1);
  // Exactly one line of error, and it names the rejected count.
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("1024"), std::string::npos) << r.err;

  const std::string uart_only = dts_to_dtb(
      "/dts-v1/;\n/ { #address-cells = <2>; #size-cells = <2>;\n"
      "  u@10000000 { compatible = \"ns16550a\"; reg = <0x0 0x10000000 0x0 0x100>; };\n};\n");
  // This platform has no PLIC installed, so a UART node on its own is refused with a line naming
  // PLIC.
  r = run_in_child([&] {
    reg_t base;
    ns16550_factory->parse_from_fdt(uart_only.data(), p.sim.as_sim(), &base, {});
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("PLIC"), std::string::npos) << r.err;
}

// ---- readers on malformed trees ---------------------------------------------------------

// A tree with one cpu node (cpus' cell counts and the node's properties as
// given) and one soc device.
std::string tree(const std::string& cpus_cells, const std::string& cpu_props,
                 const std::string& device = "") {
  // Builds and compiles a tree from the given cpus cell counts, cpu@0 properties and soc device
  // text. soc uses two address and two size cells.
  return dts_to_dtb("/dts-v1/;\n/ {\n  #address-cells = <2>;\n  #size-cells = <2>;\n"
                    "  cpus {\n    " + cpus_cells + "\n    cpu@0 {\n      " + cpu_props +
                    "\n    };\n  };\n  soc {\n    #address-cells = <2>;\n    #size-cells = <2>;\n    " +
                    device + "\n  };\n};\n");
}

// Offset of cpu@0, or a negative libfdt error when it is missing.
int cpu0(const std::string& blob) { return fdt_path_offset(blob.data(), "/cpus/cpu@0"); }

TEST(Readers, CpuNodeTable) {
  const std::string cells1 = "#address-cells = <1>; #size-cells = <0>;";
  const std::string cpu = "device_type = \"cpu\"; ";
  // Each row holds the cpus cell counts, the cpu properties, the four readers' expected results,
  // and the values expected when a reader succeeds.
  struct {
    std::string cells, props;
    int isa, mmu, hartid, pmp;
    uint32_t id;
    reg_t pmp_num;
  } cases[] = {
      // a well-formed node
      {cells1, cpu + "reg = <5>; riscv,isa = \"rv64i\"; mmu-type = \"riscv,sv39\"; riscv,pmpregions = <8>;",
       0, 0, 0, 0, 5, 8},
      // two reg cells: the id is the second; two address cells of cpus: both cells of pmpregions
      {"#address-cells = <2>; #size-cells = <0>;",
       cpu + "reg = <1 6>; riscv,isa = \"rv64i\"; mmu-type = \"x\"; riscv,pmpregions = <1 2>;", 0, 0, 0, 0, 6,
       0x100000002},
      // not a cpu
      {cells1, "device_type = \"memory\"; reg = <5>; riscv,isa = \"rv64i\"; mmu-type = \"x\"; riscv,pmpregions = <8>;",
       FDT_READ_INVALID, FDT_READ_INVALID, FDT_READ_INVALID, FDT_READ_INVALID, 0, 0},
      {cells1, "device_type = \"cp\"; reg = <5>;", FDT_READ_INVALID, FDT_READ_INVALID, FDT_READ_INVALID,
       FDT_READ_INVALID, 0, 0},
      {cells1, "device_type; reg = <5>;", FDT_READ_INVALID, FDT_READ_INVALID, FDT_READ_INVALID, FDT_READ_INVALID,
       0, 0},
      // properties missing or empty
      {cells1, cpu + "riscv,isa; mmu-type = \"\";", FDT_READ_INVALID, 0, FDT_READ_INVALID, FDT_READ_UNREADABLE,
       0, 0},
      // properties too short for what is read: a three-byte reg, a
      // six-byte reg, a two-byte pmpregions, strings without their end
      {cells1, cpu + "reg = [00 00 05]; riscv,isa = [72 76]; mmu-type = [78]; riscv,pmpregions = [00 08];",
       FDT_READ_INVALID, FDT_READ_INVALID, FDT_READ_INVALID, FDT_READ_UNREADABLE, 0, 0},
      {cells1, cpu + "reg = [00 00 00 01 00 05];", FDT_READ_INVALID, FDT_READ_INVALID, FDT_READ_INVALID,
       FDT_READ_UNREADABLE, 0, 0},
      {"#address-cells = <2>; #size-cells = <0>;", cpu + "reg = <5>; riscv,pmpregions = <8>;", FDT_READ_INVALID,
       FDT_READ_INVALID, 0, FDT_READ_UNREADABLE, 5, 0},
      // the cpus node's cell counts unusable
      {"#address-cells = <0>; #size-cells = <0>;", cpu + "reg = <5>; riscv,pmpregions = <8>;",
       FDT_READ_INVALID, FDT_READ_INVALID, 0, FDT_READ_UNREADABLE, 5, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cells + " | " + c.props);
    const std::string blob = tree(c.cells, c.props);
    const int node = cpu0(blob);
    ASSERT_GE(node, 0);
    // Outputs start at sentinels, so a reader that fails can be checked for leaving them
    // untouched.
    const char* isa = "unset";
    const char* mmu = "unset";
    uint32_t id = 77;
    reg_t num = 77;
    EXPECT_EQ(fdt_parse_isa(blob.data(), node, &isa), c.isa);
    EXPECT_EQ(fdt_parse_mmu_type(blob.data(), node, &mmu), c.mmu);
    // The hart id still reads 5 from a one-cell reg when cpus declares two or zero address cells.
    // In the same rows pmpregions is unreadable.
    EXPECT_EQ(fdt_parse_hartid(blob.data(), node, &id), c.hartid);
    EXPECT_EQ(fdt_parse_pmp_num(blob.data(), node, &num), c.pmp);
    // A failed string read must not touch its output; a successful one is not compared here.
    if (c.isa != 0) {
      EXPECT_STREQ(isa, "unset");
    }
    if (c.mmu != 0) {
      EXPECT_STREQ(mmu, "unset");
    }
    // Numeric outputs must hold the row's value on success and the sentinel otherwise.
    EXPECT_EQ(id, c.hartid == 0 ? c.id : 77u);
    EXPECT_EQ(num, c.pmp == 0 ? c.pmp_num : 77u);
  }
}

TEST(Readers, NoBlobOrNoNode) {
  const std::string blob = tree("#address-cells = <1>; #size-cells = <0>;", "device_type = \"cpu\"; reg = <1>;");
  const char* s;
  uint32_t id;
  reg_t n;
  // A null blob and negative node offsets give INVALID; a missing path gives the libfdt not-found
  // error.
  EXPECT_EQ(fdt_parse_isa(nullptr, 0, &s), FDT_READ_INVALID);
  EXPECT_EQ(fdt_parse_hartid(blob.data(), -1, &id), FDT_READ_INVALID);
  EXPECT_EQ(fdt_parse_pmp_alignment(blob.data(), -3, &n), FDT_READ_INVALID);
  EXPECT_EQ(fdt_get_offset(blob.data(), "/nowhere"), -FDT_ERR_NOTFOUND);
}

TEST(Readers, DeviceNodeTable) {
  const std::string cells = "#address-cells = <1>; #size-cells = <0>;";
  const std::string cpu = "device_type = \"cpu\";";
  // Each row holds the soc device text, each reader's expected result, and the values on success.
  // The first row is compatible with all three readers at once, so one reg feeds every base.
  struct {
    std::string device;
    int clint, plic, uart;
    reg_t base;
    uint32_t ndev, shift, width, irq;
  } cases[] = {
      {"c@1 { compatible = \"riscv,clint0\", \"riscv,plic0\", \"ns16550a\"; reg = <0x1 0x2 0x0 0x10>;"
       " riscv,ndev = <4>; reg-shift = <2>; reg-io-width = <4>; interrupts = <9>; };",
       0, 0, 0, 0x100000002, 4, 2, 4, 9},
      // defaults of the UART's optional properties
      {"c@1 { compatible = \"ns16550a\"; reg = <0x0 0x2 0x0 0x10>; };", -FDT_ERR_NOTFOUND, -FDT_ERR_NOTFOUND, 0,
       2, 0, 0, 1, 1},
      // a reg too short for the two address cells
      {"c@1 { compatible = \"riscv,clint0\", \"riscv,plic0\", \"ns16550a\"; reg = <0x2>; riscv,ndev = <4>; };",
       FDT_READ_UNREADABLE, FDT_READ_UNREADABLE, FDT_READ_UNREADABLE, 0, 0, 0, 0, 0},
      {"c@1 { compatible = \"riscv,clint0\", \"riscv,plic0\", \"ns16550a\"; riscv,ndev = <4>; };",
       FDT_READ_UNREADABLE, FDT_READ_UNREADABLE, FDT_READ_UNREADABLE, 0, 0, 0, 0, 0},
      // short device properties
      {"c@1 { compatible = \"riscv,plic0\", \"ns16550a\"; reg = <0x0 0x2>; riscv,ndev = [00 04];"
       " reg-shift = [02]; };",
       -FDT_ERR_NOTFOUND, FDT_READ_UNREADABLE, FDT_READ_UNREADABLE, 0, 0, 0, 0, 0},
      {"c@1 { compatible = \"ns16550a\"; reg = <0x0 0x2>; interrupts = [00 00 01]; };", -FDT_ERR_NOTFOUND,
       -FDT_ERR_NOTFOUND, FDT_READ_UNREADABLE, 0, 0, 0, 0, 0},
      {"c@1 { compatible = \"ns16550a\"; reg = <0x0 0x2>; reg-io-width = [04]; };", -FDT_ERR_NOTFOUND,
       -FDT_ERR_NOTFOUND, FDT_READ_UNREADABLE, 0, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.device);
    const std::string blob = tree(cells, cpu, c.device);
    // Sentinels, as in the cpu table.
    reg_t cb = 77, pb = 77, ub = 77;
    uint32_t ndev = 77, shift = 77, width = 77, irq = 77;
    EXPECT_EQ(fdt_parse_clint(blob.data(), &cb, "riscv,clint0"), c.clint);
    EXPECT_EQ(fdt_parse_plic(blob.data(), &pb, &ndev, "riscv,plic0"), c.plic);
    EXPECT_EQ(fdt_parse_ns16550(blob.data(), &ub, &shift, &width, &irq, "ns16550a"), c.uart);
    if (c.clint == 0) {
      EXPECT_EQ(cb, c.base);
    }
    if (c.plic == 0) {
      EXPECT_EQ(ndev, c.ndev);
    }
    // The UART reader writes its four outputs only on success; on any failure all four keep 77.
    if (c.uart == 0) {
      EXPECT_EQ(ub, c.base);
      EXPECT_EQ(shift, c.shift);
      EXPECT_EQ(width, c.width);
      EXPECT_EQ(irq, c.irq);
    } else {
      EXPECT_EQ(ub, 77u);
      EXPECT_EQ(shift, 77u);
      EXPECT_EQ(width, 77u);
      EXPECT_EQ(irq, 77u);
    }
  }
}

TEST(Readers, NodeAddressAndSizeNeedOnlyTheCellsRead) {
  // The soc node has two address and two size cells, but this reg holds only three cells.
  const std::string blob = tree("#address-cells = <1>; #size-cells = <0>;", "device_type = \"cpu\";",
                                "m@1 { reg = <0x1 0x2 0x3>; };");
  const int node = fdt_path_offset(blob.data(), "/soc/m@1");
  ASSERT_GE(node, 0);
  reg_t addr = 0, size = 77;
  // Without a size pointer only the two address cells are read, so 0x1 and 0x2 give 0x100000002.
  EXPECT_EQ(fdt_get_node_addr_size(blob.data(), node, &addr, nullptr, "reg"), 0);
  EXPECT_EQ(addr, 0x100000002u);
  // Asking for the size too needs a fourth cell, so the read fails and size keeps 77.
  EXPECT_EQ(fdt_get_node_addr_size(blob.data(), node, &addr, &size, "reg"), FDT_READ_UNREADABLE);
  EXPECT_EQ(size, 77u);
}

// ---- dtc failures ------------------------------------------------------------------------

TEST(Dtc, MissingProgramStopsWithOneLine) {
  const auto r = run_in_child([] {
    // PATH points at a directory that does not exist, so dtc cannot be started. The change happens
    // in the child only.
    setenv("PATH", "/nonexistent-dtc-dir", 1);
    dts_to_dtb("/dts-v1/;\n/ { };\n");
  });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 1);
  // The whole of stderr is this one line.
  EXPECT_EQ(r.err, "Failed to run dtc: No such file or directory\n");
}

TEST(Dtc, RejectedInputStopsWithStatusOne) {
  // dtc rejects the text, and the process stops with status 1.
  const auto r = run_in_child([] { dts_to_dtb("this is not a device tree\n"); });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 1);
  // find is used because stderr may hold more than this line.
  EXPECT_NE(r.err.find("Child dtc_output process failed\n"), std::string::npos) << r.err;
}

TEST(Dtc, EmptyInputReachesDtc) {
  // dtc refuses an empty blob; the writer still ends cleanly.
  const auto r = run_in_child([] { dtb_to_dts(""); });
  EXPECT_TRUE(r.exited);
  EXPECT_EQ(r.status, 1);
  // stderr has no message about dtc_input; the test relies on this to show that the writer ended
  // cleanly.
  EXPECT_EQ(r.err.find("dtc_input"), std::string::npos) << r.err;
}

}  // namespace
