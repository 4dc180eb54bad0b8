// A libFuzzer target for one conversion path; VANTREL_FUZZ_RUN names the path's runner.
#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_inputs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string fault = vantrel::fuzz::VANTREL_FUZZ_RUN(data, size).fault;
  if (!fault.empty()) {
    std::fprintf(stderr, "vantrel fault: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
