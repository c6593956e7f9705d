/*
 * Gives a test a real directory on disk for as long as the object lives. The constructor makes it,
 * the path helpers and both forms of write work below the stored path, and the destructor deletes
 * the tree, so a path handed out is of use only while the object lives.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace veltrana::testing {

// A fresh folder of one test's own (its name cannot be guessed), removed with all it holds.
class TemporaryFolder
{
public:
    explicit TemporaryFolder(const std::string &name = "test")
    {
        // mkdtemp replaces the six X characters at the end in place, so the pattern has to be a
        // writable string that ends in exactly those six.
        std::string pattern
                = (std::filesystem::temp_directory_path() / ("veltrana-" + name + "-XXXXXX"))
                          .string();
        // ADD_FAILURE marks the test as failed and carries on; the fatal gtest macros return from
        // the function and cannot be used in a constructor.
        if (::mkdtemp(pattern.data()) == nullptr)
            ADD_FAILURE() << "no temporary folder for " << name;
        m_path = pattern;
    }
    ~TemporaryFolder()
    {
        std::error_code ignored;
        // The overload with an error code does not report a failed removal by throwing, which in a
        // destructor would end the test program.
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would hold the same path, and whichever object died first would delete the folder
    // under the other.
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;

    const std::filesystem::path &path() const { return m_path; }
    std::filesystem::path operator/(const std::string &name) const { return m_path / name; }
    std::filesystem::path file(const std::string &name) const { return m_path / name; }

    // Writes a file of the folder and returns its path.
    std::filesystem::path write(const std::string &name, std::span<const std::uint8_t> bytes) const
    {
        const std::filesystem::path path = file(name);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char *>(bytes.data()),
                static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(out.good()) << path;
        return path;
    }
    std::filesystem::path write(const std::string &name, std::string_view text) const
    {
        // The length comes from the view, so zero bytes inside the text are written too and no
        // terminator is added.
        return write(
                name, std::span(reinterpret_cast<const std::uint8_t *>(text.data()), text.size()));
    }

private:
    std::filesystem::path m_path;
};

}   // namespace veltrana::testing
