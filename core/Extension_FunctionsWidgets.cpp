// The combo-box half of TExtension.
#include "core/Extension_Functions.h"

#include <QComboBox>
#include <QRegularExpression>

#include <algorithm>

namespace {

constexpr int MaxDropDownItems = 30;

} // namespace

void TExtension::FillCombo(QComboBox *Combo, const TExtensionTypes &ATypes)
{
    Combo->clear();
    for (int i = 0; i <= static_cast<int>(TExtensionType::extAny); ++i) {
        const auto type = static_cast<TExtensionType>(i);
        if (!ATypes.Contains(type))
            continue;
        Combo->addItem(Caption(type) + QStringLiteral(" (") + GetMask(type) + u')');
    }
    if (Combo->count() > 0) {
        Combo->setCurrentIndex(0);
        Combo->setMaxVisibleItems(std::min(MaxDropDownItems, Combo->count()));
    }
}

QString TExtension::FromCombo(const QComboBox *Combo)
{
    static const QRegularExpression inParentheses(QStringLiteral(".*\\((.*)\\)"));
    const QString text = Combo->currentText();
    const QRegularExpressionMatch match = inParentheses.match(text);
    return match.hasMatch() ? match.captured(1) : text;
}
