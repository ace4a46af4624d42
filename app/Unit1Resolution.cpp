#include "Unit1.h"

void TForm1::Button6Click() {}
void TForm1::RadioGroup3Click() {}
void TForm1::Button7Click() {}
void TForm1::FormClose() {}
