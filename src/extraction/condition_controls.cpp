#include "extraction/condition_controls.h"

#include "extraction/extraction_texts.h"
#include "workspace/text_rules.h"

namespace veltrana {

void setCueColour(Workspace &workspace, Rgb colour)
{
    workspace.condition.cueColour = colour;
    for (Table &table : workspace.queryBank().tables)
        table.setDefaultTextColour(colour);
}

namespace {

void setSecondConditionEnabled(ConditionControls &condition, bool enabled)
{
    condition.keyHeader2.enabled = enabled;
    condition.operator2.enabled = enabled;
    condition.conjunction.enabled = enabled;
}

} // namespace

void clickOperator1(Workspace &workspace)
{
    ConditionControls &condition = workspace.condition;
    if (!condition.operator1.enabled)
        return;
    const std::string current = condition.operator1.text;
    if (current == texts::OpEquals) {
        condition.operator1.text = std::string(texts::OpContains);
        condition.allEqual.checked = false;
        condition.allEqual.enabled = false;
        setCueColour(workspace, Colours::Magenta);
    } else if (current == texts::OpContains || current == texts::OpNotContains) {
        const bool toNotContains = current == texts::OpContains;
        condition.operator1.text
                = std::string(toNotContains ? texts::OpNotContains : texts::OpNotEquals);
        condition.allEqual.checked = false;
        condition.allEqual.enabled = true;
        condition.allEqual.caption = std::string(texts::PerTableCaption);
        setSecondConditionEnabled(condition, false);
        setCueColour(workspace, toNotContains ? Colours::Blue : Colours::Red);
    } else if (current == texts::OpNotEquals) {
        condition.operator1.text = std::string(texts::OpEquals);
        const bool secondEquals = condition.operator2.text == texts::OpEquals;
        condition.allEqual.enabled = secondEquals;
        condition.allEqual.caption = std::string(texts::AllEqualCaption);
        if (!condition.keyHeader1.text.empty()) {
            setSecondConditionEnabled(condition, true);
            condition.operator2.colour = Colours::Black;
        }
        if (secondEquals)
            setCueColour(workspace, Colours::Black);
    }
    workspace.notifyChanged();
}

void clickOperator2(Workspace &workspace)
{
    ConditionControls &condition = workspace.condition;
    if (!condition.operator2.enabled)
        return;
    if (condition.operator2.text == texts::OpEquals) {
        condition.operator2.text = std::string(texts::OpContains);
        condition.allEqual.checked = false;
        if (condition.allEqual.caption == texts::AllEqualCaption)
            condition.allEqual.enabled = false;
        setCueColour(workspace, Colours::Magenta);
    } else if (condition.operator2.text == texts::OpContains) {
        condition.operator2.text = std::string(texts::OpEquals);
        if (condition.operator1.text == texts::OpEquals) {
            condition.allEqual.enabled = true;
            setCueColour(workspace, Colours::Black);
        } else {
            condition.allEqual.enabled = false;
        }
    }
    workspace.notifyChanged();
}

void clickConjunction(Workspace &workspace)
{
    LabelState &conjunction = workspace.condition.conjunction;
    if (!conjunction.enabled)
        return;
    if (conjunction.text == texts::ConjAnd) {
        conjunction.text = std::string(texts::ConjOr);
        conjunction.colour = Colours::Red;
    } else {
        conjunction.text = std::string(texts::ConjAnd);
        conjunction.colour = Colours::DarkGreen;
    }
    workspace.notifyChanged();
}

void clickAllEqual(Workspace &workspace)
{
    ConditionControls &condition = workspace.condition;
    if (!condition.allEqual.enabled)
        return;
    condition.allEqual.checked = !condition.allEqual.checked;
    const Rgb colour = condition.allEqual.checked ? Colours::DarkGreen : Colours::Black;
    condition.keyHeader1CaptionColour = colour;
    condition.keyHeader2CaptionColour = colour;
    setCueColour(workspace, colour);
    workspace.notifyChanged();
}

void keyHeader1Changed(Workspace &workspace)
{
    ConditionControls &condition = workspace.condition;
    if (isBlankAfterStripping(condition.keyHeader1.text)) {
        condition.keyHeader2.enabled = false;
    } else if (condition.operator1.text != texts::OpNotContains
            && condition.operator1.text != texts::OpNotEquals) {
        setSecondConditionEnabled(condition, true);
        condition.operator2.colour = Colours::Black;
    }
    workspace.notifyChanged();
}

void typeKeyHeader1(Workspace &workspace, std::string_view text)
{
    EditBoxState &box = workspace.condition.keyHeader1;
    if (!box.enabled || box.readOnly)
        return;
    box.text = std::string(text);
    keyHeader1Changed(workspace);
}

void typeKeyHeader2(Workspace &workspace, std::string_view text)
{
    EditBoxState &box = workspace.condition.keyHeader2;
    if (!box.enabled || box.readOnly)
        return;
    box.text = std::string(text);
    workspace.notifyChanged();
}

std::string composeConditionText(const Workspace &workspace)
{
    const ConditionControls &condition = workspace.condition;
    if (condition.keyHeader2.enabled && !isBlankAfterStripping(condition.keyHeader2.text))
        return condition.operator1.text + condition.conjunction.text + condition.operator2.text;
    return condition.operator1.text;
}

} // namespace veltrana
