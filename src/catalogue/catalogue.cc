/*
 * Keeps a game's planets in memory, in the order of the map file's records, and converts them from
 * and to that file's bytes. Slot 0 is the galaxy record, so planet n sits at index n and 0 can
 * mean "no planet". Records, names and seen flags are parallel lists that must grow and be reset
 * together, with an index from position to number beside them. StartSurvey or LoadMap sets up a
 * game; lookups and appends then work on it, and a change of names drops the cached name
 * completer.
 */
#include "catalogue/catalogue.h"



namespace turnconv {

namespace {

Real6 DecodeReal(const unsigned char* bytes) {
  Real6::Bytes b;
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = bytes[i];
  return Real6::FromBytes(b);
}

void EncodeReal(const Real6& value, std::string* out) {
  for (std::uint8_t byte : value.bytes()) out->push_back(static_cast<char>(byte));
}

// The integer part of a stored real, kept as a 16-bit integer (its low
// 16 bits), so that no damaged map file makes a wild galaxy size.
std::int16_t IntegerPart(const Real6& value) {
  const Extended whole = value.ToExtended().Trunc();
  static constexpr Extended kLimit = Extended::Power2(62);
  // Keeps ToInt64 within its range; anything larger in size counts as 0.
  if (!(whole < kLimit && -whole < kLimit)) return 0;
  const std::int64_t wide = whole.ToInt64();
  // 70000 becomes 4464 (70000 - 65536), and 40000 becomes -25536.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(wide & 0xFFFF));
}

}  // namespace

bool IsPlanetLine(const WordList& words) {
  return words[1] != "X" && !words[2].empty() && words[2] != " ";
}

// The stored order is x, y, s, r, six bytes apart; EncodeRecord must write the same order.
MapRecord DecodeRecord(const unsigned char* bytes) {
  return MapRecord{DecodeReal(bytes), DecodeReal(bytes + 6), DecodeReal(bytes + 12),
                   DecodeReal(bytes + 18)};
}

void EncodeRecord(const MapRecord& record, std::string* out) {
  EncodeReal(record.x, out);
  EncodeReal(record.y, out);
  EncodeReal(record.s, out);
  EncodeReal(record.r, out);
}

PlanetCatalogue::PlanetCatalogue() : planets_(1), names_(1), seen_(1, false) {}

void PlanetCatalogue::StartSurvey(std::int16_t space_size) {
  planets_.assign(1, MapRecord{});
  // The galaxy size is kept as the x of record 0, where LoadMap finds it again on a later run.
  planets_[0].x = Real6::FromExtended(space_size);
  names_.assign(1, std::string());
  ForgetCompletions();
  seen_.assign(1, false);
  space_size_ = space_size;
  IndexPositions();
}

PlanetCatalogue::MapLoad PlanetCatalogue::LoadMap(std::string_view bytes) {
  // Whole division: bytes after the last full record are ignored. Both refusals below return
  // before anything is changed.
  const std::size_t records = bytes.size() / kRecordSize;
  if (records == 0) return MapLoad::kNoRecord;
  if (records - 1 > static_cast<std::size_t>(kMaxPlanets)) return MapLoad::kTooManyPlanets;
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  planets_.clear();
  for (std::size_t i = 0; i < records; ++i)
    planets_.push_back(DecodeRecord(data + i * kRecordSize));
  // The map holds no names, so after a load every planet is nameless until SetName is called.
  names_.assign(records, std::string());
  ForgetCompletions();
  seen_.assign(records, false);
  space_size_ = IntegerPart(planets_[0].x);
  IndexPositions();
  return MapLoad::kLoaded;
}

// Passes only whole numbers from 1 to 32767. The caller must hand over at least six bytes, as the
// length is not checked here.
std::optional<std::string> PlanetCatalogue::GalaxySizeFault(std::string_view bytes) {
  // The record's first real: byte 0 the exponent (bias 129, 0 for zero),
  // bytes 1 to 5 the fraction below the leading 1, the sign on top.
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const int exponent = data[0];
  if (exponent == 0) return "0";
  if ((data[5] & 0x80) != 0) return "a negative number";
  // For 200, which is 1.5625 times 2 to the 7th, the exponent byte is 136 and this is 7.
  const int whole_bits = exponent - 129;  // the bits before the binary point, less the leading 1
  if (whole_bits < 0) return "a number below 1";
  if (whole_bits > 14) return "a number past 32767";
  std::uint64_t fraction = 0;
  // Byte 5 is the most significant, so it goes in first; the mask below then removes the sign bit
  // above the 39 fraction bits.
  for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | data[i];
  fraction &= (std::uint64_t{1} << 39) - 1;
  // The low 39 - whole_bits bits lie below the binary point: 32 of them for 200, all zero. For 1.5
  // all 39 are tested and the top one is set.
  if ((fraction & ((std::uint64_t{1} << (39 - whole_bits)) - 1)) != 0)
    return "a number with a fraction";
  return std::nullopt;
}

std::string PlanetCatalogue::EncodeMap() const {
  std::string out;
  out.reserve(planets_.size() * kRecordSize);
  for (const MapRecord& record : planets_) EncodeRecord(record, &out);
  return out;
}

int PlanetCatalogue::Append(const MapRecord& record) {
  if (PlanetCount() >= kMaxPlanets) return 0;
  planets_.push_back(record);
  // A second planet at the same position takes over the entry, as in IndexPositions, so the
  // highest number is found.
  by_position_[PositionOf(record)] = static_cast<int>(planets_.size() - 1);
  names_.emplace_back();
  ForgetCompletions();
  seen_.push_back(false);
  return PlanetCount();
}

int PlanetCatalogue::AppendPlanet(Real6 x, Real6 y, std::string_view name) {
  const int n = Append(MapRecord{x, y, Real6(), Real6()});
  if (n != 0) SetName(n, name);
  return n;
}

void PlanetCatalogue::IndexPositions() {
  by_position_.clear();
  for (std::size_t n = 1; n < planets_.size(); ++n) by_position_[PositionOf(planets_[n])] = static_cast<int>(n);
}

// Takes r before s, while the record holds s before r. Returns 0 only when the planet is new and
// the game is full.
int PlanetCatalogue::FindOrAddPlanet(Real6 x, Real6 y, Real6 r, Real6 s) {
  const auto known = by_position_.find(Position{x.Key(), y.Key()});
  int found = known != by_position_.end() ? known->second : 0;
  if (found == 0) found = Append(MapRecord{x, y, s, r});
  if (found != 0) seen_[static_cast<std::size_t>(found)] = true;
  return found;
}

int PlanetCatalogue::PlanetByName(std::string_view name) const {
  // Searches downwards, so of planets with equal names the last one wins. Names are stored cut to
  // kNameLength, so a longer one finds nothing.
  for (int n = PlanetCount(); n >= 1; --n)
    if (names_[static_cast<std::size_t>(n)] == name) return n;
  return 0;
}

NameCompleter::NameCompleter(std::vector<std::string> names) : names_(std::move(names)) {
  // Runs from the last name down to 1, leaving out slot 0, so each bucket lists higher numbers
  // first and Find returns the highest match.
  for (std::size_t n = names_.size(); n-- > 1;)
    if (names_[n].size() >= 3)
      by_third_character_[static_cast<unsigned char>(names_[n][2])].push_back(static_cast<int>(n));
}

// Compares `text` with names from their third character on: "Al" finds "P-Alpha". Empty text gives
// the last planet.
int NameCompleter::Find(std::string_view text) const noexcept {
  if (text.empty()) return static_cast<int>(names_.size()) - 1;
  for (const int n : by_third_character_[static_cast<unsigned char>(text[0])]) {
    const std::string& name = names_[static_cast<std::size_t>(n)];
    if (name.size() < 2 + text.size()) continue;
    // Most names of the bucket differ at the next character already.
    if (text.size() > 1 && name[3] != text[1]) continue;
    if (std::string_view(name).substr(2, text.size()) == text) return n;
  }
  return 0;
}

std::shared_ptr<const NameCompleter> PlanetCatalogue::Completer() const {
  // Works on a copy of the names, built at first use; a completer already handed out stays valid
  // and unchanged after later renames.
  if (!completer_) completer_ = std::make_shared<const NameCompleter>(names_);
  return completer_;
}

std::string_view PlanetCatalogue::CompletePlanetName(std::string_view text) const {
  return Completer()->Complete(text);
}

// Must follow each change to names_, or completion would go on answering from the old list.
void PlanetCatalogue::ForgetCompletions() { completer_.reset(); }

void PlanetCatalogue::SetName(int n, std::string_view name) {
  names_[static_cast<std::size_t>(n)] = std::string(name.substr(0, kNameLength));
  ForgetCompletions();
}

}  // namespace turnconv
