// The General MIDI numbers TOKS plays and writes by, in one place: the song
// file's channel records, the MIDI file, the sound and the score all take
// them from here, so the guitar a DAW loads is the one the user heard.
#pragma once

namespace riffs::general_midi {

// Programs, counted from 0 as files hold them (General MIDI's own list
// counts from 1: the overdriven guitar is its number 30).
inline constexpr int kOverdrivenGuitar = 29;  // the riff's guitar
inline constexpr int kMutedGuitar = 28;       // its palm-muted chords
inline constexpr int kSteelAcousticGuitar = 25;
inline constexpr int kPickedBass = 34;      // the backing's bass, doubling the riff's roots
inline constexpr int kStandardDrumKit = 0;  // the percussion channel's program

// Channels, counted from 0. The tenth (9) is percussion on every port.
inline constexpr int kGuitarChannel = 0;
inline constexpr int kMutedGuitarChannel = 1;
inline constexpr int kBassChannel = 2;
inline constexpr int kPercussionChannel = 9;

// Drum keys of the percussion channel: the metronome's wood blocks, the high
// one on the first beat of a bar.
inline constexpr int kHiWoodBlock = 76;
inline constexpr int kLowWoodBlock = 77;
// The backing drums' kit pieces, and the sticks a drummer counts in with
// (key 31 is no General MIDI 1 key, but the GS and General MIDI 2 kits that
// Debian's fonts follow have it there).
inline constexpr int kSticks = 31;
inline constexpr int kBassDrum = 36;
inline constexpr int kSnareDrum = 38;
inline constexpr int kClosedHiHat = 42;
inline constexpr int kCrashCymbal = 49;
inline constexpr int kRideCymbal = 51;

// How hard notes are struck (1 to 127). A chord is struck at kVelocity, an
// accented one as hard as MIDI goes; a palm-muted chord as a plain one, its
// damping is in the muted guitar's sound.
inline constexpr int kVelocity = 100;
inline constexpr int kAccentVelocity = 127;
inline constexpr int kPalmMuteVelocity = kVelocity;
inline constexpr int kAccentClickVelocity = 127;
inline constexpr int kClickVelocity = 90;
// The metronome's eighths or sixteenths between its quarters.
inline constexpr int kSubdivisionClickVelocity = 55;
// A drum pattern's strong and weak hits.
inline constexpr int kDrumAccentVelocity = 115;
inline constexpr int kDrumVelocity = 90;

// The velocity of a chord as it is struck.
inline constexpr int VelocityOf(bool accent, bool palmMute) {
    return accent ? kAccentVelocity : palmMute ? kPalmMuteVelocity : kVelocity;
}

}  // namespace riffs::general_midi
