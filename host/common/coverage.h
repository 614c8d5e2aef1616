// Coverage measures and the feedback query functions a board model calls.
#pragma once

#include <cstdint>
#include <vector>

struct CoSimState;

// One coverage measure: a set of numbered points, some of which the design
// has covered in the current interval, some over the whole run.
class Coverage {
 public:
  bool is_feedback = false;  // this coverage answers the feedback queries

  virtual ~Coverage() = default;
  virtual const char* get_name() = 0;
  virtual const char* get_cover_name(uint32_t point);
  virtual void reset() = 0;
  virtual void update(CoSimState* state);
  virtual uint32_t get_total_points() = 0;
  virtual uint32_t get_covered_points();
  virtual void accumulate() = 0;
  virtual bool is_accumulated(uint32_t point);
  virtual uint32_t get_acc_covered_points() = 0;
  virtual void display();
  virtual void display_uncovered_points();
  virtual void update_is_feedback(const char* name);
  // Writes one byte per point (get_total_points() bytes) from data on.
  virtual void to_covered_bytes(uint8_t* data) = 0;
};

// Two coverages seen as one: the points of `first`, then those of `second`.
// The members are not owned.
class UnionCoverage : public Coverage {
 public:
  UnionCoverage(Coverage* first, Coverage* second);

  const char* get_name() override;
  void reset() override;
  uint32_t get_total_points() override;
  uint32_t get_covered_points() override;
  void accumulate() override;
  uint32_t get_acc_covered_points() override;
  void display_uncovered_points() override;
  void update_is_feedback(const char* name) override;
  void to_covered_bytes(uint8_t* data) override;

 private:
  Coverage* first;
  Coverage* second;
};

// The registry of coverage measures (empty unless a front end registers).
struct SimStats {
  std::vector<Coverage*> coverages;
};
extern SimStats stats;

extern "C" {
uint32_t get_cover_number();
void update_stats(uint8_t* data);
void display_uncovered_points();
void set_cover_feedback(const char* name);
}
