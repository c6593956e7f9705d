#pragma once

#include <QValidator>

namespace veltrana {

// What the in-place editor of a number column lets through: digits, one minus sign at the start
// and one decimal point. Anything else typed or pasted is refused; what the number is worth, and
// whether the cell takes it, is the table's to decide.
class NumberTextValidator : public QValidator
{
    Q_OBJECT

public:
    using QValidator::QValidator;
    State validate(QString &input, int &position) const override;
};

}   // namespace veltrana
