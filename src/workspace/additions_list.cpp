/*
 * Edits the workspace's additions list, one string whose values each end in CR LF. Incoming text
 * first gets uniform line ends, because both the joining of new lines and the removal of empty
 * ones rely on them. Each change to the list through import, typing or clearing is followed by
 * notifyChanged; removeEmptyAdditionLines alone leaves that to its caller.
 */
#include "workspace/additions_list.h"

#include "workspace/long_command.h"
#include "workspace/text_rules.h"
#include "workspace/ui_port.h"

#include <string>

namespace veltrana {

namespace {

constexpr std::string_view LineBreak = "\r\n";

// Every LF, CR LF or lone CR becomes CR LF.
std::string withWindowsLineEnds(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t pos = 0; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c == '\r') {
            out += LineBreak;
            // Skips the LF of a CR LF pair, which would otherwise count as a second line break:
            // "a\r\nb\rc" becomes "a\r\nb\r\nc".
            if (pos + 1 < text.size() && text[pos + 1] == '\n')
                ++pos;
        } else if (c == '\n') {
            out += LineBreak;
        } else {
            out += c;
        }
    }
    return out;
}

// A value the person typed into the list without ending its line stays a value of its own: what is
// appended starts on a new line.
void appendToList(Workspace &workspace, std::string_view lines)
{
    std::string &list = workspace.additionsList;
    if (!list.empty() && list.back() != '\n' && list.back() != '\r')
        list += LineBreak;
    list += lines;
}

}   // namespace

void removeEmptyAdditionLines(Workspace &workspace)
{
    std::string &list = workspace.additionsList;
    constexpr std::string_view Doubled = "\r\n\r\n";
    std::string out;
    out.reserve(list.size());
    std::size_t start = 0;
    for (std::size_t found = list.find(Doubled); found != std::string::npos;
            found = list.find(Doubled, start)) {
        out.append(list, start, found - start);
        out += LineBreak;
        // Going on behind the whole match keeps this to one pass: three line breaks in a row come
        // out as two.
        start = found + Doubled.size();
    }
    out.append(list, start, std::string::npos);
    list = std::move(out);
}

void appendAdditions(Workspace &workspace, std::string_view text)
{
    std::string lines = stripSpaces(withWindowsLineEnds(text));
    // If the text already ended in a line break, this makes a doubled one, which
    // removeEmptyAdditionLines merges again.
    lines += LineBreak;
    appendToList(workspace, lines);
    removeEmptyAdditionLines(workspace);
    workspace.notifyChanged();
}

bool addAdditionValue(Workspace &workspace, UiPort &ui, std::string_view typed)
{
    if (refuseWhileBusy(workspace, ui))
        return false;
    std::vector<std::string> values;
    appendLines(values, stripSpaces(withWindowsLineEnds(typed)));
    std::string added;
    for (const std::string &value : values) {
        if (!value.empty()) {
            added += value;
            added += LineBreak;
        }
    }
    // Tested after empty lines are dropped, so input of line breaks alone also gets the message
    // and leaves the list alone.
    if (added.empty()) {
        ui.message(AdditionsTexts::Title, AdditionsTexts::EmptyValue, Buttons::Ok);
        return false;
    }
    appendToList(workspace, added);
    workspace.notifyChanged();
    return true;
}

void clearAdditions(Workspace &workspace, UiPort &ui)
{
    if (refuseWhileBusy(workspace, ui))
        return;
    workspace.additionsList.clear();
    workspace.notifyChanged();
}

}   // namespace veltrana
