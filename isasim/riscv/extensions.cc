// The process-wide extension registry and the merging of an extension into
// a hart.
#include "riscv/extensions.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "disasm/disasm.h"
#include "riscv/csrs.h"
#include "riscv/processor.h"

static std::map<std::string, std::function<extension_t*()>>& extensions() {
  static std::map<std::string, std::function<extension_t*()>> registry;
  return registry;
}

void register_extension(const char* name, std::function<extension_t*()> factory) {
  extensions()[name] = std::move(factory);
}

// Opens a library by file name only.  A name with a '/' would make the
// loader take it as a path, so extension names never reach the file system
// that way: such a library is not found.
static void* open_extension_library(const std::string& libname) {
  if (libname.find('/') != std::string::npos) return nullptr;
  return dlopen(libname.c_str(), RTLD_LAZY);
}

std::function<extension_t*()> find_extension(const char* name) {
  auto& registry = extensions();
  if (auto it = registry.find(name); it != registry.end()) return it->second;

  const std::string libname = std::string("lib") + name + ".so";
  const std::string fallback = "libcustomext.so";
  std::string loaded = libname;
  if (!open_extension_library(libname)) {
    loaded = fallback;
    if (!open_extension_library(fallback)) {
      fprintf(stderr, "couldn't find shared library either '%s' or '%s')\n", libname.c_str(),
              fallback.c_str());
      exit(-1);
    }
  }
  // The library's initialisers have run; the handle stays open.
  if (auto it = registry.find(name); it != registry.end()) return it->second;
  fprintf(stderr, "couldn't find extension '%s' in shared library '%s'\n", name, loaded.c_str());
  exit(-1);
}

// ---- a hart's extensions --------------------------------------------------------

void processor_t::register_extension(extension_t* ext) {
  for (const auto& row : ext->instruction_rows()) register_insn(row, true);
  build_opcode_map();

  for (auto* row : ext->disasm_rows()) disassembler->add_insn(row);

  if (!extensions_by_name.emplace(ext->name(), ext).second) {
    fprintf(stderr, "extensions must have unique names (got two named \"%s\"!)\n", ext->name());
    abort();
  }

  for (auto& csr : ext->extension_csrs(*this)) state.add_csr(csr->number, csr);

  ext->hart = this;
}

extension_t* processor_t::get_extension() {
  switch (extensions_by_name.size()) {
    case 0: return nullptr;
    case 1: return extensions_by_name.begin()->second;
    default:
      fprintf(stderr, "processor_t::get_extension() is ambiguous when multiple extensions\n");
      fprintf(stderr, "are present!\n");
      abort();
  }
}

extension_t* processor_t::get_extension(const char* name) {
  auto it = extensions_by_name.find(name);
  if (it == extensions_by_name.end()) abort();
  return it->second;
}
