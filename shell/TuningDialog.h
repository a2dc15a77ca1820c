// What the guitarist plays on and in: the guitar's tuning, the key and
// scale new riffs keep to, and the style and bars they are made in. Chosen
// in the dialog and remembered between runs.
#pragma once

#include <QDialog>

#include "riffs/generator.h"
#include "riffs/styles.h"
#include "riffs/tunings.h"

class QComboBox;
class QLabel;

struct RiffChoice {
    const riffs::Tuning* tuning = &riffs::StandardTuning();
    const riffs::Scale* scale = &riffs::AllNotes();
    int key = 0;  // index in riffs::kNoteNames: E
    const riffs::Style* style = &riffs::ClassicStyle();
    int bars = riffs::kDefaultBars;  // for a style counted in bars

    riffs::NotePool Pool() const { return riffs::NotePool(*scale, key); }
    // How new riffs of `notes` notes (the classic style's count) are made.
    riffs::RiffRecipe Recipe(int notes) const;

    friend bool operator==(const RiffChoice& a, const RiffChoice& b) {
        return *a.tuning == *b.tuning && a.scale->id == b.scale->id && a.key == b.key &&
               a.style->id == b.style->id && a.bars == b.bars;
    }
};

// The choice kept in the user's settings file (UserSettingsFile); the
// default for anything missing or unknown (a setting written by a later
// version, or edited by hand). When the file is there but cannot be read,
// the defaults and, in `problem`, the message that says so.
RiffChoice LoadRiffChoice(QString* problem = nullptr);
// Keeps the choice in the settings file, with the other settings there;
// false and, in `problem`, the message that says why when it could not.
bool StoreRiffChoice(const RiffChoice& choice, QString* problem = nullptr);

// The dialog "Строй, лад и ритм": the tuning, the scale and key, and the
// style with its bars (greyed in the classic style, whose riffs are counted
// in notes), each style's summary under the list.
class TTuningDialog : public QDialog {
public:
    TTuningDialog(QWidget* parent, const RiffChoice& current);

    QComboBox* TuningBox;
    QComboBox* ScaleBox;
    QComboBox* KeyBox;
    QComboBox* StyleBox;  // riffs::kStyles in their order
    QLabel* StyleSummary;
    QComboBox* BarsBox;  // riffs::kBarCounts
    QLabel* StyleNote;   // what the Main window's note count means in a style
    QLabel* NoteLabel;

    RiffChoice Choice() const;
};
