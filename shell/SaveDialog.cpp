#include "shell/SaveDialog.h"

#include "shell/Application.h"

bool TSaveDialog::Execute() {
    const std::optional<QString> chosen = Application->Services().RunSaveDialog(owner_, FileName, {Title, Filters});
    if (!chosen) {
        return false;
    }
    FileName = *chosen;
    return true;
}
