/*
 * Applies clicks and typing to the condition state held in the workspace and keeps the controls
 * that depend on one another in step: which are enabled, what the all-equal box says and which cue
 * colour shows. The click and typing handlers return early when their control is disabled,
 * otherwise they change the state and then call notifyChanged. The comparison setters also ask
 * refuseWhileBusy before they write. composeConditionText only reads the state and turns it into
 * text.
 */
#include "extraction/condition_controls.h"

#include "extraction/similarity_index.h"

#include "extraction/condition_model.h"
#include "extraction/extraction_texts.h"
#include "workspace/long_command.h"
#include "workspace/text_rules.h"

namespace veltrana {

// Stores the colour with the condition and hands the same one to the query tables; writing
// cueColour directly would leave the tables behind. It does not notify: the handlers here do that
// once, after their last change.
void setCueColour(Workspace &workspace, Rgb colour)
{
    workspace.condition.cueColour = colour;
    for (Table &table : workspace.queryBank().tables)
        table.setDefaultTextColour(colour);
}

namespace {

// Changes only the enabled flags, so the typed text and the chosen values survive being disabled
// and are there again when the controls reopen.
void setSecondConditionEnabled(ConditionControls &condition, bool enabled)
{
    condition.keyHeader2.enabled = enabled;
    condition.operator2.enabled = enabled;
    condition.conjunction.enabled = enabled;
}

}   // namespace

// With a first key header filled in and operator 2 at Equals, four clicks starting from Equals
// give the cue colours Magenta, Blue, Red and Black.
void clickOperator1(Workspace &workspace)
{
    ConditionControls &condition = workspace.condition;
    if (!condition.operator1.enabled)
        return;
    const MatchOperator current = condition.operator1.value;
    if (current == MatchOperator::Equals) {
        condition.operator1.value = MatchOperator::Contains;
        // Unticked as well as disabled, because clickAllEqual ignores a disabled box and a tick
        // left here could not be clicked away.
        condition.allEqual.checked = false;
        condition.allEqual.enabled = false;
        setCueColour(workspace, Colours::Magenta);
    } else if (current == MatchOperator::Contains || current == MatchOperator::NotContains) {
        // Picks both the next operator and its colour: Contains leads to NotContains with Blue,
        // NotContains to NotEquals with Red.
        const bool toNotContains = current == MatchOperator::Contains;
        condition.operator1.value
                = toNotContains ? MatchOperator::NotContains : MatchOperator::NotEquals;
        condition.allEqual.checked = false;
        condition.allEqual.enabled = true;
        condition.allEqual.caption = std::string(texts::PerTableCaption);
        // chooseExtractionMode disregards the second operator and key once the first operator is
        // negated, so the second condition is closed to input.
        setSecondConditionEnabled(condition, false);
        setCueColour(workspace, toNotContains ? Colours::Blue : Colours::Red);
    } else {
        condition.operator1.value = MatchOperator::Equals;
        // Operator 2 keeps its value while disabled and may still be Contains here; the box then
        // stays disabled, as beside Equals it opens only when both operators are Equals.
        const bool secondEquals = condition.operator2.value == MatchOperator::Equals;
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
    if (condition.operator2.value == MatchOperator::Equals) {
        condition.operator2.value = MatchOperator::Contains;
        condition.allEqual.checked = false;
        // The box reads "所有等同" exactly while operator 1 is 等同 or 包含.
        if (!isNegated(condition.operator1.value))
            condition.allEqual.enabled = false;
        setCueColour(workspace, Colours::Magenta);
    } else if (condition.operator2.value == MatchOperator::Contains) {
        condition.operator2.value = MatchOperator::Equals;
        // The box opens and the cue turns Black only when both operators are Equals. With Contains
        // as operator 1 the box is disabled and the cue keeps its colour.
        if (condition.operator1.value == MatchOperator::Equals) {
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
    ChoiceLabel<Conjunction> &conjunction = workspace.condition.conjunction;
    if (!conjunction.enabled)
        return;
    if (conjunction.value == Conjunction::And) {
        conjunction.value = Conjunction::Or;
        conjunction.colour = Colours::Red;
    } else {
        conjunction.value = Conjunction::And;
        conjunction.colour = Colours::DarkGreen;
    }
    workspace.notifyChanged();
}

void clickAllEqual(Workspace &workspace)
{
    ConditionControls &condition = workspace.condition;
    if (!condition.allEqual.enabled)
        return;
    // Toggled first, so the colour for both captions and the cue follows the new state.
    condition.allEqual.checked = !condition.allEqual.checked;
    const Rgb colour = condition.allEqual.checked ? Colours::DarkGreen : Colours::Black;
    condition.keyHeader1CaptionColour = colour;
    condition.keyHeader2CaptionColour = colour;
    setCueColour(workspace, colour);
    workspace.notifyChanged();
}

// Disabling the second key header alone is enough to drop the second condition from
// composeConditionText, which tests that flag. Under a negated operator 1, text typed here opens
// nothing.
void keyHeader1Changed(Workspace &workspace)
{
    ConditionControls &condition = workspace.condition;
    if (isBlankAfterStripping(condition.keyHeader1.text)) {
        condition.keyHeader2.enabled = false;
    } else if (!isNegated(condition.operator1.value)) {
        setSecondConditionEnabled(condition, true);
        condition.operator2.colour = Colours::Black;
    }
    workspace.notifyChanged();
}

// Leaves the notification to keyHeader1Changed, which must run after the text is stored because it
// reads it from the box.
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

// The parts are joined without a separator. A second key header that is disabled, or blank after
// stripping, leaves the text of operator 1 alone.
std::string composeConditionText(const Workspace &workspace)
{
    const ConditionControls &condition = workspace.condition;
    std::string text(operatorText(condition.operator1.value));
    if (condition.keyHeader2.enabled && !isBlankAfterStripping(condition.keyHeader2.text)) {
        text += conjunctionText(condition.conjunction.value);
        text += operatorText(condition.operator2.value);
    }
    return text;
}

void setComparisonOption(Workspace &workspace, UiPort &ui, int index, bool on)
{
    auto switches = workspace.condition.comparison.switches();
    // The range is tested first, so a wrong index returns without asking refuseWhileBusy, and the
    // cast below only sees a valid index. The assignment goes through a pointer into the
    // workspace's options.
    if (index < 0 || index >= static_cast<int>(switches.size()) || refuseWhileBusy(workspace, ui))
        return;
    *switches[static_cast<std::size_t>(index)] = on;
    workspace.notifyChanged();
}

// Zero is accepted apart from the range because it means off. The limits themselves are valid
// thresholds.
void setSimilarMatch(Workspace &workspace, UiPort &ui, int percent)
{
    const bool valid
            = percent == 0 || (percent >= MinSimilarityPercent && percent <= MaxSimilarityPercent);
    if (!valid || refuseWhileBusy(workspace, ui))
        return;
    workspace.condition.comparison.similarPercent = percent;
    workspace.notifyChanged();
}

void chooseSimilarMatch(Workspace &workspace, UiPort &ui, bool on)
{
    // Asked before the question is shown, so nobody is made to choose a threshold that would be
    // refused.
    if (refuseWhileBusy(workspace, ui))
        return;
    if (!on) {
        setSimilarMatch(workspace, ui, 0);
        return;
    }
    // A threshold already set is offered again; the default appears only when the current value is
    // 0.
    const int current = workspace.condition.comparison.similarPercent;
    const std::optional<int> answer
            = ui.askSimilarity(current > 0 ? current : DefaultSimilarityPercent);
    if (answer)
        setSimilarMatch(workspace, ui, *answer);
    else
        workspace.notifyChanged();   // the menu shows it off again
}

void clearComparisonOptions(Workspace &workspace, UiPort &ui)
{
    if (refuseWhileBusy(workspace, ui))
        return;
    // Resets the similarity threshold along with the switches, since both live in the same options
    // object.
    workspace.condition.comparison = {};
    workspace.notifyChanged();
}

}   // namespace veltrana
