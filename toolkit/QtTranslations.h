#pragma once

class QCoreApplication;

// Installs Qt's own translations (qtbase) for the user's language, so the parts of the window
// that Qt draws itself, the file dialog and the buttons of message boxes, speak the same
// language as the program. Nothing happens when none are installed for that language.
void LoadQtTranslations(QCoreApplication& app);
