// The kept riffs as the Library window shows them: read once from the
// library (Library::ReadAll), then filtered and sorted in memory at every
// keystroke, which takes well under a millisecond for ten thousand riffs.
// The window keeps it in step with its own changes (Add, Remove, Update)
// and reads it anew when Library::ChangedElsewhere() says so.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/library.h"

namespace library {

// The columns of the table, as rows can be sorted by them.
enum class Column {
    Name,  // "Riff2" before "Riff10"
    Line,
    Tuning,
    Style,
    KeptAt,
    BestTempo,
    PracticeTime,
    LastPracticed,
    Note,
};
inline constexpr std::size_t kColumnCount = 9;

struct Filter {
    // Found, without regard to case (Latin and Cyrillic letters), in the
    // riff's name, notes, note, tags or style; empty matches every riff.
    std::string text;
    // One of the riff's tags, without regard to case; empty: any.
    std::string tag;
    // The tuning's and the style's ids, exactly; empty: any.
    std::string tuning;
    std::string style;
};

// The text with its Latin and Cyrillic capitals made small (UTF-8), as the
// filter compares texts.
std::string FoldCase(std::string_view text);

class Catalogue {
public:
    Catalogue() = default;
    explicit Catalogue(std::vector<RiffRow> rows);

    const std::vector<RiffRow>& Rows() const { return rows_; }
    // The position of a riff in Rows(), if there.
    std::optional<std::size_t> IndexOf(std::int64_t id) const;

    // The positions in Rows() of the riffs the filter lets through, in the
    // column's order (ties in the order they were kept). Positions hold
    // until the next Add, Remove or Update.
    std::vector<std::size_t> Select(const Filter& filter, Column sortBy,
                                    bool ascending = true) const;

    // Every tag, tuning and style among the riffs, sorted, each once: what
    // the filter's lists offer.
    std::vector<std::string> Tags() const;
    std::vector<std::string> Tunings() const;
    std::vector<std::string> Styles() const;

    // A riff kept or restored; a row of the same id is replaced.
    void Add(RiffRow row);
    // False when no row has that id.
    bool Remove(std::int64_t id);
    // A riff whose note, tags or practice changed; added when not there.
    void Update(RiffRow row) { Add(std::move(row)); }

private:
    void Changed();
    const std::vector<std::size_t>& OrderBy(Column column, bool ascending) const;

    std::vector<RiffRow> rows_;  // in id order
    // Per row, folded: what the text filter looks in, the note, the tags.
    std::vector<std::string> texts_;
    std::vector<std::string> notes_;
    std::vector<std::vector<std::string>> tags_;
    // Per column and direction, the rows in order, made when first asked.
    mutable std::array<std::vector<std::size_t>, 2 * kColumnCount> orders_;
};

}  // namespace library
