#pragma once

// What opening an older database file changed in its points prices and
// rates (the WholeNumberNote of the account options), shown once to the
// administrator; run after each login. Nothing for anyone else, or when
// there is nothing to tell.
void ShowWholeNumberNote();
