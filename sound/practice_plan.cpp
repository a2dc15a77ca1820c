/*
 * Hands out a practice take beat by beat, so that a tempo or mix changed while it plays takes hold
 * at the next beat handed out. NextPiece opens a pass with StartPass when the cuts of the last one
 * are used up, lets ChangeFrom write changed settings into the pass, and reads the piece's frames
 * from a TakeTiming. The setters only store values in settings_ for those steps to pick up.
 * Alongside, take_ gathers all passes into one set of options, and given_ keeps the latest passes
 * so that At can find what a frame plays.
 */
#include "sound/practice_plan.h"

#include <algorithm>

namespace sound {
namespace {

// Passes kept for At: the one heard lags the newest given by at most a
// couple of passes (the output's buffer ahead of the ear).
constexpr std::size_t kPassesKept = 16;

int TempoIn(int tempo) {
    return std::clamp(tempo, riffs::kSlowestTempo, riffs::kFastestTempo);
}

// The mix a pass plays at a tick: its last change there or before, else its
// own.
const PracticeMix& MixAt(const PracticeOptions& options, std::int64_t tick) {
    const PracticeMix* mix = &options.mix;
    for (const PracticeChange& change : options.changes) {
        if (change.tick <= tick) {
            mix = &change.mix;
        }
    }
    return *mix;
}

}  // namespace

// Expects audio that begins at the pass's start. A pass from frame 1000 with a piece from 23050 to
// 45100 gives audio frames 22050 to 44100. The last piece runs to the end of the audio, so notes
// ringing past the pass are kept, and audio that is too short gives a short or empty piece.
Audio AudioOfPiece(const Audio& passAudio, const PracticePiece& piece) {
    const std::size_t frames = passAudio.Frames();
    const std::size_t from = std::min(piece.start - piece.pass.start, frames);
    const std::size_t to =
        piece.last ? frames : std::clamp(piece.next - piece.pass.start, from, frames);
    Audio audio;
    audio.samples.assign(passAudio.samples.begin() + static_cast<std::ptrdiff_t>(from * kChannels),
                         passAudio.samples.begin() + static_cast<std::ptrdiff_t>(to * kChannels));
    return audio;
}

PracticePlan::PracticePlan(std::span<const riffs::TimedChord> chords,
                           const PracticeSettings& settings, std::int64_t riffTicks)
    : chords_(chords.begin(), chords.end()),
      riffTicks_(LengthOfRiff(chords, riffTicks)),
      settings_(settings) {
    settings_.tempo = TempoIn(settings.tempo);
    if (settings_.trainer) {
        trainer_.emplace(settings_.trainerSettings);
        // The settings are read back from the trainer, and its tempo replaces the one asked for.
        settings_.trainerSettings = trainer_->Settings();
        settings_.tempo = trainer_->Tempo();
    }
}

bool PracticePlan::StartPass() {
    // Without loop or trainer there is one pass only; a trainer keeps passes coming even with loop
    // off.
    if (chords_.empty() || (passes_ > 0 && !settings_.loop && !trainer_)) {
        return false;
    }
    // The trainer moves on when a pass follows another, not at the first, which plays at the tempo
    // set in the constructor.
    if (trainer_ && passes_ > 0) {
        settings_.tempo = trainer_->PassPlayed();
    }
    PracticePass pass;
    PracticeOptions& options = pass.options;
    options.tempo = settings_.tempo;
    options.repeats = 1;
    options.countIn = settings_.countIn && passes_ == 0;
    options.countInBars = settings_.countInBars;
    options.metronome = settings_.metronome;
    options.clicksPerBeat = settings_.clicksPerBeat;
    options.backing = settings_.backing;
    options.mix = settings_.mix;
    // The metronome's grid runs on through the whole take, in beats: a pass
    // takes it up where the one before left it, at the pass's own tempo.
    options.beatTick = riffTicks_ * passes_;
    options.riffTicks = riffTicks_;
    pass.start = nextStart_;
    // passes_ grows only here, after the count-in and beatTick have used it as the number of
    // passes before this one: the third pass has a beatTick of two riff lengths.
    pass.number = ++passes_;
    pass.trainerPass = trainer_ ? trainer_->Pass() : 0;

    // A piece for every beat of the grid, the count-in's included.
    cuts_.clear();
    const std::int64_t countInTicks = TakeTiming(options, riffTicks_).CountInTicks();
    for (std::int64_t tick = -countInTicks; tick < 0; tick += riffs::kTicksPerQuarter) {
        cuts_.push_back(tick);
    }
    // Later beats follow the take's grid, not the pass. With quarters of 480 ticks and a riff of
    // 1200, the first pass is cut at 0, 480, 960 and 1200, the second at 0, 240, 720 and 1200.
    const std::int64_t intoBeat = options.beatTick % riffs::kTicksPerQuarter;
    cuts_.push_back(0);
    for (std::int64_t tick = intoBeat == 0 ? riffs::kTicksPerQuarter
                                           : riffs::kTicksPerQuarter - intoBeat;
         tick < riffTicks_; tick += riffs::kTicksPerQuarter) {
        cuts_.push_back(tick);
    }
    cuts_.push_back(riffTicks_);
    nextCut_ = 0;

    if (pass.number == 1) {
        take_ = options;
    } else {
        // A PracticeChange carries only tempo and mix, so a pass with another metronome, click
        // count or backing cannot be told in take_; from then on Take gives nothing.
        takeIsOne_ = takeIsOne_ && options.metronome == take_.metronome &&
                     options.clicksPerBeat == take_.clicksPerBeat &&
                     options.backing == take_.backing;
        take_.changes.push_back({options.beatTick, options.tempo, options.mix});
    }
    take_.repeats = pass.number;

    given_.push_back(std::move(pass));
    if (given_.size() > kPassesKept) {
        given_.pop_front();
    }
    Replan();
    return true;
}

// Must run after each change to the newest pass, as a new tempo moves its end and so the start of
// the pass after it.
void PracticePlan::Replan() {
    PracticePass& pass = given_.back();
    const TakeTiming timing(pass.options, riffTicks_);
    pass.riffStart = pass.start + timing.FrameOf(0);
    pass.next = pass.start + timing.FrameOf(riffTicks_);
    nextStart_ = pass.next;
}

void PracticePlan::ChangeFrom(std::size_t cut) {
    PracticePass& pass = given_.back();
    PracticeOptions& options = pass.options;
    const std::int64_t tick = cuts_[cut];
    if (TakeTiming(options, riffTicks_).TempoAt(tick) == settings_.tempo &&
        MixAt(options, tick) == settings_.mix) {
        return;
    }
    if (cut == 0) {
        options.tempo = settings_.tempo;
        options.mix = settings_.mix;
        if (pass.number == 1) {
            take_.tempo = options.tempo;
            take_.mix = options.mix;
        } else {
            take_.changes.back() = {options.beatTick, options.tempo, options.mix};
        }
    } else {
        // The change sits on the cut where the next piece starts, so pieces already handed out
        // keep their frames. take_ counts from the take's first chord: tick 480 in the third pass
        // of a 1920-tick riff becomes 4320.
        options.changes.push_back({tick, settings_.tempo, settings_.mix});
        take_.changes.push_back({options.beatTick + tick, settings_.tempo, settings_.mix});
    }
    Replan();
}

std::optional<PracticePiece> PracticePlan::NextPiece() {
    // A piece lies between two neighbouring cuts, so four cuts make three pieces.
    if (given_.empty() || nextCut_ + 1 >= cuts_.size()) {
        if (!StartPass()) {
            return std::nullopt;
        }
    }
    ChangeFrom(nextCut_);
    const PracticePass& pass = given_.back();
    // Built after ChangeFrom, so that the piece's end already follows the new tempo.
    const TakeTiming timing(pass.options, riffTicks_);
    PracticePiece piece;
    piece.start = pass.start + timing.FrameOf(cuts_[nextCut_]);
    piece.next = pass.start + timing.FrameOf(cuts_[nextCut_ + 1]);
    ++nextCut_;
    piece.last = nextCut_ + 1 == cuts_.size();
    // A copy of the pass as it stands now; a later change can still move the end of the pass, so
    // only the last piece carries its final form.
    piece.pass = pass;
    return piece;
}

// Steps a copy of the plan, so neither the trainer nor the cuts move here. A setter called
// afterwards can still make the real next piece differ.
std::optional<PracticePiece> PracticePlan::PeekPiece() const {
    PracticePlan ahead(*this);
    return ahead.NextPiece();
}

std::optional<PracticePass> PracticePlan::Next() {
    std::optional<PracticePiece> piece;
    do {
        piece = NextPiece();
    } while (piece && !piece->last);
    if (!piece) {
        return std::nullopt;
    }
    return std::move(piece->pass);
}

// The count-in and trainer settings are not taken over. Tempo and mix count from the next piece,
// the rest from the next pass.
void PracticePlan::Set(const PracticeSettings& settings) {
    settings_.loop = settings.loop;
    settings_.metronome = settings.metronome;
    settings_.clicksPerBeat = settings.clicksPerBeat;
    settings_.backing = settings.backing;
    settings_.mix = settings.mix;
    SetTempo(settings.tempo);
}

// Ignored with a trainer, which alone decides the tempo.
void PracticePlan::SetTempo(int tempo) {
    if (!trainer_) {
        settings_.tempo = TempoIn(tempo);
    }
}

void PracticePlan::SetMix(const PracticeMix& mix) {
    settings_.mix = mix;
}

void PracticePlan::SetLoop(bool loop) {
    settings_.loop = loop;
}

void PracticePlan::SetMetronome(bool metronome) {
    settings_.metronome = metronome;
}

std::optional<PracticeOptions> PracticePlan::Take() const {
    // TakeTiming caps the repeats at kMostRepeats, so a longer take would come out cut short if
    // given as one.
    if (passes_ == 0 || !takeIsOne_ || passes_ > kMostRepeats) {
        return std::nullopt;
    }
    return take_;
}

PracticePosition PracticePlan::At(std::size_t frame) const {
    // Searches from the newest pass back. A frame older than the passes kept gives an empty
    // position, like one past the end.
    for (auto it = given_.rbegin(); it != given_.rend(); ++it) {
        if (frame < it->start) {
            continue;
        }
        if (frame >= it->next) {
            return {};  // past the last pass given
        }
        PracticePosition position;
        // Points into given_, so it holds only until that pass is dropped there.
        position.pass = &*it;
        position.countingIn = frame < it->riffStart;
        if (!position.countingIn) {
            position.tick = TakeTiming(it->options, riffTicks_).TickAt(frame - it->start);
        }
        return position;
    }
    return {};
}

}  // namespace sound
