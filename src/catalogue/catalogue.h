// The numbered table of planets that the map file keeps between turns.
#ifndef TURNCONV_CATALOGUE_CATALOGUE_H_
#define TURNCONV_CATALOGUE_CATALOGUE_H_

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/game_size.h"
#include "text/real6.h"
#include "text/words.h"

namespace turnconv {

/// One 24-byte record of the map file: four reals. For a planet: X, Y, S
/// value, R value. For entry 0: the galaxy size and three reals kept as
/// read.
struct MapRecord {
  Real6 x, y, s, r;
};

/// The planet names of a catalogue at one moment, to complete names shown
/// without their first two characters. It never changes: a table's rows
/// are completed from the names as they were when the table was reached.
class NameCompleter {
 public:
  /// `names` by planet number; entry 0 (the galaxy record) names nothing.
  explicit NameCompleter(std::vector<std::string> names);
  /// The last planet whose name from its third character on begins with
  /// `text` (the empty text begins every name); 0 when none. Neither throws,
  /// which the page's build is told so that its group rows call them straight.
  int Find(std::string_view text) const noexcept;
  /// Its full name; `text` itself when none.
  std::string_view Complete(std::string_view text) const noexcept {
    const int n = Find(text);
    return n == 0 ? text : std::string_view(names_[static_cast<std::size_t>(n)]);
  }

 private:
  std::vector<std::string> names_;
  // Planets by the third character of their names, last planet first.
  std::array<std::vector<int>, 256> by_third_character_;
};

class PlanetCatalogue {
 public:
  static constexpr int kMaxPlanets = kMostPlanets;
  static constexpr std::size_t kNameLength = 21;
  static constexpr std::size_t kRecordSize = 24;
  /// The largest map file a game can have: the galaxy record, the planets
  /// and one record more, less a byte. A larger file is not read at all.
  static constexpr std::size_t kLargestMapSize = (kMaxPlanets + 2) * kRecordSize - 1;

  PlanetCatalogue();

  /// Empties the catalogue and sets the galaxy record for a first run.
  void StartSurvey(std::int16_t space_size);
  enum class MapLoad { kLoaded, kNoRecord, kTooManyPlanets };
  /// Loads map file bytes: kNoRecord when they hold no whole record,
  /// kTooManyPlanets (the catalogue left as it was) over 1000 planets.
  MapLoad LoadMap(std::string_view bytes);
  /// What is wrong with the galaxy size in record 0 of map file bytes that
  /// hold a whole record ("0", "a negative number", ...); none when it is a
  /// whole number from 1 to 32767, the only sizes a converter writes.
  static std::optional<std::string> GalaxySizeFault(std::string_view bytes);
  /// The map file bytes: record 0, then planets 1 to PlanetCount.
  std::string EncodeMap() const;

  std::int16_t PlanetCount() const { return static_cast<std::int16_t>(planets_.size() - 1); }
  /// Record 0, the galaxy's: its first real is the galaxy size.
  const MapRecord& GalaxyRecord() const { return planets_[0]; }
  std::int16_t SpaceSize() const { return space_size_; }

  /// Appends a planet without looking for its position (the first-run
  /// survey). 0 when the catalogue holds 1000 planets already.
  int AppendPlanet(Real6 x, Real6 y, std::string_view name);
  /// The last planet at exactly (x, y), or a new one with these values;
  /// marks it seen. 0 when a new one is needed and 1000 planets are there.
  int FindOrAddPlanet(Real6 x, Real6 y, Real6 r, Real6 s);
  /// The last planet named exactly `name`; 0 when none is.
  int PlanetByName(std::string_view name) const;
  /// The full name of the last planet whose name from its third character
  /// on begins with `text`; `text` itself when none does.
  /// The view is good until a planet or a name is added or changed, or as
  /// long as `text` when it is `text` itself.
  std::string_view CompletePlanetName(std::string_view text) const;
  /// The names as they are now, for completing the names of a table's rows.
  std::shared_ptr<const NameCompleter> Completer() const;

  /// Planet n, 1 to PlanetCount. Its S and R values may be changed; its
  /// position stays as it was added (the position index relies on it).
  MapRecord& Record(int n) { return planets_[static_cast<std::size_t>(n)]; }
  const MapRecord& Record(int n) const { return planets_[static_cast<std::size_t>(n)]; }
  const std::string& Name(int n) const { return names_[static_cast<std::size_t>(n)]; }
  /// Keeps the first 21 characters.
  void SetName(int n, std::string_view name);
  bool Seen(int n) const { return seen_[static_cast<std::size_t>(n)]; }

 private:
  int Append(const MapRecord& record);

  std::vector<MapRecord> planets_;  // entry 0 is the galaxy record
  std::vector<std::string> names_;
  // Planets by position: the last planet at each position, so that a
  // report's thousand planet lines do not each scan the catalogue.
  struct Position {
    std::uint64_t x, y;
    bool operator==(const Position&) const = default;
  };
  struct PositionHash {
    std::size_t operator()(const Position& p) const {
      return std::hash<std::uint64_t>{}(p.x * 0x9E3779B97F4A7C15ULL ^ p.y);
    }
  };
  static Position PositionOf(const MapRecord& record) {
    return {record.x.Key(), record.y.Key()};
  }
  void IndexPositions();
  void ForgetCompletions();
  std::unordered_map<Position, int, PositionHash> by_position_;

  // The names as completions are worked out from, built when first needed.
  mutable std::shared_ptr<const NameCompleter> completer_;

  std::vector<bool> seen_;
  std::int16_t space_size_ = 0;
};

/// A line of a planet table that names a planet: not a column-title line
/// (word 1 "X") and with a position word (word 2 neither missing nor a
/// single blank, as a line of blanks gives).
bool IsPlanetLine(const WordList& words);

/// Reads a record's four reals from 24 bytes, and writes them back.
MapRecord DecodeRecord(const unsigned char* bytes);
void EncodeRecord(const MapRecord& record, std::string* out);

}  // namespace turnconv

#endif  // TURNCONV_CATALOGUE_CATALOGUE_H_
