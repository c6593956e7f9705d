// Writes the traditional-to-simplified character table of OpenCC as C++ initialisers, one
// "{ traditional, simplified }," line per character, sorted by the traditional code point.
// Only entries of one character that map to one other character are kept (phrases are left to
// phrase conversion, which comparing keys does not do); of several candidates the first is the
// one OpenCC itself takes.
//
//   make_simplified_table TSCharacters.ocd2 simplified_table.inc

#include <Exception.hpp>
#include <Lexicon.hpp>
#include <MarisaDict.hpp>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <string>

namespace {

// The code point of a text holding exactly one UTF-8 character.
std::optional<std::uint32_t> singleCodePoint(const std::string &text)
{
    if (text.empty())
        return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = lead < 0x80 ? 1
            : (lead >> 5) == 0x6     ? 2
            : (lead >> 4) == 0xE     ? 3
            : (lead >> 3) == 0x1E    ? 4
                                     : 0;
    if (length == 0 || text.size() != length)
        return std::nullopt;
    std::uint32_t codePoint = length == 1 ? lead : lead & (0x7Fu >> length);
    for (std::size_t at = 1; at < length; ++at) {
        const auto next = static_cast<unsigned char>(text[at]);
        if ((next & 0xC0) != 0x80)
            return std::nullopt;
        codePoint = (codePoint << 6) | (next & 0x3Fu);
    }
    return codePoint;
}

}   // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_simplified_table TSCharacters.ocd2 OUT.inc\n");
        return 2;
    }
    try {
        const auto dict = opencc::SerializableDict::NewFromFile<opencc::MarisaDict>(argv[1]);
        std::map<std::uint32_t, std::uint32_t> table;
        for (const auto &entry : *dict->GetLexicon()) {
            const auto from = singleCodePoint(entry->Key());
            const auto to = singleCodePoint(entry->GetDefault());
            if (from && to && *from != *to)
                table.emplace(*from, *to);
        }
        if (table.empty()) {
            std::fprintf(stderr, "%s holds no characters\n", argv[1]);
            return 1;
        }
        const std::string temporary = std::string(argv[2]) + ".part";
        std::FILE *out = std::fopen(temporary.c_str(), "w");
        if (!out) {
            std::perror(temporary.c_str());
            return 1;
        }
        bool written = true;
        for (const auto &[from, to] : table)
            written = written && std::fprintf(out, "{ 0x%X, 0x%X },\n", from, to) > 0;
        written = std::fclose(out) == 0 && written;
        if (!written || std::rename(temporary.c_str(), argv[2]) != 0) {
            std::perror(argv[2]);
            std::remove(temporary.c_str());
            return 1;
        }
    } catch (const opencc::Exception &error) {
        // OpenCC's own exceptions do not derive from std::exception.
        std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
        return 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
        return 1;
    }
    return 0;
}
