#pragma once
// Typing rules of the dialog's edits: a length limit that applies to what the user types or
// pastes (text the program sets may be longer and stays whole, so that no input is cut
// silently), and for some edits letters turned to upper case as they are typed.

#include <QValidator>

class QLineEdit;

namespace rk {

class InputValidator : public QValidator {
    Q_OBJECT
public:
    /// Installs itself on `edit`. `limit` 0: no limit.
    InputValidator(QLineEdit* edit, int limit, bool upperCase);

    State validate(QString& input, int& pos) const override;

    /// Sets the text of `edit` whole, also when it is longer than the limit (QLineEdit runs
    /// the validator on setText too).
    static void SetText(QLineEdit* edit, const QString& text);

private:
    int m_limit;
    bool m_upperCase;
    qsizetype m_lastLength = 0;  // the edit's text before the change being validated
};

}  // namespace rk
