/*
 * Looks at names, links and locks through the workspace and settles whether a conversion may go
 * on. An unfit link ends in a thrown Refusal, a lock that cannot be had in a null claim, and the
 * console check in true or false, so the caller decides on the last two. A claim must be taken
 * before the run makes its own temporary file for that target, because taking it removes those
 * with the target's temporary prefix. Names put into messages here pass through ShownName.
 */
#include "driver/shared_folder.h"

#include <set>
#include <string_view>

#include "base/stop.h"
#include "catalogue/game_file_names.h"
#include "driver/game_files.h"
#include "driver/report_file.h"

namespace turnconv {

void RefuseUnsafeLinks(Workspace& workspace, const std::string& name, const std::string& what) {
  if (const std::optional<UntrustedLink> link = workspace.FindUntrustedLink(name))
    throw Refusal(what + (link->link == name ? " is a link that "
                                             : " leads through the link " + ShownName(link->link) +
                                                   ", which ") +
                  link->owner + " made in the folder " + ShownName(link->folder) +
                  ", which others may write: such a link is followed only when you or the "
                  "folder's owner made it. Remove the link, or convert in a folder of your own. "
                  "Nothing was written.");
  // The two differ only when a link was followed, so a plain name that does not exist yet passes:
  // it may be a file still to be made.
  const std::string place = workspace.FollowLinks(name);
  if (place != name && workspace.Kind(place) == FileKind::kMissing)
    throw Refusal(what + " is a link to " + ShownName(place) + ", which does not exist; no "
                  "file is made through a link. Remove the link, or make the file it leads "
                  "to. Nothing was written.");
}

std::unique_ptr<TargetClaim> TargetClaim::Take(Workspace& workspace, const std::string& place,
                                               Output& console, bool quiet) {
  const std::string name = LockNameOf(place);
  LockAnswer answer;
  try {
    // Asked without waiting first, so that the player can be told, and the console flushed, before
    // the second call blocks.
    answer = workspace.Lock(name, false);
    if (answer.outcome == LockOutcome::kBusy) {
      if (!quiet)
        SayLine(console, "Waiting for another conversion that writes " + ShownName(place) +
                             " to finish");
      console.Flush();
      answer = workspace.Lock(name, true);
    }
  } catch (const IoError&) {
    return nullptr;
  }
  if (answer.outcome != LockOutcome::kHeld) return nullptr;
  // The claim owns the lock before anything is removed: should a removal throw, its destructor
  // still gives the lock up. Without the lock, these files could belong to a conversion still
  // running.
  auto claim = std::make_unique<TargetClaim>(std::move(answer.lock));
  for (const std::string& left : workspace.NamesBeginningWith(TemporaryPrefixOf(place)))
    workspace.Remove(left);
  return claim;
}

namespace {

// The games a regular file holds reports of; none for anything else.
std::vector<std::string> GamesOfReports(const std::string& name, Workspace& workspace) {
  if (workspace.Kind(name) != FileKind::kRegular) return {};
  std::optional<FileBytes> file;
  try {
    file = workspace.MapFile(name);
  } catch (const IoError&) {
    return {};  // the conversion says why
  }
  if (!file) return {};
  // Read as the conversion reads it: out of the mail, repaired, split,
  // each report's header line found by its first word.
  ReportHeader header;
  std::vector<std::string> games;
  for (const ReportInFile& report : ReportsInFile(name, *file, false).reports)
    if (ReadReportHeader(report.report.bytes, &header)) games.push_back(header.game_name);
  return games;
}

}  // namespace

bool ConsoleGoesToAGameFile(const std::vector<std::string>& names, Workspace& workspace,
                            Output& console, const ConversionOptions& options) {
  // A set, so that several reports of one game cost one check.
  std::set<std::string> games;
  for (const std::string& name : names)
    for (const std::string& game : GamesOfReports(name, workspace)) games.insert(game);
  for (const std::string& game : games) {
    // Caught inside the loop, so that one game's failure leaves the others checked.
    try {
      GameFiles files(workspace, game, MapFileNameOf(game));
      if (ConsoleIsAGameFile(files, console, options)) return true;
    } catch (const IoError&) {
      // Links that loop: the game's own conversion says so.
    }
  }
  return false;
}

std::string ShownName(const std::string& name) {
  bool plain = true;
  // Compared as unsigned: where char is signed, the bytes of a UTF-8 letter are negative and would
  // count as control bytes.
  for (char c : name)
    if (static_cast<unsigned char>(c) < 32 || c == 127) plain = false;
  if (plain) return name;
  std::string out;
  // Quotes open and close as the kind of byte changes: it's followed by a line feed becomes
  // 'it'\''s'$'\n'.
  bool quoted = false;  // inside '...'
  for (char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte != 127) {
      if (!quoted) out += '\'';
      quoted = true;
      if (c == '\'')
        out += "'\\''";
      else
        out += c;
      continue;
    }
    if (quoted) out += '\'';
    quoted = false;
    out += "$'";
    switch (c) {
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\v': out += "\\v"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += '\\';
        // Three octal digits, high bits first: byte 27 gives 0, 3, 3 and byte 127 gives 1, 7, 7.
        out += static_cast<char>('0' + (byte >> 6));
        out += static_cast<char>('0' + ((byte >> 3) & 7));
        out += static_cast<char>('0' + (byte & 7));
    }
    out += '\'';
  }
  if (quoted) out += '\'';
  return out;
}

}  // namespace turnconv
