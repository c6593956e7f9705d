/*
 * Describes the context menus as plain values built from the workspace as it stands. Enabled
 * states are copied in, so a menu has to be built anew whenever it is about to open.
 */
#include "workspace/menus.h"

namespace veltrana {

namespace {

// The defaults, an empty text and the command None, are what make an item a separator.
constexpr MenuItem Rule {};

}   // namespace

std::string_view menuTitle(MenuId menu)
{
    switch (menu) {
    case MenuId::Query: return "需要提取";
    case MenuId::Source: return "被提取";
    case MenuId::Result: return "提取结果";
    // The two file lists leave the switch and share the title below it.
    case MenuId::QueryFiles:
    case MenuId::SourceFiles: break;
    }
    return "添加文档";
}

std::vector<MenuItem> menuItems(const Workspace &workspace, MenuId menu)
{
    using C = MenuCommand;
    switch (menu) {
    case MenuId::Query:
        // pasteIntoQuery enables the fit item and fitCurrentTable disables it again.
        return { { "导入", C::Import }, { "粘贴", C::Paste }, Rule,
            { "调整列宽", C::FitColumns, workspace.queryFitItemEnabled }, Rule,
            { "插入行", C::InsertRow }, Rule, { "插入多行", C::InsertRows }, Rule,
            { "插入列", C::InsertColumn }, Rule, { "整行删除", C::DeleteRows }, Rule,
            { "整列删除", C::DeleteColumns }, Rule, { "清除", C::ClearBank }, Rule,
            { "换肤", C::ChangeSkin } };
    case MenuId::Source:
        return { { "导入", C::Import }, Rule, { "整行删除", C::DeleteRows }, Rule,
            { "整列删除", C::DeleteColumns }, Rule,
            { "调整列宽", C::FitColumns, workspace.sourceFitItemEnabled }, Rule,
            { "清除", C::ClearBank }, Rule, { "换肤", C::ChangeSkin } };
    // Deleting columns is the same command as in the other banks; deleteColumns picks the undo
    // name by bank.
    case MenuId::Result:
        return { { "导出", C::Export }, { "导出并打开", C::ExportAndOpen }, Rule,
            { "调整列宽", C::FitColumns }, Rule, { "删除选定行", C::DeleteSelectedRows },
            { "删除选定列", C::DeleteColumns }, Rule, { "复制", C::Copy }, Rule,
            { "清除", C::ClearBank }, Rule, { "换肤", C::ChangeSkin } };
    case MenuId::QueryFiles:
    case MenuId::SourceFiles: break;
    }
    return { { "添加文件", C::AddFiles }, Rule, { "删除选定文件", C::DeleteSelectedFiles }, Rule,
        { "清空列表", C::ClearList } };
}

UndoItem undoItem(const Workspace &workspace)
{
    // Without a step the text is the bare undo word and the item is disabled.
    const std::optional<std::string> step = workspace.undoHistory.nextStep(workspace);
    return { std::string(UndoTexts::Undo) + step.value_or(std::string()), step.has_value() };
}

bool menuOpens(const Workspace &workspace, MenuId menu)
{
    if (menu == MenuId::QueryFiles || menu == MenuId::SourceFiles)
        return true;
    // Only busy keeps a menu shut; a command picked from an open menu still makes its own refusal
    // test.
    return !workspace.busy;
}

}   // namespace veltrana
