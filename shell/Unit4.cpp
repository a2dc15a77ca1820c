#include "shell/Unit4.h"

#include "shell/FormStyle.h"

TForm4* Form4 = nullptr;

TForm4::TForm4() {
    setWindowTitle(QStringLiteral("Form4"));
    setAttribute(Qt::WA_QuitOnClose, false);
    ApplyDialogFont(this);
    setGeometry(192, 107, 544, 375);
}
