#pragma once

class QCheckBox;
class TfrmBaseFormStyle;

// The walk-in tick "散客" of the card dialogs, shown only for goods and quick
// consumption: ticking it accepts the walk-in customer "-1" after 500 ms.
QCheckBox *AddWalkInTick(TfrmBaseFormStyle *form);
