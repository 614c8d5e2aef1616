// State trace files: a stream of design state records kept in numbered
// binary files "<dir>/<n>.bin", each a headerless run of whole records.
//
// A writer collects records and writes a file every `records` records, plus
// a last, shorter one when it is destroyed.  A reader hands the records back
// in order, loading file after file; the first missing file (or one holding
// no whole record) ends the program with status 0: the end of the stream.
#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/common.h"

template <typename T>
class DiffTrace {
 public:
  static constexpr size_t kNameSize = 32;
  static constexpr size_t kPathSize = 128;

  DiffTrace(const char* name, bool is_read, uint64_t records = 0);
  ~DiffTrace();
  DiffTrace(const DiffTrace&) = delete;
  DiffTrace& operator=(const DiffTrace&) = delete;

  void append(const T* record);
  void read_next(T* record);

  char trace_name[kNameSize];
  bool is_read;
  uint64_t buffer_size;
  uint64_t buffer_count;
  T* buffer;

  // Shared by every trace object of the process: the file numbers continue
  // from one object to the next.
  static inline char filename[kPathSize];
  static inline uint64_t trace_index = 0;

  void trace_file_next();
  void next_file_name(char* out);

 private:
  void write_buffer();
  void load_buffer();
};

template <typename T>
DiffTrace<T>::DiffTrace(const char* name, bool is_read, uint64_t records)
    : is_read(is_read), buffer_size(records), buffer_count(0), buffer(nullptr) {
  if (strlen(name) >= kNameSize) {
    printf("Length of trace_name %s is more than 31 characters.\n", name);
    printf("Please use a shorter name.\n");
    stop_program(1);
  }
  if (!strchr(name, '/') && !getenv("HIRLA_HOME")) {
    printf("FATAL: $(HIRLA_HOME) is not defined!\n");
    stop_program(1);
  }
  if (!is_read && buffer_size == 0) {
    printf("A trace writer needs at least one record per file.\n");
    stop_program(1);
  }
  strcpy(trace_name, name);
  if (!is_read) buffer = static_cast<T*>(calloc(buffer_size, sizeof(T)));
}

template <typename T>
DiffTrace<T>::~DiffTrace() {
  if (!is_read) trace_file_next();
  free(buffer);
}

template <typename T>
void DiffTrace<T>::next_file_name(char* out) {
  memset(out, 0, kPathSize);
  char dir[kPathSize];
  int len;
  if (strchr(trace_name, '/')) {
    len = snprintf(dir, sizeof(dir), "%s", trace_name);
  } else {
    const char* home = getenv("HIRLA_HOME");
    if (!home) {
      printf("FATAL: $(HIRLA_HOME) is not defined!\n");
      stop_program(1);
    }
    len = snprintf(dir, sizeof(dir), "%s/%s", home, trace_name);
  }
  if (len >= static_cast<int>(sizeof(dir))) {
    printf("Trace directory path is longer than %zu characters: %s\n", kPathSize - 1, dir);
    stop_program(1);
  }
  mkdir(dir, 0755);  // an existing directory is fine
  len = snprintf(out, kPathSize, "%s/%lu.%s", dir, trace_index, "bin");
  if (len >= static_cast<int>(kPathSize)) {
    printf("Trace file path is longer than %zu characters: %s\n", kPathSize - 1, out);
    stop_program(1);
  }
  trace_index += 1;
}

template <typename T>
void DiffTrace<T>::trace_file_next() {
  next_file_name(filename);
  if (is_read) {
    load_buffer();
  } else if (buffer_count > 0) {
    write_buffer();
  }
  buffer_count = 0;
}

template <typename T>
void DiffTrace<T>::load_buffer() {
  free(buffer);
  buffer = nullptr;
  buffer_size = 0;
  FILE* f = fopen(filename, "rb");
  if (!f) {
    printf("File %s not found.\n", filename);
    stop_program(0);
  }
  fseek(f, 0, SEEK_END);
  long bytes = ftell(f);
  fseek(f, 0, SEEK_SET);
  buffer_size = bytes > 0 ? static_cast<uint64_t>(bytes) / sizeof(T) : 0;
  if (buffer_size == 0) {
    // Nothing to hand out: the stream ends here, as at a missing file.
    fclose(f);
    printf("File %s holds no complete record.\n", filename);
    stop_program(0);
  }
  buffer = static_cast<T*>(calloc(buffer_size, sizeof(T)));
  size_t read_bytes = fread(buffer, sizeof(T), buffer_size, f);
  host_assert(read_bytes == buffer_size);
  fclose(f);
  if (sim_verbose) {
    eprintf("Loading %lu traces from %s ...\n", buffer_size, filename);
  }
}

template <typename T>
void DiffTrace<T>::write_buffer() {
  if (sim_verbose) {
    eprintf("Writing %lu traces to %s ...\n", buffer_count, filename);
  }
  FILE* f = fopen(filename, "wb");
  if (!f) {
    printf("Cannot create trace file %s: %s\n", filename, strerror(errno));
    stop_program(1);
  }
  size_t written = fwrite(buffer, sizeof(T), buffer_count, f);
  if (fclose(f) != 0 || written != buffer_count) {
    printf("Cannot write trace file %s: %s\n", filename, strerror(errno));
    stop_program(1);
  }
}

template <typename T>
void DiffTrace<T>::append(const T* record) {
  memcpy(&buffer[buffer_count], record, sizeof(T));
  buffer_count++;
  if (buffer_count == buffer_size) trace_file_next();
}

template <typename T>
void DiffTrace<T>::read_next(T* record) {
  if (!buffer || buffer_count >= buffer_size) trace_file_next();
  memcpy(record, &buffer[buffer_count], sizeof(T));
  buffer_count++;
}
