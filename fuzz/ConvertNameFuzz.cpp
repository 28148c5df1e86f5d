// ConvertName on any bytes: same length, only 0x80..0xBF move (by 0x40), and a
// second pass changes nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "NameMapping.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string converted = conversion::ConvertName(input);
  if (converted.size() != input.size()) std::abort();
  for (size_t i = 0; i < size; ++i) {
    const auto in = static_cast<unsigned char>(input[i]);
    const auto out = static_cast<unsigned char>(converted[i]);
    const bool moves = in >= 0x80 && in <= 0xBF;
    if (out != (moves ? in + 0x40 : in)) std::abort();
  }
  if (conversion::ConvertName(converted) != converted) std::abort();
  return 0;
}
