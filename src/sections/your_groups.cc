// Your groups: the player's own groups, each marked as in orbit or in
// space. The source report does not say where a group in space comes from,
// so its F column gets a planet number drawn at random.
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

#include "driver/run.h"
#include "driver/stop.h"
#include "sections/sections.h"
#include "text/numbers.h"
#include "text/words.h"

namespace turnconv {

void ConvertYourGroups(Run& run) {
  std::string_view line;
  // The search starts at the top: the production table rewound the report.
  if (!run.source.SeekKey("YourGroups", &line)) return;
  run.Say("Your groups ");
  if (!run.source.SeekKey("G#TDWS", &line)) FatalStop(108);
  run.WriteLine("\t\tYour Groups");
  run.WriteLine("");
  run.WriteLine("G  #  T \t    D  W  S  C\tT\tQ  D\t\t    F\t\t\t    R\t   P\t  M  L");
  line = run.source.ReadLine();

  const std::uint64_t seed =
      run.random_seed ? *run.random_seed
                      : static_cast<std::uint64_t>(
                            std::chrono::system_clock::now().time_since_epoch().count());
  std::mt19937_64 engine(seed);
  const int planets = run.catalogue.PlanetCount();
  std::uniform_int_distribution<int> draw(1, planets > 0 ? planets : 1);

  std::string out;
  do {
    const WordList words = SplitWords(line);
    const int origin = draw(engine);
    out.clear();
    for (int k = 1; k <= 9; ++k) {
      out += words[k];
      out += " ";
    }
    out += run.catalogue.CompletePlanetName(words[10]);
    out += " ";
    // A distance left to fly means the group is in space; anything that
    // reads as 0 (no word, "-", 0.00) means it is in orbit.
    if (!TextToReal(words[11]).IsZero()) {
      out += '#';
      out += IntToText(origin);
      out += ' ';
      out += words[11];
      out += " 0 0 - In_Space";
    } else {
      out += "- - 0 0 - In_Orbit";
    }
    run.WriteLine(out);
    run.Say(".");
    line = run.source.ReadLine();
  } while (!line.empty());
  run.WriteLine("");
  run.SayLine();
}

}  // namespace turnconv
