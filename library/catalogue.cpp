/*
 * Keeps the riffs in memory in id order and answers which of them pass a filter, and in what
 * order. Changes to the rows end in Changed, which folds the searched texts again and drops the
 * cached sort orders. Select has OrderBy sort a column when it is first asked for, and afterwards
 * only filters that order. The folded texts and the orders refer to rows by position, so they hold
 * only while rows_ stays as it was at the last Changed.
 */
#include "library/catalogue.h"

#include <algorithm>
#include <functional>
#include <set>

namespace library {
namespace {

// Writes a code as one, two or three UTF-8 bytes, with six bits in each byte after the first.
// 0x43F gives 0xD0 (0xC0 | 0x10) and 0xBF (0x80 | 0x3F).
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The small letter of a Latin-1 or Cyrillic capital, else the letter.
char32_t SmallLetter(char32_t code) {
    // In both ranges the small letter lies 0x20 above its capital: 0x41F becomes 0x43F. 0xD7 is
    // the multiplication sign, which sits among the Latin-1 capitals and has no small form.
    if ((code >= 0xC0 && code <= 0xDE && code != 0xD7) || (code >= 0x410 && code <= 0x42F)) {
        return code + 0x20;
    }
    if (code >= 0x400 && code <= 0x40F) {  // Ё, Є, І, Ї, Ў ...
        return code + 0x50;
    }
    return code;
}

// Natural order: "Riff2" before "Riff10"; runs of digits compare as numbers.
bool NaturallyBefore(std::string_view a, std::string_view b) {
    std::size_t i = 0;
    std::size_t j = 0;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            std::size_t endA = i;
            std::size_t endB = j;
            while (endA < a.size() && isDigit(a[endA])) {
                ++endA;
            }
            while (endB < b.size() && isDigit(b[endB])) {
                ++endB;
            }
            std::string_view numberA = a.substr(i, endA - i);
            std::string_view numberB = b.substr(j, endB - j);
            // Leading zeros go, so that the length of a run tells its size. One digit is kept, so
            // 000 still reads as 0.
            while (numberA.size() > 1 && numberA.front() == '0') {
                numberA.remove_prefix(1);
            }
            while (numberB.size() > 1 && numberB.front() == '0') {
                numberB.remove_prefix(1);
            }
            // Without leading zeros the longer run is the larger number, and at equal length byte
            // order is number order, so long runs compare without overflow. For Riff2 and Riff10
            // the sizes are 1 and 2, and Riff2 comes first.
            if (numberA.size() != numberB.size()) {
                return numberA.size() < numberB.size();
            }
            if (numberA != numberB) {
                return numberA < numberB;
            }
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j]) {
            // Compared as unsigned, so that the bytes of UTF-8 letters come after ASCII whether or
            // not char is signed.
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        }
        ++i;
        ++j;
    }
    // One text has run out: the one with less left comes first. Equal rests are a tie, as with
    // Riff02 and Riff2.
    return a.size() - i < b.size() - j;
}

// The take function puts a row's values into the set, which sorts them by bytes and drops repeats.
std::vector<std::string> SortedOnce(
    const std::vector<RiffRow>& rows,
    const std::function<void(const RiffRow&, std::set<std::string>&)>& take) {
    std::set<std::string> values;
    for (const RiffRow& row : rows) {
        take(row, values);
    }
    return {values.begin(), values.end()};
}

}  // namespace

std::string FoldCase(std::string_view text) {
    std::string folded;
    folded.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            folded += static_cast<char>(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
            ++i;
        } else if ((byte & 0xE0) == 0xC0 && i + 1 < text.size()) {
            // Five bits of the first byte and six of the next make the code: 0xD0 0x9F gives 0x10
            // << 6 | 0x1F = 0x41F, which is written back as 0x43F.
            const char32_t code = (static_cast<char32_t>(byte & 0x1F) << 6) |
                                  (static_cast<unsigned char>(text[i + 1]) & 0x3F);
            AppendUtf8(folded, SmallLetter(code));
            i += 2;
        } else {
            folded += text[i];  // other scripts as they are
            ++i;
        }
    }
    return folded;
}

Catalogue::Catalogue(std::vector<RiffRow> rows) : rows_(std::move(rows)) {
    // IndexOf and Add use binary search on the ids, and OrderBy leaves ties in this order, so the
    // rows must be sorted before anything else.
    std::sort(rows_.begin(), rows_.end(),
              [](const RiffRow& a, const RiffRow& b) { return a.riff.id < b.riff.id; });
    Changed();
}

std::optional<std::size_t> Catalogue::IndexOf(std::int64_t id) const {
    const auto found = std::lower_bound(
        rows_.begin(), rows_.end(), id,
        [](const RiffRow& row, std::int64_t wanted) { return row.riff.id < wanted; });
    if (found == rows_.end() || found->riff.id != id) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - rows_.begin());
}

void Catalogue::Changed() {
    texts_.clear();
    notes_.clear();
    tags_.clear();
    texts_.reserve(rows_.size());
    notes_.reserve(rows_.size());
    tags_.reserve(rows_.size());
    for (const RiffRow& row : rows_) {
        const KeptRiff& riff = row.riff;
        // The line breaks between the fields keep a search text from matching across the end of
        // one field and the start of the next.
        std::string text = riff.name + '\n' + riff.notes + '\n' + riff.note + '\n' + riff.style;
        std::vector<std::string> tags;
        for (const std::string& tag : riff.tags) {
            text += '\n' + tag;
            tags.push_back(FoldCase(tag));
        }
        texts_.push_back(FoldCase(text));
        notes_.push_back(FoldCase(riff.note));
        tags_.push_back(std::move(tags));
    }
    // An emptied order no longer has the size of rows_, which is how OrderBy sees that it must be
    // built again.
    for (auto& order : orders_) {
        order.clear();
    }
}

const std::vector<std::size_t>& Catalogue::OrderBy(Column column, bool ascending) const {
    // Each column has two slots, ascending and then descending: Column::Tuning is 2, so its
    // descending order is slot 5.
    std::vector<std::size_t>& order =
        orders_[static_cast<std::size_t>(column) * 2 + (ascending ? 0 : 1)];
    if (order.size() == rows_.size()) {
        return order;
    }
    order.resize(rows_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    const auto before = [this, column](std::size_t a, std::size_t b) {
        const KeptRiff& x = rows_[a].riff;
        const KeptRiff& y = rows_[b].riff;
        const PracticeSummary& p = rows_[a].practice;
        const PracticeSummary& q = rows_[b].practice;
        switch (column) {
            case Column::Name:
                return NaturallyBefore(x.name, y.name);
            case Column::Line:
                return x.notes < y.notes;
            case Column::Tuning:
                return x.tuning < y.tuning;
            case Column::Style:
                return x.style < y.style;
            case Column::KeptAt:
                return x.keptAt < y.keptAt;
            case Column::BestTempo:
                return p.bestTempo < q.bestTempo;
            case Column::PracticeTime:
                return p.seconds < q.seconds;
            case Column::LastPracticed:
                return p.lastPracticed < q.lastPracticed;
            case Column::Note:
                return notes_[a] < notes_[b];
        }
        return false;
    };
    // Rows are in id order, so a stable sort leaves ties in the order kept,
    // in either direction.
    if (ascending) {
        std::stable_sort(order.begin(), order.end(), before);
    } else {
        // Swapping the arguments, rather than reversing the ascending order, is what keeps ties in
        // id order here too.
        std::stable_sort(order.begin(), order.end(),
                         [&before](std::size_t a, std::size_t b) { return before(b, a); });
    }
    return order;
}

std::vector<std::size_t> Catalogue::Select(const Filter& filter, Column sortBy,
                                           bool ascending) const {
    const std::string text = FoldCase(filter.text);
    const std::string tag = FoldCase(filter.tag);
    const auto passes = [&](std::size_t i) {
        const KeptRiff& riff = rows_[i].riff;
        if (!filter.tuning.empty() && riff.tuning != filter.tuning) {
            return false;
        }
        if (!filter.style.empty() && riff.style != filter.style) {
            return false;
        }
        // The wanted tag must equal a whole tag once both are folded, while the text below may be
        // found anywhere inside texts_.
        if (!tag.empty() && std::find(tags_[i].begin(), tags_[i].end(), tag) == tags_[i].end()) {
            return false;
        }
        return text.empty() || texts_[i].find(text) != std::string::npos;
    };
    const std::vector<std::size_t>& order = OrderBy(sortBy, ascending);
    std::vector<std::size_t> selected;
    selected.reserve(order.size());
    std::copy_if(order.begin(), order.end(), std::back_inserter(selected), passes);
    return selected;
}

std::vector<std::string> Catalogue::Tags() const {
    return SortedOnce(rows_, [](const RiffRow& row, std::set<std::string>& values) {
        values.insert(row.riff.tags.begin(), row.riff.tags.end());
    });
}

std::vector<std::string> Catalogue::Tunings() const {
    return SortedOnce(rows_, [](const RiffRow& row, std::set<std::string>& values) {
        values.insert(row.riff.tuning);
    });
}

std::vector<std::string> Catalogue::Styles() const {
    return SortedOnce(rows_, [](const RiffRow& row, std::set<std::string>& values) {
        values.insert(row.riff.style);
    });
}

void Catalogue::Add(RiffRow row) {
    // The search gives the row of this id or the place where it belongs, so rows_ stays in id
    // order without a new sort.
    const auto at = std::lower_bound(
        rows_.begin(), rows_.end(), row.riff.id,
        [](const RiffRow& existing, std::int64_t id) { return existing.riff.id < id; });
    if (at != rows_.end() && at->riff.id == row.riff.id) {
        *at = std::move(row);
    } else {
        rows_.insert(at, std::move(row));
    }
    Changed();
}

bool Catalogue::Remove(std::int64_t id) {
    const std::optional<std::size_t> index = IndexOf(id);
    if (!index) {
        return false;
    }
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(*index));
    Changed();
    return true;
}

}  // namespace library
