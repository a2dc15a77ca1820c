#include "riffs/generator.h"

#include "riffs/notation.h"

namespace riffs {

std::string_view RiffGenerator::DrawNoteName() {
    std::int32_t draw = 0;
    for (int i = 0; i < kDrawsPerChoice; ++i) {
        draw = source_.NestedDraw();
    }
    // Draws run 0 to 254, so the index runs 0 to 15; over all twelve notes,
    // E to G also take indices 12 to 15.
    const std::int32_t noteIndex = draw / 16;
    return kNoteNames[static_cast<std::size_t>(pool_[noteIndex % pool_.size()])];
}

std::string_view RiffGenerator::DrawDurationToken() {
    for (int i = 0; i < kDrawsPerChoice; ++i) {
        durationSum_ += source_.NestedDraw();
    }
    durationSum_ %= 4;
    return kDurationTokens[static_cast<std::size_t>(durationSum_)];
}

std::string RiffGenerator::DrawRiff(std::uint32_t seed, int notes) {
    source_.SeedRandom(seed);
    std::string text;
    for (int j = 0; j < notes; ++j) {
        text += DrawNoteName();
        text += DrawDurationToken();
        text += ' ';
    }
    return text;
}

std::string RiffLine(std::int32_t number, std::string_view notes) {
    std::string line = "Riff" + std::to_string(number) + ": ";
    line += notes;
    return line;
}

void ForEachRiffLine(std::uint32_t firstSeed, int notes, int count, std::int32_t firstNumber,
                     const std::function<void(const std::string&)>& take, const NotePool& pool) {
    RandomSource source;
    RiffGenerator generator(source, pool);
    for (int i = 0; i < count; ++i) {
        const auto seed = static_cast<std::uint32_t>(firstSeed + static_cast<std::uint32_t>(i));
        take(RiffLine(firstNumber + i, generator.DrawRiff(seed, notes)));
    }
}

std::string RiffLineOfRun(std::uint32_t firstSeed, int notes, int index, std::int32_t firstNumber,
                          const NotePool& pool) {
    RandomSource source;
    RiffGenerator generator(source, pool);
    std::string text;
    for (int i = 0; i < index; ++i) {
        text = generator.DrawRiff(
            static_cast<std::uint32_t>(firstSeed + static_cast<std::uint32_t>(i)), notes);
    }
    return RiffLine(firstNumber + index - 1, text);
}

std::vector<std::string> GenerateRiffLines(std::uint32_t firstSeed, int notes, int count,
                                           std::int32_t firstNumber, const NotePool& pool) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count > 0 ? count : 0));
    ForEachRiffLine(
        firstSeed, notes, count, firstNumber,
        [&lines](const std::string& line) { lines.push_back(line); }, pool);
    return lines;
}

std::string RunGenerator::DrawRiff(std::uint32_t seed) {
    if (!IsCountedInBars(*recipe_.style)) {
        return classic_.DrawRiff(seed, recipe_.notes);
    }
    return DrawStyledRiff(source_, *recipe_.style, recipe_.bars, seed, recipe_.pool,
                          *recipe_.tuning);
}

void ForEachRiffLine(std::uint32_t firstSeed, int count, std::int32_t firstNumber,
                     const RiffRecipe& recipe,
                     const std::function<void(const std::string&)>& take) {
    RandomSource source;
    RunGenerator generator(source, recipe);
    for (int i = 0; i < count; ++i) {
        const auto seed = static_cast<std::uint32_t>(firstSeed + static_cast<std::uint32_t>(i));
        take(RiffLine(firstNumber + i, generator.DrawRiff(seed)));
    }
}

std::string RiffLineOfRun(std::uint32_t firstSeed, int index, std::int32_t firstNumber,
                          const RiffRecipe& recipe) {
    if (!IsCountedInBars(*recipe.style)) {
        return RiffLineOfRun(firstSeed, recipe.notes, index, firstNumber, recipe.pool);
    }
    RandomSource source;
    const auto seed = static_cast<std::uint32_t>(firstSeed + static_cast<std::uint32_t>(index - 1));
    return RiffLine(firstNumber + index - 1, DrawStyledRiff(source, *recipe.style, recipe.bars,
                                                            seed, recipe.pool, *recipe.tuning));
}

RiffCount ParseRiffCount(std::string_view text) {
    if (text.empty()) {
        return {RiffCount::Status::Empty, 0};
    }
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return {RiffCount::Status::NotDigits, 0};
        }
        // The field holds at most two characters; saturate rather than
        // overflow should a longer text ever reach here.
        if (value < 100000) {
            value = value * 10 + (c - '0');
        }
    }
    return {RiffCount::Status::Ok, value};
}

}  // namespace riffs
