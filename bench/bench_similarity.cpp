// The similarity index on generated company names: 5,000 names looked for among 200,000 at a
// threshold of 0.85, first the most similar row of each, then every similar row. The names are
// written to a file together with the answers, for the brute-force peer to time a sample on and
// to check the answers against (peers/similarity_levenshtein.py). The same for 18-digit ID
// numbers, whose ten characters make every pair of neighbours common (the engine alone).
// Prints "engine <what> <seconds> <count>" lines.
//
//   bench_similarity DATA_FILE [source rows] [queries]

#include "bench_extraction_data.h"
#include "extraction/similarity_index.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

using namespace veltrana;
using namespace veltrana::bench;

namespace {

constexpr int Threshold = 85;

const char *const Cities[] = { "北京", "上海", "广州", "深圳", "杭州", "南京", "成都", "武汉",
    "重庆", "天津", "苏州", "西安", "长沙", "郑州", "青岛", "厦门", "宁波", "合肥", "济南", "福州",
    "昆明", "沈阳", "大连", "无锡", "佛山", "东莞", "温州", "珠海", "南昌", "贵阳" };
const char *const Trades[]
        = { "科技", "贸易", "实业", "电子", "建设", "物流", "投资", "咨询", "餐饮", "医药", "服装",
              "机械", "化工", "文化", "传媒", "教育", "环保", "能源", "食品", "软件" };
const char *const Forms[] = { "有限公司", "股份有限公司", "有限责任公司", "集团有限公司" };

template <std::size_t Count>
const char *pickFrom(const char *const (&list)[Count], Sequence &sequence)
{
    return list[sequence.next() % Count];
}

// One of 600 characters, so that names share characters as real ones do.
void appendNameCharacter(std::string &out, Sequence &sequence)
{
    appendChinese(out, (sequence.next() % 600) * 7);
}

// City, two to four characters of its own, trade and legal form: 北京XXX科技有限公司.
std::string companyName(Sequence &sequence)
{
    std::string name = pickFrom(Cities, sequence);
    const int own = 2 + static_cast<int>(sequence.next() % 3);
    for (int at = 0; at < own; ++at)
        appendNameCharacter(name, sequence);
    name += pickFrom(Trades, sequence);
    name += pickFrom(Forms, sequence);
    return name;
}

// The name with one or two characters replaced, left out or added: the typos of a copied list.
std::string withTypos(const std::string &name, Sequence &sequence)
{
    std::vector<std::string> characters;
    for (std::size_t at = 0; at < name.size(); at += 3)
        characters.push_back(name.substr(at, 3));
    const int edits = 1 + static_cast<int>(sequence.next() % 2);
    for (int edit = 0; edit < edits; ++edit) {
        std::string character;
        appendNameCharacter(character, sequence);
        const std::size_t at = sequence.next() % characters.size();
        switch (sequence.next() % 3) {
        case 0: characters[at] = character; break;
        case 1: characters.erase(characters.begin() + static_cast<std::ptrdiff_t>(at)); break;
        default: characters.insert(characters.begin() + static_cast<std::ptrdiff_t>(at), character);
        }
    }
    std::string out;
    for (const std::string &character : characters)
        out += character;
    return out;
}

// An 18-digit number with one or two digits replaced, left out or added.
std::string idNumber(Sequence &sequence)
{
    std::string id;
    for (int at = 0; at < 18; ++at)
        id += static_cast<char>('0' + sequence.next() % 10);
    return id;
}

std::string withDigitTypos(std::string id, Sequence &sequence)
{
    const int edits = 1 + static_cast<int>(sequence.next() % 2);
    for (int edit = 0; edit < edits; ++edit) {
        const char digit = static_cast<char>('0' + sequence.next() % 10);
        const std::size_t at = sequence.next() % id.size();
        switch (sequence.next() % 3) {
        case 0: id[at] = digit; break;
        case 1: id.erase(at, 1); break;
        default: id.insert(at, 1, digit);
        }
    }
    return id;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}   // namespace

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_similarity DATA_FILE [source rows] [queries]\n");
        return 2;
    }
    const int sourceRows = argc > 2 ? std::atoi(argv[2]) : 200'000;
    const int queryCount = argc > 3 ? std::atoi(argv[3]) : 5'000;

    Sequence sequence(2024);
    std::vector<std::string> source;
    source.reserve(static_cast<std::size_t>(sourceRows));
    for (int row = 0; row < sourceRows; ++row)
        source.push_back(companyName(sequence));
    // Six in ten are names of the list with typos, one in ten exactly as listed, the rest new.
    std::vector<std::string> queries;
    for (int query = 0; query < queryCount; ++query) {
        const std::uint32_t kind = sequence.next() % 10;
        const std::string &listed = source[sequence.next() % source.size()];
        queries.push_back(kind < 6 ? withTypos(listed, sequence)
                        : kind < 7 ? listed
                                   : companyName(sequence));
    }

    const std::vector<std::string_view> keys(source.begin(), source.end());
    auto start = std::chrono::steady_clock::now();
    const SimilarityIndex index(keys);
    index.mostSimilar(queries.front(), Threshold);   // makes the pieces of the threshold
    const double built = secondsSince(start);

    start = std::chrono::steady_clock::now();
    std::vector<int> best(queries.size(), -1);
    int found = 0;
    for (std::size_t query = 0; query < queries.size(); ++query)
        if (const auto row = index.mostSimilar(queries[query], Threshold)) {
            best[query] = row->row;
            ++found;
        }
    const double first = secondsSince(start);

    start = std::chrono::steady_clock::now();
    std::vector<std::size_t> similar(queries.size());
    std::size_t matches = 0;
    for (std::size_t query = 0; query < queries.size(); ++query) {
        similar[query] = index.allSimilar(queries[query], Threshold).size();
        matches += similar[query];
    }
    const double all = secondsSince(start);

    std::printf("engine build %.4f %d\n", built, sourceRows);
    std::printf("engine first %.4f %d\n", first, found);
    std::printf("engine all %.4f %zu\n", all, matches);

    std::vector<std::string> ids;
    ids.reserve(static_cast<std::size_t>(sourceRows));
    for (int row = 0; row < sourceRows; ++row)
        ids.push_back(idNumber(sequence));
    std::vector<std::string> idQueries;
    for (int query = 0; query < queryCount; ++query) {
        const std::uint32_t kind = sequence.next() % 10;
        const std::string &listed = ids[sequence.next() % ids.size()];
        idQueries.push_back(kind < 6 ? withDigitTypos(listed, sequence)
                        : kind < 7   ? listed
                                     : idNumber(sequence));
    }
    const std::vector<std::string_view> idKeys(ids.begin(), ids.end());
    start = std::chrono::steady_clock::now();
    const SimilarityIndex idIndex(idKeys);
    idIndex.mostSimilar(idQueries.front(), Threshold);
    const double idsBuilt = secondsSince(start);
    start = std::chrono::steady_clock::now();
    int idsFound = 0;
    for (const std::string &query : idQueries)
        idsFound += idIndex.mostSimilar(query, Threshold) ? 1 : 0;
    const double idsFirst = secondsSince(start);
    start = std::chrono::steady_clock::now();
    std::size_t idMatches = 0;
    for (const std::string &query : idQueries)
        idMatches += idIndex.allSimilar(query, Threshold).size();
    const double idsAll = secondsSince(start);
    std::printf("engine ids-build %.4f %d\n", idsBuilt, sourceRows);
    std::printf("engine ids-first %.4f %d\n", idsFirst, idsFound);
    std::printf("engine ids-all %.4f %zu\n", idsAll, idMatches);

    // threshold, counts, the source names, then each query with its answers.
    std::ofstream out(argv[1], std::ios::binary);
    out << Threshold << '\n' << source.size() << '\n' << queries.size() << '\n';
    for (const std::string &name : source)
        out << name << '\n';
    for (std::size_t query = 0; query < queries.size(); ++query)
        out << queries[query] << '\t' << best[query] << '\t' << similar[query] << '\n';
    return out ? 0 : 1;
}
