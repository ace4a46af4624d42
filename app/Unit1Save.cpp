#include "Unit1.h"

void TForm1::Button4Click(QObject*) {}
