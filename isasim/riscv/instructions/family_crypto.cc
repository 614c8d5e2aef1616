// Scalar cryptography (Zkne, Zknd, Zknh, Zksed, Zksh): the eight builds of every row of the family.
#include "riscv/instructions/insn_family.h"

#include "riscv/instructions/aes32dsi.h"
#include "riscv/instructions/aes32dsmi.h"
#include "riscv/instructions/aes32esi.h"
#include "riscv/instructions/aes32esmi.h"
#include "riscv/instructions/aes64ds.h"
#include "riscv/instructions/aes64dsm.h"
#include "riscv/instructions/aes64es.h"
#include "riscv/instructions/aes64esm.h"
#include "riscv/instructions/aes64im.h"
#include "riscv/instructions/aes64ks1i.h"
#include "riscv/instructions/aes64ks2.h"
#include "riscv/instructions/sha256sig0.h"
#include "riscv/instructions/sha256sig1.h"
#include "riscv/instructions/sha256sum0.h"
#include "riscv/instructions/sha256sum1.h"
#include "riscv/instructions/sha512sig0.h"
#include "riscv/instructions/sha512sig0h.h"
#include "riscv/instructions/sha512sig0l.h"
#include "riscv/instructions/sha512sig1.h"
#include "riscv/instructions/sha512sig1h.h"
#include "riscv/instructions/sha512sig1l.h"
#include "riscv/instructions/sha512sum0.h"
#include "riscv/instructions/sha512sum0r.h"
#include "riscv/instructions/sha512sum1.h"
#include "riscv/instructions/sha512sum1r.h"
#include "riscv/instructions/sm3p0.h"
#include "riscv/instructions/sm3p1.h"
#include "riscv/instructions/sm4ed.h"
#include "riscv/instructions/sm4ks.h"

#define CRYPTO_ROWS(X) \
  X(aes32dsi) \
  X(aes32dsmi) \
  X(aes32esi) \
  X(aes32esmi) \
  X(aes64ds) \
  X(aes64dsm) \
  X(aes64es) \
  X(aes64esm) \
  X(aes64im) \
  X(aes64ks1i) \
  X(aes64ks2) \
  X(sha256sig0) \
  X(sha256sig1) \
  X(sha256sum0) \
  X(sha256sum1) \
  X(sha512sig0) \
  X(sha512sig0h) \
  X(sha512sig0l) \
  X(sha512sig1) \
  X(sha512sig1h) \
  X(sha512sig1l) \
  X(sha512sum0) \
  X(sha512sum0r) \
  X(sha512sum1) \
  X(sha512sum1r) \
  X(sm3p0) \
  X(sm3p1) \
  X(sm4ed) \
  X(sm4ks)

INSN_FAMILY(crypto, CRYPTO_ROWS)
