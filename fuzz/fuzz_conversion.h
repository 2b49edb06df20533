// One whole conversion on arbitrary bytes, for the fuzzer and for the
// corpus replay test.
#ifndef TURNCONV_FUZZ_FUZZ_CONVERSION_H_
#define TURNCONV_FUZZ_FUZZ_CONVERSION_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace turnconv {

/// The line that separates the report from the map file in a fuzz input.
inline constexpr std::string_view kFuzzMapMarker = "\n==map==\n";

/// Converts the report held in `data` entirely in memory and checks what
/// every run must leave behind; aborts the process when a check fails.
///
/// Layout of an input: the first line (up to the first LF) is the reply to
/// the galaxy-size prompt, the rest is the source report. When the rest
/// holds kFuzzMapMarker, the bytes after it are an existing map file and
/// the run is a later run of the game; otherwise the run is the game's
/// first run, followed by a later run on the map file it wrote.
void FuzzConversion(const std::uint8_t* data, std::size_t size);

}  // namespace turnconv

#endif  // TURNCONV_FUZZ_FUZZ_CONVERSION_H_
