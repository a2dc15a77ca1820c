/*
 * Attaches to a list item, as data under a role of its own, the record of how its riff was made,
 * and reads it back, giving nothing for an item without one.
 */
#include "shell/LineOrigin.h"

#include <QListWidgetItem>
#include <QVariant>

namespace {

// Beside the line's own roles (its text, the bold of the line that plays).
constexpr int kOriginRole = Qt::UserRole + 1;

}  // namespace

LineOrigin GeneratedOrigin(std::uint32_t seed, int index, std::optional<int> noteCount) {
    LineOrigin made;
    // Riff 3 drawn at second 1005 gives 1005 - 2 = 1003; riff 1 gives its own second.
    made.origin.runSecond = seed - static_cast<std::uint32_t>(index - 1);
    made.origin.runIndex = index;
    made.origin.noteCount = noteCount;
    return made;
}

void SetLineOrigin(QListWidgetItem& item, const LineOrigin& origin) {
    item.setData(kOriginRole, QVariant::fromValue(origin));
}

std::optional<LineOrigin> LineOriginOf(const QListWidgetItem& item) {
    const QVariant data = item.data(kOriginRole);
    if (!data.canConvert<LineOrigin>()) {
        return std::nullopt;
    }
    return data.value<LineOrigin>();
}
