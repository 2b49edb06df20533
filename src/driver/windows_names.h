// File names on Windows: inside the program a name is bytes, UTF-8 where
// it comes from the command line; the system takes names as UTF-16 through
// its wide functions, which reach every name, not only those of the
// system's code page. Defined in disk_workspace_windows.cc.
#ifndef TURNCONV_DRIVER_WINDOWS_NAMES_H_
#define TURNCONV_DRIVER_WINDOWS_NAMES_H_
#ifdef _WIN32

#include <string>
#include <string_view>
#include <vector>

namespace turnconv {

/// `name` as the system's wide functions take it. A name that is not
/// UTF-8 (a game or race name of a report written in the system's code
/// page) is read in that code page, as names were read before they went
/// through the wide functions: its map file keeps the name it had, where
/// dropping the bytes that are not UTF-8 could give two games one map file.
std::wstring WideName(std::string_view name);

/// A name the system gives, in UTF-8.
std::string Utf8Name(std::wstring_view name);

/// The arguments of wmain after the program's own name, in UTF-8.
std::vector<std::string> Utf8Arguments(int argc, const wchar_t* const* argv);

/// The names that `pattern`'s `*` and `?` stand for in its folder, in
/// name order, as a Unix shell gives them (the Windows prompt does not):
/// `turnconv --all *` names every file of the folder. A name without them,
/// or one that matches nothing, stands for itself.
std::vector<std::string> ExpandWildcards(const std::string& pattern);

/// `name` with its letters in one case: Windows takes "Spiel-Ü.map" and
/// "spiel-ü.map" for one file.
std::wstring FoldedName(std::wstring name);

}  // namespace turnconv

#endif  // _WIN32
#endif  // TURNCONV_DRIVER_WINDOWS_NAMES_H_
