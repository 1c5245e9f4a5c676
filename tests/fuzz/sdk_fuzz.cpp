/*
 * Hands each libFuzzer input to SdkReader, which traps when a round trip fails.
 */
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  numquill::fuzz::SdkReader(data, size);
  return 0;
}
