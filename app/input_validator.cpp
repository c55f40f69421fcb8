#include "app/input_validator.h"

#include <QLineEdit>

#include <algorithm>

namespace rk {

InputValidator::InputValidator(QLineEdit* edit, int limit, bool upperCase)
    : QValidator(edit), m_limit(limit), m_upperCase(upperCase), m_lastLength(edit->text().size()) {
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { m_lastLength = text.size(); });
    edit->setValidator(this);
}

void InputValidator::SetText(QLineEdit* edit, const QString& text) {
    if (auto* v = edit->findChild<InputValidator*>(QString(), Qt::FindDirectChildrenOnly))
        v->m_lastLength = std::max(v->m_lastLength, text.size());
    edit->setText(text);
}

QValidator::State InputValidator::validate(QString& input, int& pos) const {
    if (m_upperCase) {
        // One character for one: "ß" stays as it is rather than becoming "SS".
        for (QChar& c : input) c = c.toUpper();
    }
    if (m_limit <= 0) return Acceptable;
    const qsizetype allowed = std::max<qsizetype>(m_limit, m_lastLength);
    if (input.size() > allowed) {
        // What was just typed or pasted ends at the cursor: keep only as much of it as fits.
        const qsizetype excess = input.size() - allowed;
        const qsizetype from = std::max<qsizetype>(0, pos - excess);
        input.remove(from, pos - from);
        pos = static_cast<int>(from);
        if (input.size() > allowed) return Invalid;
    }
    return Acceptable;
}

}  // namespace rk
