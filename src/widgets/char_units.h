#pragma once
// The application font's average character width and height in pixels,
// measured once by the frame; every window lays its controls out in these
// units.

extern int char_width;
extern int char_height;
