// What keeps a conversion safe in a folder that others can write (a game
// folder several players share, the system's temporary folder): the links
// it follows, the console it writes to, the target name it claims, the
// names it shows.
#ifndef TURNCONV_DRIVER_SHARED_FOLDER_H_
#define TURNCONV_DRIVER_SHARED_FOLDER_H_

#include <memory>
#include <string>
#include <vector>

#include "base/output.h"
#include "driver/convert.h"
#include "driver/workspace.h"

namespace turnconv {

/// Refuses (throws Refusal) a link on the way to the file `name` that
/// another user planted in a folder others can write, and a link that
/// leads nowhere: a file is never created through one. `what` names the
/// file for the player ("the map file Nova9.map").
void RefuseUnsafeLinks(Workspace& workspace, const std::string& name, const std::string& what);

/// The claim of one target name for one conversion: a lock on a file named
/// after the target, beside the file its name leads to, taken before the
/// target is checked and held until it is placed, so that two conversions
/// of different games that want one name end as one after the other would.
/// The lock file goes with the claim. Temporary files of the target that a
/// killed run left are removed once it is had.
class TargetClaim {
 public:
  /// Waits for a conversion that holds the claim, after saying so (unless
  /// `quiet`). None where no lock can be had there (a folder the run cannot
  /// write, a file system without locks): the placement's own check is then
  /// all there is.
  static std::unique_ptr<TargetClaim> Take(Workspace& workspace, const std::string& place,
                                           Output& console, bool quiet);
  explicit TargetClaim(std::unique_ptr<FileLock> lock) : lock_(std::move(lock)) {}
  ~TargetClaim() { lock_->RemoveWithLock(); }
  TargetClaim(const TargetClaim&) = delete;
  TargetClaim& operator=(const TargetClaim&) = delete;

 private:
  std::unique_ptr<FileLock> lock_;
};

/// True, having said so where it can, when standard output or error is a
/// file of one of the games whose reports `names` are (the run must then
/// write nothing, the banner included). Only regular files are read for
/// their game here: a pipe would lose what is read of it.
bool ConsoleGoesToAGameFile(const std::vector<std::string>& names, Workspace& workspace,
                            Output& console, const ConversionOptions& options);

/// A file name as the console shows it: as it is, or, when it holds a
/// control byte, quoted as a shell reads it back ('a'$'\033''b'), so that
/// no name can move the cursor or rewrite the screen.
std::string ShownName(const std::string& name);

}  // namespace turnconv

#endif  // TURNCONV_DRIVER_SHARED_FOLDER_H_
