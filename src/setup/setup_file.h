#pragma once

#include "setup/comparison_setup.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace veltrana {

// What a setup file may hold at most. A setup names a few files and a few words; anything larger
// is not one of ours.
inline constexpr std::uint64_t MaxSetupFileBytes = 4ULL << 20;
inline constexpr std::size_t MaxSetupListFiles = 10000;
inline constexpr std::size_t MaxSetupPathBytes = 4096;
inline constexpr std::size_t MaxSetupWordBytes = 4096;   // a key header or the macro names
inline constexpr int MaxSetupDepth = 4;                  // objects and arrays inside each other

// The value of "format" that marks a setup file.
inline constexpr std::string_view SetupFormatName = "veltrana-comparison-setup";

enum class SetupErrorKind {
    CannotOpen,     // missing, not readable, not a regular file
    TooLarge,       // larger than MaxSetupFileBytes
    Damaged,        // not JSON, not a setup, or a value of the wrong kind
    NewerVersion,   // written by a newer program
};

struct SetupError
{
    SetupErrorKind kind;
    std::string detail;      // what is wrong, in the person's words
    long long version = 0;   // the version found, for NewerVersion
};

using SetupReadResult = std::variant<ComparisonSetup, SetupError>;

// The setup as the JSON text of its file, which is to be written at setupFile: every file by its
// absolute path and by its path relative to the setup file's folder. Empty when a text of the
// setup is not valid UTF-8 (a file name the system keeps in another encoding).
std::string setupToJson(const ComparisonSetup &setup, const std::filesystem::path &setupFile);

// Reads the JSON text of a setup file. Every value is checked: a wrong one gives a Damaged error
// and no setup. Paths come back as written (relative ones relative to the setup file's folder).
SetupReadResult parseSetup(std::string_view text);

// Reads a setup file: at most MaxSetupFileBytes, a regular file only.
SetupReadResult readSetupFile(const std::filesystem::path &path);

// Writes the setup at path, whole or not at all: the file is written beside its target and put in
// its place once every byte is on the disk. The reason, in the person's words, when that failed;
// the target is then as it was.
std::optional<std::string> writeSetupFile(
        const std::filesystem::path &path, const ComparisonSetup &setup);

// The path a setup is saved under: the name given, with ".json" added unless it ends so.
std::filesystem::path setupFileName(const std::filesystem::path &chosen);

// The message for a setup file that cannot be read; it says that nothing changed.
std::string setupErrorMessage(const std::filesystem::path &path, const SetupError &error);
// The message for a setup that could not be saved.
std::string setupNotSavedMessage(const std::filesystem::path &path, std::string_view reason);

}   // namespace veltrana
