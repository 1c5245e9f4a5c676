/*
 * Hands each libFuzzer input to CliRunner, which traps on a broken promise.
 */
#include "targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  numquill::fuzz::CliRunner(data, size);
  return 0;
}
