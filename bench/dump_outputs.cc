// Converts every input it is given in memory, with a fixed seed, and writes
// everything each run leaves (status, console, every file) to standard
// output, so that two builds can be compared byte for byte.
//
// An input is a report, or a fuzzing-corpus file (its first line the reply
// to the galaxy-size prompt). A report without a map file is converted
// twice: the game's first run, then a later run on the map file it wrote.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "driver/convert.h"
#include "base/output.h"
#include "driver/workspace.h"

namespace {

void Dump(const std::string& label, turnconv::MemoryWorkspace& workspace, int status,
          const std::string& console) {
  std::cout << "=== " << label << " status " << status << "\n--- console\n" << console;
  for (const auto& [name, bytes] : workspace.files) {
    if (name == "in.rep") continue;
    std::cout << "\n--- file " << name << " (" << bytes.size() << ")\n" << bytes;
  }
  std::cout << "\n";
}

void Run(const std::string& label, turnconv::MemoryWorkspace& workspace,
         const std::vector<std::string>& args, const std::string& reply) {
  turnconv::StringOutput console;
  std::istringstream input(reply);
  turnconv::ConversionOptions options;
  options.random_seed = 5;
  const int status = turnconv::RunConversion(args, workspace, console, input, options);
  Dump(label, workspace, status, console.text());
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> inputs;
  bool corpus = false;
  std::string reply = "200\n";
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--corpus") { corpus = true; continue; }
    if (arg == "--reports") { corpus = false; continue; }
    const std::filesystem::path path(arg);
    std::vector<std::filesystem::path> found;
    if (std::filesystem::is_directory(path)) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(path))
        if (entry.is_regular_file()) found.push_back(entry.path());
    } else {
      found.push_back(path);
    }
    std::sort(found.begin(), found.end());
    for (const auto& f : found) {
      std::ifstream in(f, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      std::string answer = reply;
      std::string map;
      bool later = false;
      if (corpus) {
        const std::size_t end = bytes.find('\n');
        answer = end == std::string::npos ? bytes : bytes.substr(0, end + 1);
        bytes = end == std::string::npos ? std::string() : bytes.substr(end + 1);
        const std::string marker = "\n==map==\n";
        const std::size_t at = bytes.find(marker);
        if (at != std::string::npos) {
          map = bytes.substr(at + marker.size());
          bytes.resize(at);
          later = true;
        }
      }
      turnconv::MemoryWorkspace workspace;
      workspace.files["in.rep"] = bytes;
      if (later) {
        // The map file's name is the game's; a later run looks for it.
        std::string game;
        std::istringstream lines(bytes);
        for (std::string line; std::getline(lines, line);) {
          std::istringstream words(line);
          std::vector<std::string> w;
          for (std::string x; words >> x;) w.push_back(x);
          if (w.size() >= 4 && w[0] == "Nebrix" && w[3] == "Turn") { game = w[2]; break; }
        }
        workspace.files[game + ".map"] = map;
      }
      Run(f.string() + " first", workspace, {"in.rep"}, answer);
      if (!later) Run(f.string() + " later", workspace, {"in.rep", "out.rep"}, answer);
    }
  }
  return 0;
}
