/*
 * Runs macros in a private copy of a workbook through LibreOffice and hands back the saved result,
 * or the original workbook when that does not work out. MacroRunner::prepare drives it: it splits
 * and checks the names, finds the office program, builds a temporary folder with the copy and a
 * throwaway profile, and starts the program through the launcher. The macros are run by a Basic
 * module generated here, which the office suite loads from that profile. A PreparedWorkbook owns
 * the temporary folder and removes it when destroyed, so the result file can be read only while
 * that object lives.
 */
#include "import/macro_runner.h"

#include "import/office/spawned_process.h"
#include "workspace/text_rules.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace veltrana {

namespace {

// Three bytes in UTF-8, so code that steps over it has to use its size rather than 1.
constexpr std::string_view FullWidthComma = "，";
// Tried in this order; the first one found on the search path is used.
constexpr std::array<std::string_view, 2> OfficePrograms { "soffice", "libreoffice" };

// Compares ranges directly, so the answer does not depend on the locale and no byte of a
// multi-byte character counts as a letter.
bool isAsciiLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Bytes from 0x80 up are accepted anywhere, which lets UTF-8 names such as "宏1" through, while
// "1a" and "_a" fail on their first character. Quotes, slashes, "?" and "&" cannot pass, and the
// driver relies on that when it puts a name into a script URI.
bool isValidNamePart(std::string_view part)
{
    if (part.empty())
        return false;
    const auto first = static_cast<unsigned char>(part.front());
    if (!isAsciiLetter(first) && first < 0x80)
        return false;
    for (const char ch : part) {
        const auto c = static_cast<unsigned char>(ch);
        if (!(isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '_' || c >= 0x80))
            return false;
    }
    return true;
}

// A file: URL with every byte outside the unreserved set percent-encoded.
std::string fileUrl(const std::filesystem::path &path)
{
    // Indexed by the high and then the low half of a byte: a space, 0x20, becomes "%20".
    static constexpr char Hex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const char ch : path.string()) {
        // Without this cast a byte above 0x7F could be negative where char is signed, and the
        // shift below would index outside Hex.
        const auto c = static_cast<unsigned char>(ch);
        if (isAsciiLetter(c) || (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_'
                || c == '.' || c == '~') {
            url.push_back(ch);
        } else {
            url.push_back('%');
            url.push_back(Hex[c >> 4]);
            url.push_back(Hex[c & 15]);
        }
    }
    return url;
}

// Needed because the driver source is stored as XML text, and Basic uses both quotes and "&". It
// works in one pass over the input, so the "&" of an entity just written is not escaped again.
std::string xmlEscaped(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char ch : text) {
        switch (ch) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\'': escaped += "&apos;"; break;
        default: escaped.push_back(ch);
        }
    }
    return escaped;
}

// A Basic string literal.
std::string basicString(std::string_view text)
{
    // Basic doubles a quote inside a literal: a"b becomes "a""b".
    std::string literal = "\"";
    for (const char ch : text) {
        if (ch == '"')
            literal += "\"\"";
        else
            literal.push_back(ch);
    }
    literal.push_back('"');
    return literal;
}

// The driver that opens the copy with its macros enabled, runs each macro found in the
// document's own libraries, saves the result as a workbook and ends the office suite.
std::string driverSource(const std::filesystem::path &copy, const std::filesystem::path &result,
        const std::vector<std::string> &names)
{
    // One call for each name, in the order given; a name listed twice runs twice.
    std::string calls;
    for (const std::string &name : names)
        calls += "    RunMacro(doc, " + basicString(name) + ")\n";
    // Any error while loading or storing jumps to Done, so the office suite still terminates, but
    // then no usable result may exist although it exits normally. RunMacro skips a macro it cannot
    // find and carries on after one that fails, so the remaining macros still run and the document
    // is still stored. FindScript takes a three-part name as it is; "Module1.Go" is looked up in
    // the modules called Module1 of each library, and "Go" in all modules, the first match
    // winning.
    return "Option Explicit\n"
           "\n"
           "Sub Run\n"
           "    Dim hidden As New com.sun.star.beans.PropertyValue\n"
           "    hidden.Name = \"Hidden\"\n"
           "    hidden.Value = True\n"
           "    Dim mode As New com.sun.star.beans.PropertyValue\n"
           "    mode.Name = \"MacroExecutionMode\"\n"
           "    mode.Value = 4\n"
           "    Dim filter As New com.sun.star.beans.PropertyValue\n"
           "    filter.Name = \"FilterName\"\n"
           "    filter.Value = \"Calc MS Excel 2007 XML\"\n"
           "    Dim doc As Object\n"
           "    On Error GoTo Done\n"
           "    doc = StarDesktop.loadComponentFromURL("
            + basicString(fileUrl(copy)) + ", \"_blank\", 0, Array(hidden, mode))\n" + calls
            + "    doc.storeToURL(" + basicString(fileUrl(result))
            + ", Array(filter))\n"
              "    doc.close(True)\n"
              "Done:\n"
              "    StarDesktop.terminate()\n"
              "End Sub\n"
              "\n"
              "Sub RunMacro(doc As Object, name As String)\n"
              "    Dim script As Object\n"
              "    script = FindScript(doc, name)\n"
              "    If IsNull(script) Then Exit Sub\n"
              "    On Error Resume Next\n"
              "    script.invoke(Array(), Array(), Array())\n"
              "End Sub\n"
              "\n"
              "Function FindScript(doc As Object, name As String) As Object\n"
              "    Dim parts, libraries, l, m, found\n"
              "    parts = Split(name, \".\")\n"
              "    If UBound(parts) = 2 Then\n"
              "        FindScript = TryScript(doc, name)\n"
              "        Exit Function\n"
              "    End If\n"
              "    libraries = doc.BasicLibraries\n"
              "    For Each l In libraries.ElementNames\n"
              "        libraries.loadLibrary(l)\n"
              "        For Each m In libraries.getByName(l).ElementNames\n"
              "            If UBound(parts) = 0 Or m = parts(0) Then\n"
              "                found = TryScript(doc, l & \".\" & m & \".\" & "
              "parts(UBound(parts)))\n"
              "                If Not IsNull(found) Then\n"
              "                    FindScript = found\n"
              "                    Exit Function\n"
              "                End If\n"
              "            End If\n"
              "        Next\n"
              "    Next\n"
              "End Function\n"
              "\n"
              "Function TryScript(doc As Object, uri As String) As Object\n"
              "    On Error GoTo Missing\n"
              "    TryScript = doc.getScriptProvider().getScript(\"vnd.sun.star.script:\" & uri"
              " & \"?language=Basic&location=document\")\n"
              "Missing:\n"
              "End Function\n";
}

constexpr std::string_view XmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// The kind, "script" or "dialog", names the index file this list points to. It has to match the
// .xlb names that writeProfile uses.
std::string libraryList(std::string_view kind)
{
    return std::string(XmlHead)
            + "<library:libraries xmlns:library=\"http://openoffice.org/2000/library\" "
              "xmlns:xlink=\"http://www.w3.org/1999/xlink\">\n"
              " <library:library library:name=\"Standard\" xlink:href=\"$(USER)/basic/Standard/"
            + std::string(kind)
            + ".xlb/\" xlink:type=\"simple\" library:link=\"false\"/>\n"
              "</library:libraries>\n";
}

// The module name has to agree with the file Veltrana.xba, the script:name inside it and the macro
// address in officeArguments; otherwise the driver is not found.
std::string libraryIndex(bool withModule)
{
    std::string index = std::string(XmlHead)
            + "<library:library xmlns:library=\"http://openoffice.org/2000/library\" "
              "library:name=\"Standard\" library:readonly=\"false\" "
              "library:passwordprotected=\"false\">\n";
    if (withModule)
        index += " <library:element library:name=\"Veltrana\"/>\n";
    return index + "</library:library>\n";
}

bool writeFile(const std::filesystem::path &path, std::string_view content)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
    // One test covers both steps: if the file could not be opened, the write does nothing and the
    // stream stays failed.
    return static_cast<bool>(file);
}

// The settings of the private profile. It is marked as set up: on the first start of a new
// profile the office suite copies its default macro library over the one that holds the driver.
std::string profileSettings()
{
    return std::string(XmlHead)
            + "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
              "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
              "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
              "<item oor:path=\"/org.openoffice.Setup/Office\"><prop "
              "oor:name=\"ooSetupInstCompleted\" "
              "oor:op=\"fuse\"><value>true</value></prop></item>\n"
              "</oor:items>\n";
}

// A private office profile whose Standard library holds the driver module.
bool writeProfile(const std::filesystem::path &profile, const std::string &source)
{
    std::error_code error;
    const auto standard = profile / "user" / "basic" / "Standard";
    // Comes first because opening a file for writing does not create its folders. It also creates
    // "user" and "basic", which receive files below.
    std::filesystem::create_directories(standard, error);
    if (error)
        return false;
    const auto basic = standard.parent_path();
    // The chain stops at the first file that cannot be written, and the caller then gives up on
    // the run.
    return writeFile(profile / "user" / "registrymodifications.xcu", profileSettings())
            && writeFile(basic / "script.xlc", libraryList("script"))
            && writeFile(basic / "dialog.xlc", libraryList("dialog"))
            && writeFile(standard / "script.xlb", libraryIndex(true))
            && writeFile(standard / "dialog.xlb", libraryIndex(false))
            && writeFile(standard / "Veltrana.xba",
                    std::string(XmlHead)
                            + "<script:module xmlns:script=\"http://openoffice.org/2000/script\" "
                              "script:name=\"Veltrana\" script:language=\"StarBasic\">"
                            + xmlEscaped(source) + "</script:module>\n");
}

// The extension kept on the copy so that the office suite recognises the file; letters and
// digits only.
std::string safeExtension(const std::filesystem::path &path)
{
    // The dot is part of the extension, so the check starts at index 1. ".xlsm" is kept; ".x~s", a
    // lone "." and no extension at all give ".xls".
    std::string extension = path.extension().string();
    for (std::size_t i = 1; i < extension.size(); ++i) {
        const auto c = static_cast<unsigned char>(extension[i]);
        if (!(isAsciiLetter(c) || (c >= '0' && c <= '9')))
            return ".xls";
    }
    return extension.size() > 1 ? extension : ".xls";
}

}   // namespace

std::optional<std::filesystem::path> SystemProgramLauncher::findProgram(std::string_view name) const
{
    const char *searchPath = std::getenv("PATH");
    // A name with a slash would be a path of its own and bypass the search, so it is refused.
    if (!searchPath || name.empty() || name.find('/') != std::string_view::npos)
        return std::nullopt;
    std::string_view rest = searchPath;
    while (true) {
        const auto colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        // An empty entry, as in "/a::/b", is skipped rather than taken as the current folder.
        if (!folder.empty()) {
            const std::filesystem::path candidate = std::filesystem::path(folder) / name;
            std::error_code error;
            // Folders can carry the execute permission too, so access alone would not be enough.
            // The error_code form makes an unreadable entry count as no match instead of throwing.
            if (std::filesystem::is_regular_file(candidate, error)
                    && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        if (colon == std::string_view::npos)
            return std::nullopt;
        rest.remove_prefix(colon + 1);
    }
}

// Gives the program's exit code, or -1 when it could not be started, was lost, ended by a signal,
// ran out of time or was stopped by the person. Exit codes are never negative, so the two cannot
// be confused.
int SystemProgramLauncher::run(
        const std::vector<std::string> &argv, std::chrono::seconds timeout, UiPort &ui)
{
    if (argv.empty())
        return -1;
    // The child leads a process group of its own, so that the office suite's helper processes
    // end with it when it has to be stopped.
    SpawnOptions options;
    options.ownProcessGroup = true;
    SpawnedProcess child;
    if (child.start(argv, options) != 0)
        return -1;

    // The steady clock keeps the limit right when the system time is changed during the run.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const Progress progress { "正在运行宏", 0, 0 };
    while (true) {
        // Polled before the deadline is looked at, so a program that has just finished is reported
        // with its own status even if time has run out.
        switch (child.poll()) {
        case SpawnedProcess::State::Ended:
            return WIFEXITED(child.status()) ? WEXITSTATUS(child.status()) : -1;
        case SpawnedProcess::State::Lost: return -1;
        case SpawnedProcess::State::Running: break;
        }
        // Called on every round to keep the window alive; false means the person wants to stop.
        const bool keepGoing = ui.pump(progress);
        if (!keepGoing || std::chrono::steady_clock::now() > deadline) {
            child.kill();
            return -1;
        }
        // Limits the loop to about fifty rounds a second, so that waiting does not occupy a
        // processor.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Accepts ASCII and full-width commas mixed and drops empty pieces: "Run,，Go" cuts at 3, then at
// 0, and gives "Run" and "Go". Order and duplicates are kept.
std::vector<std::string> splitMacroNames(std::string_view text)
{
    std::vector<std::string> names;
    while (!text.empty()) {
        const auto ascii = text.find(',');
        const auto wide = text.find(FullWidthComma);
        // npos is the largest value, so the minimum is the nearer comma, or npos when neither is
        // left.
        const auto cut = std::min(ascii, wide);
        const std::string_view piece = trimWhiteSpace(text.substr(0, cut));
        if (!piece.empty())
            names.emplace_back(piece);
        if (cut == std::string_view::npos)
            break;
        text.remove_prefix(cut + (cut == wide ? FullWidthComma.size() : 1));
    }
    return names;
}

// Takes one to three parts separated by dots. "A.B.C" passes; "A.B.C.D" fails on the count, and
// "A.", "A..B" and an empty name fail on an empty part.
bool isValidMacroName(std::string_view name)
{
    int parts = 0;
    while (true) {
        const auto dot = name.find('.');
        if (!isValidNamePart(name.substr(0, dot)) || ++parts > 3)
            return false;
        if (dot == std::string_view::npos)
            return true;
        name.remove_prefix(dot + 1);
    }
}

std::string invalidMacroNameMessage(std::string_view name)
{
    return "“" + std::string(name)
            + "”不是有效的宏名（宏名只能由字母、数字、下划线和点组成），没有运行宏，"
              "将读取表格中保存的值。";
}

std::string officeMissingMessage()
{
    return "运行表格中的宏需要安装 LibreOffice，本机没有找到它，将读取表格中保存的值。";
}

PreparedWorkbook::PreparedWorkbook(PreparedWorkbook &&other) noexcept
    : m_path(std::move(other.m_path)),
      m_folder(std::move(other.m_folder))
{
    // A moved-from path has no guaranteed value. Unless it is emptied, the other object's
    // destructor could delete the folder this one now owns.
    other.m_folder.clear();
}

PreparedWorkbook &PreparedWorkbook::operator=(PreparedWorkbook &&other) noexcept
{
    if (this != &other) {
        // Takes over the folder held so far and removes it at the end of this block.
        PreparedWorkbook old(std::move(*this));
        m_path = std::move(other.m_path);
        m_folder = std::move(other.m_folder);
        other.m_folder.clear();
    }
    return *this;
}

PreparedWorkbook::~PreparedWorkbook()
{
    if (!m_folder.empty()) {
        std::error_code error;
        std::filesystem::remove_all(m_folder, error);
    }
}

// The first element is the program itself. Pointing UserInstallation at the private profile keeps
// the person's own settings and macros out of the run and makes the driver available as
// Standard.Veltrana.Run.
std::vector<std::string> MacroRunner::officeArguments(
        const std::filesystem::path &office, const std::filesystem::path &profileFolder)
{
    return { office.string(), "--headless", "--invisible", "--norestore", "--nologo",
        "--nolockcheck", "--nodefault", "-env:UserInstallation=" + fileUrl(profileFolder),
        "macro:///Standard.Veltrana.Run" };
}

PreparedWorkbook MacroRunner::prepare(
        const std::filesystem::path &workbook, std::string_view macroNames, UiPort &ui)
{
    // The fallback returned whenever the macros are not run or give no result, so that the caller
    // reads the values saved in the original.
    PreparedWorkbook prepared(workbook);
    const std::vector<std::string> names = splitMacroNames(macroNames);
    if (names.empty())
        return prepared;
    // All names are checked before anything starts: one invalid name means that none of the macros
    // is run.
    for (const std::string &name : names) {
        if (!isValidMacroName(name)) {
            ui.message(MessageTitle, invalidMacroNameMessage(name), Buttons::Ok);
            return prepared;
        }
    }
    std::optional<std::filesystem::path> office;
    for (const std::string_view program : OfficePrograms) {
        office = m_launcher.findProgram(program);
        if (office)
            break;
    }
    if (!office) {
        ui.message(MessageTitle, officeMissingMessage(), Buttons::Ok);
        return prepared;
    }

    // A private folder (mode 0700) for the copy, the result and the office profile.
    std::error_code error;
    std::string pattern
            = (std::filesystem::temp_directory_path(error) / "veltrana-macro-XXXXXX").string();
    // mkdtemp replaces the X characters inside pattern, so the folder's real name is known only
    // after this call.
    if (error || ::mkdtemp(pattern.data()) == nullptr)
        return prepared;
    const std::filesystem::path folder = pattern;
    const std::filesystem::path copy = folder / ("workbook" + safeExtension(workbook));
    const std::filesystem::path result = folder / "result.xlsx";
    const std::filesystem::path profile = folder / "profile";
    // Set up before anything is written to the folder, so each early return below removes it
    // through the destructor.
    PreparedWorkbook cleanup;
    cleanup.m_folder = folder;

    std::filesystem::copy_file(workbook, copy, error);
    if (error || !writeProfile(profile, driverSource(copy, result, names)))
        return prepared;
    // The call blocks until the program ends, the time is up or the person stops it.
    const int status = m_launcher.run(officeArguments(*office, profile), Timeout, ui);
    // Exit code 0 is not enough, because the driver also ends normally after a failed load. The
    // last test of error is needed since file_size reports failure as a huge value, not as 0.
    if (status != 0 || !std::filesystem::is_regular_file(result, error)
            || std::filesystem::file_size(result, error) == 0 || error)
        return prepared;

    // From here the object stands for a finished result, and the folder passes to the caller with
    // it.
    cleanup.m_path = result;
    return cleanup;
}

}   // namespace veltrana
