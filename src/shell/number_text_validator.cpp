#include "shell/number_text_validator.h"

namespace veltrana {

QValidator::State NumberTextValidator::validate(QString &input, int &) const
{
    bool point = false;
    for (qsizetype position = 0; position < input.size(); ++position) {
        const QChar character = input.at(position);
        if (character >= u'0' && character <= u'9')
            continue;
        if (character == u'-' && position == 0)
            continue;
        if (character == u'.' && !point) {
            point = true;
            continue;
        }
        return Invalid;
    }
    // A lone sign or point is as good as an empty text here: Enter must still end the edit.
    return Acceptable;
}

}   // namespace veltrana
