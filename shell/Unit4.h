// The Spare window: created with the others, never shown, holds nothing.
#pragma once

#include <QWidget>

class TForm4 : public QWidget {
public:
    TForm4();
};

extern TForm4* Form4;
