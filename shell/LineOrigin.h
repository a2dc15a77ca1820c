// How a line of the Main window's list was made, kept beside the line as its
// item's data, so the list's text stays the riff line alone: the clock second
// and place in its run of a generated riff, or the parent, seed and step of a
// variation with the choice it was made in. "Вариация" walks on from it, and
// a kept riff carries it, so it can be made again.
#pragma once

#include <QMetaType>

#include <cstdint>
#include <optional>

#include "library/library.h"
#include "shell/TuningDialog.h"

class QListWidgetItem;

struct LineOrigin {
    library::Origin origin;
    // What a variation was made in: the next step of its walk is made in the
    // same, so it is the step before and one change more.
    RiffChoice recipe;

    bool IsVariation() const { return origin.variationStep.has_value(); }
};
Q_DECLARE_METATYPE(LineOrigin)

// A riff drawn from the clock second `seed` as riff `index` (from 1) of its
// run. The run is kept as the second it would have begun with for this riff
// to be its index-th, seed - (index - 1): where the clock ran on evenly, as
// it does but when a second is skipped, that is the run's first second, and
// `toks-cli riffs --seed S --riff I` makes the riff again; a riff in a style
// depends on its own seed alone, which that gives back in every case.
LineOrigin GeneratedOrigin(std::uint32_t seed, int index, std::optional<int> noteCount);

void SetLineOrigin(QListWidgetItem& item, const LineOrigin& origin);
// Nothing for a line whose making is not known.
std::optional<LineOrigin> LineOriginOf(const QListWidgetItem& item);
