#include "widgets/char_units.h"

// Until the frame measures the application font.
int char_width = 8;
int char_height = 16;
