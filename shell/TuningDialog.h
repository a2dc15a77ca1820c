// What the guitarist plays on and in: the guitar's tuning, and the key and
// scale new riffs keep to. Chosen in the "Строй и лад" dialog and remembered
// between runs.
#pragma once

#include <QDialog>

#include "riffs/tunings.h"

class QComboBox;
class QLabel;

struct RiffChoice {
    const riffs::Tuning* tuning = &riffs::StandardTuning();
    const riffs::Scale* scale = &riffs::AllNotes();
    int key = 0;  // index in riffs::kNoteNames: E

    riffs::NotePool Pool() const { return riffs::NotePool(*scale, key); }

    friend bool operator==(const RiffChoice& a, const RiffChoice& b) {
        return *a.tuning == *b.tuning && a.scale->id == b.scale->id && a.key == b.key;
    }
};

// The choice kept in the user's settings; the default for anything missing
// or unknown (a setting written by a later version, or edited by hand).
RiffChoice LoadRiffChoice();
void StoreRiffChoice(const RiffChoice& choice);

class TTuningDialog : public QDialog {
public:
    TTuningDialog(QWidget* parent, const RiffChoice& current);

    QComboBox* TuningBox;
    QComboBox* ScaleBox;
    QComboBox* KeyBox;
    QLabel* NoteLabel;

    RiffChoice Choice() const;
};
