/*
 * Converts a ComparisonSetup to JSON text and back, and moves that text to and from disk. Reading
 * passes from readSetupFile, which bounds the bytes, to parseSetup, which bounds the nesting and
 * checks the version, and on to readSetup, whose helpers throw a Refusal at the first bad value;
 * parseSetup turns that into a SetupError. Writing builds the text with setupToJson and parses it
 * again before the target is replaced. Both directions must therefore stay in step: a key that is
 * written but not known to the reader makes saving fail.
 */
#include "setup/setup_file.h"

#include "extraction/condition_model.h"
#include "extraction/similarity_index.h"
#include "output/staged_file.h"
#include "workspace/text_rules.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace veltrana {

namespace {

using Json = nlohmann::json;

// These words stand in saved files and are compared exactly on reading, so changing one makes
// existing setups unreadable.
constexpr std::string_view SingleMode = "single";
constexpr std::string_view BatchMode = "batch";

// ---- writing

Json fileJson(const SetupFile &file, const std::filesystem::path &setupFolder, bool withCheck)
{
    // The path is made absolute because the reader refuses a "path" that is not.
    const std::filesystem::path absolute
            = std::filesystem::absolute(file.absolute).lexically_normal();
    Json entry = { { "path", absolute.string() } };
    // Worked out from the text of the paths alone, without looking at the disk: /d/data/a.xlsx
    // seen from /d/plans gives ../data/a.xlsx. When no relative form exists the result is empty
    // and the key is left out, since the reader refuses an empty one.
    const std::filesystem::path relative = absolute.lexically_relative(setupFolder);
    if (!relative.empty())
        entry["relative"] = relative.string();
    // The tick belongs to list entries only; for a single document the reader would refuse
    // "checked" as an unknown key.
    if (withCheck)
        entry["checked"] = file.checked;
    return entry;
}

Json filesJson(const std::vector<SetupFile> &files, const std::filesystem::path &setupFolder)
{
    // Started as an array so that an empty list is written as [] and not as null.
    Json list = Json::array();
    for (const SetupFile &file : files)
        list.push_back(fileJson(file, setupFolder, true));
    return list;
}

// ---- reading

// A value that is not what a setup holds: the reason goes to the person.
struct Refusal
{
    // Becomes the detail of a SetupError and is shown inside a sentence, so it carries no closing
    // full stop.
    std::string detail;
};

// Nesting deeper than a setup's own is refused while it is parsed, before it costs anything.
struct TooDeep
{
};

// Being noreturn, it lets a function such as similarThreshold end with a refusal and no return
// value.
[[noreturn]] void refuse(std::string detail)
{
    throw Refusal { std::move(detail) };
}

std::string inQuotes(std::string_view name)
{
    return "“" + std::string(name) + "”";
}

// Works on bytes, not characters. Those from 0x80 up, which make up Chinese text in UTF-8, pass,
// as does a tab.
bool hasControlCharacter(std::string_view text, bool lineBreaksAllowed)
{
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xE6 is negative and would fail the
        // comparison with 0x20 without this cast.
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 0x20 && byte != 0x7f) || c == '\t')
            continue;
        if (lineBreaksAllowed && (c == '\r' || c == '\n'))
            continue;
        return true;
    }
    return false;
}

// A missing key gives a null value, so callers treat an absent key and an explicit null alike. The
// null is static because a reference to it is returned.
const Json &member(const Json &object, std::string_view name)
{
    static const Json missing;
    const auto found = object.find(std::string(name));
    return found == object.end() ? missing : *found;
}

// Refuses keys outside the known list, so a misspelt setting is reported instead of being silently
// dropped.
void checkObject(
        const Json &value, std::string_view name, std::initializer_list<const char *> known)
{
    if (!value.is_object())
        refuse(inQuotes(name) + "应是一组设置");
    for (const auto &item : value.items()) {
        bool isKnown = false;
        for (const char *candidate : known)
            isKnown = isKnown || item.key() == candidate;
        if (!isKnown)
            refuse(inQuotes(name) + "中有本程序不认识的项" + inQuotes(item.key()));
    }
}

// Returns a string value after checking type, length and characters. The limit counts bytes: a
// common Chinese character takes three in UTF-8.
std::string text(const Json &value, std::string_view name, std::size_t maxBytes,
        bool lineBreaksAllowed = false)
{
    if (!value.is_string())
        refuse(inQuotes(name) + "应是文字");
    const std::string &content = value.get_ref<const std::string &>();
    if (content.size() > maxBytes)
        refuse(inQuotes(name) + "太长");
    if (hasControlCharacter(content, lineBreaksAllowed))
        refuse(inQuotes(name) + "中有控制字符");
    return content;
}

// Strict about the type: 0, 1 and "true" in quotes are refused.
bool flag(const Json &value, std::string_view name)
{
    if (!value.is_boolean())
        refuse(inQuotes(name) + "应是 true 或 false");
    return value.get<bool>();
}

// Reads one document entry. The path is required, because a missing one arrives as null and fails
// the text check; the relative path and the tick may be absent.
SetupFile file(const Json &value, std::string_view name, bool withCheck)
{
    if (withCheck)
        checkObject(value, name, { "path", "relative", "checked" });
    else
        checkObject(value, name, { "path", "relative" });
    SetupFile parsed;
    const std::string path = text(member(value, "path"), "path", MaxSetupPathBytes);
    parsed.absolute = path;
    // A relative "path" would depend on the folder the program happens to run in.
    if (path.empty() || !parsed.absolute.is_absolute())
        refuse(inQuotes(name) + "的“path”应是完整的路径");
    if (const Json &relative = member(value, "relative"); !relative.is_null()) {
        parsed.relative = text(relative, "relative", MaxSetupPathBytes);
        if (parsed.relative.empty() || parsed.relative.is_absolute())
            refuse(inQuotes(name) + "的“relative”应是相对于比对方案所在文件夹的路径");
    }
    // Without the key the tick keeps the default of SetupFile. For a single document checkObject
    // has already refused it.
    if (const Json &checked = member(value, "checked"); !checked.is_null())
        parsed.checked = flag(checked, "checked");
    return parsed;
}

std::vector<SetupFile> files(const Json &value, std::string_view name)
{
    if (!value.is_array())
        refuse(inQuotes(name) + "应是文件的列表");
    // The count is checked before the reserve, so an oversized list costs no memory here.
    if (value.size() > MaxSetupListFiles)
        refuse(inQuotes(name) + "中的文件太多");
    std::vector<SetupFile> parsed;
    parsed.reserve(value.size());
    for (const Json &entry : value)
        parsed.push_back(file(entry, name, true));
    return parsed;
}

// The first operator may be any of the four; the second passes negatedAllowed as false, so 不含 and
// 不等 are refused there, and the message lists only what is accepted.
MatchOperator matchOperator(const Json &value, std::string_view name, bool negatedAllowed)
{
    const std::string word = text(value, name, MaxSetupWordBytes);
    const std::optional<MatchOperator> op = operatorFromText(word);
    if (!op || (!negatedAllowed && isNegated(*op)))
        refuse(inQuotes(name) + "应是" + (negatedAllowed ? "等同、包含、不含或不等" : "等同或包含")
                + "，不是" + inQuotes(word));
    return *op;
}

// 相似匹配's threshold, written as a number from 0.50 to 0.99 with two decimals at most.
int similarThreshold(const Json &value)
{
    if (value.is_number()) {
        // Decimal fractions are not exact in binary: 0.57 * 100 comes out slightly below 57, so it
        // is rounded and the tiny difference accepted. 0.857 gives 85.7, which rounds to 86 and
        // misses by 0.3, so it is refused as having too many decimals.
        const double hundredths = value.get<double>() * 100;
        const long long percent = std::llround(hundredths);
        if (std::abs(hundredths - static_cast<double>(percent)) < 1e-6
                && percent >= MinSimilarityPercent && percent <= MaxSimilarityPercent)
            return static_cast<int>(percent);
    }
    refuse(inQuotes(SimilarMatchName) + "应是 0.50 到 0.99 之间、至多两位小数的数");
}

// Writes into options through the pointers of switches(), whose order must match
// ComparisonOptionNames. Options the file does not name keep their values.
void readComparison(const Json &value, ComparisonOptions &options)
{
    if (!value.is_object())
        refuse("“comparison”应是一组设置");
    const auto switches = options.switches();
    for (const auto &item : value.items()) {
        // The threshold is a number and not a switch, so it is taken out before the search through
        // the switch names.
        if (item.key() == SimilarMatchName) {
            options.similarPercent = similarThreshold(item.value());
            continue;
        }
        bool known = false;
        for (std::size_t at = 0; at < switches.size() && !known; ++at) {
            if (item.key() != ComparisonOptionNames[at])
                continue;
            *switches[at] = flag(item.value(), item.key());
            known = true;
        }
        if (!known)
            refuse("本程序没有比对选项" + inQuotes(item.key()));
    }
}

// Builds a setup from a parsed document. Each setting starts at its default and is replaced only
// when its key is present and not null, so a shorter file is still valid.
ComparisonSetup readSetup(const Json &document)
{
    // The format comes first, so that some other JSON file is named as not being a setup instead
    // of being faulted for its first unknown key.
    if (!document.is_object() || member(document, "format") != SetupFormatName)
        refuse("这不是比对方案文件");
    // A missing version is null, hence no integer, and is refused. Versions above the current one
    // do not get this far when the call comes from parseSetup.
    const Json &version = member(document, "version");
    if (!version.is_number_integer() || version.get<long long>() < 1)
        refuse("没有有效的方案格式版本");
    // A key added to setupToJson must be added here too, or the file just written is refused.
    checkObject(document, "比对方案",
            { "format", "version", "mode", "query", "source", "queryFiles", "sourceFiles",
                    "keyHeader1", "keyHeader2", "operator1", "operator2", "conjunction", "allEqual",
                    "additions", "comparison", "macro" });

    ComparisonSetup setup;
    if (const Json &mode = member(document, "mode"); !mode.is_null()) {
        const std::string word = text(mode, "mode", MaxSetupWordBytes);
        if (word == BatchMode)
            setup.mode = SetupMode::Batch;
        else if (word != SingleMode)
            refuse("“mode”应是 single 或 batch，不是" + inQuotes(word));
    }
    // Single documents and lists are read whatever the mode says; applySetup later uses only those
    // of the chosen mode.
    if (const Json &query = member(document, "query"); !query.is_null())
        setup.queryFile = file(query, "query", false);
    if (const Json &source = member(document, "source"); !source.is_null())
        setup.sourceFile = file(source, "source", false);
    if (const Json &list = member(document, "queryFiles"); !list.is_null())
        setup.queryFiles = files(list, "queryFiles");
    if (const Json &list = member(document, "sourceFiles"); !list.is_null())
        setup.sourceFiles = files(list, "sourceFiles");
    if (const Json &key = member(document, "keyHeader1"); !key.is_null())
        setup.keyHeader1 = text(key, "keyHeader1", MaxSetupWordBytes);
    if (const Json &key = member(document, "keyHeader2"); !key.is_null())
        setup.keyHeader2 = text(key, "keyHeader2", MaxSetupWordBytes);
    if (const Json &op = member(document, "operator1"); !op.is_null())
        setup.operator1 = matchOperator(op, "operator1", true);
    // Passing false here is what keeps a negated word out of the second operator.
    if (const Json &op = member(document, "operator2"); !op.is_null())
        setup.operator2 = matchOperator(op, "operator2", false);
    if (const Json &conjunction = member(document, "conjunction"); !conjunction.is_null()) {
        const std::string word = text(conjunction, "conjunction", MaxSetupWordBytes);
        const std::optional<Conjunction> parsed = conjunctionFromText(word);
        if (!parsed)
            refuse("“conjunction”应是 and 或 or，不是" + inQuotes(word));
        setup.conjunction = *parsed;
    }
    if (const Json &all = member(document, "allEqual"); !all.is_null())
        setup.allEqual = flag(all, "allEqual");
    if (const Json &additions = member(document, "additions"); !additions.is_null()) {
        checkObject(additions, "additions", { "included", "list" });
        if (const Json &included = member(additions, "included"); !included.is_null())
            setup.additionsIncluded = flag(included, "included");
        // The additions text may contain line breaks and has no limit of its own below that of the
        // whole file.
        if (const Json &list = member(additions, "list"); !list.is_null())
            setup.additionsList = text(list, "list", MaxSetupFileBytes, true);
    }
    if (const Json &comparison = member(document, "comparison"); !comparison.is_null())
        readComparison(comparison, setup.comparison);
    if (const Json &macro = member(document, "macro"); !macro.is_null()) {
        checkObject(macro, "macro", { "enabled", "names" });
        if (const Json &enabled = member(macro, "enabled"); !enabled.is_null())
            setup.macroOption = flag(enabled, "enabled");
        if (const Json &names = member(macro, "names"); !names.is_null())
            setup.macroNames = text(names, "names", MaxSetupWordBytes);
    }
    return setup;
}

std::string fileNameOf(const std::filesystem::path &path)
{
    // A path ending in a slash has an empty file name; the whole path is shown then, so the
    // message does not quote nothing.
    const std::string name = path.filename().string();
    return name.empty() ? path.string() : name;
}

}   // namespace

// Gives the text of a setup file, or an empty string when it cannot be encoded. The setup file's
// own path is needed because the relative paths start from its folder.
std::string setupToJson(const ComparisonSetup &setup, const std::filesystem::path &setupFile)
{
    const std::filesystem::path folder
            = std::filesystem::absolute(setupFile).lexically_normal().parent_path();
    Json document = {
        { "format", SetupFormatName },
        { "version", ComparisonSetup::Version },
        { "mode", setup.mode == SetupMode::Batch ? BatchMode : SingleMode },
    };
    // Only the files of the current mode are written; those of the other mode are not kept.
    if (setup.mode == SetupMode::Batch) {
        document["queryFiles"] = filesJson(setup.queryFiles, folder);
        document["sourceFiles"] = filesJson(setup.sourceFiles, folder);
    } else {
        // A side without a document is written as null, which the reader takes as absent.
        document["query"] = setup.queryFile ? fileJson(*setup.queryFile, folder, false) : Json();
        document["source"] = setup.sourceFile ? fileJson(*setup.sourceFile, folder, false) : Json();
    }
    document["keyHeader1"] = setup.keyHeader1;
    document["keyHeader2"] = setup.keyHeader2;
    document["operator1"] = operatorText(setup.operator1);
    document["operator2"] = operatorText(setup.operator2);
    document["conjunction"] = conjunctionText(setup.conjunction);
    document["allEqual"] = setup.allEqual;
    document["additions"]
            = { { "included", setup.additionsIncluded }, { "list", setup.additionsList } };
    Json comparison = Json::object();
    // The same index picks the value and its name, so both arrays must keep one order.
    const auto values = setup.comparison.values();
    for (std::size_t at = 0; at < values.size(); ++at)
        comparison[std::string(ComparisonOptionNames[at])] = values[at];
    // Off, it is left out, so a setup without it reads as before.
    if (setup.comparison.similarPercent > 0)
        comparison[std::string(SimilarMatchName)] = setup.comparison.similarPercent / 100.0;
    document["comparison"] = std::move(comparison);
    document["macro"] = { { "enabled", setup.macroOption }, { "names", setup.macroNames } };
    try {
        // File names on Linux may hold bytes that are not UTF-8. The strict handler throws on them
        // instead of replacing them, which would save a path leading nowhere. Text that succeeds
        // ends in a line break, so empty can stand for failure.
        return document.dump(2, ' ', false, Json::error_handler_t::strict) + "\n";
    } catch (const Json::exception &) {
        return {};
    }
}

// Turns setup text into a setup or an error value; parse errors and refusals do not leave it as
// exceptions.
SetupReadResult parseSetup(std::string_view text)
{
    // readSetupFile has its own size checks, but writeSetupFile passes its text straight in.
    if (text.size() > MaxSetupFileBytes)
        return SetupError { SetupErrorKind::TooLarge, "文件太大", 0 };
    Json document;
    try {
        // The parser calls this as it goes. Returning true keeps every value, and throwing stops
        // the parse at once, without reading the rest.
        const Json::parser_callback_t depthLimit
                = [](int depth, Json::parse_event_t, Json &) -> bool {
            if (depth > MaxSetupDepth)
                throw TooDeep {};
            return true;
        };
        document = Json::parse(text.begin(), text.end(), depthLimit);
    } catch (const TooDeep &) {
        return SetupError { SetupErrorKind::Damaged, "嵌套的层次太多", 0 };
    } catch (const Json::parse_error &error) {
        // parse_error is caught ahead of std::exception, its base, because it alone carries the
        // byte position.
        return SetupError { SetupErrorKind::Damaged,
            "第 " + std::to_string(error.byte) + " 个字节处不是有效的 JSON", 0 };
    } catch (const std::exception &) {
        return SetupError { SetupErrorKind::Damaged, "不是有效的 JSON", 0 };
    }
    // A newer version may hold what this one cannot tell apart from damage: it is named as such
    // before anything else is checked.
    if (document.is_object() && member(document, "format") == SetupFormatName) {
        const Json &version = member(document, "version");
        // An unsigned number also counts as an integer here. One too large for long long, such as
        // 18446744073709551615, turns negative in the conversion and slips past this test, so the
        // next one looks for it. That case reports version 0, which the message leaves out.
        if (version.is_number_integer() && version.get<long long>() > ComparisonSetup::Version)
            return SetupError { SetupErrorKind::NewerVersion, {}, version.get<long long>() };
        // Beyond every signed version number.
        if (version.is_number_unsigned()
                && version.get<std::uint64_t>()
                        > static_cast<std::uint64_t>(std::numeric_limits<long long>::max()))
            return SetupError { SetupErrorKind::NewerVersion, {}, 0 };
    }
    // Refusal is not derived from std::exception, so it needs its own handler; the second one
    // takes what the JSON library throws.
    try {
        return readSetup(document);
    } catch (const Refusal &refusal) {
        return SetupError { SetupErrorKind::Damaged, refusal.detail, 0 };
    } catch (const std::exception &) {
        return SetupError { SetupErrorKind::Damaged, "内容不完整", 0 };
    }
}

// Reads the file with a bound on its size and hands the bytes to parseSetup. The checks use the
// open descriptor and not the path, so they concern the very file that is read, even if the path
// is replaced meanwhile.
SetupReadResult readSetupFile(const std::filesystem::path &path)
{
    // Not blocking on a pipe or a device put where a setup was expected.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    // errno is read at once, before another call can overwrite it.
    if (fd < 0)
        return SetupError { SetupErrorKind::CannotOpen,
            errno == ENOENT ? std::string("文件不存在") : fileErrorText(errno), 0 };
    // Closes the descriptor on every way out below, the early error returns included.
    struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer { fd };
    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0)
        return SetupError { SetupErrorKind::CannotOpen, fileErrorText(errno), 0 };
    // Folders, pipes and devices stop here; the open did not wait for them because of O_NONBLOCK.
    if (!S_ISREG(status.st_mode))
        return SetupError { SetupErrorKind::CannotOpen, "不是普通文件", 0 };
    if (static_cast<std::uint64_t>(status.st_size) > MaxSetupFileBytes)
        return SetupError { SetupErrorKind::TooLarge, "文件太大", 0 };
    std::string content;
    // The spare byte lets an unchanged file finish without growing the buffer: 1000 bytes go into
    // 1001, and the next read, asking for one byte, returns 0 for the end.
    content.resize(static_cast<std::size_t>(status.st_size) + 1);
    std::size_t length = 0;
    // The file may grow while it is read: one byte past the limit is enough to tell.
    while (length < content.size()) {
        const ssize_t got = ::read(fd, content.data() + length, content.size() - length);
        // A signal interrupted the read before any byte arrived; it is simply tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return SetupError { SetupErrorKind::CannotOpen, fileErrorText(errno), 0 };
        if (got == 0)
            break;
        length += static_cast<std::size_t>(got);
        // A full buffer means the file has grown. The buffer doubles, from 1001 to 2002 for
        // instance, but not past the limit plus one. At that size it stays full, which ends the
        // loop, and the check below reports the file as too large.
        if (length == content.size() && length <= MaxSetupFileBytes)
            content.resize(std::min<std::size_t>(content.size() * 2, MaxSetupFileBytes + 1));
    }
    if (length > MaxSetupFileBytes)
        return SetupError { SetupErrorKind::TooLarge, "文件太大", 0 };
    // The buffer is longer than what was read; the unused tail must not reach the parser.
    content.resize(length);
    return parseSetup(content);
}

// Returns nothing on success, else the reason as text for setupNotSavedMessage. Content is checked
// in full before a file is created, and commit is reached only after every byte is written and the
// stream has closed without error.
std::optional<std::string> writeSetupFile(
        const std::filesystem::path &path, const ComparisonSetup &setup)
{
    const std::string content = setupToJson(setup, path);
    if (content.empty())
        return std::string("方案中有不能保存的文字或文件名");
    // Nothing is saved that could not be opened again.
    if (const SetupReadResult check = parseSetup(content);
            const auto *error = std::get_if<SetupError>(&check))
        return "方案中有不能保存的内容（" + error->detail + "）";
    std::string problem;
    const std::unique_ptr<StagedFile> staged = StagedFile::create(path, problem);
    if (!staged)
        return problem;
    std::FILE *out = std::fopen(staged->filePath().c_str(), "wb");
    if (!out)
        return fileErrorText(errno);
    // The flush is part of the test because fwrite may only have filled a buffer; a full disk can
    // show up as late as this.
    const bool written = std::fwrite(content.data(), 1, content.size(), out) == content.size()
            && std::fflush(out) == 0;
    // Kept because fclose may change errno. It is used only when writing failed.
    const int writeError = errno;
    // fclose stands first so that the stream is closed even after a failed write. The reason shown
    // is that of the earlier failure.
    if (std::fclose(out) != 0 || !written)
        return fileErrorText(written ? errno : writeError);
    return staged->commit();
}

// Adds the setup extension unless the name already has it in upper or lower case. It is appended
// and does not replace another one, so "plan.v2" keeps its ".v2" in front of it.
std::filesystem::path setupFileName(const std::filesystem::path &chosen)
{
    std::string extension = chosen.extension().string();
    for (char &c : extension)
        c = lowerLatin(c);
    if (extension == SetupTexts::Extension)
        return chosen;
    std::filesystem::path named = chosen;
    named += std::string(SetupTexts::Extension);
    return named;
}

// Every message ends by saying that nothing was changed, so it fits only errors found before a
// setup is applied.
std::string setupErrorMessage(const std::filesystem::path &path, const SetupError &error)
{
    const std::string name = inQuotes(fileNameOf(path));
    std::string message;
    switch (error.kind) {
    case SetupErrorKind::CannotOpen:
        message = "无法打开比对方案" + name + "：" + error.detail + "。";
        break;
    case SetupErrorKind::TooLarge:
        // The detail is not shown for this kind, as the sentence already says it.
        message = "比对方案" + name + "太大，不是本程序保存的比对方案。";
        break;
    case SetupErrorKind::Damaged:
        message = "比对方案" + name + "已损坏，无法读取：" + error.detail + "。";
        break;
    case SetupErrorKind::NewerVersion:
        message = "比对方案" + name + "由较新版本的程序保存"
                + (error.version > 0 ? "（方案格式版本 " + std::to_string(error.version) + "）"
                                     : std::string())
                + "，本程序只能读取版本 " + std::to_string(ComparisonSetup::Version)
                + " 的方案，请升级程序后再打开。";
        break;
    }
    return message + std::string(SetupTexts::Unchanged);
}

std::string setupNotSavedMessage(const std::filesystem::path &path, std::string_view reason)
{
    // The full stop is added here, so reasons are passed in without one.
    return "比对方案" + inQuotes(fileNameOf(path)) + "没有保存：" + std::string(reason) + "。";
}

}   // namespace veltrana
