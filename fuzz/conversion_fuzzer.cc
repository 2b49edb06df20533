// libFuzzer target: a whole conversion in memory on each input.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  turnconv::FuzzConversion(data, size);
  return 0;
}
