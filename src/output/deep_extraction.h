#pragma once

#include "workspace/message_texts.h"
#include "workspace/ui_port.h"
#include "workspace/workspace.h"

#include <string_view>

namespace veltrana {

namespace DeepTexts {
inline constexpr std::string_view Title = MessageTitles::Notice;
inline constexpr std::string_view NothingToCopy = "没有可进一步提取的数据，程序已返回！";
inline constexpr std::string_view Done = "复制文件过程完成，你可进行再次提取了！";
}   // namespace DeepTexts

// "深入提取": the results of the last run become the source tables of the next one, each with a
// fresh "临时序号" column of slot letter and row number.
void deepExtraction(Workspace &workspace, UiPort &ui, const TextMeasurer &measurer);

}   // namespace veltrana
