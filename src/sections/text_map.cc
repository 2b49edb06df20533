// The empty frame of the target's text map, from the galaxy size alone.
#include <string>

#include "sections/section_context.h"
#include "sections/sections.h"
#include "text/numbers.h"
#include "text/two_decimals.h"

namespace turnconv {

std::size_t WriteTextMap(const SectionContext& section, std::size_t start) {
  section.progress.SayLine("Text map");
  const std::string size = IntToText(section.catalogue.SpaceSize());
  // The map is centred on a quarter of the galaxy size.
  const std::string centre = TwoDecimalText(
      Real6::FromExtended(Extended(section.catalogue.SpaceSize()) / 4));
  const std::string tabs(9, '\t');
  const std::string frame(80, '-');
  section.target.WriteLine("\t\tMap around (" + centre + "," + centre + ") size " + size);
  section.target.WriteLine("");
  section.target.WriteLine("0,0" + tabs + size + ",0");
  section.target.WriteLine(frame);
  section.target.WriteLine(frame);
  section.target.WriteLine("0," + size + tabs + size + "," + size);
  section.target.WriteLine("");
  return start;
}

}  // namespace turnconv
