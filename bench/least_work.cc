// A yardstick, not a converter: the least work that converting the group
// tables of the other races takes, written plainly. For every line of eight
// words that starts with a digit (a group line) it cuts the words, reads
// speed, armament, shields and mass, works out drive, cube root, shield
// and cargo in double precision, with none of the exact rounding checks,
// and writes a group line and a ship-type line of the target's shape,
// ending in CR LF; every other line is copied. Group lines and copies go
// to the target, ship-type lines to the target's name plus ".types", both
// through a 256 KB buffer. No map file, no other section, no console.
//
//   least_work <report> <target>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

class Output {
 public:
  explicit Output(const std::string& name)
      : fd_(open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)) {}
  ~Output() {
    Flush();
    close(fd_);
  }
  bool ok() const { return fd_ >= 0; }
  void Put(const char* data, std::size_t size) {
    if (used_ + size > sizeof buffer_) Flush();
    std::memcpy(buffer_ + used_, data, size);
    used_ += size;
  }

 private:
  void Flush() {
    if (used_ > 0 && write(fd_, buffer_, used_) != static_cast<ssize_t>(used_))
      std::perror("write");
    used_ = 0;
  }
  int fd_;
  std::size_t used_ = 0;
  char buffer_[1 << 18];
};

char* Copy(std::string_view word, char* out) {
  std::memcpy(out, word.data(), word.size());
  return out + word.size();
}

char* TwoDecimals(double x, char* out) {
  if (x < 0) {
    *out++ = '-';
    x = -x;
  }
  const auto hundredths = static_cast<std::uint64_t>(x * 100 + 0.5);
  std::uint64_t whole = hundredths / 100;
  const unsigned fraction = static_cast<unsigned>(hundredths % 100);
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + whole % 10);
    whole /= 10;
  } while (whole != 0);
  while (count > 0) *out++ = digits[--count];
  *out++ = '.';
  *out++ = static_cast<char>('0' + fraction / 10);
  *out++ = static_cast<char>('0' + fraction % 10);
  return out;
}

double Number(std::string_view word) {
  static constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
  bool negative = false;
  std::size_t i = 0;
  if (i < word.size() && word[i] == '-') {
    negative = true;
    ++i;
  }
  std::uint64_t digits = 0;
  int decimals = -1;
  for (; i < word.size(); ++i) {
    if (word[i] == '.') {
      decimals = 0;
      continue;
    }
    digits = digits * 10 + static_cast<unsigned>(word[i] - '0');
    if (decimals >= 0 && decimals < 9) ++decimals;
  }
  const double value = static_cast<double>(digits) / kPowers[decimals < 0 ? 0 : decimals];
  return negative ? -value : value;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: least_work <report> <target>\n");
    return 2;
  }
  const int fd = open(argv[1], O_RDONLY);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || st.st_size == 0) return 1;
  const auto size = static_cast<std::size_t>(st.st_size);
  const char* text = static_cast<const char*>(mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0));
  if (text == MAP_FAILED) return 1;
  Output target(argv[2]);
  Output types(std::string(argv[2]) + ".types");
  if (!target.ok() || !types.ok()) return 1;

  const char* const end = text + size;
  char line[600];
  for (const char* p = text; p < end;) {
    const char* stop = static_cast<const char*>(std::memchr(p, '\n', end - p));
    const char* next = stop ? stop + 1 : end;
    if (!stop) stop = end;
    if (stop > p && stop[-1] == '\r') --stop;
    std::string_view words[9];
    int count = 0;
    for (const char* q = p; count < 9;) {
      while (q < stop && (*q == ' ' || *q == '\t')) ++q;
      if (q == stop) break;
      const char* start = q;
      while (q < stop && *q != ' ' && *q != '\t') ++q;
      words[count++] = std::string_view(start, q - start);
    }
    // Longer lines are copied too, so that both written lines fit `line`.
    if (count != 8 || words[0][0] < '0' || words[0][0] > '9' || stop - p > 250) {
      target.Put(p, next - p);
      p = next;
      continue;
    }
    const double speed = Number(words[2]);
    const double armament = Number(words[3]);
    const double shields = Number(words[5]);
    const double mass = Number(words[6]);
    const double drive = speed / 20 * mass;
    const double shield = shields * std::cbrt(mass) / 3.11;
    const double guns = armament > 0 ? 1 + (armament - 1) / 2 : 0;
    const double cargo = mass - (speed > 0) - (shields > 0) - guns - 1;

    char* o = Copy(words[0], line);
    *o++ = ' ';
    o = Copy(words[1], o);
    *o++ = ' ';
    o = TwoDecimals(drive, o);
    *o++ = ' ';
    o = Copy(words[4], o);
    *o++ = ' ';
    o = TwoDecimals(shield, o);
    if (cargo > 0) {
      o = Copy(" 1.00 MAT ", o);
      o = TwoDecimals(cargo, o);
      *o++ = ' ';
    } else {
      o = Copy(" 0 - 0 ", o);
    }
    o = Copy(words[7], o);
    o = Copy(" 0 ", o);
    o = Copy(words[6], o);
    o = Copy("\r\n", o);
    target.Put(line, o - line);

    // N D A W S C M: a part the group shows counts 1.00, M their sum.
    const auto part = [](bool shown, char* at) { return Copy(shown ? " 1.00" : " 0", at); };
    o = Copy(words[1], line);
    o = part(speed > 0, o);
    *o++ = ' ';
    o = Copy(words[3], o);
    o = part(armament > 0, o);
    o = part(shields > 0, o);
    o = part(cargo > 0, o);
    *o++ = ' ';
    o = TwoDecimals((speed > 0) + (shields > 0) + (cargo > 0) + guns, o);
    o = Copy("\r\n", o);
    types.Put(line, o - line);
    p = next;
  }
  return 0;
}
