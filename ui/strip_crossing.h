// Whether a pointer move counts as a move over the mute strip, decided from the straight
// segment between the last position the window was told of and the new one. The window is
// not told of every position a fast hand passes through, so a move that jumps across the
// strip, or rests on it between two reports, must still silence the keys.
#pragma once

#include "ui/key_geometry.h"

namespace vornic::ui {

// True when the move from `from` to `to` (each a twip, standing for its centre) ends on the
// strip, or starts off it and passes over it on the way. A move that starts on the strip and
// leaves it does not count: the pointer only left. strip is half-open, as TwipRect is.
bool MoveCountsOverStrip(TwipPoint from, TwipPoint to, const TwipRect& strip);

}  // namespace vornic::ui
