/*
 * Provides the default behaviour of a coverage measure, the two-measure union, and the C entry
 * points a board model calls. The entry points work on whichever measure in the global `stats`
 * registry has `is_feedback` set. `set_cover_feedback` decides which measure that is, so it must
 * run before the queries. Until it does, or when no name matches, `get_cover_number` answers 0 and
 * `update_stats` writes nothing; each of them also prints a failure message. If several measures
 * match, the first one in registry order answers.
 */
#include "common/coverage.h"

#include <cstdio>
#include <strings.h>

#include <string>

#include "common/common.h"

SimStats stats;

const char* Coverage::get_cover_name(uint32_t) { return "unknown"; }

void Coverage::update(CoSimState*) {}

// By default the interval count is the run-wide count, so a measure that does not override this
// reports the same number twice.
uint32_t Coverage::get_covered_points() { return get_acc_covered_points(); }

bool Coverage::is_accumulated(uint32_t) { return false; }

void Coverage::display() {
  // Without `sim_verbose` nothing is printed at all.
  if (!sim_verbose) return;
  // Evaluated in the order the line shows them.
  const char* name = get_name();
  uint32_t total = get_total_points();
  uint32_t covered = get_covered_points();
  uint32_t acc = get_acc_covered_points();
  eprintf("\33[32mCOVERAGE: %s, %d, %d, %d\n\33[0m", name, total, covered, acc);
}

void Coverage::display_uncovered_points() {
  printf("Uncovered %s coverage points:\n", get_name());
  for (uint32_t i = 0; i < get_total_points(); i++) {
    // `is_accumulated` returns false in the default, so a measure that does not override it lists
    // every point as uncovered.
    if (!is_accumulated(i)) printf("  [%d] %s\n", i, get_cover_name(i));
  }
}

void Coverage::update_is_feedback(const char* name) {
  // The match ignores case, and every measure is set or cleared on each call. A later call with
  // another name therefore moves the feedback role rather than adding to it.
  is_feedback = strcasecmp(name, get_name()) == 0;
}

UnionCoverage::UnionCoverage(Coverage* first, Coverage* second) : first(first), second(second) {
  // The union is never feedback until `update_is_feedback` matches its compound name.
  is_feedback = false;
}

const char* UnionCoverage::get_name() { return "union"; }

void UnionCoverage::reset() {
  first->reset();
  second->reset();
}

uint32_t UnionCoverage::get_total_points() {
  return first->get_total_points() + second->get_total_points();
}

uint32_t UnionCoverage::get_covered_points() {
  return first->get_covered_points() + second->get_covered_points();
}

void UnionCoverage::accumulate() {
  first->accumulate();
  second->accumulate();
}

uint32_t UnionCoverage::get_acc_covered_points() {
  return first->get_acc_covered_points() + second->get_acc_covered_points();
}

void UnionCoverage::display_uncovered_points() {
  first->display_uncovered_points();
  second->display_uncovered_points();
}

void UnionCoverage::update_is_feedback(const char* name) {
  // The name it answers to joins the three names. With members named "a" and "b" it is
  // "union:a+b", and matching ignores case.
  std::string own = std::string(get_name()) + ":" + first->get_name() + "+" + second->get_name();
  is_feedback = strcasecmp(name, own.c_str()) == 0;
}

void UnionCoverage::to_covered_bytes(uint8_t* data) {
  first->to_covered_bytes(data);
  // The second member's bytes start right after the first's. With 10 points in `first`, `second`
  // writes from `data + 10`, so `data` must hold the sum of both totals.
  second->to_covered_bytes(data + first->get_total_points());
}

namespace {

Coverage* feedback_coverage() {
  // Registry order decides which measure answers when several are marked.
  for (Coverage* c : stats.coverages) {
    if (c->is_feedback) return c;
  }
  printf("Failed to find any feedback coverage.\n");
  return nullptr;
}

}  // namespace

extern "C" uint32_t get_cover_number() {
  Coverage* c = feedback_coverage();
  return c ? c->get_total_points() : 0;
}

extern "C" void update_stats(uint8_t* data) {
  // The caller's buffer must hold `get_cover_number()` bytes, which is the feedback measure's
  // point count.
  if (Coverage* c = feedback_coverage()) c->to_covered_bytes(data);
}

extern "C" void display_uncovered_points() {
  for (Coverage* c : stats.coverages) c->display_uncovered_points();
  fflush(stdout);
}

extern "C" void set_cover_feedback(const char* name) {
  for (Coverage* c : stats.coverages) c->update_is_feedback(name);
}
