// Paths as the program holds them: UTF-8 strings, split at the system's separators.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <string_view>

namespace vantrel {

#ifdef _WIN32
// A drive's colon ends a folder too: "C:walk.tmot" lies in drive C's current folder.
inline constexpr std::string_view kPathSeparators = "/\\:";
#else
inline constexpr std::string_view kPathSeparators = "/";
#endif

// A file name as the system's file systems compare names: as it is where case tells names
// apart, in upper case on Windows, where "Walk.c3d" and "walk.c3d" name one file.
std::string comparedName(std::string_view name);

// The folder part of a path with its last separator, or nothing for a bare name.
std::string folderOf(const std::string& path);

// The name in the folder: a separator between them unless the folder ends in one.
std::string inFolder(std::string_view folder, std::string_view name);

// What the name of a file that a save has not finished yet says about it.
inline constexpr std::string_view kUnfinishedMark = "vantrel-unfinished";

// A name for a new file beside `target`: in its folder, hidden, the target's name, the mark
// and random digits, so that it clashes with no one's file and a file left by a program that
// was killed shows what it is: ".walk.c3d.vantrel-unfinished.0123456789ab.tmp".
std::string temporaryNameBeside(const std::string& target, std::mt19937_64& random);

// How many random names a save tries before it gives up.
inline constexpr int kTemporaryNameTries = 100;

// std::filesystem reads a char string in the system's code page on Windows, which is not
// UTF-8; these convert as UTF-8 on every system.
std::filesystem::path pathOf(std::string_view utf8);
std::string utf8Of(const std::filesystem::path& path);

}  // namespace vantrel
