// AddressSanitizer's defaults for the fuzz targets (ASAN_OPTIONS still overrides them). Its
// quarantine of freed memory (256 MB by default) and the stack recorded at every allocation were
// most of an input's cost and of the process's memory; a use after free within the last 16 MB of
// frees is still caught, and a report still names the allocating function and its caller.

extern "C" const char* __asan_default_options();  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

extern "C" const char* __asan_default_options() {  // NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)
  return "quarantine_size_mb=16:malloc_context_size=2";
}
