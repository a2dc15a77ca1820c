// The practice loop as it unfolds: one pass of the riff after another, each
// at the tempo it is due at (the player's, or the speed trainer's), the first
// after its count-in. The window hands the stream a pass a beat at a time,
// shortly before the stream needs it, so a change of tempo or of the mix is
// heard from the next beat on, and the metronome and the drums go on
// counting on the same grid; other changes are heard from the next pass. It
// finds out from the frame being heard which pass and which tick of the
// riff that is. No Qt and no clock, so tables test it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "riffs/backing.h"
#include "riffs/beats.h"
#include "sound/practice.h"
#include "sound/synthesizer.h"
#include "sound/trainer.h"

namespace sound {

struct PracticeSettings {
    int tempo = riffs::kQuartersPerMinute;
    bool loop = true;
    bool countIn = false;
    bool metronome = false;
    // With the trainer the loop goes on, at the trainer's tempo.
    bool trainer = false;
    TrainerSettings trainerSettings;
    int countInBars = 1;    // 1 or 2
    int clicksPerBeat = 1;  // 1, 2 or 4
    riffs::Backing backing{};
    PracticeMix mix{};

    friend bool operator==(const PracticeSettings&, const PracticeSettings&) = default;
};

// One pass of the riff in the take, the first with its count-in.
struct PracticePass {
    // What to render: one repeat, at its tempo, and the changes of tempo
    // and mix made while it was handed over beat by beat.
    PracticeOptions options;
    std::size_t start = 0;      // the frame of the take the rendered audio starts at
    std::size_t riffStart = 0;  // the frame its first chord falls on
    std::size_t next = 0;       // the frame the next pass starts at
    int number = 1;             // passes from 1
    int trainerPass = 0;        // the pass at this tempo, with the trainer
};

// Where the take is at a frame.
struct PracticePosition {
    const PracticePass* pass = nullptr;  // none before the take or after it
    bool countingIn = false;
    std::int64_t tick = 0;  // into the riff, at the tempo heard there
};

// A piece of a pass to hand to the stream: a beat of the take's grid (of
// its count-in too), or what is left of one where a pass starts or ends off
// the beat.
struct PracticePiece {
    // The pass as planned once this piece was: its audio, rendered from
    // pass.options, starts at pass.start. A change made later re-plans the
    // pass from a later beat only, so the pieces given before are the
    // samples the re-planned pass has there.
    PracticePass pass;
    std::size_t start = 0;  // the frame of the take the piece starts at
    std::size_t next = 0;   // the frame the next piece starts at
    bool last = false;      // the pass's last: its audio runs on to the pass's release
};

// The samples of a piece, from its pass's audio as rendered from
// piece.pass.options (see Synthesizer::RenderPractice): the frames from the
// piece's start to the next piece's, or to the audio's end for the pass's
// last piece, so the stream laying each piece at its start adds up to every
// pass laid whole at its start.
Audio AudioOfPiece(const Audio& passAudio, const PracticePiece& piece);

class PracticePlan {
public:
    // `riffTicks` is the riff's length, rests included (see
    // PracticeOptions::riffTicks): each pass lasts that long.
    PracticePlan(std::span<const riffs::TimedChord> chords, const PracticeSettings& settings,
                 std::int64_t riffTicks = 0);

    // The next piece of the take; nothing once the take is over: after the
    // first pass when not looping. The tempo and the mix of the settings
    // are the piece's; the pass's other settings are those it started with.
    std::optional<PracticePiece> NextPiece();

    // The piece NextPiece would give now, without giving it: a window may
    // render its pass ahead (after a change of tempo, say) so the stream
    // never waits for it.
    std::optional<PracticePiece> PeekPiece() const;

    // The rest of the pass under way, or the next pass, given whole at once;
    // nothing once the take is over. A window that takes whole passes hears
    // every change from the next pass on.
    std::optional<PracticePass> Next();

    // The tempo is brought into 30..300 and is the trainer's own while it
    // leads; it and the mix hold from the next piece given, the others
    // from the next pass. Set takes all the settings at once, but the
    // count-in and the trainer's settings, which hold for the whole take.
    void Set(const PracticeSettings& settings);
    void SetTempo(int tempo);
    void SetMix(const PracticeMix& mix);
    void SetLoop(bool loop);
    void SetMetronome(bool metronome);
    const PracticeSettings& Settings() const { return settings_; }

    // The pass sounding at a frame of the take, among the recent ones.
    PracticePosition At(std::size_t frame) const;

    // The take given so far as one render's options (see
    // Synthesizer::RenderPractice): the first pass's, repeated once for each
    // pass given, with every later pass's tempo and mix and every change
    // made while one played at their ticks in the take, so the render is,
    // sample for sample, what the stream was given. Nothing once a pass
    // differs from the first in more than its tempo and mix (the metronome,
    // its clicks or the backing turned another way), or once the take is
    // longer than a render repeats (kMostRepeats).
    std::optional<PracticeOptions> Take() const;

private:
    bool StartPass();
    // Re-plans the pass under way from its piece `cut` on for a new tempo
    // or mix.
    void ChangeFrom(std::size_t cut);
    void Replan();

    std::vector<riffs::TimedChord> chords_;
    std::int64_t riffTicks_ = 0;
    PracticeSettings settings_;
    std::optional<SpeedTrainer> trainer_;
    // The passes given, the oldest dropped once a few newer ones follow;
    // the last is the pass under way while pieces of it are left.
    std::deque<PracticePass> given_;
    // Where the pieces of the pass under way start, in its ticks (the
    // count-in's below 0), its end last; the next piece to give.
    std::vector<std::int64_t> cuts_;
    std::size_t nextCut_ = 0;
    int passes_ = 0;
    std::size_t nextStart_ = 0;
    PracticeOptions take_;
    bool takeIsOne_ = true;
};

}  // namespace sound
