// The empty frame of the target's text map, from the galaxy size alone.
#include <string>

#include "sections/run.h"
#include "sections/sections.h"
#include "text/numbers.h"

namespace turnconv {

void WriteTextMap(Run& run) {
  run.SayLine("Text map");
  const std::string size = IntToText(run.catalogue.SpaceSize());
  // The map is centred on a quarter of the galaxy size.
  const std::string centre = RealToText(
      Real6::FromExtended(Extended(run.catalogue.SpaceSize()) / 4), 1, 2);
  const std::string tabs(9, '\t');
  const std::string frame(80, '-');
  run.WriteLine("\t\tMap around (" + centre + "," + centre + ") size " + size);
  run.WriteLine("");
  run.WriteLine("0,0" + tabs + size + ",0");
  run.WriteLine(frame);
  run.WriteLine(frame);
  run.WriteLine("0," + size + tabs + size + "," + size);
  run.WriteLine("");
}

}  // namespace turnconv
